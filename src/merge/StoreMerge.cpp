/*
 * Merges two password stores three ways against a MergeBase by counting record keys; each key gets
 * a target number of copies from its counts on our side, their side and in the base. Collect
 * hashes both sides into shared tallies, and Keep marks our records first and theirs second until
 * each target is met. KeepUsedCategories then revives categories that kept entries still use, and
 * Count derives the statistics. MergeStores writes our kept records in order, each conflicting
 * version of theirs right after ours, and then appends their remaining kept records.
 */
#include "merge/StoreMerge.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kavelmark
{
namespace
{

// Per key: copies on each side, copies the merge should keep, and copies already marked kept.
struct Tally
{
    std::size_t ours = 0;
    std::size_t theirs = 0;
    std::size_t target = 0;
    std::size_t kept = 0;
};

struct KeyHash
{
    std::size_t operator()(const RecordKey& key) const
    {
        // The hash is already keyed, so it serves directly as the bucket hash; the length matters
        // only for equality.
        return static_cast<std::size_t>(key.hash);
    }
};

using Tallies = std::unordered_map<RecordKey, Tally, KeyHash>;

// One side's records with what the merge decided about each.
struct Side
{
    struct Record
    {
        std::string_view text;
        RecordKey key;
        bool kept = false;
    };
    std::vector<Record> records;
};

// The member pointer count chooses which Tally field this side increments, so both sides share one
// loop. The text views point into the store, which must outlive the returned Side.
Side Collect(const RecordKeyer& keyer, const PasswordStore& store, Tallies& tallies, std::size_t Tally::*count)
{
    Side side;
    side.records.reserve(store.GetCount());
    for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        std::string_view text = store.GetAt(pos);
        RecordKey key = keyer.KeyOf(text);
        ++(tallies[key].*count);
        side.records.push_back({text, key});
    }
    return side;
}

void Keep(Side& side, Tallies& tallies)
{
    for (Side::Record& record : side.records)
    {
        Tally& tally = tallies[record.key];
        // Records are kept in the order they come until the target is reached; because MergeStores
        // runs this for our side first, our copies fill a target before theirs.
        if (tally.kept < tally.target)
        {
            record.kept = true;
            ++tally.kept;
        }
    }
}

// Field 1 of a record: a category's name, or an entry's category.
std::string_view FirstField(std::string_view record)
{
    std::string_view field;
    PasswordStore::ViewFields(record, std::span<std::string_view>(&field, 1));
    return field;
}

using Identity = std::pair<std::string_view, std::string_view>;

Identity EntryIdentity(std::string_view record)
{
    std::string_view fields[2];
    PasswordStore::ViewFields(record, fields);
    return {fields[0], fields[1]};
}

// A category dropped by one side stays while a kept entry still files under it.
void KeepUsedCategories(Side& ours, Side& theirs)
{
    std::set<std::string_view> used;
    std::set<std::string_view> present;
    // The first pass gathers the categories that kept entries use and the categories already kept.
    for (const Side* side : {&ours, &theirs})
    {
        for (const Side::Record& record : side->records)
        {
            if (!record.kept)
            {
                continue;
            }
            if (PasswordStore::IsEntryRecord(record.text))
            {
                used.insert(FirstField(record.text));
            }
            else if (PasswordStore::IsCategoryRecord(record.text))
            {
                present.insert(FirstField(record.text));
            }
        }
    }
    for (Side* side : {&ours, &theirs})
    {
        for (Side::Record& record : side->records)
        {
            if (!record.kept && PasswordStore::IsCategoryRecord(record.text))
            {
                std::string_view name = FirstField(record.text);
                // A dropped category comes back only if a kept entry uses it and it is not kept
                // yet; inserting into present means that only one copy is revived when both sides
                // dropped it.
                if (used.count(name) != 0 && present.insert(name).second)
                {
                    record.kept = true;
                }
            }
        }
    }
}

MergeCounts Count(const MergeBase& base, const Side& ours, const Side& theirs)
{
    std::set<Identity> oursChanged;
    std::set<Identity> fromOther;
    MergeCounts counts;
    for (const Side::Record& record : ours.records)
    {
        // An entry we changed is a kept entry of ours whose exact record is not in the base.
        if (record.kept && PasswordStore::IsEntryRecord(record.text) && base.CountOf(record.key) == 0)
        {
            oursChanged.insert(EntryIdentity(record.text));
        }
    }
    for (const Side::Record& record : theirs.records)
    {
        if (record.kept && PasswordStore::IsEntryRecord(record.text))
        {
            ++counts.fromOther;
            Identity identity = EntryIdentity(record.text);
            fromOther.insert(identity);
            // A kept entry of theirs with the same category and name as one we changed counts
            // toward twice each time, but is listed in twiceEntries only once.
            if (oursChanged.count(identity) != 0)
            {
                ++counts.twice;
                std::pair<std::string, std::string> named(identity.first, identity.second);
                if (std::find(counts.twiceEntries.begin(), counts.twiceEntries.end(), named) ==
                    counts.twiceEntries.end())
                {
                    counts.twiceEntries.push_back(std::move(named));
                }
            }
        }
    }
    for (const Side::Record& record : ours.records)
    {
        // deletedThere counts our entries that were dropped and for which theirs keeps no entry of
        // the same identity.
        if (!record.kept && PasswordStore::IsEntryRecord(record.text) &&
            fromOther.count(EntryIdentity(record.text)) == 0)
        {
            ++counts.deletedThere;
        }
    }
    return counts;
}

} // namespace

