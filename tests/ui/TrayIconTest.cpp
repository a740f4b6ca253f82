/*
 * Tests how the main window hides into a notification-area icon, comes back from it, and when no
 * icon may exist at all. The fixture builds a MainWindow over a fake session file, with a scripted
 * fake login. ScopedNotificationArea decides per case whether a notification area is present.
 * Hiding is driven through the hide button, Enter and the minimize state. Restoring is driven
 * through OnTrayNotify, through emitting the icon's activated signal, or through real mouse events
 * on a fake X11 icon widget that turns them into activations.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "settings/Settings.h"
#include "support/FakeLogin.h"
#include "support/MainWindowRun.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"
#include "ui/MainWindow.h"
#include "ui/TrayIcon.h"

namespace kavelmark
{
namespace
{

using testing::FakeLoginDialog;
using testing::LoginScript;
using testing::MessageRecorder;

// Session file that never touches storage: Load returns whatever loadResult holds, and Save only
// counts the call and reports Saved.
class FakeFile final : public SessionFile
{
public:
    LoadResult Load(PasswordStore&, const SecureString&, std::uint64_t) override
    {
        return loadResult;
    }
    SaveResult Save(const PasswordStore&, const SecureString&) override
    {
        ++saves;
        return SaveResult::Saved;
    }
    // Set to Refused before a start to make the login's load fail.
    LoadResult loadResult = LoadResult::Loaded;
    // Counts saves, so a test can check that the run saved exactly once.
    int saves = 0;
};

using testing::ScopedNotificationArea;

// Stands in for the widget that Qt puts into an X11 notification area: like Qt's, it reports
// a press of the middle button as a middle click and has nothing to report for the
// double-click event that takes the place of a double click's second press.
class X11IconWidget final : public QWidget
{
public:
    X11IconWidget()
    {
        setObjectName(QStringLiteral("QSystemTrayIconSys"));
        // A nonzero size lets the widget be exposed; QTest's mouse helpers then click at its
        // centre.
        resize(22, 22);
    }

    // Set by the test once the window has created its tray icon; while null, clicks emit nothing.
    QSystemTrayIcon* icon = nullptr;
    // Raw mouse event types in order of arrival, so a test can check the sequence the window
    // system delivered.
    std::vector<QEvent::Type> received;

protected:
    // Records the event before QWidget::event dispatches it to the handlers below, so events no
    // handler acts on are logged too.
    bool event(QEvent* event) override
    {
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            received.push_back(event->type());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::MiddleButton && icon)
        {
            emit icon->activated(QSystemTrayIcon::MiddleClick);
        }
    }
    // Only a left double click emits here, so in a middle double click the signal carries a single
    // MiddleClick, from the first press.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && icon)
        {
            emit icon->activated(QSystemTrayIcon::DoubleClick);
        }
    }
};

// Settings are declared before scopedSettings, which refers to them. The script and file outlive
// the windows the test bodies create.
class TrayIconTest : public ::testing::Test
{
protected:
    // A window whose session has started: with the icon after a login, without it after a
    // cancelled one.
    std::unique_ptr<MainWindow> StartedWindow(bool login)
    {
        // The window uses the fixture's file. The factory captures this, so every login dialog it
        // builds reads the fixture's script.
        auto window = std::make_unique<MainWindow>(nullptr, file);
        window->SetLoginFactory([this] { return std::make_unique<FakeLoginDialog>(script); });
        if (login)
        {
            script.Ok("geheim");
        }
        else
        {
            script.Cancel();
        }
        // Expected to succeed even when the login is cancelled; that session simply runs without
        // an icon.
        EXPECT_TRUE(window->Session().StartSession());
        return window;
    }

    static void ClickHide(MainWindow& window)
    {
        // The IDOK button is the hide button.
        window.ControlAs<QPushButton>(IDOK)->click();
    }

    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    MessageRecorder messages;
    LoginScript script;
    FakeFile file;
};

TEST_F(TrayIconTest, HidingNeedsAReachableIconAndMinimizesOtherwise)
{
    struct Case
    {
        const char* name;
        bool login;
        bool area;
        bool hidden;
    };
    // Hiding needs both a login and an area. In the other two cases the window stays visible but
    // minimized.
    const Case cases[] = {
        {"icon in a notification area", true, true, true},
        {"no notification area", true, false, false},
        {"login cancelled, so no icon", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedNotificationArea area(c.area);
        std::unique_ptr<MainWindow> window = StartedWindow(c.login);
        EXPECT_EQ(window->HasTrayIcon(), c.login);
        window->Create();
        window->show();

        ClickHide(*window);
        // With hidden true, both visible and minimized are false. With hidden false, as in "no
        // notification area", both are true.
        EXPECT_EQ(window->isVisible(), !c.hidden);
        EXPECT_EQ(window->isMinimized(), !c.hidden);

        // Enter in the entry list presses the default button "&Verbergen".
        window->showNormal();
        QTest::keyClick(window->EntryList(), Qt::Key_Return);
        EXPECT_EQ(window->isVisible(), !c.hidden);
        EXPECT_EQ(window->isMinimized(), !c.hidden);

        // The minimize box asks for the same.
        window->showNormal();
        window->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), !c.hidden);
        // Minimizing always minimizes; only the icon case also makes the window invisible.
        EXPECT_TRUE(window->isMinimized());
        // Ends the session so the next case starts without an icon; the area is reset when `area`
        // leaves scope.
        window->Session().EndSession();
    }
}

TEST_F(TrayIconTest, OnlyALeftClickOrAMiddleDoubleClickRestores)
{
    ScopedNotificationArea area(true);
    std::unique_ptr<MainWindow> window = StartedWindow(true);
    window->Create();
    window->show();
    TrayIcon* tray = window->Tray();
    ASSERT_NE(tray, nullptr);
    // The icon must already be visible after the window is shown, carrying the tool tip asserted
    // here.
    EXPECT_EQ(tray->Icon().toolTip(), "Kavelmark");
    EXPECT_TRUE(tray->Icon().isVisible());

    struct Case
    {
        const char* name;
        std::vector<QSystemTrayIcon::ActivationReason> clicks;
        bool restores;
    };
    const Case cases[] = {
        {"left click", {QSystemTrayIcon::Trigger}, true},
        {"right click", {QSystemTrayIcon::Context}, false},
        {"middle double click", {QSystemTrayIcon::MiddleClick, QSystemTrayIcon::MiddleClick}, true},
        {"unknown", {QSystemTrayIcon::Unknown}, false},
        {"middle click", {QSystemTrayIcon::MiddleClick}, false}, // last: no click left to pair with
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With an icon present, minimizing hides the window, which the assertion below relies on.
        window->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        ASSERT_FALSE(window->isVisible());
        for (QSystemTrayIcon::ActivationReason click : c.clicks)
        {
            // Calls the handler directly, bypassing the icon's signal.
            tray->OnTrayNotify(click);
        }
        EXPECT_EQ(window->isVisible(), c.restores);
        EXPECT_EQ(window->isMinimized(), !c.restores);
        // Restores the window whether or not the click did, so every case starts from the same
        // state.
        window->showNormal();
    }
    window->Session().EndSession();
    // Ending the session removes the icon.
    EXPECT_FALSE(window->HasTrayIcon());
}

// A desktop's StatusNotifierItem host reports the click by a D-Bus call that waits for the
// answer; the login the restore opens must not keep it waiting.
TEST_F(TrayIconTest, AClickReportedByTheDesktopIsAnsweredBeforeTheLoginAsks)
{
    ScopedNotificationArea area(true);
    std::unique_ptr<MainWindow> window = StartedWindow(true);
    window->Create();
    window->show();
    // Locking hides the window, so the restore must go through a new login.
    ASSERT_TRUE(window->LockSession());
    ASSERT_FALSE(window->isVisible());
    bool reporting = false;
    bool askedWhileReporting = false;
    // Runs while the login dialog is open and records whether that happened during the emit below.
    script.whileOpen = [&] { askedWhileReporting = askedWhileReporting || reporting; };
    script.Ok("geheim");

    reporting = true;
    // What Qt's D-Bus icon does when the host calls Activate.
    emit const_cast<QSystemTrayIcon&>(window->Tray()->Icon()).activated(QSystemTrayIcon::Trigger);
    reporting = false;
    // Still locked right after the emit, which shows the unlock is deferred, not run inside the
    // activation.
    EXPECT_TRUE(window->Session().Locked());
    EXPECT_SOON(!window->Session().Locked(), 5000);
    EXPECT_FALSE(askedWhileReporting);
    EXPECT_TRUE(window->isVisible());
    // Two prompts: one for the start login and one for the unlock.
    EXPECT_EQ(script.prompts.size(), 2u);
    script.whileOpen = nullptr;
    window->Session().EndSession();
}

TEST_F(TrayIconTest, AMiddleDoubleClickOnAnX11IconRestoresAsTheWindowSystemReportsIt)
{
    ScopedNotificationArea area(true);
    X11IconWidget iconWidget;
    iconWidget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&iconWidget));
    std::unique_ptr<MainWindow> window = StartedWindow(true);
    window->Create();
    window->show();
    ASSERT_NE(window->Tray(), nullptr);
    iconWidget.icon = const_cast<QSystemTrayIcon*>(&window->Tray()->Icon());

    window->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    ASSERT_FALSE(window->isVisible());

    // A double click through the window system: press, release, then a double-click event
    // instead of the second press, and the release.
    iconWidget.received.clear();
    // The assertion below checks that exactly this press, release, double-click, release sequence
    // reached the widget.
    QTest::mouseDClick(iconWidget.windowHandle(), Qt::MiddleButton);
    EXPECT_EQ(iconWidget.received,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    // A single middle click afterwards does not pair with the double click's first press.
    window->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    ASSERT_FALSE(window->isVisible());
    QTest::mouseClick(iconWidget.windowHandle(), Qt::MiddleButton);
    // The earlier double click's first press must not be counted again, so a lone middle click
    // restores nothing.
    EXPECT_FALSE(window->isVisible());
    window->Session().EndSession();
}

TEST_F(TrayIconTest, HiddenWindowKeepsTheRunAndNoIconOutlivesIt)
{
    ScopedNotificationArea area(true);
    auto window = std::make_unique<MainWindow>(nullptr, file);
    window->SetLoginFactory([this] { return std::make_unique<FakeLoginDialog>(script); });
    script.Ok("geheim");
    bool hidden = false;
    bool restored = false;
    // Fires once the run is processing events after its login, and hides the window from there.
    QTimer::singleShot(0, window.get(),
                       [&]
                       {
                           ClickHide(*window);
                           hidden = !window->isVisible();
                       });
    // Runs only while the modal run goes on after the hiding.
    QTimer::singleShot(50, window.get(),
                       [&]
                       {
                           window->Tray()->OnTrayNotify(QSystemTrayIcon::Trigger);
                           restored = window->isVisible() && !window->isMinimized();
                           // Cancelling ends the run with IDCANCEL; the run must have saved once
                           // by then.
                           window->ControlAs<QPushButton>(IDCANCEL)->click();
                       });
    const int result = window->Run();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(restored);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(file.saves, 1);
    // Once Run returns, the icon is gone.
    EXPECT_FALSE(window->HasTrayIcon());
}

TEST_F(TrayIconTest, ASecondStartBringsTheWindowBackWithTheFocusAlsoWithoutAnIcon)
{
    struct Case
    {
        const char* name;
        bool login;
        bool area;
    };
    const Case cases[] = {
        {"hidden into the icon", true, true},
        {"minimized: no notification area", true, false},
        {"minimized: login cancelled, so no icon", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedNotificationArea area(c.area);
        std::unique_ptr<MainWindow> window = StartedWindow(c.login);
        window->Create();
        window->show();
        ClickHide(*window);
        // Depending on the case, the window is either hidden into the icon or visible but
        // minimized.
        ASSERT_TRUE(!window->isVisible() || window->isMinimized());

        window->BringToFront();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        // Activation may arrive asynchronously, so this polls for up to 2000 ms instead of
        // checking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 2000));
        window->Session().EndSession();
    }
    // While the login of the start still runs, there is no window to show yet.
    std::unique_ptr<MainWindow> starting = std::make_unique<MainWindow>(nullptr, file);
    starting->BringToFront();
    EXPECT_FALSE(starting->isVisible());
}

TEST_F(TrayIconTest, AFailedStartAddsNoIcon)
{
    // A refused load makes the start fail even though the login supplied a password.
    file.loadResult = LoadResult::Refused;
    MainWindow window(nullptr, file);
    window.SetLoginFactory([this] { return std::make_unique<FakeLoginDialog>(script); });
    script.Ok("falsch");
    EXPECT_EQ(window.Run(), MainWindow::kStartFailed);
    EXPECT_FALSE(window.HasTrayIcon());
}

} // namespace
} // namespace kavelmark
