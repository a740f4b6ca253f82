/*
 * Tests a PasswordStore that keeps its records as flat strings in a list addressed by positions,
 * where a category record starts "_C_" and an entry "_E_", and each field is introduced by a "_|_"
 * separator with one more separator closing the record. The helpers read records back as
 * std::string, and EmptyStore yields a store with no records, since a new store starts with seven
 * built-in categories. The tests cover how missing built-ins are added, field and label access at
 * the edges, lookups by category, display name and occurrence, and "$n" expansion with masking of
 * labels ending in "(*)". They also check that fields which would shift separators are refused,
 * that positions stay valid as other records come and go, and that the running text length stays
 * in step with every change.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/BuiltInCategories.h"
#include "store/PasswordStore.h"

namespace kavelmark
{
namespace
{

using Position = PasswordStore::Position;

// Copies exactly size() bytes, so high bytes such as those in "\x80 n\xE4he" and any zero bytes
// take part in the comparison.
std::string Str(const SecureString& s)
{
    return std::string(s.data(), s.size());
}

std::vector<std::string> Texts(const PasswordStore& store)
{
    std::vector<std::string> texts;
    // A null Position ends the walk, both for an empty store and after the tail.
    for (Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        texts.push_back(Str(store.GetAt(pos)));
    }
    return texts;
}

std::vector<std::string> CategoryNames(const PasswordStore& store)
{
    std::vector<std::string> names;
    for (Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        const std::string text = Str(store.GetAt(pos));
        if (text.starts_with("_C_"))
        {
            // Category records begin "_C__|_", so the name starts at offset 6 (three bytes for
            // "_C_", three for the separator) and runs to the next separator; for
            // "_C__|_FTP_|_User..." find returns 9 and substr(6, 3) gives "FTP".
            names.push_back(text.substr(6, text.find("_|_", 6) - 6));
        }
    }
    return names;
}

// A store as a load leaves it just before the missing categories are added.
PasswordStore EmptyStore()
{
    PasswordStore store;
    // The constructor has already added the built-ins; dropping them lets a test lay out the order
    // of records itself.
    store.RemoveAll();
    return store;
}

TEST(PasswordStore, NewStoreHoldsTheSevenBuiltInCategoriesInOrder)
{
    const PasswordStore store;
    EXPECT_EQ(Texts(store), (std::vector<std::string>{
                                "_C__|_FTP_|_User_|_Password (*)_|_Host_|_",
                                "_C__|_DF\xDC_|_User_|_Password (*)_|_Phone No_|_",
                                "_C__|_TELNET_|_User_|_Password (*)_|_Host_|_",
                                "_C__|_Web-Site_|_User_|_Password (*)_|_Host_|_",
                                "_C__|_PIN/TAN_|_Konto_|_PIN (*)_|_TAN (*)_|_",
                                "_C__|_Datenbank_|_User_|_Password (*)_|_Host_|_",
                                "_C__|_ Hmm?_|_Key_|_Password (*)_|_Details_|_",
                            }));
    // With a null start the search begins at the head, and every record of a new store is a
    // category, so no entry is found.
    EXPECT_FALSE(store.FindNextEntry({}));
}

TEST(PasswordStore, AddMissingBuiltInCategories)
{
    const std::vector<std::string> allNames = {"FTP", "DF\xDC", "TELNET", "Web-Site", "PIN/TAN", "Datenbank", " Hmm?"};
    {
        SCOPED_TRACE("file with FTP and PIN/TAN only");
        PasswordStore store = EmptyStore();
        store.AddCategory("FTP", "a", "b", "c");
        store.AddCategory("PIN/TAN", "Konto", "PIN (*)", "TAN (*)");
        // Only absent built-ins are appended, in table order after the existing records, so FTP
        // and PIN/TAN keep their places at the front and FTP keeps the labels "a", "b", "c".
        store.AddMissingBuiltInCategories();
        EXPECT_EQ(CategoryNames(store),
                  (std::vector<std::string>{"FTP", "PIN/TAN", "DF\xDC", "TELNET", "Web-Site", "Datenbank", " Hmm?"}));
        // The file's own labels stay.
        EXPECT_EQ(Str(store.GetCategoryLabel(store.FindCategory("FTP"), 1)), "a");
    }
    {
        SCOPED_TRACE("\" Hmm?\" with other labels");
        PasswordStore store = EmptyStore();
        // The entry precedes its category record, but only the category record counts as present;
        // the count is 1 entry + 1 own category + 6 appended built-ins = 8.
        store.AddEntry(" Hmm?", "n", "d", "1", "2", "3");
        store.AddCategory(" Hmm?", "Schl\xFCssel", "Geheim", "Notiz");
        store.AddMissingBuiltInCategories();
        const std::vector<std::string> expected = {" Hmm?",    "FTP",     "DF\xDC",   "TELNET",
                                                   "Web-Site", "PIN/TAN", "Datenbank"};
        EXPECT_EQ(CategoryNames(store), expected);
        EXPECT_EQ(Str(store.GetCategoryLabel(store.FindCategory(" Hmm?"), 2)), "Geheim");
        EXPECT_EQ(store.GetCount(), 8u);
    }
    {
        SCOPED_TRACE("\"Hmm?\" without the blank is another category");
        PasswordStore store = EmptyStore();
        // Names are matched whole and exactly, so "Hmm?" does not stand in for " Hmm?" and all
        // seven built-ins are appended after it.
        store.AddCategory("Hmm?", "Key", "Password (*)", "Details");
        store.AddMissingBuiltInCategories();
        std::vector<std::string> expected = {"Hmm?"};
        expected.insert(expected.end(), allNames.begin(), allNames.end());
        EXPECT_EQ(CategoryNames(store), expected);
    }
    {
        SCOPED_TRACE("complete store is left alone");
        // A default-constructed store already has all seven, so nothing is appended and their
        // order is unchanged.
        PasswordStore store;
        store.AddMissingBuiltInCategories();
        EXPECT_EQ(CategoryNames(store), allNames);
    }
}

TEST(PasswordStore, BuiltInTableMatchesTheNewStore)
{
    const PasswordStore store;
    // The loop advances pos once per table row, so the counts must agree first or the lockstep
    // walk would run off one side.
    ASSERT_EQ(CategoryNames(store).size(), BuiltInCategoryTable.size());
    Position pos = store.GetHeadPosition();
    for (const auto& row : BuiltInCategoryTable)
    {
        SCOPED_TRACE(std::string(row.name));
        // Each row must sit at the same index in the new store as in the table, and FindCategory
        // must return that record.
        EXPECT_EQ(store.FindCategory(row.name), pos);
        EXPECT_EQ(Str(store.GetCategoryLabel(pos, 1)), row.label1);
        EXPECT_EQ(Str(store.GetCategoryLabel(pos, 2)), row.label2);
        EXPECT_EQ(Str(store.GetCategoryLabel(pos, 3)), row.label3);
        // Every built-in's second label ends in "(*)", which is what makes ExpandDisplayText mask
        // $2 for them.
        EXPECT_TRUE(PasswordStore::IsSecretLabel(row.label2));
        pos = store.GetNextPosition(pos);
    }
}

TEST(PasswordStore, IsSecretLabel)
{
    struct Case
    {
        const char* label;
        bool secret;
    };
    // The cases follow one rule: a label is secret when its last three bytes are "(*)"; a trailing
    // blank, "(+)" or text after it fails, and "((*)" passes because it still ends in "(*)".
    const Case cases[] = {
        {"Password (*)", true}, {"Password(*)", true}, {"(*)", true},  {"Password (*) ", false},
        {"Password", false},    {"", false},           {"*)", false},  {"(*", false},
        {"PIN (*)x", false},    {"(+)", false},        {"((*)", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PasswordStore::IsSecretLabel(c.label), c.secret);
    }
}

TEST(PasswordStore, EntryFieldsAndTheirEdges)
{
    PasswordStore store;
    // Fields are numbered from 1 in record order: category, name, description, then the three
    // values, so "" as description leaves an empty field between two separators.
    const Position e = store.AddEntry("FTP", "name", "", "user", "pw", "host");
    ASSERT_TRUE(e);
    EXPECT_EQ(Str(store.GetAt(e)), "_E__|_FTP_|_name_|__|_user_|_pw_|_host_|_");
    EXPECT_EQ(Str(store.GetEntryCategory(e)), "FTP");
    EXPECT_EQ(Str(store.GetEntryName(e)), "name");
    EXPECT_EQ(Str(store.GetEntryDescription(e)), "");
    EXPECT_EQ(Str(store.GetEntryValue(e, 1)), "user");
    EXPECT_EQ(Str(store.GetEntryValue(e, 2)), "pw");
    EXPECT_EQ(Str(store.GetEntryValue(e, 3)), "host");
    // GetEntryValue(e, n) reads the same text as GetEntryField(e, n + 3): value 3 is field 6.
    EXPECT_EQ(Str(store.GetEntryField(e, 6)), "host");
    EXPECT_EQ(Str(store.GetEntryField(e, 7)), "");
    // Indices outside 1..6 for fields, and outside 1..3 for values, give an empty string instead
    // of failing.
    EXPECT_EQ(Str(store.GetEntryField(e, 0)), "");
    EXPECT_EQ(Str(store.GetEntryValue(e, 0)), "");
    EXPECT_EQ(Str(store.GetEntryValue(e, 4)), "");
    for (int n = 0; n <= 7; ++n)
    {
        // A null position yields an empty string for every index, including the valid ones.
        EXPECT_EQ(Str(store.GetEntryField({}, n)), "");
    }
    const Position ftp = store.FindCategory("FTP");
    // Labels follow the same edges: indices 0 and 4 and a null position all give empty text.
    EXPECT_EQ(Str(store.GetCategoryLabel(ftp, 0)), "");
    EXPECT_EQ(Str(store.GetCategoryLabel(ftp, 4)), "");
    EXPECT_EQ(Str(store.GetCategoryLabel({}, 1)), "");
}

TEST(PasswordStore, FindCategoryIsExactAndHonoursTheStart)
{
    PasswordStore store;
    store.AddEntry("TELNET", "x", "", "", "", "");
    // Appends a second "FTP" category behind the built-in one; the TELNET record added before it
    // is an entry.
    const Position second = store.AddCategory("FTP", "other", "", "");
    const Position first = store.FindCategory("FTP");
    EXPECT_EQ(first, store.GetHeadPosition());
    // The start position is inclusive: starting just after the built-in finds the appended
    // category, and starting at that category returns the category itself.
    EXPECT_EQ(store.FindCategory("FTP", store.GetNextPosition(first)), second);
    EXPECT_EQ(store.FindCategory("FTP", second), second);
    EXPECT_FALSE(store.FindCategory("ftp"));
    EXPECT_FALSE(store.FindCategory("FTP "));
    EXPECT_FALSE(store.FindCategory("Hmm?"));
    EXPECT_FALSE(store.FindCategory("x")); // entry names are no categories
    // From just after the only TELNET category, only the TELNET entry remains, and entries never
    // match a category lookup.
    EXPECT_FALSE(store.FindCategory("TELNET", store.GetNextPosition(store.FindCategory("TELNET"))));
}

TEST(PasswordStore, ExpandDisplayText)
{
    PasswordStore store;
    store.AddCategory("Plain", "A", "B", "C");
    struct Case
    {
        const char* category;
        const char* text;
        const char* values[3];
        const char* expected;
    };
    // Placeholders are expanded in the order $1, $2, $3, and each step replaces every occurrence
    // in the text produced so far. A value whose category label is secret becomes a fixed mask
    // whatever its length: "**" for $2 and "***" for $3 here. Tracing "$1" with values "x$2y$1",
    // "[$3]", "z": step 1 gives "x$2y$1", step 2 gives "x[$3]y$1", step 3 gives "x[z]y$1".
    // Likewise "$$11" becomes "$a1", and an unknown category masks nothing.
    const Case cases[] = {
        {" Hmm?", "$1", {"new key", "new password", "new details"}, "new key"},
        {" Hmm?", "$3", {"new key", "new password", "new details"}, "new details"},
        {" Hmm?", "$2", {"new key", "new password", "new details"}, "**"},
        {"PIN/TAN", "$2/$3", {"k", "1234", "5678"}, "**/***"},
        {"PIN/TAN", "$1 $1", {"konto", "", ""}, "konto konto"},
        {"FTP", "$1@$3 ($2)", {"u", "p", "h"}, "u@h (**)"},
        {"FTP", "no placeholder $", {"u", "p", "h"}, "no placeholder $"},
        {"Undefined", "$1 $2 $3", {"u", "p", "h"}, "u p h"},
        // A value inserted earlier is expanded again by the later steps, not by its own.
        {"Plain", "$1", {"x$2y$1", "[$3]", "z"}, "x[z]y$1"},
        {"Plain", "$3", {"$1", "$2", "$3"}, "$3"},
        {"Plain", "$$11", {"a", "", ""}, "$a1"},
        {"FTP", "$1", {"$2", "secret", ""}, "**"},
        {"FTP", "", {"u", "p", "h"}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.category) + ": " + c.text);
        // Each case adds a further entry to the same store, using its text as the entry name as
        // well.
        const Position e = store.AddEntry(c.category, c.text, "", c.values[0], c.values[1], c.values[2]);
        ASSERT_TRUE(e);
        EXPECT_EQ(Str(store.ExpandDisplayText(e, c.text)), c.expected);
        // Passing the category position explicitly must give the same text as looking it up from
        // the entry's own category.
        EXPECT_EQ(Str(store.ExpandDisplayText(e, c.text, store.FindCategory(c.category))), c.expected);
    }
}

