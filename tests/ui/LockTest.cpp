// Locking the session by key, on hiding and after idle time, in whole runs of the main window
// against real password files.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "app/qt/ConfigDialog.h"
#include "platform/CommandIds.h"
#include "support/FakeSaveAsDialog.h"
#include "support/MainWindowRun.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

namespace kavelmark
{
namespace
{

namespace fs = std::filesystem;
using testing::FakeLoginDialog;
using testing::LoginScript;
using testing::MessageRecorder;
using testing::RunWindow;
using testing::ScopedNotificationArea;
using testing::TriggerMenu;
using testing::WhenOpen;

// The names of the three entries the fixture writes, in file order. Tests compare the names read
// back from the file against this list to show the file still holds exactly these entries, and one
// test adds its size to a count.
const std::vector<std::string> kFileNames = {"Bank", "server", "backup"};

// Each test starts with a password file that opens with "pw" and holds three entries. The window,
// login script, message recorder, settings, file and folder used below come from the MainWindowRun
// base.
class LockTest : public testing::MainWindowRun
{
protected:
    LockTest()
    {
        // Written before any test body runs, so every run logs in to the same three entries.
        WriteFile(file, "pw",
                  [](PasswordStore& store)
                  {
                      // The third argument is the name that the list shows in column 1 and that
                      // Names reads back; the fifth is the password that DetailValue(2) shows.
                      store.AddEntry("PIN/TAN", "Bank", "Girokonto", "4711", "1234", "TAN-Liste");
                      // This entry and the next share the category FTP, so filtering on FTP leaves
                      // two rows to choose between.
                      store.AddEntry("FTP", "server", "Dateien", "anna", "topsecret", "ftp.example.org");
                      store.AddEntry("FTP", "backup", "Sicherung", "bert", "geheim", "backup.example.org");
                  });
    }

    bool Locked()
    {
        // Asks the fixture's own window; tests that build their own MainWindow ask it directly
        // instead.
        return window.Session().Locked();
    }

