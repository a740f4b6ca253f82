#pragma once

#include <cstddef>
#include <string_view>

#include "merge/RecordKeys.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// What the password file held when the session last loaded or saved it: the common ancestor of
// a three-way merge with the file another computer wrote since. It keeps only keyed hashes of the
// records, so that no plaintext outlives the store.
class MergeBase
{
public:
    // A base keyed by this run's keyer.
    MergeBase() = default;
    // A base of keys made by keyer, which must outlive it (and every merge with it).
    explicit MergeBase(const RecordKeyer& keyer) : keyer_(&keyer)
    {
    }

    // Empty until captured: a merge without a base keeps whatever either side holds.
    bool Captured() const
    {
        return captured_;
    }
    void Capture(const PasswordStore& store);
    // Takes keys made by the keyer, sorted.
    void Assign(RecordKeyList sortedKeys);
    void Clear();

    // A base that may be older than the versions' last common one: what both sides added alike
    // since is then kept once, not twice.
    void SetMayBeOlder(bool mayBeOlder)
    {
        mayBeOlder_ = mayBeOlder;
    }
    bool MayBeOlder() const
    {
        return mayBeOlder_;
    }

    const RecordKeyer& Keyer() const
    {
        return *keyer_;
    }
    // How often the record was in the store at the capture.
    std::size_t CountOf(const RecordKey& key) const;
    // Whether the store holds exactly what was captured, in any order: no unsaved changes.
    bool Matches(const PasswordStore& store) const;

private:
    const RecordKeyer* keyer_ = &RecordKeyer::OfThisRun();
    RecordKeyList keys_;
    bool captured_ = false;
    bool mayBeOlder_ = false;
};

} // namespace kavelmark