TEST(PasswordStore, ExpandWithAGivenCategoryUsesItsLabels)
{
    PasswordStore store;
    const Position e = store.AddEntry("FTP", "$1 $2 $3", "", "u", "p", "h");
    const Position pinTan = store.FindCategory("PIN/TAN");
    // The given category's labels decide the masking: PIN/TAN masks $2 and $3 of an FTP entry,
    // while a null category masks nothing instead of falling back to FTP's labels.
    EXPECT_EQ(Str(store.ExpandDisplayText(e, "$1 $2 $3", pinTan)), "u ** ***");
    EXPECT_EQ(Str(store.ExpandDisplayText(e, "$1 $2 $3", {})), "u p h");
}

TEST(PasswordStore, FindNextEntrySkipsCategoriesAndOtherElements)
{
    PasswordStore store;
    EXPECT_FALSE(store.FindNextEntry({}));
    // AddTail stores raw text without checking its format; empty strings, an "_X_" record and a
    // bare "_E" lacking a separator are neither entries nor categories.
    store.AddTail("");
    const Position a = store.AddEntry("FTP", "a", "", "", "", "");
    store.AddTail("");
    store.AddTail("_X__|_junk_|_");
    store.AddTail("_E");
    store.AddCategory("Mine", "", "", "");
    const Position b = store.AddEntry("Mine", "b", "", "", "", "");
    store.AddTail("");

    std::vector<Position> walked;
    // FindNextEntry starts after the given position, unlike FindCategory, so passing the last hit
    // moves on to the next entry.
    for (Position pos = store.FindNextEntry({}); pos; pos = store.FindNextEntry(pos))
    {
        walked.push_back(pos);
    }
    EXPECT_EQ(walked, (std::vector<Position>{a, b}));
    // 7 built-ins plus the 8 records appended above: four raw texts, two entries, one category and
    // one more empty string.
    EXPECT_EQ(store.GetCount(), BuiltInCategoryTable.size() + 8u);
    // Other elements are skipped by lookups as well.
    EXPECT_FALSE(store.FindCategory(""));
    EXPECT_FALSE(store.FindEntryByDisplayName(""));
}

