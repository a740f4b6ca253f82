// "Importieren…" and "Exportieren…" in menu "Datei", in whole runs of the main window against
// a real password file, with exports made and read back by KeePassXC's own command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "interchange/Recognise.h"
#include "otp/OtpClock.h"
#include "platform/CommandIds.h"
#include "support/FileSizeLimit.h"
#include "support/MainWindowRun.h"
#include "support/MenuClick.h"
#include "support/WaitFor.h"
#include "ui/InterchangeCommands.h"

namespace kavelmark
{
namespace
{

namespace fs = std::filesystem;

// Reports whether the shell can find a program by that name, so a test that needs an outside tool
// can skip instead of failing; `command -v` exits with 0 only when the name resolves.
bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command printed, and whether it succeeded.
std::pair<bool, std::string> Shell(const std::string& command)
{
    // Collects everything the command writes to its standard output. The pair's flag is false both
    // when the pipe cannot be opened and when the command exits with a non-zero status.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        return {false, out};
    }
    char block[4096];
    // Reads in 4096-byte blocks until fread returns 0, so output of any length is kept whole,
    // including bytes after a zero byte.
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
    {
        out.append(block, got);
    }
    // pclose waits for the command and returns its exit status; only a status of 0 counts as
    // success.
    return {::pclose(pipe) == 0, out};
}

// A fixed time in seconds for the OTP clock, so the codes the tests read from the detail field are
// the same on every run.
std::int64_t FixedClock()
{
    return 1234567890;
}

// The two keys the peer's database holds.
constexpr const char* kPostUri =
    "otpauth://totp/Post:anna?secret=JBFHX9CSUMMI2IFV&period=30&digits=8&issuer=Post&algorithm=SHA256";
// The peer writes this one back in a form of its own (its title as the issuer, no default algorithm).
constexpr const char* kBankUri =
    "otpauth://totp/Bank:carl?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&period=30&digits=6&issuer=Bank&algorithm=SHA1";

// Each test opens a real password file in a main window run. The choosers for import and export
// are replaced so that a test names the path by setting a member before it picks the menu item,
// and the OTP clock is pinned.
class InterchangeCommandsTest : public testing::MainWindowRun
{
protected:
    InterchangeCommandsTest()
    {
        // The old clock is kept so the destructor can put it back for tests that run later.
        previousClock = SetOtpClock(FixedClock);
        // The file starts with a single FTP entry under the password "pw", so every test can count
        // on exactly one entry of its own besides whatever it imports.
        WriteFile(file, "pw",
                  [](PasswordStore& store)
                  { store.AddEntry("FTP", "Server", "Dateien", "ftpuser", "ftp-geheim", "ftp.example.org"); });
        // The same password the file was written with.
        login.Ok("pw");
        InterchangeCommands::SetImportChooser(
            [this](QWidget*)
            {
                // Counted on every call, so a test can show that a command never reached its
                // chooser.
                ++choosers;
                return importPath;
            });
        InterchangeCommands::SetExportChooser(
            [this](QWidget*) -> std::optional<InterchangeCommands::ExportTarget>
            {
                ++choosers;
                // An empty path stands for a chooser the user cancelled; Export({}, …) relies on
                // this.
                if (exportTarget.path.isEmpty())
                {
                    return std::nullopt;
                }
                return exportTarget;
            });
    }
    ~InterchangeCommandsTest() override
    {
        // The choosers capture this fixture; resetting them keeps a later test from calling into a
        // destroyed object.
        InterchangeCommands::SetImportChooser(nullptr);
        InterchangeCommands::SetExportChooser(nullptr);
        SetOtpClock(previousClock);
    }

    // Opens "Datei" by a click on its title and picks an item by its key, as a user does.
    void Choose(Qt::Key key)
    {
        // Key_I picks "Importieren…" and Key_E "Exportieren…" in the opened menu.
        ChooseFromMenu(*window.MenuBar(), QStringLiteral("&Datei"), key);
    }

    void Import(const fs::path& path)
    {
        // Set before the menu is used, because the import chooser returns whatever this holds at
        // the moment it is called.
        importPath = QString::fromStdString(path.string());
        Choose(Qt::Key_I);
    }

    void Export(const fs::path& path, ExportFormat format)
    {
        exportTarget = {QString::fromStdString(path.string()), format};
        Choose(Qt::Key_E);
    }

