/*
 * Drives the main window's password-check report end to end with real mouse and keyboard input.
 * The tests check the order and wording of findings, that a row selects its entry in the main
 * window, and that no stored password appears in any shown or accessible text. They also cover how
 * the breach list is chosen and kept, and how a check is cancelled or stopped on close. Each test
 * fills the window's store, calls Show, then OpenReportFromMenu, whose callback runs inside the
 * modal report before it is closed; values are copied out there and asserted once the report is
 * gone. The last test holds the window against the tool's text report and the generator's strength
 * line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "check/CheckReportText.h"
#include "check/PasswordCheck.h"
#include "check/WordList.h"
#include "platform/CommandIds.h"
#include "platform/Cp1252.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "support/MainWindowRun.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"
#include "ui/CheckReportWindow.h"
#include "ui/GeneratorDialog.h"
#include "ui/MainWindow.h"

namespace kavelmark
{
namespace
{

namespace fs = std::filesystem;

// kShared goes into two entries so only reuse is reported for it; kStrong is expected in no report
// row and, in the generator, at 40 bits or more.
constexpr const char* kStrong = "x9#Qv2!mZ7@pL4$w";
constexpr const char* kShared = "Rk8#vW2q!Lz5@Tm9";

// One row of the report as the window shows it.
struct Row
{
    std::string category;
    std::string name;
    std::string reasons;
    // The defaulted comparison lets EXPECT_EQ compare whole rows, and PrintTo below is found by
    // argument-dependent lookup so a failed comparison prints the three columns.
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.category << " | " << row.name << " | " << row.reasons << "}";
}

std::string Utf8(const QString& text)
{
    // toStdString yields UTF-8, so the results compare directly with the narrow German literals in
    // the expectations.
    return text.toStdString();
}

class PasswordCheckWindowTest : public ::testing::Test
{
protected:
    ~PasswordCheckWindowTest() override
    {
        // The error_code overload keeps a missing folder or a failed removal from throwing out of
        // the destructor; tests that never call RangeFolder leave nothing to remove.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void Show()
    {
        // Tests call this only after filling the store and, where needed, writing settings.
        window.Create();
        window.show();
    }

    // A folder of range files as the list's downloader writes them: "password" seen 12345
    // times, and for every other password here the (empty) range file of its prefix, so that
    // the list is complete for this store. The hashes come from Qt, not from the check.
    std::string RangeFolder(const std::vector<std::string>& others)
    {
        // create_directories also succeeds when the folder exists, so a second call adds files to
        // the same folder.
        fs::create_directories(folder_);
        // Written first and unconditionally, so the exists check below leaves this file untouched
        // if another password has the same prefix.
        std::ofstream(folder_ / "5BAA6") << "1E4C9B93F3F0682250B6CF8331B7EE68FD8:12345\r\n";
        for (const std::string& password : others)
        {
            const QByteArray hex =
                QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha1)
                    .toHex()
                    .toUpper();
            // The file name is the first five hex characters of the upper-case SHA-1, the same
            // naming as the file above.
            const fs::path range = folder_ / hex.left(5).toStdString();
            // Only a missing file is written, so passwords sharing a prefix keep the first file
            // written for it.
            if (!fs::exists(range))
            {
                std::ofstream(range) << "0000000000000000000000000000000000A:1\r\n";
            }
        }
        return folder_.string();
    }

    // Opens "Extras" on the menu bar with the mouse and clicks "Kennwörter prüfen…" in it;
    // `inside` runs in the report window, which is closed with "Schließen" afterwards.
    void OpenReportFromMenu(const std::function<void(CheckReportWindow&)>& inside)
    {
        window.activateWindow();
        // ASSERT_* in this void helper returns from the helper only; the calling test goes on, and
        // its own expectations then fail on the values left empty.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QMenuBar* bar = window.MenuBar();
        QAction* extras = nullptr;
        for (QAction* title : bar->actions())
        {
            // Keeps the last title whose text matches, including the mnemonic "&", and stays
            // nullptr when none does.
            extras = title->text() == QStringLiteral("E&xtras") ? title : extras;
        }
        ASSERT_NE(extras, nullptr);
        QAction* item = nullptr;
        for (QAction* action : extras->menu()->actions())
        {
            item = action->text() == QStringLiteral("&Kennwörter prüfen…") ? action : item;
        }
        ASSERT_NE(item, nullptr) << "no \"&Kennwörter prüfen…\" in menu Extras";

        bool seen = false;
        // Registered before the clicks that open the report, so the callback is in place when it
        // appears; seen is what EXPECT_SOON waits on below.
        testing::WhenOpen<CheckReportWindow>(
            [&](CheckReportWindow& report)
            {
                inside(report);
                QTest::mouseClick(report.ControlAs<QPushButton>(IDCANCEL), Qt::LeftButton);
            },
            &seen);
        // Clicks the centre of the Extras title in the bar; the popup may appear later, hence the
        // wait of up to 5000 ms.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(extras).center());
        QMenu* menu = extras->menu();
        ASSERT_SOON(menu->isVisible(), 5000);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_SOON(seen, 5000);
        // No active modal widget means the report has closed, so the values copied out of it are
        // final.
        EXPECT_SOON(!QApplication::activeModalWidget(), 5000);
    }

    static std::vector<Row> Rows(const CheckReportWindow& report)
    {
        std::vector<Row> rows;
        // Rows come in display order, so the tests check the order the window sorts them in, read
        // from columns 0 to 2.
        QTreeWidget* list = report.Findings();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
        {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back({Utf8(item->text(0)), Utf8(item->text(1)), Utf8(item->text(2))});
        }
        return rows;
    }

    // Every text the window shows or hands to a screen reader.
    static QStringList AllTexts(QWidget& report)
    {
        QStringList texts{report.windowTitle()};
        // Each child gives its tooltip and accessible texts; the else-if chain then adds at most
        // one type-specific set of texts per widget.
        for (QWidget* widget : report.findChildren<QWidget*>())
        {
            texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
            if (auto* label = qobject_cast<QLabel*>(widget))
            {
                texts << label->text();
            }
            else if (auto* field = qobject_cast<QLineEdit*>(widget))
            {
                // text is a field's content and displayText what it shows, which differ in
                // password echo modes; both are searched.
                texts << field->text() << field->displayText();
            }
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            {
                texts << button->text();
            }
            else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
            {
                // For the findings tree this takes the header captions and every cell's text and
                // tooltip.
                for (int c = 0; c < tree->columnCount(); ++c)
                {
                    texts << tree->headerItem()->text(c);
                }
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                {
                    for (int c = 0; c < tree->columnCount(); ++c)
                    {
                        texts << tree->topLevelItem(i)->text(c) << tree->topLevelItem(i)->toolTip(c);
                    }
                }
            }
        }
        return texts;
    }

    std::pair<std::string, std::string> SelectedInMainWindow() const
    {
        const QList<QTreeWidgetItem*> selected = window.EntryList()->selectedItems();
        // With nothing selected the pair holds two empty strings, which compares unequal to any
        // expected entry.
        if (selected.isEmpty())
        {
            return {};
        }
        // The list sets the category off from its picture with a blank.
        return {Utf8(selected.front()->text(0).trimmed()), Utf8(selected.front()->text(1))};
    }

    // A random number in the name keeps concurrent runs apart; the folder only exists once
    // RangeFolder has run.
    fs::path folder_ = fs::temp_directory_path() / ("kavelmark-check-window-" + std::to_string(std::random_device()()));
    // Members are built in this order and destroyed in reverse: the backend exists before the
    // scope that takes it and outlives it, and the window is built after both and destroyed first.
    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    testing::MessageRecorder messages;
    MainWindow window;
};

TEST_F(PasswordCheckWindowTest, ReportListsTheFindingsWorstFirstAndADoubleClickSelectsTheEntry)
{
    // The weak-word reasons come from this word list, so without it the expected rows cannot hold.
    if (GermanWords().Size() == 0)
    {
        GTEST_SKIP() << "the German word list (wngerman) is not installed";
    }
    // Five entries: "password" is in the breach list, "Schmetterling" is one dictionary word,
    // kShared is used twice, and kStrong has no finding, so four rows are expected.
    PasswordStore& store = window.Store();
    store.AddEntry("FTP", "server", "Dateien", "anna", "Schmetterling", "ftp.example.org");
    store.AddEntry("Web-Site", "shop", "Einkauf", "kunde", kShared, "shop.example.com");
    store.AddEntry("Datenbank", "db", "Kunden", "root", kShared, "db.example.com");
    store.AddEntry("TELNET", "box", "Router", "admin", kStrong, "box");
    store.AddEntry("Web-Site", "mail", "Post", "carla", "password", "mail.example.net");
    // The list setting is written before Show, so the first check already looks for breaches.
    settings.Write(settings::kConfig, settings::kBreachedListSetting.name,
                   RangeFolder({"Schmetterling", kShared, kStrong}));
    Show();
    // The filter hides the entries the double click and Enter go to.
    window.CategoryFilter()->setCurrentIndex(window.CategoryFilter()->findText(QStringLiteral("TELNET")));

    std::vector<Row> rows;
    QStringList texts;
    QString status;
    std::pair<std::string, std::string> afterDoubleClick;
    std::pair<std::string, std::string> afterEnter;
    OpenReportFromMenu(
        [&](CheckReportWindow& report)
        {
            // Waits up to 10 s for the check to finish; an ASSERT here returns from the lambda
            // only.
            ASSERT_SOON(!report.Running(), 10000);
            rows = Rows(report);
            texts = AllTexts(report);
            status = report.ControlAs<QLabel>(CheckReportWindow::kStatusId)->text();
            QTreeWidget* list = report.Findings();
            // Expected rows: mail, server, db and shop; box, with kStrong, has no finding.
            ASSERT_EQ(list->topLevelItemCount(), 4);

            // A real double click on the row of "server" (the second): the window system's press
            // and release, then its double-click event.
            const QPoint server = list->visualItemRect(list->topLevelItem(1)).center();
            // The single click first makes the row current, as a real press does before the double
            // click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, server);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, server);
            // Read at once, without waiting, so the selection must already be made when the
            // double-click event returns.
            afterDoubleClick = SelectedInMainWindow();

            // Enter on the row of "db" (the third).
            window.CategoryFilter()->setCurrentIndex(window.CategoryFilter()->findText(QStringLiteral("TELNET")));
            // The filter was set back to TELNET just above, so Enter, like the double click, has
            // to bring a hidden entry into view.
            list->setFocus();
            list->setCurrentItem(list->topLevelItem(2));
            QTest::keyClick(list, Qt::Key_Return);
            afterEnter = SelectedInMainWindow();
            EXPECT_TRUE(report.isVisible()) << "Enter on a row keeps the report open";
        });

    // Breached (and weak) first, then weak, then reused only, those by category. "Schmetterling"
    // is one German word with a capital: log2 of the list's ~345,000 words (18.4) + 1 = 19.4 bits.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].category, "Web-Site");
    EXPECT_EQ(rows[0].name, "mail");
    // The count 12345 from the range file is shown with the German thousands separator as 12.345;
    // only the start and end are fixed because the bits for "password" are not.
    EXPECT_THAT(rows[0].reasons, ::testing::StartsWith("in 12.345 bekannten Datenlecks; schwach, geschätzt "));
    EXPECT_THAT(rows[0].reasons, ::testing::EndsWith(" Bit: ein Wort aus dem Wörterbuch"));
    EXPECT_EQ(rows[1], (Row{"FTP", "server", "schwach, geschätzt 19 Bit: ein Wort aus dem Wörterbuch"}));
    // Reuse-only rows sort by category, so "Datenbank" comes before "Web-Site".
    EXPECT_EQ(rows[2], (Row{"Datenbank", "db", "auch in 1 weiteren Eintrag"}));
    EXPECT_EQ(rows[3], (Row{"Web-Site", "shop", "auch in 1 weiteren Eintrag"}));
    // The status counts entries with a finding: the four rows above.
    EXPECT_EQ(status, QStringLiteral("4 Einträge mit Befund"));

    EXPECT_EQ(afterDoubleClick, (std::pair<std::string, std::string>{"FTP", "server"}));
    EXPECT_EQ(afterEnter, (std::pair<std::string, std::string>{"Datenbank", "db"}));

    EXPECT_TRUE(texts.contains(
        QStringLiteral("Die Prüfung läuft nur auf diesem Rechner; nichts wird über ein Netz gesendet.")));
    for (const char* secret : {"Schmetterling", kShared, kStrong, "password"})
    {
        for (const QString& text : texts)
        {
            // Each of the four passwords is checked against every collected text, so none may leak
            // into labels, tooltips or accessible names.
            EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret << " in „" << Utf8(text) << "“";
        }
    }
    // No message box may appear during the whole run.
    EXPECT_TRUE(messages.messages.empty());
}

// A keyboard user goes through the findings from where the window puts the focus: Down, then
// Return selects that row's entry, and no chooser opens.
TEST_F(PasswordCheckWindowTest, TheKeyboardStartsOnTheFindings)
{
    PasswordStore& store = window.Store();
    store.AddEntry("FTP", "server", "Dateien", "anna", kShared, "ftp.example.org");
    store.AddEntry("Web-Site", "shop", "Einkauf", "kunde", kShared, "shop.example.com");
    Show();
    bool chooserOpened = false;
    // The chooser is replaced so any attempt to open it is recorded; it returns an empty path and
    // is restored after the report closes, even when an ASSERT ended the lambda early.
    const CheckReportWindow::ListChooser previous = CheckReportWindow::SetListChooser(
        [&](QWidget*)
        {
            chooserOpened = true;
            return QString();
        });
    std::pair<std::string, std::string> selected;
    OpenReportFromMenu(
        [&](CheckReportWindow& report)
        {
            ASSERT_SOON(!report.Running(), 10000);
            ASSERT_EQ(report.Findings()->topLevelItemCount(), 2);
            ASSERT_NE(report.focusWidget(), nullptr);
            // Keys go to whatever widget holds the focus, so one Down landing on the second row
            // shows the focus started on the findings.
            QTest::keyClick(report.focusWidget(), Qt::Key_Down);
            QTest::keyClick(report.focusWidget(), Qt::Key_Return);
            selected = SelectedInMainWindow();
        });
    CheckReportWindow::SetListChooser(previous);
    EXPECT_FALSE(chooserOpened);
    // Both reuse the same value; by category "FTP" comes first, "Web-Site" second.
    EXPECT_EQ(selected, (std::pair<std::string, std::string>{"Web-Site", "shop"}));
}

TEST_F(PasswordCheckWindowTest, WithoutAListBreachesAreNotLookedForAndTheWindowSaysSo)
{
    PasswordStore& store = window.Store();
    store.AddEntry("Web-Site", "mail", "Post", "carla", kShared, "mail.example.net");
    store.AddEntry("FTP", "server", "Dateien", "anna", "password", "ftp.example.org");
    // The folder is written but never put into the settings, so the first check runs without a
    // list.
    const std::string list = RangeFolder({kShared});
    Show();
    std::vector<Row> before;
    std::vector<Row> after;
    QString stateBefore;
    OpenReportFromMenu(
        [&](CheckReportWindow& report)
        {
            ASSERT_SOON(!report.Running(), 10000);
            before = Rows(report);
            stateBefore = report.ControlAs<QLabel>(CheckReportWindow::kListStateId)->text();
            // "Liste wählen…" with a range file of the folder chosen: the folder is the list.
            const CheckReportWindow::ListChooser previous = CheckReportWindow::SetListChooser(
                [&](QWidget*) { return QString::fromStdString((fs::path(list) / "5BAA6").string()); });
            QTest::mouseClick(report.ControlAs<QPushButton>(CheckReportWindow::kChooseListId), Qt::LeftButton);
            CheckReportWindow::SetListChooser(previous);
            // Choosing a list starts a new check, so the rows are read only after it ends.
            ASSERT_SOON(!report.Running(), 10000);
            after = Rows(report);
            EXPECT_EQ(report.ControlAs<QLineEdit>(CheckReportWindow::kListPathId)->text(),
                      QString::fromStdString(list));
        });
    EXPECT_EQ(stateBefore,
              QStringLiteral("Keine Liste gewählt: ob ein Kennwort in einem Datenleck vorkommt, wird nicht geprüft."));
    ASSERT_EQ(before.size(), 1u);
    // Only the "password" entry has a finding; kShared is used just once here.
    EXPECT_THAT(before[0].reasons, ::testing::Not(::testing::HasSubstr("Datenleck")));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_THAT(after[0].reasons, ::testing::StartsWith("in 12.345 bekannten Datenlecks"));
    // The choice is kept for the next check.
    EXPECT_EQ(settings.Read(settings::kConfig, settings::kBreachedListSetting.name), list);
}

TEST_F(PasswordCheckWindowTest, ALongCheckShowsItsProgressAndStopsWhenCancelled)
{
    PasswordStore& store = window.Store();
    // A fixed seed gives the same 200,000 fourteen-letter lowercase passwords on every run.
    std::mt19937 random(34);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < 200000; ++i)
    {
        std::string password;
        for (int k = 0; k < 14; ++k)
        {
            password.push_back(static_cast<char>(letter(random)));
        }
        store.AddEntry("FTP", "e" + std::to_string(i), "", "u", password, "");
    }
    Show();
    bool progressShown = false;
    QString status;
    int rows = -1;
    OpenReportFromMenu(
        [&](CheckReportWindow& report)
        {
            auto* cancel = report.ControlAs<QPushButton>(CheckReportWindow::kCancelCheckId);
            // Waits until the cancel button shows or the check has already ended; the latter
            // leaves progressShown false and fails below.
            ASSERT_SOON(cancel->isVisible() || !report.Running(), 10000);
            progressShown = cancel->isVisible() && report.Control(CheckReportWindow::kProgressId)->isVisible();
            // Clicked even if the check ended, so the status and rows are read in either case.
            QTest::mouseClick(cancel, Qt::LeftButton);
            ASSERT_SOON(!report.Running(), 10000);
            status = report.ControlAs<QLabel>(CheckReportWindow::kStatusId)->text();
            rows = report.Findings()->topLevelItemCount();
            EXPECT_FALSE(cancel->isVisible());
        });
    EXPECT_TRUE(progressShown) << "the check of 200,000 entries ended within half a second";
    EXPECT_EQ(status, QStringLiteral("Die Prüfung wurde abgebrochen."));
    // A cancelled check shows no rows, even for entries it had already looked at.
    EXPECT_EQ(rows, 0);
}

// A window closed while its check runs stops the check and waits for it (a sanitizer build
// reports a thread left running on freed entries).
TEST_F(PasswordCheckWindowTest, ClosingWhileTheCheckRunsStopsIt)
{
    PasswordStore& store = window.Store();
    for (int i = 0; i < 20000; ++i)
    {
        // Distinct passwords keep the check busy; the largest product, 19999 × 7919 = 158,372,081,
        // fits in an int.
        store.AddEntry("FTP", "e" + std::to_string(i), "", "u", "pw" + std::to_string(i * 7919) + "x", "");
    }
    Show();
    bool wasRunning = false;
    // Running is read at once and the report is then closed by the callback's click, so true means
    // the close came mid-check.
    OpenReportFromMenu([&](CheckReportWindow& report) { wasRunning = report.Running(); });
    EXPECT_TRUE(wasRunning);
}

// The same passwords through the tool's report, the window and the generator's line: each
// weak one is listed by both reports with the same reason and number of bits, which the
// generator shows with "schwach"; the others are in neither report and the generator shows
// at least 40 bits. The classes are those worked out for the estimator's documented rules.
TEST_F(PasswordCheckWindowTest, ToolReportWindowAndGeneratorAgree)
{
    if (GermanWords().Size() == 0)
    {
        GTEST_SKIP() << "the German word list (wngerman) is not installed";
    }
    const struct
    {
        const char* utf8;
        bool weak;
        const char* reason; // after the bits, for the weak ones
    } table[] = {
        {"Schmetterling", true, "ein Wort aus dem Wörterbuch"},
        {"B\xC3\xA4renh\xC3\xB6hle", true, "zwei Wörter aus dem Wörterbuch"},
        {"Sommer2024", true, "ein Wort aus dem Wörterbuch mit einer Jahreszahl"},
        {"Passwort123", true, "ein Wort aus dem Wörterbuch mit einer Zahlen- oder Buchstabenfolge"},
        {"Hallo1234!", true, "ein Wort aus dem Wörterbuch mit einer Zahlen- oder Buchstabenfolge"},
        {"correcthorsebatterystaple", false, nullptr},
        {"Schmetterling#7Kq", false, nullptr},
        {kStrong, false, nullptr},
    };
    PasswordStore& store = window.Store();
    for (std::size_t i = 0; i < std::size(table); ++i)
    {
        // The store takes Windows-1252 bytes, so each UTF-8 literal is converted first.
        store.AddEntry("FTP", "row" + std::to_string(i), "", "u", *Utf8ToCp1252(table[i].utf8), "");
    }

    // The tool's text.
    const std::vector<CheckEntry> entries = CollectCheckEntries(store);
    const std::string toolText = CheckReportText(entries, RunPasswordCheck(entries, &GermanWords(), ""));
    std::map<std::string, std::string> tool;
    std::string current;
    // A line "FTP / row3" starts an entry (mid(6) leaves "row3"); an indented line gives its
    // reason, and the last one per entry is kept.
    for (const QString& line : QString::fromStdString(toolText).split(QLatin1Char('\n')))
    {
        if (line.startsWith(QStringLiteral("FTP / ")))
        {
            current = Utf8(line.mid(6));
        }
        else if (line.startsWith(QStringLiteral("    ")))
        {
            tool[current] = Utf8(line.mid(4));
        }
    }

    // The window.
    Show();
    std::map<std::string, std::string> shown;
    OpenReportFromMenu(
        [&](CheckReportWindow& report)
        {
            ASSERT_SOON(!report.Running(), 10000);
            for (const Row& row : Rows(report))
            {
                shown[row.name] = row.reasons;
            }
        });

    // The generator, drawing the table's password.
    for (std::size_t i = 0; i < std::size(table); ++i)
    {
        // SCOPED_TRACE adds the table's password to every failure in this pass.
        SCOPED_TRACE(table[i].utf8);
        const std::string name = "row" + std::to_string(i);
        const SecureString cp1252(*Utf8ToCp1252(table[i].utf8));
        const GeneratorDialog::CandidateSource previous =
            GeneratorDialog::SetCandidateSource([&](const PasswordRules&) { return cp1252; });
        GeneratorDialog generator;
        generator.show();
        const QString line = generator.ControlAs<QLabel>(GeneratorDialog::kStrengthId)->text();
        GeneratorDialog::SetCandidateSource(previous);

        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("^Stärke: (\\d+) Bit( \\(schwach\\))?$")).match(line);
        ASSERT_TRUE(number.hasMatch()) << Utf8(line);
        const int bits = number.captured(1).toInt();
        if (table[i].weak)
        {
            // The expected reason is built from the generator's bits, so window, tool and
            // generator must agree on the number.
            const std::string expected = "schwach, geschätzt " + std::to_string(bits) + " Bit: " + table[i].reason;
            EXPECT_FALSE(number.captured(2).isEmpty()) << Utf8(line);
            EXPECT_LT(bits, 40);
            EXPECT_EQ(shown[name], expected);
            EXPECT_EQ(tool[name], expected);
        }
        else
        {
            EXPECT_TRUE(number.captured(2).isEmpty()) << Utf8(line);
            EXPECT_GE(bits, 40);
            // count is used rather than [] so the check does not insert an empty entry.
            EXPECT_EQ(shown.count(name), 0u);
            EXPECT_EQ(tool.count(name), 0u);
        }
    }
    // "Schmetterling": one German word with a capital, 18.4 + 1 bits.
    EXPECT_EQ(shown["row0"], "schwach, geschätzt 19 Bit: ein Wort aus dem Wörterbuch");
}

} // namespace
} // namespace kavelmark