TEST(PasswordStore, FindEntryByDisplayName)
{
    PasswordStore store;
    // Display names are names after expansion: "$1" with value "shared" is shown as "shared", and
    // "$2" under PIN/TAN is shown as "**".
    const Position first = store.AddEntry("FTP", "$1", "", "shared", "", "");
    const Position second = store.AddEntry(" Hmm?", "shared", "other", "", "", "");
    const Position masked = store.AddEntry("PIN/TAN", "$2", "", "", "1234", "");
    store.AddCategory("shared", "", "", "");

    EXPECT_EQ(store.FindEntryByDisplayName("shared"), first);
    // The start is inclusive here too; from the record after first, the literal name of the "
    // Hmm?" entry matches.
    EXPECT_EQ(store.FindEntryByDisplayName("shared", first), first);
    EXPECT_EQ(store.FindEntryByDisplayName("shared", store.GetNextPosition(first)), second);
    // After masked only the category record "shared" follows, and category records are skipped.
    EXPECT_FALSE(store.FindEntryByDisplayName("shared", masked));
    EXPECT_EQ(store.FindEntryByDisplayName("**"), masked);
    // Neither the masked value nor the unexpanded name is searchable; only the displayed text is.
    EXPECT_FALSE(store.FindEntryByDisplayName("1234"));
    EXPECT_FALSE(store.FindEntryByDisplayName("$1"));
    EXPECT_FALSE(store.FindEntryByDisplayName("other")); // descriptions play no part
    EXPECT_FALSE(store.FindEntryByDisplayName("Shared"));
}