    // Every record of the store, in order.
    std::vector<std::string> Records()
    {
        // Walks the store from its head position until the next position is null, copying each
        // record as raw text so a before/after comparison catches any change.
        std::vector<std::string> records;
        const PasswordStore& store = window.Store();
        for (auto pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
        {
            records.emplace_back(std::string_view(store.GetAt(pos)));
        }
        return records;
    }

    // The rows of the entry list as "category/name".
    std::multiset<std::string> Rows()
    {
        // A multiset rather than a set, so a row that appears twice is counted twice and a
        // duplicated import shows up in the comparison.
        std::multiset<std::string> rows;
        QTreeWidget* list = window.EntryList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
        {
            // The category column is trimmed before use, the name column is taken as it stands.
            rows.insert(
                (list->topLevelItem(i)->text(0).trimmed() + "/" + list->topLevelItem(i)->text(1)).toStdString());
        }
        return rows;
    }

    void SelectRow(const QString& category, const QString& name)
    {
        // Selects the first row whose category and name match; when none does, the test is marked
        // failed but goes on.
        QTreeWidget* list = window.EntryList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
        {
            if (list->topLevelItem(i)->text(0).trimmed() == category && list->topLevelItem(i)->text(1) == name)
            {
                list->setCurrentItem(list->topLevelItem(i));
                return;
            }
        }
        ADD_FAILURE() << "no row " << category.toStdString() << "/" << name.toStdString();
    }

    // keepassxc-cli with its database password (twice for a new database) on standard input.
    std::string Peer(const std::string& arguments, bool twice = false)
    {
        // The database password is piped to the tool, twice when it creates a database and asks
        // for the password again. HOME points at the test folder so the tool's own settings stay
        // there, and timeout bounds a tool that would otherwise hang.
        const auto [ok, out] = Shell(std::string(twice ? "printf 'kdbx-pw\\nkdbx-pw\\n'" : "printf 'kdbx-pw\\n'") +
                                     " | HOME='" + folder.string() + "' timeout 60 keepassxc-cli " + arguments);
        // A failing command is recorded but not fatal; its output is still returned so the
        // caller's later checks can show what went wrong.
        EXPECT_TRUE(ok) << "keepassxc-cli " << arguments << ": " << out;
        return out;
    }

    // A database of the peer's with two groups, three entries and two keys, made by its own
    // import (its command line sets no key), and its export in the given format.
    fs::path PeerExport(const std::string& format)
    {
        // The URIs go inside XML text, where a bare '&' is not allowed; each one becomes "&amp;".
        // The position then moves 5 past the match so the inserted '&' is not replaced again: for
        // "a&b" the match is at 1, the text becomes "a&amp;b", and the next search starts at 6 and
        // finds nothing.
        const auto escaped = [](std::string uri)
        {
            for (std::size_t at = 0; (at = uri.find('&', at)) != std::string::npos; at += 5)
            {
                uri.replace(at, 1, "&amp;");
            }
            return uri;
        };
        const fs::path seed = folder / "seed.xml";
        std::ofstream(seed) << R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Root><Group><UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID><Name>Root</Name>
<Group><UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID><Name>Mail</Name>
<Entry><UUID>AAAAAAAAAAAAAAAAAAAAAg==</UUID>
<String><Key>Title</Key><Value>Post</Value></String>
<String><Key>UserName</Key><Value>anna</Value></String>
<String><Key>Password</Key><Value>geheim</Value></String>
<String><Key>URL</Key><Value>https://post.example</Value></String>
<String><Key>otp</Key><Value>)" + escaped(kPostUri) +
                                   R"(</Value></String>
</Entry>
<Entry><UUID>AAAAAAAAAAAAAAAAAAAAAw==</UUID>
<String><Key>Title</Key><Value>Web</Value></String>
<String><Key>UserName</Key><Value>bert</Value></String>
<String><Key>Password</Key><Value>passwort2</Value></String>
</Entry></Group>
<Group><UUID>AAAAAAAAAAAAAAAAAAAABA==</UUID><Name>Bank</Name>
<Entry><UUID>AAAAAAAAAAAAAAAAAAAABQ==</UUID>
<String><Key>Title</Key><Value>Sparkasse</Value></String>
<String><Key>UserName</Key><Value>carl</Value></String>
<String><Key>Password</Key><Value>0815</Value></String>
<String><Key>Notes</Key><Value>Filiale Nord</Value></String>
<String><Key>otp</Key><Value>)" + escaped(kBankUri) +
                                   R"(</Value></String>
</Entry></Group></Group></Root></KeePassFile>
)";
        // Removed first so the tool's import creates the database afresh instead of meeting one
        // left behind by an earlier run.
        const fs::path database = folder / "peer.kdbx";
        fs::remove(database);
        Peer("import -p '" + seed.string() + "' '" + database.string() + "' >/dev/null", true);
        const fs::path exported = folder / ("peer." + format);
        // The export goes to standard output, which is written to a file the test can then import
        // through the menu.
        std::ofstream(exported) << Peer("export -f " + format + " '" + database.string() + "'");
        return exported;
    }

    OtpClock previousClock = nullptr;
    QString importPath;
    int choosers = 0;
    InterchangeCommands::ExportTarget exportTarget;
};

// The peer's CSV and its XML export.
class PeerExportTest : public InterchangeCommandsTest, public ::testing::WithParamInterface<const char*>
{
};

