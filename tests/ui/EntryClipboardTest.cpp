/*
 * Tests the copy commands of the main window's entry list and detail fields. They check which
 * value of a row Ctrl+C and Ctrl+B put on the clipboard, and how a copied secret is marked with
 * the password-manager hint. They also check when the ClipboardGuard reached through Commands()
 * clears it: after the configured delay, at the window's end, or not at all once another program's
 * text has replaced it. Each test gets a fresh MainWindow holding three entries and its own
 * in-memory settings. The checks go through the clipboard itself, the window title and the guard's
 * ClearPending state.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/SecureMemory.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"
#include "ui/EntryClipboard.h"
#include "ui/MainWindow.h"

namespace kavelmark
{
namespace
{

QClipboard& Clipboard()
{
    return *QGuiApplication::clipboard();
}

// Returns the bytes stored under the hint format, or an empty array when the clipboard has no MIME
// data at all, so the tests can compare against "secret" for a marked copy and against an empty
// array for a plain one.
QByteArray Hint()
{
    const QMimeData* data = Clipboard().mimeData();
    return data ? data->data(QString::fromLatin1(ClipboardGuard::kPasswordManagerHint)) : QByteArray();
}

class EntryClipboardTest : public ::testing::Test
{
protected:
    // The clipboard is emptied first so that text left by an earlier test cannot pass for a copy.
    // The entries go into the store before Create(), and the rows are later found by their column
    // 1 (Server, Bank, Einkauf). An entry added after that needs FillEntryList, as
    // RowMenuNamesTheValuesByTheCategoryLabels shows.
    EntryClipboardTest()
    {
        Clipboard().clear();
        PasswordStore& store = window->Store();
        store.AddCategory("Notiz", "Titel", "Text", "Ort");
        store.AddEntry("FTP", "Server", "Dateien", "anna", "geheim1", "ftp.example.org");
        store.AddEntry("PIN/TAN", "Bank", "Giro", "DE12", "4711", "955");
        store.AddEntry("Notiz", "Einkauf", "Liste", "Milch", "Brot", "Markt");
        window->Create();
        window->show();
    }
    // Destroying the window first runs its end, which clears a waiting secret, while the settings
    // backend and the message recorder still exist; the clipboard is then emptied for the next
    // test.
    ~EntryClipboardTest() override
    {
        window.reset();
        Clipboard().clear();
    }

    // Makes the single row whose column 1 equals name the current one. ASSERT_EQ inside a void
    // helper only leaves the helper, so a missing or duplicated name fails the test, but the
    // caller goes on.
    void SelectRowNamed(const QString& name)
    {
        QTreeWidget* list = window->EntryList();
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
    }

    // Each test sets the delay before its first copy; the string lands in the in-memory backend,
    // where DelaySettingIsStoredBackAndZeroKeepsTheSecret reads it back.
    void SetDelay(const char* seconds)
    {
        Settings::SetString(settings::kConfig, settings::kClipboardClear, seconds, true);
    }

    // Looks up the main window's EntryClipboard child by type and dereferences it without a null
    // check, so the window must have one.
    EntryClipboard& Commands()
    {
        return *window->findChild<EntryClipboard*>();
    }

    // Declared before window: members are built in declaration order, so the backend is installed
    // before MainWindow is constructed and is removed only after the window is gone.
    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    testing::MessageRecorder messages;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
};

// A marked secret and a pending clear go together in every case. A plain value (Ctrl+B, or Ctrl+C
// on a category without a secret label) gets neither.
TEST_F(EntryClipboardTest, KeysInTheListCopyTheChosenValueAndMarkOnlySecrets)
{
    struct Case
    {
        const char* row;
        Qt::Key key;
        const char* copied;
        bool secret;
    };
    const Case cases[] = {
        {"Server", Qt::Key_C, "geheim1", true}, // FTP: value 2 "Password (*)" is the first secret
        {"Server", Qt::Key_B, "anna", false},
        {"Bank", Qt::Key_C, "4711", true}, // PIN/TAN: "PIN (*)" before "TAN (*)"
        {"Bank", Qt::Key_B, "DE12", false},
        {"Einkauf", Qt::Key_C, "Milch", false}, // no secret label: value 1
    };
    for (const Case& c : cases)
    {
        // Names the failing case in the output, e.g. "Bank Ctrl+C".
        SCOPED_TRACE(std::string(c.row) + (c.key == Qt::Key_C ? " Ctrl+C" : " Ctrl+B"));
        SelectRowNamed(QString::fromLatin1(c.row));
        QTest::keyClick(window->EntryList(), c.key, Qt::ControlModifier);
        EXPECT_EQ(Clipboard().text(), QString::fromLatin1(c.copied));
        EXPECT_EQ(Hint(), c.secret ? QByteArray("secret") : QByteArray());
        EXPECT_EQ(Commands().Guard().ClearPending(), c.secret);
    }
}

// With a one-second delay the title keeps its old text and adds the label without its mark plus
// the seconds left. EXPECT_SOON polls for up to 5000 ms until the clipboard is empty, after which
// the title must be exactly the old one again.
TEST_F(EntryClipboardTest, TheDelayClearsTheSecretAndTheTitleTellsUntilThen)
{
    SetDelay("1");
    const QString title = window->windowTitle();
    SelectRowNamed(QStringLiteral("Server"));
    QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    EXPECT_TRUE(window->windowTitle().startsWith(title));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Password in der Zwischenablage")));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("1 s")));

    EXPECT_SOON(Clipboard().text().isEmpty(), 5000);
    EXPECT_EQ(window->windowTitle(), title);
}

// Foreign text replaces the secret before the delay runs out. The guard must then drop its pending
// clear without touching the clipboard.
TEST_F(EntryClipboardTest, TextAnotherProgramCopiedMeanwhileStays)
{
    SetDelay("1");
    SelectRowNamed(QStringLiteral("Server"));
    QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    Clipboard().setText(QStringLiteral("fremder Text"));

    EXPECT_SOON(!Commands().Guard().ClearPending(), 5000);
    EXPECT_EQ(Clipboard().text(), QStringLiteral("fremder Text"));

    // Nor does the program's end take it.
    window.reset();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("fremder Text"));
}

// The title must not claim a secret on the clipboard that another program's copy replaced,
// also where nothing would ever clear it (a delay of 0); our own next copy keeps the notice.
TEST_F(EntryClipboardTest, AnotherProgramsCopyTakesTheNoticeOffTheTitleAtOnce)
{
    const QString title = window->windowTitle();
    // A delay of 20 leaves a clear pending when the foreign text arrives; a delay of 0 schedules
    // none. Copying Bank after Server shows that a second copy of our own switches the notice to
    // the PIN label.
    for (const char* delay : {"20", "0"})
    {
        SCOPED_TRACE(delay);
        SetDelay(delay);
        SelectRowNamed(QStringLiteral("Server"));
        QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
        SelectRowNamed(QStringLiteral("Bank"));
        QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(Clipboard().text(), QStringLiteral("4711"));
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("PIN in der Zwischenablage")))
            << window->windowTitle().toStdString();

        Clipboard().setText(QStringLiteral("fremder Text"));
        EXPECT_SOON(window->windowTitle() == title, 1000);
        EXPECT_FALSE(Commands().Guard().ClearPending());
        EXPECT_EQ(Clipboard().text(), QStringLiteral("fremder Text"));
    }
}

// released is static so the hook lambda can use it without a capture. Each entry records the size
// of a secure block given back and whether all its bytes were zero.
TEST_F(EntryClipboardTest, ACopiedSecretLivesInWipedMemoryAndIsWipedWhenTheClipboardIsCleared)
{
    static std::vector<std::pair<std::size_t, bool>> released; // size, all zero
    released.clear();
    SelectRowNamed(QStringLiteral("Bank"));
    QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(Clipboard().text(), QStringLiteral("4711"));
    EXPECT_EQ(Clipboard().mimeData()->data(QStringLiteral("text/plain")), QByteArray("4711"));

    SetSecureReleaseHook(
        [](const void* block, std::size_t size)
        {
            const auto* bytes = static_cast<const unsigned char*>(block);
            released.emplace_back(size, std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }));
        });
    // The clipboard still holds this program's copy, so ClearIfOurs clears it. The hook is removed
    // right away so that releases during teardown are not recorded.
    Commands().Guard().ClearIfOurs();
    SetSecureReleaseHook(nullptr);
    EXPECT_TRUE(Clipboard().text().isEmpty());
    // "4711" and the zero after it: the clipboard's copy, given back wiped.
    EXPECT_NE(std::find(released.begin(), released.end(), std::make_pair(std::size_t{5}, true)), released.end());
}

// Destroying the window with a clear still pending empties the clipboard at once, without waiting
// out the default delay.
TEST_F(EntryClipboardTest, TheProgramsEndClearsAWaitingSecret)
{
    SelectRowNamed(QStringLiteral("Bank"));
    QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(Clipboard().text(), QStringLiteral("4711"));
    window.reset();
    EXPECT_TRUE(Clipboard().text().isEmpty());
}

// With no delay set, ClearDelaySeconds gives 20 and that value is written back under Config. A
// delay of 0 still marks the copy as secret but schedules no clear, and "0" stays stored.
TEST_F(EntryClipboardTest, DelaySettingIsStoredBackAndZeroKeepsTheSecret)
{
    EXPECT_EQ(ClipboardGuard::ClearDelaySeconds(), 20);
    EXPECT_EQ(settings.Read("Config", "ClipboardClear (Sec)"), "20");

    SetDelay("0");
    SelectRowNamed(QStringLiteral("Server"));
    QTest::keyClick(window->EntryList(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    EXPECT_EQ(Hint(), QByteArray("secret"));
    EXPECT_FALSE(Commands().Guard().ClearPending());
    EXPECT_EQ(settings.Read(settings::kConfig, settings::kClipboardClear), "0");
}

// The menu has one copy action per value label, in value order and without the mark. The Strg+B
// and Strg+C hints sit on the first plain label and the first secret one, and Server stays the
// current row.
TEST_F(EntryClipboardTest, RowMenuNamesTheValuesByTheCategoryLabels)
{
    QTreeWidget* list = window->EntryList();
    std::unique_ptr<QMenu> menu = Commands().RowMenu(list->findItems(QStringLiteral("Server"), Qt::MatchExactly, 1)[0]);
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
    {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"User kopieren\tStrg+B", "Password kopieren\tStrg+C", "Host kopieren"}));
    EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Server"));

    // A blank after the mark makes the label an ordinary one, for the name as for the copy.
    window->Store().AddCategory("Lose", " Konto ", "Kennwort (*) ", "Kennwort (*)");
    window->Store().AddEntry("Lose", "Verein", "", "k", "offen", "zu");
    window->FillEntryList();
    std::unique_ptr<QMenu> loose =
        Commands().RowMenu(list->findItems(QStringLiteral("Verein"), Qt::MatchExactly, 1)[0]);
    ASSERT_TRUE(loose);
    QStringList looseTexts;
    for (QAction* action : loose->actions())
    {
        looseTexts << action->text();
    }
    EXPECT_EQ(looseTexts,
              (QStringList{"Konto kopieren\tStrg+B", "Kennwort (*) kopieren", "Kennwort kopieren\tStrg+C"}));
    // Server's item is looked up again because FillEntryList rebuilt the list.
    menu = Commands().RowMenu(list->findItems(QStringLiteral("Server"), Qt::MatchExactly, 1)[0]);

    // Action 2 (Host) copies a plain value without a hint. Action 1 (Password) marks its copy as
    // secret and schedules a clear.
    menu->actions()[2]->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(Hint(), QByteArray());
    menu->actions()[1]->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    EXPECT_EQ(Hint(), QByteArray("secret"));
    EXPECT_TRUE(Commands().Guard().ClearPending());
}

// Field 2 shows the Server row's password. It is revealed and its text selected before copying.
// The menu's copy action is found by its "\tCtrl+C" suffix, the last matching action winning, and
// the one-second delay is then awaited for up to 5 s.
TEST_F(EntryClipboardTest, DetailFieldCopyMarksAndClearsTheSecretToo)
{
    SetDelay("1");
    SelectRowNamed(QStringLiteral("Server"));
    window->RevealSecretField(2);
    QLineEdit* field = window->DetailField(2);
    field->selectAll();
    std::unique_ptr<QMenu> menu = Commands().DetailFieldMenu(2);
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
    {
        copy = action->text().endsWith(QStringLiteral("\tCtrl+C")) ? action : copy;
    }
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    EXPECT_EQ(Hint(), QByteArray("secret"));
    EXPECT_SOON(Clipboard().text().isEmpty(), 5000);

    // The field's Ctrl+C the same way.
    field->selectAll();
    // Ctrl+C typed into the field itself must mark the copy as secret just like the menu action.
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().text(), QStringLiteral("geheim1"));
    EXPECT_EQ(Hint(), QByteArray("secret"));
}

} // namespace
} // namespace kavelmark