TEST(PasswordStore, FindEntryCountsOnlyEntriesOfTheSameCategoryAndName)
{
    PasswordStore store;
    // FindEntry counts occurrences from 0 among entries whose category and name both match
    // exactly.
    const Position first = store.AddEntry("FTP", "Server", "", "", "", "");
    const Position elsewhere = store.AddEntry("PIN/TAN", "Server", "", "", "", "");
    store.AddEntry("FTP", "server", "", "", "", "");
    store.AddEntry("FTP", "Other", "Server", "Server", "", "");
    store.AddCategory("Server", "", "", "");
    // The lower-case name, the name found only in the description and values, the "Server"
    // category and this "_X_" record lie between the two matches and are all skipped, so
    // occurrence 1 is second.
    store.AddTail("_X__|_FTP_|_Server_|_");
    const Position second = store.AddEntry("FTP", "Server", "", "", "", "");
    const Position withMarker = store.AddEntry("FTP", "\x80 n\xE4he", "", "", "", "");

    struct Case
    {
        const char* category;
        const char* name;
        std::size_t occurrence;
        Position expected;
    };
    const Case cases[] = {
        {"FTP", "Server", 0, first},
        {"FTP", "Server", 1, second},
        {"FTP", "Server", 2, {}},
        {"PIN/TAN", "Server", 0, elsewhere},
        {"PIN/TAN", "Server", 1, {}},
        {"FTP", "\x80 n\xE4he", 0, withMarker},
        {"FTP", "SERVER", 0, {}},    // names are compared exactly
        {"FTP", "Serve", 0, {}},     // and whole
        {"Server", "", 0, {}},       // a category record is no entry
        {"DF\xDC", "Server", 0, {}}, // an existing category without such an entry
        {"", "", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.category) + " / " + c.name + " #" + std::to_string(c.occurrence));
        EXPECT_TRUE(store.FindEntry(c.category, c.name, c.occurrence) == c.expected);
    }
    // Without an occurrence argument the first match is returned.
    EXPECT_TRUE(store.FindEntry("FTP", "Server") == first);
}