// Builds a database with the peer's own tool, exports it as CSV or XML, imports that through the
// menu, then exports as KeePass XML and has the peer read it back. It is skipped where
// keepassxc-cli is not installed.
TEST_P(PeerExportTest, MovesInThroughTheMenuUnsavedAndGoesBackOut)
{
    if (!Installed("keepassxc-cli"))
    {
        GTEST_SKIP() << "keepassxc-cli is not installed";
    }
    const std::string format = GetParam();
    {
        const fs::path exported = PeerExport(format);
        // The file's bytes before the import, so the test can show that importing changes only the
        // open store and not the file on disk.
        const std::string before = Bytes(file);
        Run(
            [&]
            {
                Import(exported);
                // The only message is the question that confirms the import, and its text opens
                // with the count and the source format.
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].icon, MessageIcon::Question);
                const std::string said = format == "csv" ? "3 Einträge aus einem KeePassXC-Export"
                                                         : "3 Einträge aus einem KeePass-XML-Export";
                EXPECT_EQ(messages.messages[0].text.rfind(said, 0), 0u) << messages.messages[0].text;

                // Groups as categories; each key also as an entry of its own, under the title.
                EXPECT_EQ(Rows(), (std::multiset<std::string>{"FTP/Server", "Mail/Post", "Mail/Web", "Bank/Sparkasse",
                                                              "Zwei-Faktor/Post", "Zwei-Faktor/Sparkasse"}));
                // Each expected record is searched for, not compared by position, so the test does
                // not depend on where the import puts the new entries.
                const std::vector<std::string> records = Records();
                for (const std::string& expected : std::vector<std::string>{
                         "_E__|_Mail_|_Post_|__|_anna_|_geheim_|_https://post.example_|_",
                         "_E__|_Mail_|_Web_|__|_bert_|_passwort2_|__|_",
                         "_E__|_Bank_|_Sparkasse_|_Filiale Nord_|_carl_|_0815_|__|_",
                         "_E__|_Zwei-Faktor_|_Post_|__|_anna_|_" + std::string(kPostUri) + "_|_Post_|_"})
                {
                    EXPECT_NE(std::find(records.begin(), records.end(), expected), records.end())
                        << "missing " << expected << " in\n"
                        << ::testing::PrintToString(records);
                }
                // The codes at 1234567890 s: the SHA-256 key's as `oathtool --totp=sha256 -d 8 -b
                // JBSWY3DPEHPK3PXP --now=@1234567890` prints it; the SHA-1 key is RFC 6238's, whose
                // Appendix B gives 89005924 (the peer writes its URI anew, so only its code is
                // compared).
                for (const auto& [name, code] : {std::pair{"Post", "32488545 "}, std::pair{"Sparkasse", "005924 "}})
                {
                    // Each key's code is read from the third detail field of its own "Zwei-Faktor"
                    // row; the expected code is followed by a space because the field shows more
                    // after it.
                    SelectRow(QStringLiteral("Zwei-Faktor"), QString::fromLatin1(name));
                    EXPECT_TRUE(window.DetailField(2)->text().startsWith(QString::fromLatin1(code)))
                        << name << ": " << window.DetailField(2)->text().toStdString();
                }

                // Unsaved: the title's mark, and the file as it was.
                EXPECT_TRUE(window.isWindowModified());
                // Still the bytes read before the import: nothing was saved.
                EXPECT_EQ(Bytes(file), before);

                // Cleared so the export's messages are counted from zero.
                messages.messages.clear();
                Export(folder / "back.xml", ExportFormat::KeePassXml);
                // The first message warns that the file will be unencrypted and defaults to
                // Cancel; the recorder's answer lets the export go on, and the second message says
                // where it went.
                ASSERT_EQ(messages.messages.size(), 2u) << "the warning, then where the file is";
                EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
                EXPECT_EQ(messages.messages[0].buttons, MessageButtons::OkCancelDefaultCancel);
                EXPECT_NE(messages.messages[0].text.find("unverschlüsselt"), std::string::npos);
                // The file's own entry and the peer's three, each key's entry besides.
                EXPECT_EQ(messages.messages[1].text.rfind(
                              "6 Einträge stehen jetzt unverschlüsselt in „" + (folder / "back.xml").string() + "“", 0),
                          0u)
                    << messages.messages[1].text;
                // Quits inside the run so the checks below see the export file after the window
                // has closed.
                ClickQuit();
            });
        // Only the owner may read or write the export; the mask 07777 keeps the permission bits,
        // including setuid, setgid and sticky, so none of them may be set.
        struct stat status = {};
        ASSERT_EQ(::stat((folder / "back.xml").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);

        // The peer reads our file back, and its code for the key that went the whole way is the
        // one it gives for its original.
        const fs::path back = folder / "back.kdbx";
        // Removed so the tool's import creates the database instead of meeting the one from the
        // other format's run.
        fs::remove(back);
        Peer("import -p '" + (folder / "back.xml").string() + "' '" + back.string() + "' >/dev/null", true);
        const std::string csv = Peer("export -f csv '" + back.string() + "'");
        // Each triple is looked for as a quoted run of adjacent CSV fields, which checks the order
        // of the values as well as their presence.
        for (const char* triple : {R"("Post","anna","geheim","https://post.example")", R"("Web","bert","passwort2")",
                                   R"("Sparkasse","carl","0815")"})
        {
            EXPECT_NE(csv.find(triple), std::string::npos) << triple << " not in " << csv;
        }
        std::string original;
        std::string returned;
        // The tool computes each code from the current time, not from this test's pinned clock, so
        // the two reads can fall on either side of a period boundary and differ. They are read
        // again, up to three times, until both are non-empty and equal.
        for (int attempt = 0; attempt < 3 && (original.empty() || original != returned); ++attempt)
        {
            original = Peer("show -q -t '" + (folder / "peer.kdbx").string() + "' Mail/Post");
            returned = Peer("show -q -t '" + back.string() + "' Zwei-Faktor/Post");
        }
        // The Post key gives 8 digits, and the tool ends the code with a line break: 9 characters.
        EXPECT_EQ(original.size(), 9u) << original;
        EXPECT_EQ(original, returned);
    }
}

