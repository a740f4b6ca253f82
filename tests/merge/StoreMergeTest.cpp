/*
 * Checks MergeStores, which merges two PasswordStores against a MergeBase captured from the
 * version they share. Each case builds stores from a shorthand, merges them into a target that
 * already holds a stray entry, and compares the result back in shorthand with built-in categories
 * left out. The case table covers additions, deletions and changes on either side, duplicates,
 * categories that outlive or regain entries, and merges with no captured base, together with the
 * three MergeCounts each must give. Further tests cover versions kept twice, built-in categories
 * after merging empty stores, MergeBase::Matches, and a base marked as possibly older.
 */
#include "merge/StoreMerge.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/BuiltInCategories.h"

namespace kavelmark
{
namespace
{

// Records in shorthand: "Cat/name=value" is an entry with that first value, "[Cat]" a category.
using Records = std::vector<std::string>;

// Builds a store from shorthand. "W/a=1" adds category W, name a and value "1", with every other
// field empty. Each record must be non-empty, and an entry needs both '/' and '=' because the
// substr arithmetic relies on finding them.
PasswordStore StoreOf(const Records& records)
{
    PasswordStore store;
    for (const std::string& record : records)
    {
        if (record.front() == '[')
        {
            // Strips the brackets, so "[Bank]" becomes Bank. Every category built here gets the
            // same labels.
            store.AddCategory(record.substr(1, record.size() - 2), "User", "PIN (*)", "");
            continue;
        }
        const std::size_t slash = record.find('/');
        const std::size_t equals = record.find('=');
        store.AddEntry(record.substr(0, slash), record.substr(slash + 1, equals - slash - 1), "",
                       record.substr(equals + 1), "", "");
    }
    return store;
}

// True only for a category record whose first field equals a name in BuiltInCategoryTable.
// Checking IsCategoryRecord as well keeps an entry filed under a built-in category from being
// skipped.
bool IsBuiltIn(std::string_view record)
{
    std::string_view name;
    // A span of one reads only the first field, which is the name for a category record.
    PasswordStore::ViewFields(record, std::span<std::string_view>(&name, 1));
    for (const BuiltInCategory& builtIn : BuiltInCategoryTable)
    {
        if (PasswordStore::IsCategoryRecord(record) && name == builtIn.name)
        {
            return true;
        }
    }
    return false;
}

// The store's records other than the built-in categories, in shorthand.
Records ShorthandOf(const PasswordStore& store)
{
    Records records;
    // Walks the store in its own order, so comparing with an expected vector also checks where
    // each record ended up.
    for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        std::string_view record = store.GetAt(pos);
        if (IsBuiltIn(record))
        {
            continue;
        }
        // Four fields are enough: category and name at 0 and 1, and the first value at 3.
        std::string_view fields[4];
        PasswordStore::ViewFields(record, fields);
        records.push_back(PasswordStore::IsCategoryRecord(record)
                              ? "[" + std::string(fields[0]) + "]"
                              : std::string(fields[0]) + "/" + std::string(fields[1]) + "=" + std::string(fields[3]));
    }
    return records;
}

// What the counts of a case must be: from the other side, deleted there, twice.
struct Counted
{
    std::size_t fromOther;
    std::size_t deletedThere;
    std::size_t twice;
};

// When hasBase is false the base records are ignored and the MergeBase stays uncaptured.
struct MergeCase
{
    const char* name;
    bool hasBase;
    Records base;
    Records ours;
    Records theirs;
    Records merged;
    Counted counts;
};

// Expectations worked out by hand from the rule max(0, ours + theirs - base), or max(ours, theirs)
// without a base.
const MergeCase kCases[] = {
    {"AddedHere", true, {"W/a=1"}, {"W/a=1", "W/b=1"}, {"W/a=1"}, {"W/a=1", "W/b=1"}, {0, 0, 0}},
    {"AddedThere", true, {"W/a=1"}, {"W/a=1"}, {"W/a=1", "W/c=1"}, {"W/a=1", "W/c=1"}, {1, 0, 0}},
    {"DeletedThere", true, {"W/a=1", "W/b=1"}, {"W/a=1", "W/b=1"}, {"W/a=1"}, {"W/a=1"}, {0, 1, 0}},
    {"DeletedHere", true, {"W/a=1", "W/b=1"}, {"W/a=1"}, {"W/a=1", "W/b=1"}, {"W/a=1"}, {0, 0, 0}},
    {"ChangedThere", true, {"W/a=1"}, {"W/a=1"}, {"W/a=2"}, {"W/a=2"}, {1, 0, 0}},
    {"ChangedHere", true, {"W/a=1"}, {"W/a=2"}, {"W/a=1"}, {"W/a=2"}, {0, 0, 0}},
    // Both sides made the same change apart: the rule counts two additions.
    {"ChangedOnBothAlike", true, {"W/a=1"}, {"W/a=2"}, {"W/a=2"}, {"W/a=2", "W/a=2"}, {1, 0, 1}},
    {"ChangedOnBothApart", true, {"W/a=1"}, {"W/a=2"}, {"W/a=3"}, {"W/a=2", "W/a=3"}, {1, 0, 1}},
    {"DeletedHereChangedThere", true, {"W/a=1"}, {}, {"W/a=2"}, {"W/a=2"}, {1, 0, 0}},
    {"ChangedHereDeletedThere", true, {"W/a=1"}, {"W/a=2"}, {}, {"W/a=2"}, {0, 0, 0}},
    {"AddedAlikeOnBoth", true, {}, {"W/a=1"}, {"W/a=1"}, {"W/a=1", "W/a=1"}, {1, 0, 1}},
    {"DuplicatesCounted",
     true,
     {"W/a=1", "W/a=1"},
     {"W/a=1", "W/a=1", "W/a=1"},
     {"W/a=1"},
     {"W/a=1", "W/a=1"},
     {0, 1, 0}},
    {"OrderOursThenTheirAdditions",
     true,
     {"W/a=1"},
     {"W/b=1", "W/a=1", "W/c=1"},
     {"W/d=1", "W/a=1", "W/e=1"},
     {"W/b=1", "W/a=1", "W/c=1", "W/d=1", "W/e=1"},
     {2, 0, 0}},
    {"CategoryDeletedThereStaysForANewEntryHere",
     true,
     {"[Bank]", "Bank/x=1"},
     {"[Bank]", "Bank/x=1", "Bank/y=1"},
     {},
     {"[Bank]", "Bank/y=1"},
     {0, 1, 0}},
    {"CategoryDeletedHereComesBackForANewEntryThere",
     true,
     {"[Bank]"},
     {},
     {"[Bank]", "Bank/z=1"},
     {"[Bank]", "Bank/z=1"},
     {1, 0, 0}},
    {"CategoryDeletedOnBothWithItsEntries", true, {"[Bank]", "Bank/x=1"}, {}, {}, {}, {0, 0, 0}},
    {"CopyWithoutBaseKeepsEitherSide",
     false,
     {},
     {"W/a=1", "W/b=1"},
     {"W/a=2", "W/b=1", "W/c=1"},
     {"W/a=1", "W/a=2", "W/b=1", "W/c=1"},
     {2, 0, 1}},
    {"CopyWithoutBaseKeepsTheLargerCount", false, {}, {"W/a=1"}, {"W/a=1", "W/a=1"}, {"W/a=1", "W/a=1"}, {1, 0, 1}},
};

// gtest calls this to print a failing parameter, so a failure shows the case name instead of raw
// bytes.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

// An empty fixture that exists only to carry MergeCase parameters.
class StoreMergeTest : public testing::TestWithParam<MergeCase>
{
};

TEST_P(StoreMergeTest, KeepsWhatEitherSideChanged)
{
    const MergeCase& c = GetParam();
    // Left uncaptured for cases without a base, which follow the max(ours, theirs) rule.
    MergeBase base;
    if (c.hasBase)
    {
        base.Capture(StoreOf(c.base));
    }
    PasswordStore merged;
    // No expected list contains this stray entry, so each case also checks that MergeStores
    // replaces the target's contents rather than adding to them.
    merged.AddEntry("W", "left over", "", "", "", "");
    // Example, DuplicatesCounted: a=1 appears twice in the base, three times here and once there.
    // The rule gives 3+1-2=2 copies, and the one copy dropped there counts once in deletedThere.
    const MergeCounts counts = MergeStores(base, StoreOf(c.ours), StoreOf(c.theirs), merged);
    EXPECT_EQ(ShorthandOf(merged), c.merged);
    EXPECT_EQ(counts.fromOther, c.counts.fromOther);
    EXPECT_EQ(counts.deletedThere, c.counts.deletedThere);
    EXPECT_EQ(counts.twice, c.counts.twice);
}

// Names each instantiated test after its case, so every case name must be unique and usable as a
// gtest identifier.
INSTANTIATE_TEST_SUITE_P(Cases, StoreMergeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// The user picks which of two versions to keep: the merge names them and puts them together.
TEST(StoreMergeTwiceTest, EntriesKeptTwiceAreNamedAndStandTogether)
{
    MergeBase base;
    base.Capture(StoreOf({"W/a=1", "W/b=1", "B/x=1"}));
    PasswordStore merged;
    // W/a and B/x each change one way here and another way there, W/b stays unchanged, and W/c is
    // new there.
    const MergeCounts counts =
        MergeStores(base, StoreOf({"W/a=2", "W/b=1", "B/x=2"}), StoreOf({"W/c=1", "B/x=3", "W/b=1", "W/a=3"}), merged);
    // Both versions of an entry stand together at the place of our version, and the entry added
    // only there comes last.
    EXPECT_EQ(ShorthandOf(merged), (Records{"W/a=2", "W/a=3", "W/b=1", "B/x=2", "B/x=3", "W/c=1"}));
    EXPECT_EQ(counts.twice, 2u);
    // The expected order of twiceEntries, B before W, differs from the order in which those
    // entries sit in the merged store.
    EXPECT_EQ(counts.twiceEntries, (std::vector<std::pair<std::string, std::string>>{{"B", "x"}, {"W", "a"}}));
}

TEST(StoreMergeBuiltInsTest, TheBuiltInCategoriesAreAlwaysThere)
{
    MergeBase base;
    base.Capture(PasswordStore());
    PasswordStore ours;
    // Both sides are emptied completely, so the count afterwards must equal the built-in table
    // exactly: none missing and none doubled.
    ours.RemoveAll();
    PasswordStore theirs;
    theirs.RemoveAll();
    PasswordStore merged;
    MergeStores(base, ours, theirs, merged);
    EXPECT_EQ(merged.GetCount(), BuiltInCategoryTable.size());
}

TEST(MergeBaseTest, MatchesTheSameRecordsInAnyOrderOnly)
{
    MergeBase base;
    // A base that was never captured matches nothing, not even an empty store.
    EXPECT_FALSE(base.Matches(StoreOf({})));
    base.Capture(StoreOf({"W/a=1", "W/b=1"}));
    EXPECT_TRUE(base.Matches(StoreOf({"W/a=1", "W/b=1"})));
    EXPECT_TRUE(base.Matches(StoreOf({"W/b=1", "W/a=1"})));
    EXPECT_FALSE(base.Matches(StoreOf({"W/a=1", "W/b=2"})));
    // Counts matter as well as contents, so an extra duplicate is a mismatch.
    EXPECT_FALSE(base.Matches(StoreOf({"W/a=1", "W/b=1", "W/b=1"})));
    EXPECT_FALSE(base.Matches(StoreOf({"W/a=1"})));
}

} // namespace
} // namespace kavelmark