TEST(PasswordStore, ReplaceEntryKeepsItsPlace)
{
    // Starts empty so that the replaced entry is the third of exactly four records.
    PasswordStore store = EmptyStore();
    store.AddEntry("FTP", "one", "", "", "", "");
    store.AddCategory("FTP", "User", "Password (*)", "Host");
    const Position third = store.AddEntry("FTP", "a rather long old name", "old", "u", "a long old password", "h");
    store.AddEntry("FTP", "four", "", "", "", "");

    // The record's text is rewritten in place, so its position and its index stay the same
    // although the category changes and the text gets shorter.
    ASSERT_TRUE(store.ReplaceEntry(third, " Hmm?", "new", "d", "1", "2", "3"));
    const auto texts = Texts(store);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "_E__|_ Hmm?_|_new_|_d_|_1_|_2_|_3_|_");
    EXPECT_EQ(store.GetNextPosition(store.GetNextPosition(store.GetHeadPosition())), third);
    EXPECT_EQ(Str(store.GetEntryName(third)), "new");

    // A null position is refused and every record is left as it was.
    EXPECT_FALSE(store.ReplaceEntry({}, "FTP", "x", "", "", "", ""));
    EXPECT_EQ(Texts(store), texts);
}

TEST(PasswordStore, PositionsSurviveAppendsAndRemovalOfOthers)
{
    PasswordStore store;
    const Position head = store.GetHeadPosition();
    const Position a = store.AddEntry("FTP", "a", "", "", "", "");
    const Position b = store.AddEntry("FTP", "b", "", "", "", "");
    const Position c = store.AddEntry("FTP", "c", "", "", "", "");
    // The 100 appends give the store room to grow, yet a, c and the other held positions must stay
    // valid through that growth.
    for (int i = 0; i < 100; ++i)
    {
        store.AddTail("_E__|_FTP_|_filler_|__|__|__|__|_");
    }
    store.RemoveAt(b);
    // head is the built-in FTP category, so afterwards no FTP category exists while FTP entries
    // remain.
    store.RemoveAt(head);
    EXPECT_EQ(Str(store.GetEntryName(a)), "a");
    EXPECT_EQ(Str(store.GetEntryName(c)), "c");
    EXPECT_EQ(store.FindNextEntry(a), c);
    // 7 built-ins + 3 entries + 100 fillers − 2 removed = 108.
    EXPECT_EQ(store.GetCount(), BuiltInCategoryTable.size() + 3u + 100u - 2u);
    EXPECT_FALSE(store.FindCategory("FTP")); // the only FTP category was removed
    EXPECT_EQ(Str(store.GetEntryName(store.FindEntryByDisplayName("a"))), "a");

    // After RemoveAll the head is null, so walks and searches from the start find nothing.
    store.RemoveAll();
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_FALSE(store.GetHeadPosition());
    EXPECT_FALSE(store.FindNextEntry({}));
}