// The same round trip runs once for the peer's CSV and once for its XML export.
INSTANTIATE_TEST_SUITE_P(Formats, PeerExportTest, ::testing::Values("csv", "xml"));

// Fixtures written from each peer's documented export, in through the menu and back out in the
// format that peer reads.
struct PeerCase
{
    // The fixture's file name; it also names the test case, once its dots are replaced.
    const char* name;
    std::string text;
    // The start of the import question's text; the test expects a full stop right after it.
    const char* said;
    std::multiset<std::string> rows; // besides FTP/Server
    ExportFormat back;
    std::set<std::string> backNames; // FTP's Server included
};

// The one OTP key the fixtures carry. After the round trip the test looks for it, unchanged, in
// any of the fields where a format may keep a key.
const std::string kMailUri = "otpauth://totp/Mail:anna?secret=JBFHX9CSUMMI2IFV&issuer=Mail";
std::vector<PeerCase> PeerCases()
{
    // Spliced into the Bitwarden JSON and CSV fixtures only; the Firefox and Chromium ones carry
    // no key.
    const std::string& uri = kMailUri;
    return {
        {"bitwarden.json",
         R"({"encrypted": false, "folders": [{"id": "f1", "name": "Privat"}], "items": [
            {"id": "i1", "folderId": "f1", "type": 1, "name": "Mail", "notes": null, "favorite": false,
             "login": {"uris": [{"match": null, "uri": "https://mail.example"}],
                       "username": "anna", "password": "pw1", "totp": ")" +
             uri + R"("}},
            {"id": "i2", "folderId": null, "type": 2, "name": "Notiz", "notes": "Zeile", "secureNote": {"type": 0}}]})",
         "2 Einträge aus einem Bitwarden-Export (JSON)",
         {"Privat/Mail", "Zwei-Faktor/Mail", "Hmm?/Notiz"},
         ExportFormat::BitwardenJson,
         {"Server", "Mail", "Notiz"}},
        {"bitwarden.csv",
         "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
         "Privat,1,login,Mail,,,0,https://mail.example,anna,pw1," +
             uri + "\n,,note,Notiz,Zeile,,0,,,,\n",
         "2 Einträge aus einem Bitwarden-Export (CSV)",
         {"Privat/Mail", "Zwei-Faktor/Mail", "Hmm?/Notiz"},
         ExportFormat::Csv,
         {"Server", "Mail", "Notiz"}},
        {"firefox.csv",
         "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
         "\"timeLastUsed\",\"timePasswordChanged\"\r\n"
         "\"https://accounts.example.com:8443\",\"anna\",\"p,w\",,\"https://accounts.example.com\","
         "\"{0b2c3f7e-1}\",\"1700000000000\",\"1700000000000\",\"1700000000000\"\r\n",
         "1 Eintrag aus einem Firefox-Export",
         {"Web-Site/accounts.example.com"},
         ExportFormat::Csv,
         {"Server", "accounts.example.com"}},
        {"chromium.csv",
         "name,url,username,password,note\nexample.org,https://example.org/,carl,hunter2,Bemerkung\n",
         "1 Eintrag aus einem Chromium-Export",
         {"Web-Site/example.org"},
         ExportFormat::Csv,
         {"Server", "example.org"}},
    };
}

// Each case writes its fixture, imports it through the menu, exports in the format that peer
// reads, and then parses the export with the program's own recogniser.
class PeerFixtureTest : public InterchangeCommandsTest, public ::testing::WithParamInterface<PeerCase>
{
};

