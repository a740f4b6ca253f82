/*
 * Tests the password check from end to end. A store with entries of several categories is turned
 * into check entries with CollectCheckEntries, then RunPasswordCheck runs on them with a breach
 * list file. The fixture writes that file in SetUp and removes its folder in TearDown. The tests
 * check the order of findings and their reason texts, that no stored secret appears in any report
 * text, the notes for a breach list that cannot be used, and cancellation. German() gives null
 * when the word list is empty, so the tests also run without it.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "check/CheckTexts.h"
#include "check/PasswordCheck.h"
#include "check/WordList.h"
#include "store/PasswordStore.h"

namespace kavelmark
{
namespace
{

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// Used in three entries, so it is reported as reused while not being weak. kSecrets lists every
// secret value from MakeStore, so the secrecy test can search each report text for all of them.
constexpr const char* kStrong = "x9#Qv2!mZ7@pL4$w";
const char* const kSecrets[] = {"Sommer2024", kStrong, "4711", "password", "Hallo1234!"};

// Entries of the built-in categories: a weak password in two categories, a strong one in
// three, a PIN/TAN entry whose TAN is in the breach list, a name that shows a secret as "**",
// and values that are equal but not secret.
PasswordStore MakeStore()
{
    PasswordStore store;
    store.AddEntry("FTP", "server", "", "admin", "Sommer2024", "ftp.example.org");
    store.AddEntry("Web-Site", "shop", "", "admin", "Sommer2024", "shop.example.org");
    store.AddEntry("Datenbank", "db", "", "root", kStrong, "db");
    store.AddEntry("TELNET", "box", "", "root", kStrong, "box");
    store.AddEntry(" Hmm?", "key", "", "k", kStrong, "");
    // The last value is the one whose digest the list file holds, so this entry gets the breach
    // reason with the count 12345, which the report writes as 12.345.
    store.AddEntry("PIN/TAN", "Bank", "", "12345678", "4711", "password");
    // The report is expected to show this name as "Login **".
    store.AddEntry("FTP", "Login $2", "", "me", "Hallo1234!", "");
    // No category of this name: none of its values is secret.
    store.AddEntry("Eigene", "other", "", "password", "password", "password");
    return store;
}

class PasswordCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder_);
        // "password" (SHA-1 5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8) seen 12345 times.
        std::ofstream(list_) << "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8:12345\n";
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
    }
    static const WordList* German()
    {
        // A null word list makes the check and the estimator work without German words; the notes
        // assertion below is then skipped.
        return GermanWords().Size() > 0 ? &GermanWords() : nullptr;
    }
    // The process id in the folder name keeps concurrent test processes from sharing a folder, and
    // TearDown deletes only this one.
    fs::path folder_ = fs::temp_directory_path() / ("kavelmark-check-" + std::to_string(::getpid()));
    std::string list_ = (folder_ / "list.txt").string();
};

TEST_F(PasswordCheckTest, FindingsWorstFirstWithTheirReasons)
{
    const PasswordStore store = MakeStore();
    const std::vector<CheckEntry> entries = CollectCheckEntries(store);
    const CheckReport report = RunPasswordCheck(entries, German(), list_);
    ASSERT_EQ(report.outcome, CheckOutcome::Completed);

    std::vector<std::pair<std::string, std::string>> order;
    for (const CheckFinding& finding : report.findings)
    {
        // finding.entry is an index into the vector given to RunPasswordCheck, so that vector must
        // stay alive and unchanged while the report is read.
        order.emplace_back(entries[finding.entry].category, entries[finding.entry].name);
    }
    // Breached and weak; weak and reused (equal estimates: by category); weak only; reused only.
    EXPECT_THAT(order,
                ElementsAre(std::pair{"PIN/TAN", "Bank"}, std::pair{"FTP", "server"}, std::pair{"Web-Site", "shop"},
                            std::pair{"FTP", "Login **"}, std::pair{" Hmm?", "key"}, std::pair{"Datenbank", "db"},
                            std::pair{"TELNET", "box"}));

    // By the expected order, the first finding is the PIN/TAN entry, and each of its reasons
    // starts with the name of the field it concerns.
    const std::vector<std::string>& bank = report.findings[0].reasons;
    EXPECT_THAT(bank, testing::Contains("TAN: in 12.345 bekannten Datenlecks"));
    EXPECT_THAT(bank, testing::Contains(testing::StartsWith("PIN: schwach, geschätzt ")));
    // The secret of FTP "server" also appears in Web-Site "shop": one other entry.
    EXPECT_THAT(report.findings[1].reasons, testing::Contains("auch in 1 weiteren Eintrag"));
    EXPECT_THAT(report.findings[1].reasons,
                testing::Contains(testing::EndsWith(" Bit: ein Wort aus dem Wörterbuch mit einer Jahreszahl")));
    // The strong password is used in three entries, so each entry has two others, and reuse is its
    // only reason.
    EXPECT_THAT(report.findings[4].reasons, ElementsAre("auch in 2 weiteren Einträgen"));
    if (German())
    {
        EXPECT_THAT(report.notes, testing::IsEmpty());
    }
}

TEST_F(PasswordCheckTest, NoSecretInAnyTextOfTheReport)
{
    const PasswordStore store = MakeStore();
    const std::vector<CheckEntry> entries = CollectCheckEntries(store);
    const CheckReport report = RunPasswordCheck(entries, German(), list_);
    std::vector<std::string> texts = report.notes;
    for (const CheckFinding& finding : report.findings)
    {
        texts.push_back(entries[finding.entry].category);
        texts.push_back(entries[finding.entry].name);
        texts.insert(texts.end(), finding.reasons.begin(), finding.reasons.end());
    }
    // This floor stops the test from passing on a report that is nearly empty. Seven findings
    // already give fourteen names, plus their reasons.
    ASSERT_GT(texts.size(), 20u);
    for (const std::string& text : texts)
    {
        for (const char* secret : kSecrets)
        {
            EXPECT_THAT(text, testing::Not(HasSubstr(secret)));
        }
    }
}

TEST_F(PasswordCheckTest, ListsThatCannotBeUsedAreNamedAndCancelStops)
{
    const PasswordStore store = MakeStore();
    const std::vector<CheckEntry> entries = CollectCheckEntries(store);
    // The path does not exist. The check still reports strength and reuse findings, and it adds a
    // note made of the missing-list text followed by the path.
    const std::string missing = (folder_ / "nothing-here").string();
    CheckReport report = RunPasswordCheck(entries, German(), missing);
    EXPECT_THAT(report.notes, testing::Contains(std::string(kBreachedMissingText) + missing));
    EXPECT_FALSE(report.findings.empty());

    // A folder without the range file of a password's prefix cannot say "not listed".
    fs::create_directories(folder_ / "ranges");
    report = RunPasswordCheck(entries, German(), (folder_ / "ranges").string());
    EXPECT_THAT(report.notes, testing::Contains(std::string(kBreachedIncompleteText)));

    CheckProgress progress;
    progress.cancel = true;
    // With cancel set before the run starts, nothing is reported and the outcome is Cancelled.
    report = RunPasswordCheck(entries, German(), "", &progress);
    EXPECT_EQ(report.outcome, CheckOutcome::Cancelled);
    EXPECT_TRUE(report.findings.empty());
}

} // namespace
} // namespace kavelmark