TEST(PasswordStore, BuildingOperationsRefuseFieldsThatWouldShift)
{
    // "_|" at the end of a field joins the following separator's underscore.
    const char* refused[] = {"_|_", "a_|_b", "x_|", "_|", "__|__|_"};
    // These are accepted because no "_|_" appears inside them and none ends in "_|".
    const char* accepted[] = {"", "_", "|", "_|x", "|_", "a_", "a__", "_||_"};
    for (const char* field : refused)
    {
        SCOPED_TRACE(field);
        EXPECT_FALSE(PasswordStore::IsStorableField(field));
    }

    PasswordStore store;
    const Position entry = store.AddEntry("FTP", "n", "d", "1", "2", "3");
    const auto before = Texts(store);
    // Every building operation returns a null or false result for a refused field, in any slot,
    // and writes nothing, which the comparison with before confirms.
    for (const char* field : refused)
    {
        SCOPED_TRACE(field);
        EXPECT_FALSE(store.AddCategory("c", "l1", "l2", field));
        EXPECT_FALSE(store.AddCategory(field, "l1", "l2", "l3"));
        EXPECT_FALSE(store.AddEntry("FTP", "n", "d", "1", "2", field));
        EXPECT_FALSE(store.AddEntry("FTP", field, "d", "1", "2", "3"));
        EXPECT_FALSE(store.ReplaceEntry(entry, "FTP", "n", field, "1", "2", "3"));
        EXPECT_FALSE(store.ReplaceEntry(entry, "FTP", "n", "d", "1", "2", field));
    }
    EXPECT_EQ(Texts(store), before);

    // Everything accepted reads back unchanged from every field.
    for (const char* field : accepted)
    {
        SCOPED_TRACE(field);
        EXPECT_TRUE(PasswordStore::IsStorableField(field));
        // The accepted field fills every slot, even category and name, and must come back byte for
        // byte from all six fields and all three labels.
        const Position e = store.AddEntry(field, field, field, field, field, field);
        ASSERT_TRUE(e);
        for (int n = 1; n <= 6; ++n)
        {
            EXPECT_EQ(Str(store.GetEntryField(e, n)), field);
        }
        const Position cat = store.AddCategory(field, field, field, field);
        ASSERT_TRUE(cat);
        for (int n = 1; n <= 3; ++n)
        {
            EXPECT_EQ(Str(store.GetCategoryLabel(cat, n)), field);
        }
    }
}