TEST_P(PeerFixtureTest, MovesInThroughTheMenuAndBackOut)
{
    // The same parameter serves the whole test, and its rows and backNames are compared after the
    // run.
    const PeerCase& c = GetParam();
    const std::string& uri = kMailUri;
    {
        const fs::path fixture = folder / c.name;
        std::ofstream(fixture) << c.text;
        const fs::path back = folder / ("back-" + std::string(c.name));
        // Cleared so that exactly the messages of this import and export are counted.
        messages.messages.clear();
        Run(
            [&]
            {
                Import(fixture);
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].text.rfind(std::string(c.said) + ".", 0), 0u)
                    << messages.messages[0].text;
                std::multiset<std::string> rows = c.rows;
                // Every case keeps the file's own entry, so it is added here rather than listed in
                // each case.
                rows.insert("FTP/Server");
                EXPECT_EQ(Rows(), rows);
                EXPECT_TRUE(window.isWindowModified());
                // Only cases with a key show the "Zwei-Faktor/Mail" row, so only they have a code
                // to check.
                if (rows.count("Zwei-Faktor/Mail"))
                {
                    // `oathtool --totp -b JBSWY3DPEHPK3PXP --now=@1234567890` prints 742275.
                    SelectRow(QStringLiteral("Zwei-Faktor"), QStringLiteral("Mail"));
                    EXPECT_TRUE(window.DetailField(2)->text().startsWith(QStringLiteral("742275 ")))
                        << window.DetailField(2)->text().toStdString();
                }
                Export(back, c.back);
                // Three in all: the import question, then the export's warning and its message
                // saying where the file is.
                EXPECT_EQ(messages.messages.size(), 3u);
                ClickQuit();
            });
        // The exported bytes must be recognised as a known format and read without any problem,
        // which shows the export can be imported again.
        const RecognisedImport read = ReadExport(Bytes(back));
        ASSERT_TRUE(read.format);
        EXPECT_TRUE(read.plan.problems.empty());
        std::set<std::string> names;
        bool keyCameBack = false;
        // Names are gathered into a set, so the check does not depend on the order the export
        // wrote them in.
        for (const ImportedEntry& entry : read.plan.entries)
        {
            names.insert(std::string(std::string_view(entry.name)));
            // A format may keep the key as the entry's TOTP, as its second value or as its
            // password; finding it in any of these counts as the key coming back.
            keyCameBack = keyCameBack || std::string_view(entry.totp) == uri ||
                          std::string_view(entry.values[1]) == uri || std::string_view(entry.password) == uri;
        }
        EXPECT_EQ(names, c.backNames);
        // The key must come back exactly when the case imported one; an export that invents a key
        // fails as well.
        EXPECT_EQ(keyCameBack, c.rows.count("Zwei-Faktor/Mail") == 1);
    }
}

// The fixture's name names the test case, with each '.' replaced by '_', because test names may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Peers, PeerFixtureTest, ::testing::ValuesIn(PeerCases()),
                         [](const auto& info)
                         {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A CSV with one good row and one that cp1252 cannot hold: the whole import is refused and the
// store, the list and the modified mark are left as they were.
TEST_F(InterchangeCommandsTest, ARefusedRowIsNamedAndNothingChanges)
{
    const fs::path csv = folder / "refused.csv";
    std::ofstream(csv) << "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\"\n"
                          "\"Root/Mail\",\"Post\",\"anna\",\"geheim\",\"\",\"\",\"\"\n"
                          "\"Root/Mail\",\"Pfeil\",\"bert\",\"a\u2192b\",\"\",\"\",\"\"\n";
    Run(
        [&]
        {
            // Taken before the import and compared after it, so any change the refused import made
            // would show.
            const std::vector<std::string> records = Records();
            const std::multiset<std::string> rows = Rows();
            Import(csv);
            ASSERT_EQ(messages.messages.size(), 1u);
            const std::string& text = messages.messages[0].text;
            // Shown as an error, not as a question, since there is nothing to confirm.
            EXPECT_EQ(messages.messages[0].icon, MessageIcon::Error);
            // One row read, the other named with its reason, in German like the rest.
            EXPECT_EQ(text, "1 Eintrag aus einem KeePassXC-Export; 1 Zeile kann nicht übernommen werden:\n"
                            "Zeile 3 „Pfeil“: die Spalte „Password“ enthält ein Zeichen, das cp1252 nicht "
                            "speichern kann\n\n"
                            "Es wurde nichts importiert.");
            // Nothing was added: the rows that could be read are dropped too, together with the
            // refused one.
            EXPECT_EQ(Records(), records);
            EXPECT_EQ(Rows(), rows);
            EXPECT_FALSE(window.isWindowModified());
            ClickQuit();
        });
}

// A file with one good row and many refused ones: the box names the first ten, then only how
// many more there are, so that it still fits on the screen.
TEST_F(InterchangeCommandsTest, ARefusalNamesTenRowsAndCountsTheRest)
{
    // One case for each refused count: no refusal, one, exactly ten, one more than ten, and a
    // count with a thousands separator.
    struct Case
    {
        std::size_t refused;
        const char* count; // as the message counts them
        std::size_t named;
        const char* more; // the line after the named rows, if any
    };
    // With 1234 refused rows the first 10 are named and 1234 − 10 = 1224 are counted; German
    // writes the counts as "1.234" and "1.224".
    const Case cases[] = {
        {0, "", 0, nullptr},
        {1, "1 Zeile kann nicht übernommen werden:", 1, nullptr},
        {10, "10 Zeilen können nicht übernommen werden:", 10, nullptr},
        {11, "11 Zeilen können nicht übernommen werden:", 10, "… und 1 weitere"},
        {1234, "1.234 Zeilen können nicht übernommen werden:", 10, "… und 1.224 weitere"},
    };
    Run(
        [&]
        {
            // Taken once; since every case is refused or cancelled, the store has to match it
            // after each case.
            const std::vector<std::string> records = Records();
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.refused);
                const fs::path csv = folder / ("refused-" + std::to_string(c.refused) + ".csv");
                {
                    std::ofstream out(csv);
                    out << "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\"\n"
                           "\"Mail\",\"Post\",\"anna\",\"geheim\",\"\",\"\",\"\"\n";
                    // Each refused row has its own title, R1, R2 and so on, so the test can tell
                    // which rows the message names and in what order.
                    for (std::size_t i = 1; i <= c.refused; ++i)
                    {
                        out << "\"Mail\",\"R" << i << "\",\"bert\",\"a\u2192b\",\"\",\"\",\"\"\n";
                    }
                }
                messages.messages.clear();
                // With no refused rows the import asks its question; answering Cancel keeps the
                // store unchanged for the cases that follow.
                messages.AnswerNext(MessageAnswer::Cancel);
                Import(csv);
                ASSERT_EQ(messages.messages.size(), 1u);
                const std::string& text = messages.messages[0].text;
                if (c.refused == 0)
                {
                    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Question);
                    EXPECT_EQ(text.rfind("1 Eintrag aus einem KeePassXC-Export.\n\nHinzufügen?", 0), 0u) << text;
                    continue;
                }
                // The header is row 1, the good row row 2.
                std::string expected = "1 Eintrag aus einem KeePassXC-Export; " + std::string(c.count);
                // Rows are numbered from the header, so refused row i is file row i + 2.
                for (std::size_t i = 1; i <= c.named; ++i)
                {
                    expected += "\nZeile " + std::to_string(i + 2) + " „R" + std::to_string(i) +
                                "“: die Spalte „Password“ enthält ein Zeichen, das cp1252 nicht speichern kann";
                }
                if (c.more)
                {
                    expected += "\n" + std::string(c.more);
                }
                // Every refusal ends with the same line saying that nothing was imported, even
                // when the message lists fewer rows than were refused.
                EXPECT_EQ(text, expected + "\n\nEs wurde nichts importiert.");
                EXPECT_EQ(messages.messages[0].icon, MessageIcon::Error);
                EXPECT_EQ(Records(), records);
            }
            ClickQuit();
        });
}