    static void Activate(MainWindow& w)
    {
        w.activateWindow();
        // An ASSERT inside a void helper only returns from the helper, so a failure here is
        // reported but does not stop the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    static void Select(MainWindow& w, const QString& category, const QString& name)
    {
        // The filter goes first because it decides which rows the list holds. If the text is not
        // found, findText gives -1 and the combo box is cleared.
        w.CategoryFilter()->setCurrentIndex(w.CategoryFilter()->findText(category));
        // Column 1 holds the entry name. Exactly one match is required, so a duplicate name or an
        // empty list fails here instead of selecting the wrong row.
        const QList<QTreeWidgetItem*> rows = w.EntryList()->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(rows.size(), 1);
        w.EntryList()->setCurrentItem(rows.front());
    }

    static QString SelectedName(const MainWindow& w)
    {
        const QList<QTreeWidgetItem*> selected = w.EntryList()->selectedItems();
        // Gives an empty string when nothing is selected, so a comparison fails cleanly instead of
        // dereferencing an empty list.
        return selected.isEmpty() ? QString() : selected.front()->text(1);
    }

    // Nothing of the file is left in the window or the session.
    static void ExpectWiped(MainWindow& w)
    {
        EXPECT_TRUE(w.Session().Locked());
        EXPECT_EQ(w.Store().GetCount(), 0u);
        EXPECT_EQ(w.EntryList()->topLevelItemCount(), 0);
        // Detail fields 1 to 3 are checked. Streaming i into each expectation names the field that
        // failed.
        for (int i = 1; i <= 3; ++i)
        {
            EXPECT_TRUE(w.DetailField(i)->text().isEmpty()) << i;
            EXPECT_TRUE(w.DetailValue(i).empty()) << i;
            EXPECT_TRUE(w.DetailLabel(i)->text().isEmpty()) << i;
        }
        EXPECT_TRUE(w.Session().CurrentPassword().empty());
    }

    // Each test runs with a notification area present by default. Tests that need none declare
    // their own with false.
    ScopedNotificationArea area{true};
};

TEST_F(LockTest, CtrlLSavesAndWipesAndOnlyTheRightPasswordBringsTheListBack)
{
    // The queued answer is used by the login that Run shows at start.
    login.Ok("pw");
    Run(
        [&]
        {
            Activate(window);
            // Not the row a fill selects by itself (the last of the category in the file).
            Select(window, QStringLiteral("FTP"), QStringLiteral("server"));
            // Precondition: the selected row, not the default one, is shown. Otherwise the check
            // after unlocking could pass by chance.
            ASSERT_EQ(window.DetailValue(2), "topsecret");
            QTest::keyClick(window.EntryList(), Qt::Key_C, Qt::ControlModifier);
            // The clipboard must hold the password before the lock, so the empty clipboard
            // afterwards shows that the lock cleared it.
            ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("topsecret"));
            // An entry that only exists in memory. Its presence in the file afterwards proves the
            // lock saved before wiping.
            window.Store().AddEntry("FTP", "ungespeichert", "", "", "", "");

            QTest::keyClick(window.EntryList(), Qt::Key_L, Qt::ControlModifier);
            ExpectWiped(window);
            // With a notification area the lock also hides the window.
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
            EXPECT_EQ(Names(file, "pw"), (std::vector<std::string>{"Bank", "server", "backup", "ungespeichert"}))
                << "the lock saved first";
            // A snapshot of the file as the lock left it, so failed unlock attempts can be shown
            // to write nothing.
            const std::string locked = Bytes(file);

            login.Ok("falsch");
            window.Tray()->OnTrayNotify(QSystemTrayIcon::Trigger);
            // A wrong password gives exactly one message and leaves everything wiped, hidden and
            // unchanged on disk.
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Passwort ist falsch!"});
            ExpectWiped(window);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(Bytes(file), locked);

            // Cancelling gives no message; the final count of one message proves it.
            login.Cancel();
            window.Tray()->OnTrayNotify(QSystemTrayIcon::Trigger);
            ExpectWiped(window);
            EXPECT_FALSE(window.isVisible());

            login.Ok("pw");
            window.Tray()->OnTrayNotify(QSystemTrayIcon::Trigger);
            EXPECT_FALSE(Locked());
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.Session().CurrentPassword(), "pw");
            // The right password restores the earlier filter, the selected row "server" and its
            // detail, not the row a fresh fill would pick.
            EXPECT_EQ(window.CategoryFilter()->currentText(), QStringLiteral("FTP"));
            EXPECT_EQ(window.EntryList()->topLevelItemCount(), 3);
            EXPECT_EQ(SelectedName(window), QStringLiteral("server"));
            EXPECT_EQ(window.DetailValue(2), "topsecret");
            // Added after unlocking, so the final file shows that quitting still saves to the same
            // file with the same password.
            window.Store().AddEntry("FTP", "danach", "", "", "", "");
            ClickQuit();
        });
    // Four logins: the start, the wrong password, the cancel and the right password. All of them
    // use the ordinary prompt.
    EXPECT_EQ(login.prompts, std::vector<std::string>(4, LoginDialogBase::kDefaultPrompt));
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(Names(file, "pw"), (std::vector<std::string>{"Bank", "server", "backup", "ungespeichert", "danach"}));
}

TEST_F(LockTest, AFailedSaveShowsItsMessageAndDoesNotLock)
{
    login.Ok("pw");
    Run(
        [&]
        {
            // Points the main file at a folder that does not exist, so the save that the lock
            // starts with fails.
            settings.Write(settings::kConfig, settings::kMainEntryFile, (folder / "gone" / "pw.Kavelmark").string());
            Trigger(command::kLock);
            EXPECT_FALSE(Locked());
            EXPECT_EQ(messages.messages.size(), 1u) << "the save's own message";
            EXPECT_TRUE(window.isVisible());
            // Measured against a fresh store's count, so entries a new store starts with are
            // allowed for. Only the three from the file are added on top.
            EXPECT_EQ(window.Store().GetCount(), PasswordStore().GetCount() + kFileNames.size());
            EXPECT_EQ(window.EntryList()->topLevelItemCount(), 3);
            EXPECT_EQ(window.Session().CurrentPassword(), "pw");
            // Points the setting back at the real file so that quitting saves there. The final
            // check shows the file still holds just the three names.
            settings.Write(settings::kConfig, settings::kMainEntryFile, file.string());
            ClickQuit();
        });
    EXPECT_EQ(Names(file, "pw"), kFileNames);
}

TEST_F(LockTest, WhileLockedNoWayOfEndingOrSavingWritesTheFile)
{
    // The answer the fake Save As dialog gives. If it does not exist afterwards, Save As wrote
    // nothing.
    const fs::path elsewhere = folder / "elsewhere.Kavelmark";
    // Each pair is a trace name and an action on the locked window. The menu actions end with
    // ClickQuit so that every run finishes.
    const std::pair<const char*, std::function<void(MainWindow&)>> ways[] = {
        {"button Be&enden", [](MainWindow& w) { testing::ClickQuit(w); }},
        {"close box", [](MainWindow& w) { w.close(); }},
        {"menu &Beenden", [](MainWindow& w) { TriggerMenu(w, command::kExit); }},
        {"Datei speichern",
         [](MainWindow& w)
         {
             TriggerMenu(w, command::kFileSave);
             testing::ClickQuit(w);
         }},
        {"Datei speichern unter",
         [](MainWindow& w)
         {
             TriggerMenu(w, command::kFileSaveAs);
             testing::ClickQuit(w);
         }},
        {"Passwort ändern",
         [](MainWindow& w)
         {
             TriggerMenu(w, command::kChangePassword);
             testing::ClickQuit(w);
         }},
        {"Datei öffnen",
         [](MainWindow& w)
         {
             TriggerMenu(w, command::kFileOpen);
             testing::ClickQuit(w);
         }},
    };
    // Locked where it stays on screen, so that the window can still be closed.
    ScopedNotificationArea none(false);
    // A fresh window for each way, so each starts logged in and unlocked.
    for (const auto& [name, quit] : ways)
    {
        SCOPED_TRACE(name);
        // A recorder of its own for each run, so a message from one way cannot hide behind
        // another.
        MessageRecorder local;
        testing::FakeSaveAsDialog saveAs;
        saveAs.answer = elsewhere.string();
        MainWindow run;
        // The factory hands each login the fixture's script, so the answers queued below reach
        // whatever dialog asks.
        run.SetLoginFactory([this] { return std::make_unique<FakeLoginDialog>(login); });
        login.Ok("pw");
        std::string locked;
        EXPECT_EQ(RunWindow(run,
                            [&]
                            {
                                TriggerMenu(run, command::kLock);
                                ASSERT_TRUE(run.Session().Locked());
                                // Taken after the lock has saved, so any later write changes these
                                // bytes.
                                locked = Bytes(file);
                                login.Ok("neu"); // should a password change ask
                                login.Ok("neu");
                                login.Ok("neu");
                                quit(run);
                            }),
                  IDCANCEL);
        // Clears answers that no dialog used, so the next way starts with only its own.
        login.answers.clear();
        EXPECT_EQ(Bytes(file), locked);
        EXPECT_EQ(Names(file, "pw"), kFileNames);
        EXPECT_FALSE(fs::exists(elsewhere));
        // The main file setting still names the original file, so neither Save As nor Open
        // switched files.
        EXPECT_EQ(settings.Read(settings::kConfig, settings::kMainEntryFile), file.string());
        EXPECT_TRUE(local.messages.empty());
    }
}

TEST_F(LockTest, LockOnHideDecidesWhetherHidingLocks)
{
    // The empty string leaves the setting unwritten to test the default. It must come first,
    // because later iterations write the setting and nothing here clears it.
    for (const char* lockOnHide : {"", "0", "1"})
    {
        SCOPED_TRACE(lockOnHide);
        if (*lockOnHide)
        {
            settings.Write(settings::kConfig, settings::kLockOnHide, lockOnHide);
        }
        MainWindow run;
        run.SetLoginFactory([this] { return std::make_unique<FakeLoginDialog>(login); });
        login.Ok("pw");
        // Only "1" locks. The default behaves like "0", as the read-back at the end confirms.
        const bool locks = std::string(lockOnHide) == "1";
        RunWindow(run,
                  [&]
                  {
                      run.ControlAs<QPushButton>(IDOK)->click(); // "&Verbergen"
                      EXPECT_FALSE(run.isVisible());
                      EXPECT_EQ(run.Session().Locked(), locks);
                      // The store is empty exactly when hiding locked.
                      EXPECT_EQ(run.Store().GetCount() == 0, locks);

                      // The hand-over of a second program restores like the icon does.
                      login.Ok("pw");
                      run.BringToFront();
                      EXPECT_TRUE(run.isVisible());
                      EXPECT_FALSE(run.Session().Locked());
                      EXPECT_EQ(run.EntryList()->topLevelItemCount(), 3);
                      testing::ClickQuit(run);
                  });
        // When hiding locked, BringToFront uses the queued "pw". Otherwise no login comes, and
        // that answer is left over.
        EXPECT_EQ(login.answers.size(), locks ? 0u : 1u) << "the password is asked only to unlock";
        login.answers.clear();
        // With the setting unwritten, the expected value read back is "0".
        EXPECT_EQ(settings.Read(settings::kConfig, settings::kLockOnHide), *lockOnHide ? lockOnHide : "0")
            << "the default is written back";
    }
    EXPECT_TRUE(messages.messages.empty());
}

// Without a notification area nothing could bring a hidden window back, and nothing may pop
// the login up by itself: the locked window stays and the user asks for the login from it.
TEST_F(LockTest, WithoutANotificationAreaTheLockedWindowStaysAndTheUserAsksForTheLogin)
{
    ScopedNotificationArea none(false);
    // A QPointer becomes null when the line edit is deleted, whether explicitly or along with its
    // parent window.
    QPointer<QLineEdit> other;
    // lockAfter and lockOnHide are written to the settings; lock is the action taken; minimized is
    // the state expected once locked.
    struct Case
    {
        const char* name;
        const char* lockAfter;
        const char* lockOnHide;
        std::function<void(MainWindow&)> lock;
        bool minimized;
    };
    const Case cases[] = {
        {"Ctrl+L", "0", "0", [](MainWindow& w) { QTest::keyClick(w.EntryList(), Qt::Key_L, Qt::ControlModifier); },
         false},
        {"Verbergen with LockOnHide", "0", "1", [](MainWindow& w) { w.ControlAs<QPushButton>(IDOK)->click(); }, false},
        {"minimize box with LockOnHide", "0", "1", [](MainWindow& w) { w.setWindowState(Qt::WindowMinimized); }, true},
        // The user types in another program meanwhile: the lock must leave it the keyboard.
        {"idle time", "1", "0",
         [&other](MainWindow& w)
         {
             // A window of its own that the modal run lets take the keyboard.
             other = new QLineEdit(&w);
             other->setWindowFlag(Qt::Window);
             other->show();
             other->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(other));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both settings are written in every case, so one case's values do not carry into the
        // next.
        settings.Write(settings::kConfig, settings::kLockAfter, c.lockAfter);
        settings.Write(settings::kConfig, settings::kLockOnHide, c.lockOnHide);
        // A fresh script per case, so prompt counts start at zero.
        LoginScript script;
        MainWindow run;
        run.SetLoginFactory([&script] { return std::make_unique<FakeLoginDialog>(script); });
        script.Ok("pw");
        RunWindow(run,
                  [&]
                  {
                      Activate(run);
                      // In the idle case the action only moves the keyboard elsewhere; the idle
                      // timer does the locking, hence the wait that follows.
                      c.lock(run);
                      ASSERT_SOON(run.Session().Locked(), 5000);
                      ExpectWiped(run);
                      // Time for anything queued to pop a login up.
                      QTest::qWait(500);
                      // One prompt means only the login at start has asked so far.
                      EXPECT_EQ(script.prompts.size(), 1u) << "the login came by itself";
                      EXPECT_TRUE(run.isVisible());
                      EXPECT_EQ(run.isMinimized(), c.minimized);
                      // A minimized lock must come back by restoring without asking for the
                      // password.
                      if (c.minimized)
                      {
                          run.showNormal();
                          QTest::qWait(500);
                          EXPECT_EQ(script.prompts.size(), 1u) << "un-minimizing popped the login up";
                      }
                      else if (std::string(c.lockAfter) != "0")
                      {
                          EXPECT_EQ(QApplication::activeWindow(), other.data()) << "the lock took the focus";
                          delete other;
                      }
                      // Activates the window again so the focus checks below refer to this window.
                      Activate(run);

                      // The window says that it is locked; nothing of the list is left to reach.
                      auto* pane = run.findChild<QWidget*>(QStringLiteral("LockedPane"));
                      ASSERT_NE(pane, nullptr);
                      EXPECT_TRUE(pane->isVisible());
                      EXPECT_TRUE(pane->findChild<QLabel*>()->text().contains(QStringLiteral("gesperrt")));
                      auto* unlock = pane->findChild<QPushButton*>();
                      ASSERT_NE(unlock, nullptr);
                      EXPECT_EQ(unlock->text(), QStringLiteral("&Entsperren…"));
                      // The unlock button has the focus, so the Return key click below presses it.
                      EXPECT_EQ(run.focusWidget(), unlock);
                      EXPECT_TRUE(run.windowTitle().endsWith(QStringLiteral(" – gesperrt")));
                      for (QWidget* control :
                           {static_cast<QWidget*>(run.EntryList()), static_cast<QWidget*>(run.CategoryFilter()),
                            static_cast<QWidget*>(run.DetailField(2))})
                      {
                          EXPECT_FALSE(control->isVisible());
                      }

                      // Enter asks; Abbrechen leaves the window locked where it is.
                      script.Cancel();
                      QTest::keyClick(run.focusWidget(), Qt::Key_Return);
                      EXPECT_EQ(script.prompts.size(), 2u);
                      // A wait long enough for a queued second prompt to show, if one had been
                      // posted.
                      QTest::qWait(300);
                      EXPECT_EQ(script.prompts.size(), 2u) << "the login came back by itself";
                      ExpectWiped(run);
                      EXPECT_TRUE(run.isVisible());
                      EXPECT_FALSE(run.isMinimized());
                      EXPECT_TRUE(pane->isVisible());

                      // The button asks too; the right password brings the list back.
                      script.Ok("pw");
                      QTest::mouseClick(unlock, Qt::LeftButton);
                      EXPECT_FALSE(run.Session().Locked());
                      EXPECT_FALSE(pane->isVisible());
                      EXPECT_TRUE(run.EntryList()->isVisible());
                      EXPECT_EQ(run.EntryList()->topLevelItemCount(), 3);
                      // After unlocking, the window takes the keyboard back and the focus goes to
                      // the list.
                      EXPECT_SOON(QApplication::activeWindow() == &run, 5000);
                      EXPECT_EQ(run.focusWidget(), run.EntryList());
                      EXPECT_FALSE(run.windowTitle().contains(QStringLiteral("gesperrt")));
                      testing::ClickQuit(run);
                  });
        // Three prompts: the start, the cancelled Enter and the button.
        EXPECT_EQ(script.prompts.size(), 3u);
        // Clears the active window so the next case's Activate starts from no active window.
        QApplication::setActiveWindow(nullptr);
    }
    EXPECT_TRUE(messages.messages.empty());
    // The locks saved the file, but its names are unchanged.
    EXPECT_EQ(Names(file, "pw"), kFileNames);
}

TEST_F(LockTest, ARestoreWhileTheLoginAsksOpensNoSecondLogin)
{
    login.Ok("pw");
    Run(
        [&]
        {
            Trigger(command::kLock);
            ASSERT_TRUE(Locked());
            // Runs while the fake login is open. It tries both ways of restoring, and neither may
            // open a second login.
            login.whileOpen = [&]
            {
                window.BringToFront();
                window.Tray()->OnTrayNotify(QSystemTrayIcon::Trigger);
            };
            login.Ok("pw");
            // This starts the unlock login; the whileOpen hook fires inside it.
            window.BringToFront();
            login.whileOpen = nullptr;
            EXPECT_FALSE(Locked());
            // Two prompts, the start and this unlock, with both queued answers used. A nested
            // login would have raised the count.
            EXPECT_EQ(login.prompts.size(), 2u);
            EXPECT_TRUE(login.answers.empty());
            ClickQuit();
        });
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(LockTest, IdleTimeLocksButInputKeepsTheSessionOpen)
{
    // The delay is in seconds here: ten keys 200 ms apart span two seconds, and no gap comes near
    // one.
    settings.Write(settings::kConfig, settings::kLockAfter, "1");
    login.Ok("pw");
    Run(
        [&]
        {
            Activate(window);
            // The idle timer runs only for an unlocked, active window.
            ASSERT_TRUE(window.IdleLockActive());
            // Twice the delay, with a key now and then.
            for (int i = 0; i < 10; ++i)
            {
                QTest::keyClick(window.EntryList(), Qt::Key_Up);
                QTest::qWait(200);
            }
            EXPECT_FALSE(Locked());
            EXPECT_EQ(window.EntryList()->topLevelItemCount(), 3);

            // Once the keys stop, the lock must come within the wait.
            EXPECT_SOON(Locked(), 5000);
            ExpectWiped(window);
            EXPECT_FALSE(window.IdleLockActive()) << "nothing runs while locked";

            login.Ok("pw");
            window.BringToFront();
            EXPECT_FALSE(Locked());
            EXPECT_TRUE(window.IdleLockActive()) << "the idle time counts again";
            ClickQuit();
        });
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Names(file, "pw"), kFileNames);
}

TEST_F(LockTest, TheIdleLockWaitsForAnOpenDialogAndCountsAgainFromItsEnd)
{
    // Two seconds, shorter than the three the dialog stays open.
    settings.Write(settings::kConfig, settings::kLockAfter, "2");
    login.Ok("pw");
    bool seen = false;
    Run(
        [&]
        {
            // The handler runs once the dialog opens, inside its modal loop, and seen records that
            // it ran.
            WhenOpen<ConfigDialog>(
                [&](ConfigDialog& dialog)
                {
                    // Longer than the delay, yet the open dialog keeps the session unlocked.
                    QTest::qWait(3000);
                    EXPECT_FALSE(Locked()) << "the dialog may hold an edit";
                    EXPECT_EQ(window.EntryList()->topLevelItemCount(), 3);
                    dialog.ControlAs<QPushButton>(IDCANCEL)->click();
                },
                &seen);
            Trigger(command::kConfig);
            // Makes sure the dialog really opened, otherwise the timing checks below would prove
            // nothing.
            ASSERT_TRUE(seen);
            // Well within the delay from the dialog's end, long past it from the last input.
            QTest::qWait(500);
            // Half a second after the dialog closed, but three and a half seconds after the last
            // input.
            EXPECT_FALSE(Locked()) << "the idle time starts again once the dialog is closed";
            EXPECT_SOON(Locked(), 5000);

            // Unlocks with the right password before quitting.
            login.Ok("pw");
            window.BringToFront();
            ClickQuit();
        });
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace kavelmark
