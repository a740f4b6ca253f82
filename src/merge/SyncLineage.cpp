/*
 * Keeps a password file's history as stretches of keyed 64-bit digests and derives merge bases
 * from it. A digest hashes a version's sorted record keys, count first, under keyer_. Received
 * opens a stretch holding the received key list, Saved adds this computer's save digests to the
 * newest stretch, and BaseFor searches the stretches oldest first. Serialized and TakeSerialized
 * store the stretches as a magic tag followed by little-endian 64-bit words.
 */
#include "merge/SyncLineage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kavelmark
{
namespace
{

constexpr char kMagic[8] = {'K', 'V', 'L', 'I', 'N', 'E', '0', '1'};

// Eight bytes, lowest first: 0x0102 gives 02 01 and then six zero bytes.
void PutU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
    {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes)
    {
    }
    bool U64(std::uint64_t& value)
    {
        if (bytes_.size() - at_ < 8)
        {
            return false;
        }
        value = 0;
        for (int i = 0; i < 8; ++i)
        {
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
        }
        at_ += 8;
        return true;
    }
    // A count that the rest of the bytes can hold, each item taking itemSize bytes.
    bool Count(std::uint64_t& count, std::size_t limit, std::size_t itemSize)
    {
        // Bounding the count by the bytes left stops a forged count from sizing a huge vector: 40
        // bytes left with itemSize 8 allow at most 5 items.
        return U64(count) && count <= limit && count <= (bytes_.size() - at_) / itemSize;
    }
    bool Magic()
    {
        if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0)
        {
            return false;
        }
        at_ = sizeof kMagic;
        return true;
    }
    bool AtEnd() const
    {
        return at_ == bytes_.size();
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

SyncLineage::SyncLineage(const SipHashKey& key) : keyer_(key, false)
{
}

bool SyncLineage::Stretch::SavedHere(std::uint64_t digest) const
{
    return std::find(saved.begin(), saved.end(), digest) != saved.end();
}

bool SyncLineage::Stretch::Holds(std::uint64_t digest) const
{
    // A digest belongs to a stretch when it opened the stretch or was saved during it.
    return (received && receivedDigest == digest) || SavedHere(digest);
}

std::uint64_t SyncLineage::DigestOf(const RecordKeyList& sortedKeys) const
{
    std::string bytes;
    bytes.reserve(sortedKeys.size() * 8 + 8);
    PutU64(bytes, sortedKeys.size());
    for (const RecordKey& key : sortedKeys)
    {
        PutU64(bytes, key.hash);
    }
    return keyer_.KeyOf(bytes).hash;
}

void SyncLineage::Received(const PasswordStore& store)
{
    RecordKeyList keys = keyer_.SortedKeysOf(store);
    const std::uint64_t digest = DigestOf(keys);
    lastDigest_ = digest;
    // This computer's own save coming back, or the same version read again, stays in the current
    // stretch instead of opening one that would push out an older base.
    if (!stretches_.empty() && stretches_.back().Holds(digest))
    {
        return;
    }
    // At kStretchesKept (3) the oldest stretch, at the front, is dropped.
    if (stretches_.size() == kStretchesKept)
    {
        stretches_.erase(stretches_.begin());
    }
    stretches_.push_back(Stretch{std::move(keys), digest, {}});
}

void SyncLineage::Saved(const PasswordStore& store)
{
    const std::uint64_t digest = DigestOf(keyer_.SortedKeysOf(store));
    lastDigest_ = digest;
    if (stretches_.empty())
    {
        // A file begun here: no version of another computer comes before it.
        stretches_.push_back(Stretch{});
    }
    Stretch& current = stretches_.back();
    // Saving the version that opened the stretch, or one already saved in it, adds nothing.
    if (current.Holds(digest))
    {
        return;
    }
    // Only the newest kSavesKept (32) digests of a stretch are remembered.
    if (current.saved.size() == kSavesKept)
    {
        current.saved.erase(current.saved.begin());
    }
    current.saved.push_back(digest);
}

std::optional<MergeBase> SyncLineage::BaseFor(const PasswordStore& copy) const
{
    const std::uint64_t copyDigest = DigestOf(keyer_.SortedKeysOf(copy));
    // Front to back runs oldest to newest, so the first match is the oldest stretch in which the
    // copy or the last received or saved version was saved.
    for (const Stretch& stretch : stretches_)
    {
        if (stretch.received && (stretch.SavedHere(copyDigest) || (lastDigest_ && stretch.SavedHere(*lastDigest_))))
        {
            MergeBase base(keyer_);
            base.Assign(*stretch.received);
            // Marked as possibly older, the base makes MergeStores keep each record at most
            // max(ours, theirs) times.
            base.SetMayBeOlder(true);
            return base;
        }
    }
    return std::nullopt;
}

std::string SyncLineage::Serialized() const
{
    std::string out(kMagic, sizeof kMagic);
    PutU64(out, stretches_.size());
    for (const Stretch& stretch : stretches_)
    {
        PutU64(out, stretch.received ? 1 : 0);
        if (stretch.received)
        {
            PutU64(out, stretch.receivedDigest);
            PutU64(out, stretch.received->size());
            for (const RecordKey& key : *stretch.received)
            {
                PutU64(out, key.hash);
            }
        }
        PutU64(out, stretch.saved.size());
        for (std::uint64_t digest : stretch.saved)
        {
            PutU64(out, digest);
        }
    }
    return out;
}

bool SyncLineage::TakeSerialized(std::string_view bytes)
{
    Reader reader(bytes);
    std::uint64_t count = 0;
    // Each stretch needs at least 16 bytes, its flag word and its save count, hence the item size.
    if (!reader.Magic() || !reader.Count(count, kStretchesKept, 16))
    {
        return false;
    }
    std::vector<Stretch> stretches(count);
    for (Stretch& stretch : stretches)
    {
        std::uint64_t hasReceived = 0;
        std::uint64_t records = 0;
        std::uint64_t saves = 0;
        if (!reader.U64(hasReceived) || hasReceived > 1)
        {
            return false;
        }
        if (hasReceived == 1)
        {
            if (!reader.U64(stretch.receivedDigest) || !reader.Count(records, kRecordsKept, 8))
            {
                return false;
            }
            stretch.received.emplace();
            stretch.received->resize(records);
            for (RecordKey& key : *stretch.received)
            {
                // Count already made sure these words are present.
                reader.U64(key.hash);
            }
            // Received lists are kept sorted, so one out of order is refused.
            if (!std::is_sorted(stretch.received->begin(), stretch.received->end()))
            {
                return false;
            }
        }
        if (!reader.Count(saves, kSavesKept, 8))
        {
            return false;
        }
        stretch.saved.resize(saves);
        for (std::uint64_t& digest : stretch.saved)
        {
            reader.U64(digest);
        }
    }
    // Trailing bytes refuse the input; stretches_ is replaced only after every check, so a failed
    // read leaves it unchanged.
    if (!reader.AtEnd())
    {
        return false;
    }
    stretches_ = std::move(stretches);
    return true;
}

} // namespace kavelmark