// An entry whose description holds a control character that KeePass XML cannot carry: the export
// is refused with a German message naming that entry, and no file is created.
TEST_F(InterchangeCommandsTest, AnEntryXmlCannotCarryIsNamedInGermanAndNothingIsWritten)
{
    // The second entry's description holds a bell, which XML 1.0 has no form for.
    WriteFile(file, "pw",
              [](PasswordStore& store)
              {
                  store.AddEntry("FTP", "Server", "Dateien", "ftpuser", "ftp-geheim", "ftp.example.org");
                  // Control character 0x07, the bell, written straight into the description.
                  store.AddEntry("FTP", "Konto", "Klingel\x07", "anna", "geheim", "");
              });
    const fs::path target = folder / "out.xml";
    Run(
        [&]
        {
            messages.messages.clear();
            Export(target, ExportFormat::KeePassXml);
            // The warning, then the error; the refusal comes only after the warning has been
            // answered.
            ASSERT_EQ(messages.messages.size(), 2u);
            EXPECT_EQ(messages.messages[1].icon, MessageIcon::Error);
            EXPECT_EQ(messages.messages[1].text,
                      "Der Export ist nicht möglich:\nEintrag 2 („Konto“) enthält ein Steuerzeichen, das KeePass XML "
                      "nicht tragen kann; bitte als CSV exportieren");
            // The export is checked before the file is opened, since no file exists at the target
            // afterwards.
            EXPECT_FALSE(fs::exists(target));
            ClickQuit();
        });
}

// A directory, a FIFO, a plain letter and a missing file are each refused with one error message,
// and none of them changes the store or marks the window modified.
TEST_F(InterchangeCommandsTest, WhatIsNoExportIsRefusedWithAMessage)
{
    // A pipe nobody writes to must not hang the program.
    const fs::path pipe = folder / "pipe.csv";
    // A FIFO that nobody writes to; if the import opened and read it, the test would block.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path letter = folder / "brief.txt";
    std::ofstream(letter) << "Liebe Anna,\nbis morgen.\n";
    Run(
        [&]
        {
            const std::vector<std::string> records = Records();
            // The folder itself is the directory case, and "fehlt.csv" is never created.
            for (const fs::path& path : {folder, pipe, letter, folder / "fehlt.csv"})
            {
                SCOPED_TRACE(path.filename().string());
                messages.messages.clear();
                Import(path);
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].icon, MessageIcon::Error);
                EXPECT_EQ(Records(), records);
                EXPECT_FALSE(window.isWindowModified());
            }
            // A letter reads as a CSV whose first line names no columns: said in German too.
            messages.messages.clear();
            // The letter again, this time to check the exact text: it is read as a CSV and its
            // first line is refused because it names no "Title" column.
            Import(letter);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text,
                      "0 Einträge aus einer CSV-Datei; 1 Zeile kann nicht übernommen werden:\n"
                      "Zeile 1 muss die Spalten benennen, nennt aber keine Spalte „Title“\n\n"
                      "Es wurde nichts importiert.");
            ClickQuit();
        });
}

