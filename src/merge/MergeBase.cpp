/*
 * Holds the sorted record keys of a store as the merge base and answers how often a key was
 * present and whether a store still matches it. CountOf relies on keys_ being sorted.
 */
#include "merge/MergeBase.h"

#include <algorithm>
#include <utility>

namespace kavelmark
{

void MergeBase::Capture(const PasswordStore& store)
{
    keys_ = keyer_->SortedKeysOf(store);
    captured_ = true;
}

void MergeBase::Assign(RecordKeyList sortedKeys)
{
    keys_ = std::move(sortedKeys);
    captured_ = true;
}

void MergeBase::Clear()
{
    keys_.clear();
    captured_ = false;
}

std::size_t MergeBase::CountOf(const RecordKey& key) const
{
    auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key);
    return static_cast<std::size_t>(last - first);
}

bool MergeBase::Matches(const PasswordStore& store) const
{
    // The count comparison is a cheap early exit before every record of the store is hashed.
    return captured_ && store.GetCount() == keys_.size() && keyer_->SortedKeysOf(store) == keys_;
}

} // namespace kavelmark