MergeCounts MergeStores(const MergeBase& base, const PasswordStore& ours, const PasswordStore& theirs,
                        PasswordStore& merged)
{
    Tallies tallies;
    Side oursSide = Collect(base.Keyer(), ours, tallies, &Tally::ours);
    Side theirsSide = Collect(base.Keyer(), theirs, tallies, &Tally::theirs);
    for (auto& [key, tally] : tallies)
    {
        if (base.Captured())
        {
            const std::size_t inBase = base.CountOf(key);
            // The target is ours + theirs - base, clamped at 0: a record once in the base, still
            // in ours and deleted in theirs gives 1+0-1 = 0 and is dropped, while one added by
            // both sides gives 1+1-0 = 2.
            tally.target = tally.ours + tally.theirs > inBase ? tally.ours + tally.theirs - inBase : 0;
            if (base.MayBeOlder())
            {
                // With a possibly older base, an identical addition on both sides is kept once:
                // min(2, max(1,1)) = 1.
                tally.target = std::min(tally.target, std::max(tally.ours, tally.theirs));
            }
        }
        else
        {
            // Without a base, every record survives, as many times as the side that holds more
            // copies.
            tally.target = std::max(tally.ours, tally.theirs);
        }
    }
    Keep(oursSide, tallies);
    Keep(theirsSide, tallies);
    KeepUsedCategories(oursSide, theirsSide);
    MergeCounts counts = Count(base, oursSide, theirsSide);

    // The kept records are views into ours and theirs, so merged must be a different store from
    // both before it is emptied.
    merged.RemoveAll();
    std::set<Identity> twice;
    for (const auto& [category, name] : counts.twiceEntries)
    {
        twice.emplace(category, name);
    }
    // placed stops a record of theirs that was already written beside ours from being written
    // again by the closing loop.
    std::vector<bool> placed(theirsSide.records.size(), false);
    for (const Side::Record& record : oursSide.records)
    {
        if (!record.kept)
        {
            continue;
        }
        merged.AddTail(record.text);
        if (!PasswordStore::IsEntryRecord(record.text) || twice.count(EntryIdentity(record.text)) == 0)
        {
            continue;
        }
        // Their version beside ours, so that the user sees both and keeps one.
        const Identity identity = EntryIdentity(record.text);
        // Every kept version of theirs with the same identity follows our record, even when there
        // are several.
        for (std::size_t i = 0; i < theirsSide.records.size(); ++i)
        {
            const Side::Record& theirs = theirsSide.records[i];
            if (theirs.kept && !placed[i] && PasswordStore::IsEntryRecord(theirs.text) &&
                EntryIdentity(theirs.text) == identity)
            {
                merged.AddTail(theirs.text);
                placed[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < theirsSide.records.size(); ++i)
    {
        if (theirsSide.records[i].kept && !placed[i])
        {
            merged.AddTail(theirsSide.records[i].text);
        }
    }
    // Categories the store always has are added back if the merged records lack them.
    merged.AddMissingBuiltInCategories();
    return counts;
}

} // namespace kavelmark