// Three entries in two categories, and a category without any: every format says three.
TEST_F(InterchangeCommandsTest, TheExportSaysHowManyEntriesItWrote)
{
    // Three entries in two categories, plus the category "Leer" with none: the count has to come
    // from the entries, not from the categories.
    WriteFile(file, "pw",
              [](PasswordStore& store)
              {
                  store.AddCategory("Leer", "Eins", "Zwei (*)", "Drei");
                  store.AddEntry("FTP", "Server", "Dateien", "ftpuser", "ftp-geheim", "ftp.example.org");
                  store.AddEntry("FTP", "Spiegel", "", "anna", "geheim", "");
                  store.AddEntry("Web-Site", "Post", "", "bert", "pw", "https://post.example");
              });
    Run(
        [&]
        {
            // Every export format, each to its own file; all of them must report the same count.
            for (const auto& [name, format] :
                 {std::pair{"a.csv", ExportFormat::Csv}, std::pair{"b.csv", ExportFormat::CsvSpreadsheetSafe},
                  std::pair{"c.xml", ExportFormat::KeePassXml}, std::pair{"d.json", ExportFormat::BitwardenJson}})
            {
                SCOPED_TRACE(name);
                messages.messages.clear();
                Export(folder / name, format);
                ASSERT_EQ(messages.messages.size(), 2u);
                // The second message names the file and asks that it be deleted once it is no
                // longer needed.
                EXPECT_EQ(messages.messages[1].text, "3 Einträge stehen jetzt unverschlüsselt in „" +
                                                         (folder / name).string() +
                                                         "“. Löschen Sie die Datei, sobald Sie sie nicht mehr "
                                                         "brauchen.");
            }
            ClickQuit();
        });
}

// A disk that fills up part-way through the export: the file it created, or the one it emptied,
// goes again, and the message says that the export failed.
TEST_F(InterchangeCommandsTest, AnExportThatFailsPartWayLeavesNoPasswordsBehind)
{
    // Twenty entries so the export is long enough to reach the file size limit set below before it
    // is done.
    WriteFile(file, "pw",
              [](PasswordStore& store)
              {
                  for (int i = 0; i < 20; ++i)
                  {
                      store.AddEntry("FTP", "Server " + std::to_string(i), "Dateien", "ftpuser", "ftp-geheim",
                                     "ftp.example.org");
                  }
              });
    const fs::path created = folder / "neu.csv";
    // A file that exists before the export, to show that a file the export has emptied is removed
    // as well as one it created.
    const fs::path emptied = folder / "alt.xml";
    std::ofstream(emptied) << "alte Daten\n";
    Run(
        [&]
        {
            for (const auto& [path, format] :
                 {std::pair{created, ExportFormat::Csv}, std::pair{emptied, ExportFormat::KeePassXml}})
            {
                SCOPED_TRACE(path.filename().string());
                messages.messages.clear();
                {
                    // The limit holds only inside this block, so the error message and the checks
                    // after it run without it.
                    const testing::FileSizeLimit full(300);
                    Export(path, format);
                }
                ASSERT_EQ(messages.messages.size(), 2u);
                EXPECT_EQ(messages.messages[1].icon, MessageIcon::Error);
                EXPECT_EQ(messages.messages[1].text, "Die Exportdatei kann nicht vollständig geschrieben werden.");
                // Neither a partial file nor the emptied old one is left behind.
                EXPECT_FALSE(fs::exists(path));
            }
            ClickQuit();
        });
}

// While the session is locked, import and export do nothing at all: no chooser, no message, no
// entry in the store and no change to the file.
TEST_F(InterchangeCommandsTest, ALockedSessionNeitherTakesInNorGivesOut)
{
    const fs::path csv = folder / "good.csv";
    std::ofstream(csv) << "Group,Title,Username,Password,URL,Notes,TOTP\nMail,Post,anna,geheim,,,\n";
    const fs::path target = folder / "out.csv";
    // Locked where it stays on screen, its menu within reach.
    testing::ScopedNotificationArea none(false);
    Run(
        [&]
        {
            // The file's bytes are taken only after locking, since locking may write the file
            // itself.
            Trigger(command::kLock);
            ASSERT_TRUE(window.Session().Locked());
            const std::string locked = Bytes(file);
            // Both targets are set so that, if either command got past the lock, its chooser would
            // return a real path and the test would see its effect.
            importPath = QString::fromStdString(csv.string());
            exportTarget = {QString::fromStdString(target.string()), ExportFormat::Csv};
            Trigger(command::kImport);
            Trigger(command::kExport);
            // Neither chooser was called, so both commands stopped before asking for a path.
            EXPECT_EQ(choosers, 0);
            EXPECT_TRUE(messages.messages.empty());
            // A search from the start finds no entry: the locked store shows nothing.
            EXPECT_EQ(window.Store().FindNextEntry({}), PasswordStore::Position());
            EXPECT_FALSE(fs::exists(target));
            ClickQuit();
            // Read again after the quit, so the check also covers whatever the program writes
            // while shutting down.
            EXPECT_EQ(Bytes(file), locked);
        });
}

