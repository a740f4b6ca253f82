/*
 * Makes record keys as a SipHash-2-4 of each record under the keyer's key, plus the record's
 * length unless the keyer was made without lengths. The default keyer draws its key from system
 * randomness, and every keyer wipes its key bytes on destruction.
 */
#include "merge/RecordKeys.h"

#include <algorithm>
#include <random>

#include "crypto/SystemRandom.h"
#include "platform/SecureMemory.h"

namespace kavelmark
{

RecordKeyer::RecordKeyer()
{
    if (!FillSystemRandom(key_))
    {
        // Never seen on a running system; a weaker key still beats ending the program with
        // unsaved entries in it.
        std::random_device device;
        for (std::uint8_t& byte : key_)
        {
            byte = static_cast<std::uint8_t>(device());
        }
    }
}

RecordKeyer::RecordKeyer(const SipHashKey& key, bool withLengths) : key_(key), withLengths_(withLengths)
{
}

RecordKeyer::~RecordKeyer()
{
    WipeBytes(key_.data(), key_.size());
}

RecordKey RecordKeyer::KeyOf(std::string_view record) const
{
    // Without lengths, every key's length is 0, so only the hash tells records apart.
    return RecordKey{SipHash24(key_, record), withLengths_ ? record.size() : 0};
}

RecordKeyList RecordKeyer::SortedKeysOf(const PasswordStore& store) const
{
    RecordKeyList keys;
    keys.reserve(store.GetCount());
    for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        keys.push_back(KeyOf(store.GetAt(pos)));
    }
    // Sorting makes stores with the same records in any order give equal lists, which MergeBase
    // compares and searches by binary search.
    std::sort(keys.begin(), keys.end());
    return keys;
}

const RecordKeyer& RecordKeyer::OfThisRun()
{
    // A function-local static is built on first use, thread-safely, and lives until the program
    // exits.
    static const RecordKeyer keyer;
    return keyer;
}

} // namespace kavelmark
