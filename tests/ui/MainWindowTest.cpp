/*
 * Drives the real main window widget tree through gtest: each test swaps in an in-memory settings
 * backend, records message boxes and uses a window whose add, delete and change commands only
 * count calls. Tests fill window.Store() before Open, because Create builds the filter, the sorted
 * list and the detail fields from the store as it then is. After that they read texts, icons,
 * masks and geometry, select rows or filters, and send keys and clicks. Focus tests activate the
 * window first. The help tests replace the URL opener or put a script named xdg-open first on
 * PATH.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "platform/CommandIds.h"
#include "settings/Settings.h"
#include "support/MessageRecorder.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"
#include "ui/MainWindow.h"

namespace kavelmark
{
namespace
{

using testing::MessageRecorder;

// Counts the entry commands that the keyboard rule and the buttons start.
class CountingMainWindow final : public MainWindow
{
public:
    // Stands in for the window's add command with a counter, so a test sees how often keys and
    // buttons reach it without running the command itself.
    void OnAddEntry() override
    {
        ++adds;
    }
    void OnDeleteEntry() override
    {
        ++deletes;
    }
    void OnChangeEntry() override
    {
        ++changes;
    }
    // Each counter starts at zero in every test, since gtest builds a fresh fixture, and with it a
    // fresh window, for each test.
    int adds = 0;
    int deletes = 0;
    int changes = 0;
};

class MainWindowTest : public ::testing::Test
{
protected:
    // Creates the window's controls for the store as the test prepared it.
    void Open()
    {
        // Create builds the controls from the store before show puts them on screen; from here on
        // the window has the size that later tests compare with WideMinimum.
        window.Create();
        window.show();
    }

    // Returns the filter's texts in combo order, index 0 first, so a test can compare the whole
    // list at once.
    QStringList FilterItems() const
    {
        QStringList items;
        for (int i = 0; i < window.CategoryFilter()->count(); ++i)
        {
            items << window.CategoryFilter()->itemText(i);
        }
        return items;
    }

    // Reads one column of every top-level row, top to bottom, in the order the window sorted them.
    QStringList Column(int column) const
    {
        QStringList texts;
        QTreeWidget* list = window.EntryList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
        {
            texts << list->topLevelItem(i)->text(column);
        }
        return texts;
    }

    void SelectFilter(const QString& text)
    {
        int index = window.CategoryFilter()->findText(text);
        // An unknown text fails the test, but as an ASSERT inside a void helper it returns only
        // from here, and the caller goes on.
        ASSERT_GE(index, 0);
        window.CategoryFilter()->setCurrentIndex(index);
    }

    void SelectRow(int row)
    {
        QTreeWidget* list = window.EntryList();
        // The tests read the detail fields right after this, so the window refreshes them on the
        // current-row change alone, with no click needed.
        list->setCurrentItem(list->topLevelItem(row));
    }

    void Activate()
    {
        window.activateWindow();
        // The focus tests depend on this wait, since Qt delivers focus-in events only to an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Members are built in order and destroyed in reverse: the in-memory backend is installed
    // before the window exists and stays until the window is gone, so the settings the tests write
    // are the ones the window reads.
    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    MessageRecorder messages;
    CountingMainWindow window;
};

TEST_F(MainWindowTest, FilterListsTheCategoriesInReverseStoreOrder)
{
    // With nothing added the store holds only its built-in category records: the filter lists
    // them, but the list gets no row.
    Open();
    // Index 0 is the show-all item; the built-in names follow in the reverse of their store order,
    // so the record stored last comes first.
    EXPECT_EQ(FilterItems(), (QStringList{"alle Kategorien anzeigen", " Hmm?", "Datenbank", "PIN/TAN", "Web-Site",
                                          "TELNET", "DFÜ", "FTP"}));
    EXPECT_EQ(window.CategoryFilter()->currentIndex(), 0);
    EXPECT_EQ(window.EntryList()->topLevelItemCount(), 0);
    QTreeWidgetItem* header = window.EntryList()->headerItem();
    EXPECT_EQ(header->text(0), "Kategorie");
    EXPECT_EQ(header->text(1), "Name");
    EXPECT_EQ(header->text(2), "Beschreibung");
    // The column widths are exact pixel values, not derived from the font.
    EXPECT_EQ(window.EntryList()->columnWidth(0), 120);
    EXPECT_EQ(window.EntryList()->columnWidth(1), 180);
    EXPECT_EQ(window.EntryList()->columnWidth(2), 290);
}

TEST_F(MainWindowTest, RowsShowCategoryImageAndExpandedTextsSortedByCategory)
{
    PasswordStore& store = window.Store();
    store.AddCategory("Bank", "User", "PIN (*)", "Note");
    store.AddEntry("FTP", "Login $1", "$3 / $2", "anna", "pw", "ftp.example");
    store.AddEntry(" Hmm?", "$1", "$3", "new key", "new password", "new details");
    store.AddEntry("Bank", "Konto $2", "$1$2$3", "k", "1234", "x");
    // No record exists for this category, so nothing in its row is masked and its image falls back
    // to index 0.
    store.AddEntry("Unbekannt", "$1 $2 $3", "ohne Kategorie", "a", "b", "c");
    store.AddEntry("DF\xDC", "Einwahl $2", "$1 $2$3", "$2", "1x", "9");
    Open();

    // Each shown category gets one leading space, so " Hmm?" becomes "  Hmm?" and sorts first; the
    // rest follow by name.
    EXPECT_EQ(Column(0), (QStringList{"  Hmm?", " Bank", " DFÜ", " FTP", " Unbekannt"}));
    // Name and description expand $1, $2 and $3 to key, password and details; Bank masks its
    // password "1234" as "**", while the unknown category leaves "a b c" in clear.
    EXPECT_EQ(Column(1), (QStringList{"new key", "Konto **", "Einwahl **", "Login anna", "a b c"}));
    // A value holding "$2" is expanded in turn, since the replacements run $1, $2, $3.
    EXPECT_EQ(Column(2), (QStringList{"new details", "k**x", "** **9", "ftp.example / **", "ohne Kategorie"}));

    // Images by row: " Hmm?" 7, Bank and Unbekannt 0 as unknown names, DFÜ 3 and FTP 4, as
    // CategoryImageIndex gives them.
    const int expectedImages[] = {7, 0, 3, 4, 0};
    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE(row);
        // Comparing cache keys checks that each row carries the window's own icon object, not one
        // that is merely drawn the same.
        EXPECT_EQ(window.EntryList()->topLevelItem(row)->icon(0).cacheKey(),
                  window.CategoryImage(expectedImages[row]).cacheKey());
    }
    // The last entry in store order is selected and shown.
    EXPECT_EQ(window.EntryList()->currentItem()->text(1), "Einwahl **");
    // The detail field shows the raw key "$2", without the expansion the name column got.
    EXPECT_EQ(window.DetailField(1)->text(), "$2");
}

TEST_F(MainWindowTest, CategoryRecordBehindItsEntriesStillDecidesTheMasks)
{
    PasswordStore& store = window.Store();
    store.AddEntry("Spaet", "$1", "$2", "vorn", "x", "");
    // This first record names the key "Code (*)" and the password "Klar", so keys are masked and
    // passwords shown: "vorn" and "hinten" become "*" while "x" and "y" stay.
    store.AddCategory("Spaet", "Code (*)", "Klar", "");
    store.AddCategory("Spaet", "Klar", "Code (*)", ""); // a second record of the name counts for nothing
    store.AddEntry("Spaet", "$1", "$2", "hinten", "y", "");
    Open();
    // Both rows share a category and keep store order, so "vorn" is above "hinten".
    EXPECT_EQ(Column(1), (QStringList{"*", "*"}));
    EXPECT_EQ(Column(2), (QStringList{"x", "y"}));
}

TEST_F(MainWindowTest, CategoryImageTableMatchesExactNames)
{
    // Names must match exactly: the leading space of " Hmm?" counts, case counts ("ftp"), and an
    // empty or unknown name gives 0.
    const std::pair<const char*, int> cases[] = {
        {"TELNET", 0},  {"Datenbank", 1}, {"DF\xDC", 3}, {"FTP", 4}, {"Web-Site", 5},
        {"PIN/TAN", 6}, {" Hmm?", 7},     {"Hmm?", 0},   {"ftp", 0}, {"", 0},
    };
    for (const auto& [name, index] : cases)
    {
        EXPECT_EQ(MainWindow::CategoryImageIndex(name), index) << name;
    }
    Open();
    // Each of the eight images must be 32 by 32 and differ in pixels from every earlier one; j < i
    // compares each pair once.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(window.CategoryImage(i).availableSizes().value(0), QSize(32, 32));
        for (int j = 0; j < i; ++j)
        {
            EXPECT_NE(window.CategoryImage(i).pixmap(32).toImage(), window.CategoryImage(j).pixmap(32).toImage());
        }
    }
    EXPECT_FALSE(window.ProgramIcon().isNull());
}

TEST_F(MainWindowTest, RowsOfEqualNamesEachShowTheirOwnEntry)
{
    PasswordStore& store = window.Store();
    // Two entries with the same category and name: only their Positions tell them apart, and
    // RowEntry must return the right one for each row.
    PasswordStore::Position first = store.AddEntry("FTP", "Server", "erster", "anna", "eins", "a.example");
    PasswordStore::Position second = store.AddEntry("FTP", "Server", "zweiter", "bert", "zwei", "b.example");
    Open();

    ASSERT_EQ(Column(1), (QStringList{"Server", "Server"}));
    EXPECT_EQ(window.RowEntry(window.EntryList()->topLevelItem(0)), first);
    EXPECT_EQ(window.RowEntry(window.EntryList()->topLevelItem(1)), second);
    // At open the last entry in store order, bert's, is current.
    EXPECT_EQ(window.DetailField(1)->text(), "bert");
    // Selecting a row shows that row's own entry, not the first one found under the same name.
    SelectRow(0);
    EXPECT_EQ(window.DetailField(1)->text(), "anna");
    EXPECT_EQ(window.DetailField(3)->text(), "a.example");
    SelectRow(1);
    EXPECT_EQ(window.DetailField(1)->text(), "bert");
}

TEST_F(MainWindowTest, FilterRestrictsTheListAndAnEmptyListClearsTheDetails)
{
    PasswordStore& store = window.Store();
    store.AddEntry("FTP", "ftp1", "", "u1", "geheim", "h1");
    store.AddEntry("TELNET", "tel", "", "u2", "p2", "h2");
    store.AddEntry("FTP", "ftp2", "", "u3", "p3", "h3");
    Open();
    // Unfiltered, rows sort by category: both FTP rows come before TELNET.
    EXPECT_EQ(Column(1), (QStringList{"ftp1", "ftp2", "tel"}));

    // Filtering keeps store order within the category and again selects the last entry shown,
    // "ftp2", whose password is "p3".
    SelectFilter("FTP");
    EXPECT_EQ(Column(1), (QStringList{"ftp1", "ftp2"}));
    EXPECT_EQ(window.EntryList()->currentItem()->text(1), "ftp2");
    EXPECT_EQ(window.DetailValue(2), "p3");

    // Datenbank has no entries, so the list empties and every detail label and field is cleared
    // rather than keeping the last entry.
    SelectFilter("Datenbank");
    EXPECT_EQ(window.EntryList()->topLevelItemCount(), 0);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_TRUE(window.DetailField(i)->text().isEmpty());
        EXPECT_TRUE(window.DetailLabel(i)->text().isEmpty());
    }
}

TEST_F(MainWindowTest, DetailFieldsShowLabelsLineBreaksAndMasks)
{
    // The PIN/TAN password holds a CR LF line break.
    window.Store().AddEntry("PIN/TAN", "Bank", "", "DE12", "12\r\n34", "x");
    window.Store().AddCategory("Fast", "PIN (*) ", "PIN(*)x", "");
    window.Store().AddEntry("Fast", "Fast", "", "v1", "v2", "zeile1\r\nzeile2");
    Open();

    // Fast was added last and sorts first, so its labels show at open; each label is "&n: " plus
    // the category's text, the ampersand making n its shortcut.
    EXPECT_EQ(window.DetailLabel(1)->text(), "&1: PIN (*) ");
    EXPECT_EQ(window.DetailLabel(2)->text(), "&2: PIN(*)x");
    EXPECT_EQ(window.DetailLabel(3)->text(), "&3: ");
    // A CR LF in a value shows as " <> ", so the one-line field can show both lines.
    EXPECT_EQ(window.DetailField(3)->text(), "zeile1 <> zeile2");
    // Neither of Fast's labels ends in "(*)": one has a trailing space and one an x after it, so
    // all three fields stay in clear.
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(window.DetailField(i)->echoMode(), QLineEdit::Normal) << i;
    }

    ASSERT_EQ(Column(0), (QStringList{" Fast", " PIN/TAN"}));
    SelectRow(1);
    // PIN/TAN's own labels apply now: its second and third fields start masked, the first is
    // shown.
    EXPECT_EQ(window.DetailLabel(1)->text(), "&1: Konto");
    EXPECT_EQ(window.DetailLabel(2)->text(), "&2: PIN (*)");
    EXPECT_EQ(window.DetailValue(2), "12 <> 34");
    EXPECT_EQ(window.DetailField(1)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(window.DetailField(2)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.DetailField(3)->echoMode(), QLineEdit::Password);
    // "12 <> 34" is eight characters, so the masked field draws eight asterisks.
    EXPECT_EQ(window.DetailField(2)->displayText(), QString(8, QLatin1Char('*')));
    // The buddy lets the label's shortcut move the focus to field 2.
    EXPECT_EQ(window.DetailLabel(2)->buddy(), window.DetailField(2));
}

TEST_F(MainWindowTest, EveryBuiltInLabelShowsWholeOnOneLineAtTheMinimumSize)
{
    PasswordStore& store = window.Store();
    std::vector<std::string> categories;
    // Category names are collected in a first pass and entries added after it, so the walk sees
    // only the store's category records.
    for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        if (PasswordStore::IsCategoryRecord(store.GetAt(pos)))
        {
            categories.emplace_back(std::string_view(store.GetEntryField(pos, 1)));
        }
    }
    for (const std::string& category : categories)
    {
        // One entry per category, named after it, gives one row for each built-in set of labels.
        store.AddEntry(category, category, "", "", "", "");
    }
    Open();
    // The window opens at the wide layout's minimum, the tightest size the labels must fit.
    ASSERT_EQ(window.size(), window.Narrow().WideMinimum());
    ASSERT_EQ(window.EntryList()->topLevelItemCount(), static_cast<int>(categories.size()));

    bool passwordSeen = false;
    for (int row = 0; row < window.EntryList()->topLevelItemCount(); ++row)
    {
        SelectRow(row);
        for (int i = 1; i <= 3; ++i)
        {
            const QLabel* label = window.DetailLabel(i);
            QString shown = label->text();
            // The ampersand is a shortcut marker and is not drawn, so it is left out of the
            // measured width.
            shown.remove(QLatin1Char('&'));
            SCOPED_TRACE(shown.toStdString());
            // passwordSeen proves that at least one category's "Password (*)" label was among
            // those measured.
            passwordSeen = passwordSeen || shown == "2: Password (*)";
            EXPECT_FALSE(label->wordWrap());
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(shown));
            EXPECT_GE(label->height(), QFontMetrics(label->font()).height());
            // Each label ends at or left of its field's left edge.
            EXPECT_LE(label->x() + label->width(), window.DetailField(i)->x());
        }
    }
    EXPECT_TRUE(passwordSeen);
}

TEST_F(MainWindowTest, TheRealTreePlacesTheControlsAtTheirWorkedOutPositions)
{
    Open();
    ASSERT_EQ(window.size(), window.Narrow().WideMinimum());
    // Template sizes in pixels: x * base x / 4, y * base y / 8.
    const DialogUnits units(window.font());
    // Integer division as in dialog templates: with a base x of 7, px(50) is 350 / 4 = 87.
    const auto px = [&](int x) { return x * units.BaseX() / 4; };
    const auto py = [&](int y) { return y * units.BaseY() / 8; };
    // Control positions are in window coordinates, so everything below the menu bar is shifted by
    // its height.
    const int menu = window.MenuBar()->sizeHint().height();
    const int combo = window.CategoryFilter()->sizeHint().height();
    // The label column is as wide as the widest label text (see the test above).
    const int labelCell = window.DetailLabel(1)->width() + 1;
    // The measured label column is at least as wide as the template's 40 units.
    ASSERT_GE(labelCell, px(40));

    // Root left and top borders (2, 3) twice, then the 5-pixel margins.
    EXPECT_EQ(window.Control(MainWindow::kFilterLabelId)->pos(), QPoint(9, menu + 11));

    // The main column is as wide as its widest child: the list (304), the filter row
    // (52 + 248) or the bottom row: three buttons of 50 with two gaps of 10, the button
    // block's 1-pixel right border, the gap of 10, the label column and an edit of 92.
    const int column = std::max({px(304), px(52) + px(248), 3 * px(50) + 20 + 1 + 10 + labelCell + px(92)});
    // The list starts under the filter row (label 8 high or the combo box) and a gap of 10.
    const int listTop = 11 + std::max(py(8), combo) + 10;
    // The list takes the full width of the main column and the template's 124 units of height.
    EXPECT_EQ(window.EntryList()->geometry(), QRect(9, menu + listTop, column, py(124)));

    // The bottom row starts under the list and a gap of 10; "Hilfe" is the third button of
    // the second button row, each button 50 wide with gaps of 10.
    const int bottomTop = listTop + py(124) + 10;
    EXPECT_EQ(window.Control(command::kHelp)->geometry(),
              QRect(9 + 2 * (px(50) + 10), menu + bottomTop + py(14) + 10, px(50), py(14)));
    // A button but the last of its row leaves its row's 1-pixel gap.
    EXPECT_EQ(window.Control(IDOK)->width(), px(50) - 1);

    // Detail field 1 follows the label column and takes the rest of the width; the row is
    // as high as the taller of label (8) and field (12), each centred on it.
    const int detailLeft = 9 + 3 * px(50) + 20 + 1 + 10;
    const int row = std::max(py(8), py(12));
    // The taller of label and field sets the row: with a base y of 16, py(12) is 24 and py(8) is
    // 16, so the field sits at offset 0 and the label 4 pixels lower.
    EXPECT_EQ(window.DetailField(1)->geometry(), QRect(detailLeft + labelCell, menu + bottomTop + (row - py(12)) / 2,
                                                       9 + column - detailLeft - labelCell, py(12)));
    EXPECT_EQ(window.DetailLabel(1)->pos(), QPoint(detailLeft, menu + bottomTop + (row - py(8)) / 2));

    // The minimum height: margins 5 + 5, the filter row, two gaps of 10, the list, the
    // bottom row (two button rows and a gap, or three detail rows and two gaps), the root's
    // top and bottom borders (3 + 6) and the menu bar.
    const int bottomRow = std::max(2 * py(14) + 10, 3 * row + 20);
    EXPECT_EQ(window.minimumHeight(), 5 + std::max(py(8), combo) + 10 + py(124) + 10 + bottomRow + 5 + 9 + menu);

    // Extra room goes to the list, in both directions, and to the detail fields' width.
    const QRect list = window.EntryList()->geometry();
    const QRect field = window.DetailField(3)->geometry();
    // Growing the window by 100 and 50 pixels must go wholly to the list and, in width only, to
    // the detail fields.
    window.resize(window.width() + 100, window.height() + 50);
    EXPECT_EQ(window.EntryList()->geometry(), list.adjusted(0, 0, 100, 50));
    // The detail field moves down by the 50 pixels the list grew and widens by 100.
    EXPECT_EQ(window.DetailField(3)->geometry(), field.adjusted(0, 50, 100, 50));
}

TEST_F(MainWindowTest, FocusRevealsAndLeavingMasksAgain)
{
    // A delay of a minute keeps the hide timer from firing during the test.
    settings.Write("Config", "HideTimer (mSec)", "60000");
    window.Store().AddEntry("PIN/TAN", "Bank", "", "DE12", "1234", "5678");
    Open();
    Activate();

    // Focusing a secret field reveals it and starts the hide timer.
    window.DetailField(2)->setFocus();
    EXPECT_EQ(window.DetailField(2)->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(window.HideTimerActive());

    // Moving the focus masks the field left behind and reveals the newly focused secret one.
    window.DetailField(3)->setFocus();
    EXPECT_EQ(window.DetailField(2)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.DetailField(3)->echoMode(), QLineEdit::Normal);

    window.DetailField(1)->setFocus(); // not secret: stays clear, nothing to reveal
    EXPECT_EQ(window.DetailField(1)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(window.DetailField(3)->echoMode(), QLineEdit::Password);

    window.DetailField(2)->setFocus();
    window.ShowEntryDetails(); // every refresh masks, also the focused field
    EXPECT_EQ(window.DetailField(2)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.DetailField(2)->hasFocus());
}

TEST_F(MainWindowTest, HideTimerMasksTheFocusedFieldWithTheDelayReadAtReveal)
{
    window.Store().AddEntry("PIN/TAN", "Bank", "", "DE12", "1234", "5678");
    Open();
    Activate();
    // The delay is changed after Open; the reveal on focus reads it, so 50 ms applies.
    settings.Write("Config", "HideTimer (mSec)", "50");
    window.DetailField(3)->setFocus();
    EXPECT_EQ(window.DetailField(3)->echoMode(), QLineEdit::Normal);
    // Waits up to 2000 ms for the timer to mask the field.
    EXPECT_SOON(window.DetailField(3)->echoMode() == QLineEdit::Password, 2000);
    // The timer masks the field but leaves the focus where it was, and it does not start again.
    EXPECT_TRUE(window.DetailField(3)->hasFocus());
    EXPECT_FALSE(window.HideTimerActive());
}

TEST_F(MainWindowTest, UnsetOrZeroHideDelayIsStoredBackAsDefault)
{
    window.Store().AddEntry("PIN/TAN", "Bank", "", "DE12", "1234", "5678");
    Open();
    Activate();
    // The first round erases the key and the second stores "0"; both must be replaced by 2000.
    for (const char* stored : {"", "0"})
    {
        SCOPED_TRACE(stored);
        if (*stored)
        {
            settings.Write("Config", "HideTimer (mSec)", stored);
        }
        else
        {
            settings.Erase("Config", "HideTimer (mSec)");
        }
        // The focus moves from the clear field 1 onto the secret field 2, so each round causes a
        // fresh reveal, which reads the delay.
        window.DetailField(1)->setFocus();
        window.DetailField(2)->setFocus();
        EXPECT_EQ(settings.Read("Config", "HideTimer (mSec)"), "2000");
    }
}

TEST(MainWindowKeyRuleTest, OnlyFirstPressOfNavigationInsertAndDeleteAct)
{
    using Key = MainWindow::EntryKey;
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        Key expected;
    };
    // Only a plain first press of Insert or Delete maps to a command; the keypad versions, Alt,
    // auto-repeat and other keys give None.
    const Case cases[] = {
        {"Insert", Qt::Key_Insert, Qt::NoModifier, false, Key::Add},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, false, Key::Delete},
        {"keypad Insert", Qt::Key_Insert, Qt::KeypadModifier, false, Key::None},
        {"keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, false, Key::None},
        {"auto-repeated Insert", Qt::Key_Insert, Qt::NoModifier, true, Key::None},
        {"auto-repeated Delete", Qt::Key_Delete, Qt::NoModifier, true, Key::None},
        {"Alt+Insert", Qt::Key_Insert, Qt::AltModifier, false, Key::None},
        {"Alt+Delete", Qt::Key_Delete, Qt::AltModifier, false, Key::None},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, false, Key::None},
        {"Down", Qt::Key_Down, Qt::NoModifier, false, Key::None},
    };
    for (const Case& c : cases)
    {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        EXPECT_EQ(MainWindow::EntryKeyCommand(event), c.expected) << c.name;
    }
    // A release never acts, not even for Insert.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(MainWindow::EntryKeyCommand(release), Key::None);
}

TEST_F(MainWindowTest, KeysInTheListAndButtonsStartTheEntryCommands)
{
    window.Store().AddEntry("FTP", "a", "", "", "", "");
    Open();
    QTreeWidget* list = window.EntryList();
    // Of the three Insert presses only the first counts: the keypad one and the auto-repeated one
    // are ignored.
    QTest::keyClick(list, Qt::Key_Insert);
    QTest::keyClick(list, Qt::Key_Insert, Qt::KeypadModifier);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &repeated);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window.adds, 1);
    EXPECT_EQ(window.deletes, 1);

    // Each button starts its command once, on top of the one add and one delete from the keys.
    window.ControlAs<QPushButton>(MainWindow::kAddId)->click();
    window.ControlAs<QPushButton>(MainWindow::kDeleteId)->click();
    window.ControlAs<QPushButton>(MainWindow::kChangeId)->click();
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    // The single click only selects; the double click starts a change, so together with the
    // button's change the count reaches 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(window.adds, 2);
    EXPECT_EQ(window.deletes, 2);
    EXPECT_EQ(window.changes, 2);
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesThatButtonAndNotTheDefault)
{
    window.Store().AddEntry("FTP", "a", "", "", "", "");
    Open();
    Activate();
    // The number of Tabs from the list to each button, paired with a pointer to the counter that
    // button should raise.
    const std::pair<int, int CountingMainWindow::*> cases[] = {
        {1, &CountingMainWindow::adds},    // "&Hinzufügen"
        {2, &CountingMainWindow::deletes}, // "&Löschen"
        {3, &CountingMainWindow::changes}, // "&Ändern"
    };
    for (const auto& [tabs, counter] : cases)
    {
        SCOPED_TRACE(tabs);
        window.EntryList()->setFocus();
        for (int i = 0; i < tabs; ++i)
        {
            // The keys go to the window handle, so Qt's own focus chain moves the focus as a
            // user's Tab would.
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        }
        ASSERT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
        const int before = window.*counter;
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(window.*counter, before + 1);
        EXPECT_TRUE(window.isVisible()) << "Enter on a button must not hide the window";
    }
    // Each Enter raised only its own counter: three in all.
    EXPECT_EQ(window.adds + window.deletes + window.changes, 3);

    // Where no button has the focus, Enter is "&Verbergen".
    window.EntryList()->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    // Hidden or minimized both pass: the window must no longer be shown normally.
    EXPECT_FALSE(window.isVisible() && !window.isMinimized());
}

TEST_F(MainWindowTest, HeadingClicksShowANoticeAndSortNothing)
{
    window.Store().AddEntry("TELNET", "b", "", "", "", "");
    window.Store().AddEntry("FTP", "z", "", "", "", "");
    window.Store().AddEntry("FTP", "a", "", "", "", "");
    Open();
    const QStringList before = Column(1);
    QHeaderView* header = window.EntryList()->header();
    // The columns are clicked in the order 1, 0, 2, which is the order of the messages checked
    // below.
    for (int column : {1, 0, 2})
    {
        // Ten pixels inside each section's left edge, at half the header's height.
        QPoint inside(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
    }
    ASSERT_EQ(messages.messages.size(), 3u);
    // Only the name column names itself in the notice; the other two share a general text.
    EXPECT_EQ(messages.messages[0].text, "Spaltensortierung nach Name ist noch nicht implementiert!");
    EXPECT_EQ(messages.messages[1].text, "Spaltensortierung ist noch nicht implementiert!");
    EXPECT_EQ(messages.messages[2].text, "Spaltensortierung ist noch nicht implementiert!");
    EXPECT_EQ(messages.messages[0].caption, "Beta-Version");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(Column(1), before);
    // Rows are ordered by category, then by store order: "z" stays above "a", though sorting by
    // name would swap them.
    EXPECT_EQ(before, (QStringList{"z", "a", "b"}));
}

TEST_F(MainWindowTest, HelpOpensTheShippedGermanPage)
{
    // Qt's test mode points the writable standard locations at test directories instead of the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    QUrl opened;
    // The opener records the URL and reports success, so no browser starts.
    window.SetUrlOpener(
        [&](const QUrl& url)
        {
            opened = url;
            return true;
        });
    Open();
    window.ControlAs<QPushButton>(57670)->click();
    // The page must be a local file that exists and can be read.
    ASSERT_TRUE(opened.isLocalFile());
    QFile page(opened.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("lang=\"de\"")));
    for (const char* topic : {"Datei speichern unter", "Passwort ändern", "Hinzufügen", "Ausblendzeit"})
    {
        EXPECT_TRUE(html.contains(QString::fromUtf8(topic))) << topic;
    }
    // A successful open shows no message.
    EXPECT_TRUE(messages.messages.empty());

    // An opener that reports failure must lead to exactly one message.
    window.SetUrlOpener([](const QUrl&) { return false; });
    window.ControlAs<QPushButton>(57670)->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    // rfind with position 0 tests that the text starts with the phrase; what follows it is not
    // checked here.
    EXPECT_EQ(messages.messages[0].text.rfind("Die Hilfeseite konnte nicht geöffnet werden", 0), 0u);
}

// Without a browser the desktop's handler starts, finds none and ends with an error code: the
// user learns where the page is. A handler that shows the page says nothing.
TEST_F(MainWindowTest, HelpWithoutABrowserSaysWhereThePageIs)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString ran = bin.filePath(QStringLiteral("ran"));
    const QByteArray path = qgetenv("PATH");
    // The temporary directory goes first on PATH, so its xdg-open is found before any installed
    // one.
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    struct Case
    {
        const char* name;
        int exitCode; // xdg-open's: 3 when no tool to open the file was found
        bool told;
    };
    // Exit code 3 must produce a message; exit code 0 must stay silent.
    const Case cases[] = {{"no browser", 3, true}, {"browser shown", 0, false}};
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        // Removing the marker first means the wait below sees only this round's run.
        QFile::remove(ran);
        QFile handler(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(handler.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes the URL it received into the marker file, then exits with the round's
        // code.
        handler.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(ran).arg(c.exitCode).toUtf8());
        handler.close();
        // Without the owner's execute bit the script could not be started.
        handler.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        window.ControlAs<QPushButton>(57670)->click();
        // The handler runs in its own process, so the test polls up to 5 s for its marker.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ran); }, 5000)) << "the handler never ran";
        QFile asked(ran);
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        // The handler's argument must be a file URL; its local path is the one the message must
        // name.
        const QUrl page(QString::fromUtf8(asked.readAll().trimmed()));
        ASSERT_TRUE(page.isLocalFile());
        if (c.told)
        {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.messages.empty(); }, 5000)) << "nothing said";
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text,
                      "Die Hilfeseite konnte nicht geöffnet werden:\n" + page.toLocalFile().toStdString());
            EXPECT_EQ(messages.messages[0].caption, "Hilfe");
        }
        else
        {
            // A short wait gives a late message time to arrive if one were coming.
            QTest::qWait(300);
            EXPECT_TRUE(messages.messages.empty());
        }
    }
    // PATH is restored so that later tests find the usual handler.
    qputenv("PATH", path);
}

} // namespace
} // namespace kavelmark