// Cancelling at each step of import and export leaves the store, the modified mark and the export
// target as they were.
TEST_F(InterchangeCommandsTest, ACancelledChooserOrADeclinedQuestionChangesNothing)
{
    const fs::path csv = folder / "good.csv";
    std::ofstream(csv) << "Group,Title,Username,Password,URL,Notes,TOTP\nMail,Post,anna,geheim,,,\n";
    const fs::path target = folder / "out.csv";
    struct Case
    {
        const char* name;
        std::function<void()> act;
        // The export's warning comes before its chooser, so a cancelled export chooser still
        // leaves one message, while a cancelled import chooser leaves none.
        std::size_t messages; // the question or warning that was declined
    };
    const Case cases[] = {
        {"import chooser cancelled", [this] { Import({}); }, 0},
        {"import declined",
         [&]
         {
             messages.AnswerNext(MessageAnswer::Cancel);
             Import(csv);
         },
         1},
        {"export warning declined",
         [&]
         {
             messages.AnswerNext(MessageAnswer::Cancel);
             Export(target, ExportFormat::Csv);
         },
         1},
        {"export chooser cancelled", [this] { Export({}, ExportFormat::Csv); }, 1},
    };
    Run(
        [&]
        {
            // One snapshot serves every case, because no case may change the store.
            const std::vector<std::string> records = Records();
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                messages.messages.clear();
                c.act();
                EXPECT_EQ(messages.messages.size(), c.messages);
                EXPECT_EQ(Records(), records);
                EXPECT_FALSE(window.isWindowModified());
                EXPECT_FALSE(fs::exists(target));
            }
            ClickQuit();
        });
}

// Every export format writes a regular file readable only by its owner, even when a readable file
// lay at the path before; a symbolic link at the path is refused and the file it points to is left
// alone.
TEST_F(InterchangeCommandsTest, TheExportIsTheOwnersAloneInEveryFormatAndWhateverLayThere)
{
    struct Case
    {
        ExportFormat format;
        const char* name;
        SourceFormat readAs;
    };
    const Case cases[] = {
        {ExportFormat::Csv, "out.csv", SourceFormat::KavelmarkCsv},
        {ExportFormat::CsvSpreadsheetSafe, "safe.csv", SourceFormat::KavelmarkCsv},
        {ExportFormat::KeePassXml, "out.xml", SourceFormat::KeePassXml},
        {ExportFormat::BitwardenJson, "out.json", SourceFormat::BitwardenJson},
    };
    // A file that others could read before, and a link the export must not follow.
    const fs::path readable = folder / "readable.csv";
    std::ofstream(readable) << "alt\n";
    // Readable and writable by everyone, so the export has to narrow the permissions of a file it
    // overwrites.
    fs::permissions(readable, fs::perms(0666));
    const fs::path elsewhere = folder / "elsewhere.txt";
    std::ofstream(elsewhere) << "alt\n";
    const fs::path link = folder / "link.csv";
    fs::create_symlink(elsewhere, link);
    // With the process mask at 0 nothing is taken off the modes the export asks for, so the 0600
    // check shows what the export set itself; the old mask is put back after the run.
    const mode_t previousMask = ::umask(0);
    Run(
        [&]
        {
            const auto check = [&](const fs::path& path, SourceFormat readAs)
            {
                struct stat status = {};
                // lstat does not follow links, so a link left at the path would fail the
                // regular-file check.
                ASSERT_EQ(::lstat(path.c_str(), &status), 0);
                EXPECT_TRUE(S_ISREG(status.st_mode));
                EXPECT_EQ(status.st_mode & 07777, 0600u);
                // The file is also read back with the program's own recogniser, which must give
                // the expected format and the single entry "Server".
                const RecognisedImport read = ReadExport(Bytes(path));
                EXPECT_EQ(read.format, readAs);
                ASSERT_EQ(read.plan.entries.size(), 1u);
                EXPECT_EQ(std::string_view(read.plan.entries[0].name), "Server");
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                Export(folder / c.name, c.format);
                check(folder / c.name, c.readAs);
            }
            // The pre-existing file is now owner-only and holds the export in place of its old
            // line.
            Export(readable, ExportFormat::Csv);
            check(readable, SourceFormat::KavelmarkCsv);

            messages.messages.clear();
            // Two messages: the warning, then the error naming the symbolic link.
            Export(link, ExportFormat::Csv);
            ASSERT_EQ(messages.messages.size(), 2u);
            EXPECT_EQ(messages.messages[1].icon, MessageIcon::Error);
            EXPECT_NE(messages.messages[1].text.find("symbolischer Verweis"), std::string::npos);
            EXPECT_TRUE(fs::is_symlink(link));
            // The link's target still holds its old contents: the export did not write through the
            // link.
            EXPECT_EQ(Bytes(elsewhere), "alt\n");
            ClickQuit();
        });
    ::umask(previousMask);
}

} // namespace
} // namespace kavelmark
