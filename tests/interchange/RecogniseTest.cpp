/*
 * Checks that ReadExport tells which program wrote an export text and turns it into a plan of
 * entries and problems. Each entry is flattened into one pipe-joined line, and each problem into
 * its English text, so whole results compare as string vectors. A second test forces a
 * FormatChoice and expects text of another kind to be refused. A third test runs a plan through
 * AddImported into a PasswordStore and reads the records back to see where TOTP values land.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/Recognise.h"
#include "interchange/TotpPlace.h"

namespace kavelmark
{
namespace
{

// An imported entry as one line: category|name|username|password|url|description|totp.
std::string Line(const ImportedEntry& e)
{
    // The seven fields are joined in a fixed order. A newline inside a field stays as it is, as in
    // "zwei\nZeilen", and empty fields leave neighbouring pipes, as in "Bank|Giro|bob|s3cret|||".
    return std::string(e.category) + "|" + std::string(e.name) + "|" + std::string(e.username) + "|" +
           std::string(e.password) + "|" + std::string(e.url) + "|" + std::string(e.description) + "|" +
           std::string(e.totp);
}

// One export text, the format it must be recognised as, and the entries and problems it must
// yield.
struct Case
{
    const char* what;
    std::string text;
    SourceFormat format;
    std::vector<std::string> entries; // texts in cp1252, as a record stores them
    // English problem texts, in the plan's order; the list is empty for a clean import.
    std::vector<std::string> problems;
};

// Each fixture is written from the program's documented export format; the expected lines
// are worked out by hand.
const std::vector<Case>& Cases()
{
    // Built on the first call and kept for the rest of the run. The expected lines encode the
    // mapping rules. A KeePassXC group loses "Root/". A bare Bitwarden TOTP secret becomes an
    // otpauth URI with spaces removed and letters upper-cased. Entries without a folder get a
    // category by their type. Firefox names the entry by its host without the port. KeePass XML
    // unescapes entities, skips history and the recycle-bin group, and appends unknown fields to
    // the description as "Key: value".
    static const std::vector<Case> cases = {
        {"KeePassXC CSV with its TOTP column, root group dropped",
         "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\","
         "\"Created\"\n"
         "\"Root/Mail\",\"Post\",\"anna\",\"geheim\",\"https://post.example.org\",\"zwei\nZeilen\","
         "\"otpauth://totp/Post:anna?secret=JBFHX9CSUMMI2IFV&issuer=Post\",\"0\",\"2026-12-11T15:06:11Z\","
         "\"2026-12-11T15:06:11Z\"\n"
         "\"Root/Bank\",\"Giro\",\"bob\",\"s3cret\",\"\",\"\",\"\",\"0\",\"\",\"\"\n",
         SourceFormat::KeePassXcCsv,
         {"Mail|Post|anna|geheim|https://post.example.org|zwei\nZeilen|"
          "otpauth://totp/Post:anna?secret=JBFHX9CSUMMI2IFV&issuer=Post",
          "Bank|Giro|bob|s3cret|||"},
         {}},
        {"Bitwarden CSV: a login with a bare TOTP secret, a note, a login without folder",
         "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
         "Social,1,login,Twitter,,,0,twitter.com,me@example.com,pw1,jbsw y3dp ehpk 3pxp\n"
         ",,note,Merkzettel,\"Türcode 4711\",,0,,,,\n"
         ",,login,Shop,,,0,https://shop.example.com/login,kunde,pw2,\n",
         SourceFormat::BitwardenCsv,
         {"Social|Twitter|me@example.com|pw1|twitter.com||otpauth://totp/Twitter?secret=JBFHX9CSUMMI2IFV",
          " Hmm?|Merkzettel||||T\xFCrcode 4711|", "Web-Site|Shop|kunde|pw2|https://shop.example.com/login||"},
         {}},
        {"Firefox CSV: the host names the entry, every row a web login",
         "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
         "\"timeLastUsed\",\"timePasswordChanged\"\r\n"
         "\"https://accounts.example.com:8443\",\"anna\",\"p,w\",,\"https://accounts.example.com\","
         "\"{0b2c3f7e-1}\",\"1700000000000\",\"1700000000000\",\"1700000000000\"\r\n",
         SourceFormat::FirefoxCsv,
         {"Web-Site|accounts.example.com|anna|p,w|https://accounts.example.com:8443||"},
         {}},
        {"Chromium CSV with its note column",
         "name,url,username,password,note\n"
         "example.org,https://example.org/,carl,hunter2,Bemerkung\n",
         SourceFormat::ChromiumCsv,
         {"Web-Site|example.org|carl|hunter2|https://example.org/|Bemerkung|"},
         {}},
        {"KeePass XML: groups as categories, otp, history and recycle bin left out, extra fields in the notes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<KeePassFile><Meta>"
         "<RecycleBinUUID>BIN=</RecycleBinUUID></Meta><Root><Group><UUID>R=</UUID><Name>Root</Name>"
         "<Group><UUID>M=</UUID><Name>Mail</Name><Entry><UUID>E=</UUID>"
         "<String><Key>Title</Key><Value>Post</Value></String>"
         "<String><Key>UserName</Key><Value>anna</Value></String>"
         "<String><Key>Password</Key><Value ProtectInMemory=\"True\">a&lt;b&amp;c</Value></String>"
         "<String><Key>PIN</Key><Value>1234</Value></String>"
         "<String><Key>otp</Key><Value>otpauth://totp/x?secret=GEZDGNBV&amp;digits=8</Value></String>"
         "<History><Entry><UUID>E=</UUID><String><Key>Title</Key><Value>Alt</Value></String></Entry></History>"
         "</Entry></Group>"
         "<Group><UUID>BIN=</UUID><Name>Papierkorb</Name><Entry><String><Key>Title</Key><Value>Weg</Value>"
         "</String></Entry></Group>"
         "<Entry><String><Key>Title</Key><Value>Oben</Value></String></Entry>"
         "</Group></Root></KeePassFile>\n",
         SourceFormat::KeePassXml,
         {"Mail|Post|anna|a<b&c||PIN: 1234|otpauth://totp/x?secret=GEZDGNBV&digits=8", "Importiert|Oben|||||"},
         {}},
        {"Bitwarden JSON: login with folder and totp, note, card",
         R"({"encrypted": false, "folders": [{"id": "f1", "name": "Privat"}], "items": [
            {"id": "i1", "folderId": "f1", "type": 1, "name": "Mail", "notes": null, "favorite": false,
             "fields": [{"name": "Frage", "value": "Hund", "type": 0}],
             "login": {"uris": [{"match": null, "uri": "https://mail.example"}, {"uri": "https://m.example"}],
                       "username": "anna", "password": "pw\"1", "totp": "otpauth://totp/Mail?secret=MZXW6"}},
            {"id": "i2", "folderId": null, "type": 2, "name": "Notiz", "notes": "Zeile", "secureNote": {"type": 0}},
            {"id": "i3", "folderId": null, "type": 3, "name": "Visa", "notes": null,
             "card": {"cardholderName": "Anna B", "brand": "Visa", "number": "4111111111111111",
                      "expMonth": "7", "expYear": "2029", "code": "123"}}]})",
         SourceFormat::BitwardenJson,
         {"Privat|Mail|anna|pw\"1|https://mail.example|URL: https://m.example\nFrage: Hund|"
          "otpauth://totp/Mail?secret=MZXW6",
          " Hmm?|Notiz||||Zeile|",
          "PIN/TAN|Visa|4111111111111111|123||Inhaber: Anna B\nMarke: Visa\n"
          "G\xFCltig bis: 7/2029|"},
         {}},
        {"Bitwarden JSON refusals: an identity and a hidden field, named by entry",
         R"({"encrypted": false, "items": [
            {"type": 4, "name": "Ich", "identity": {}},
            {"type": 1, "name": "Bank", "login": {}, "fields": [{"name": "PIN", "value": "9", "type": 1}]},
            {"type": 1, "name": "Gut", "login": {"username": "u"}}]})",
         SourceFormat::BitwardenJson,
         {"Web-Site|Gut|u||||"},
         {"entry 1 \"Ich\" is of a kind (type 4) that has no place here; only logins, notes and cards do",
          "entry 2 \"Bank\": the hidden field \"PIN\" has no secret place here"}},
        {"Bitwarden JSON, encrypted",
         R"({"encrypted": true, "encKeyValidation_DO_NOT_EDIT": "2.x", "items": []})",
         SourceFormat::BitwardenJson,
         {},
         {"the export is encrypted; export from Bitwarden unencrypted (.json)"}},
        {"KeePass XML with a DOCTYPE (an entity bomb's way in)",
         "<?xml version=\"1.0\"?><!DOCTYPE k [<!ENTITY a \"aaaa\">]><KeePassFile/>",
         SourceFormat::KeePassXml,
         {},
         {"the XML has a DOCTYPE, which a KeePass export never has"}},
    };
    // Returned by reference, so each test reads the same vector without copying it.
    return cases;
}

// ASSERT_TRUE ends the whole test at the first case with no format, because the next line
// dereferences the optional. The refusal case shows that refused items still let the remaining
// entries through.
TEST(RecogniseTest, EachPeersExportIsRecognisedAndReadAsItsProgramWritesIt)
{
    for (const Case& c : Cases())
    {
        // With no choice, ReadExport guesses the format from the text. The encrypted and DOCTYPE
        // cases still name their format while yielding no entries, so recognising a format and
        // refusing its content are separate steps.
        const RecognisedImport read = ReadExport(c.text);
        ASSERT_TRUE(read.format.has_value()) << c.what;
        EXPECT_EQ(*read.format, c.format) << c.what;
        std::vector<std::string> lines;
        for (const ImportedEntry& entry : read.plan.entries)
        {
            lines.push_back(Line(entry));
        }
        EXPECT_EQ(lines, c.entries) << c.what;
        // Entry numbers in the texts count from 1 in the items array, so the first item reads
        // "entry 1 \"Ich\"".
        EXPECT_EQ(EnglishTexts(read.plan.problems), c.problems) << c.what;
    }
}

// With a chosen format, text of another kind leaves format empty and yields exactly one problem
// naming the chosen kind.
TEST(RecogniseTest, AChosenFormatRefusesATextOfAnotherKind)
{
    const struct
    {
        FormatChoice choice;
        std::string text;
        const char* problem;
    } cases[] = {
        {FormatChoice::Csv, "<KeePassFile/>", "the input is no CSV file"},
        {FormatChoice::KeePassXml, "Title\nx\n", "the input is no KeePass XML file"},
        {FormatChoice::BitwardenJson, "<KeePassFile/>", "the input is no Bitwarden JSON file"},
    };
    for (const auto& c : cases)
    {
        const RecognisedImport read = ReadExport(c.text, c.choice);
        EXPECT_FALSE(read.format.has_value()) << c.text;
        EXPECT_EQ(EnglishTexts(read.plan.problems), std::vector<std::string>{c.problem});
    }
    // A CSV whose header matches no known program is still accepted under the Csv choice, as
    // OtherCsv. The same text under the KeePassXml choice is refused above.
    EXPECT_EQ(ReadExport("Title\nx\n", FormatChoice::Csv).format, SourceFormat::OtherCsv);
}

// The header carries the seven own columns, so rows are read by those names.
TEST(RecogniseTest, ATotpWithoutPasswordTakesTheSecretValueOtherwiseAnEntryOfItsOwn)
{
    // Our own two-factor entry, exported and read back, and a login with a TOTP.
    const RecognisedImport read = ReadExport("Group,Title,Username,Password,URL,Notes,TOTP\n"
                                             "Zwei-Faktor,Post,anna,,,,otpauth://totp/a?secret=MZXW6\n"
                                             "Mail,Bank,bob,pw,,,otpauth://totp/b?secret=MZXW6\n");
    // Asserting that there are no problems first means any failure below comes from AddImported,
    // not from reading.
    ASSERT_EQ(EnglishTexts(read.plan.problems), std::vector<std::string>{});
    PasswordStore store;
    // count and problem are filled by AddImported.
    ImportCount count;
    ImportProblem problem;
    // On failure, the problem's English text is printed with the assertion.
    ASSERT_TRUE(AddImported(store, read.plan, count, problem)) << EnglishText(problem);
    std::vector<std::string> records;
    // FindNextEntry({}) yields the first entry, and a null result ends the walk.
    for (auto entry = store.FindNextEntry({}); entry; entry = store.FindNextEntry(entry))
    {
        std::string record;
        // Fields 1 to 6, each followed by "|", so every record string ends in "|".
        for (int n = 1; n <= 6; ++n)
        {
            record += std::string(store.GetEntryField(entry, n)) + "|";
        }
        records.push_back(record);
    }
    // The row in "Zwei-Faktor" with no password keeps its TOTP in field 5 as the secret. The login
    // "Bank" keeps "pw" in field 5, and its TOTP becomes a third record in "Zwei-Faktor" whose
    // field 6 names "Bank".
    EXPECT_EQ(records,
              (std::vector<std::string>{"Zwei-Faktor|Post||anna|otpauth://totp/a?secret=MZXW6||", "Mail|Bank||bob|pw||",
                                        "Zwei-Faktor|Bank||bob|otpauth://totp/b?secret=MZXW6|Bank|"}));
    const auto category = store.FindCategory("Zwei-Faktor");
    // The category must exist after the import, and its label 2 is compared byte for byte in
    // cp1252.
    EXPECT_EQ(std::string(store.GetCategoryLabel(category, 2)), "Schl\xFCssel (*)");
    // Two CSV rows give three records, because the login's TOTP was split into an entry of its
    // own.
    EXPECT_EQ(count.entries, 3U);
}

} // namespace
} // namespace kavelmark