TEST(PasswordStoreTest, FieldViewsAndFieldCopiesCutDamagedRecordsAlike)
{
    // Field n lies between the n-th separator and the next one; without that next one it is
    // empty. Worked out by hand for records the format cannot describe.
    struct Case
    {
        const char* record;
        std::array<const char*, 6> fields;
    };
    // In "x_|_y_|_z" the separators start at 1 and 5: field 1 is "y", and "z" has no closing
    // separator, so field 2 is empty. The results show that each separator is searched from the
    // end of the previous one, so "_|_|_" has only one separator and yields only empty fields.
    const Case cases[] = {
        {"_E__|_A_|_B", {"A", "", "", "", "", ""}},
        {"_E_|_x_|_", {"x", "", "", "", "", ""}},
        {"_|__|_", {"", "", "", "", "", ""}},
        {"_|_|_", {"", "", "", "", "", ""}},
        {"x_|_y_|_z", {"y", "", "", "", "", ""}},
        {"_E__|__|__|_", {"", "", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {"_E__|_k_|_n_|_d_|_1_|_2_|_3_|_x_|_", {"k", "n", "d", "1", "2", "3"}},
        {"_E__|_k_|_n_|_d_|_1_|_2_|_3", {"k", "n", "d", "1", "2", ""}},
    };
    for (const Case& c : cases)
    {
        PasswordStore store;
        store.RemoveAll();
        const Position entry = store.AddTail(c.record);
        std::array<std::string_view, 6> views;
        // ViewFields cuts the same six fields as string_views into the record text; each must
        // agree with the copy that GetEntryField returns.
        PasswordStore::ViewFields(store.GetAt(entry), views);
        for (int n = 1; n <= 6; ++n)
        {
            const std::string_view expected = c.fields[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(std::string_view(store.GetEntryField(entry, n)), expected) << c.record << " field " << n;
            EXPECT_EQ(views[static_cast<std::size_t>(n - 1)], expected) << c.record << " view " << n;
        }
    }
}

} // namespace
} // namespace kavelmark

namespace kavelmark
{
namespace
{

TEST(PasswordStoreTest, TheTextLengthFollowsEveryChange)
{
    PasswordStore store;
    std::size_t builtIn = 0;
    for (const std::string& text : Texts(store))
    {
        builtIn += text.size();
    }
    // TextLength is the sum of the byte sizes of all record texts.
    EXPECT_EQ(store.TextLength(), builtIn);

    store.RemoveAll();
    EXPECT_EQ(store.TextLength(), 0u);
    const Position abc = store.AddTail("abc");
    EXPECT_EQ(store.TextLength(), 3u);
    // "_E__|_C_|_N_|_D_|_1_|_2_|_3_|_": 30 bytes.
    const Position entry = store.AddEntry("C", "N", "D", "1", "2", "3");
    // 3 + 30 = 33, and the category record brings it to 33 + 22 = 55.
    EXPECT_EQ(store.TextLength(), 33u);
    // "_C__|_K_|_a_|_b_|_c_|_": 22 bytes.
    store.AddCategory("K", "a", "b", "c");
    EXPECT_EQ(store.TextLength(), 55u);
    ASSERT_TRUE(store.ReplaceEntry(entry, "C", "Name", "D", "1", "2", "3"));
    // Renaming "N" to "Name" adds three bytes: 58.
    EXPECT_EQ(store.TextLength(), 58u);
    // A refused replacement leaves the text, and with it the length, unchanged.
    ASSERT_FALSE(store.ReplaceEntry(entry, "C", "a_|_b", "D", "1", "2", "3"));
    EXPECT_EQ(store.TextLength(), 58u);
    store.RemoveAt(abc);
    // Removing "abc" takes its 3 bytes off: 55.
    EXPECT_EQ(store.TextLength(), 55u);

    PasswordStore other;
    other.RemoveAll();
    other.AddTail("xy");
    // TakeAll moves other's records over, so their 2 bytes go with them: 57 here and 0 in other.
    store.TakeAll(other);
    EXPECT_EQ(store.TextLength(), 57u);
    EXPECT_EQ(other.TextLength(), 0u);

    // Moving carries the length along and leaves the source empty, both by construction and by
    // assignment.
    PasswordStore moved(std::move(store));
    EXPECT_EQ(moved.TextLength(), 57u);
    EXPECT_EQ(store.TextLength(), 0u); // NOLINT(bugprone-use-after-move): a moved-from store is empty
    EXPECT_EQ(store.GetCount(), 0u);   // NOLINT(bugprone-use-after-move)
    other = std::move(moved);
    EXPECT_EQ(other.TextLength(), 57u);
    EXPECT_EQ(moved.TextLength(), 0u); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace kavelmark