namespace kavelmark
{
namespace
{

// A base that may be older than the last common version (the version before a stretch of saves
// that the other side may have had in part): what both sides hold alike since it stays once,
// and what one side deleted of it still goes.
TEST(StoreMergeOlderBaseTest, WhatBothSidesAddedAlikeSinceStaysOnce)
{
    struct Case
    {
        const char* what;
        Records base;
        Records ours;
        Records theirs;
        Records merged;
    };
    const Case cases[] = {
        {"changed alike on both", {"W/a=1"}, {"W/a=2"}, {"W/a=2"}, {"W/a=2"}},
        {"added alike on both", {}, {"W/b=1"}, {"W/b=1"}, {"W/b=1"}},
        {"deleted there, kept here", {"W/a=1", "W/b=1"}, {"W/a=1", "W/b=1"}, {"W/a=1"}, {"W/a=1"}},
        {"changed apart", {"W/a=1"}, {"W/a=2"}, {"W/a=3"}, {"W/a=2", "W/a=3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MergeBase base;
        base.Capture(StoreOf(c.base));
        // With an ordinary base, "changed alike on both" would give 1+1-0=2 copies, as
        // ChangedOnBothAlike shows. Marking the base as possibly older must give one copy.
        base.SetMayBeOlder(true);
        PasswordStore merged;
        MergeStores(base, StoreOf(c.ours), StoreOf(c.theirs), merged);
        EXPECT_EQ(ShorthandOf(merged), c.merged);
    }
}

} // namespace
} // namespace kavelmark
