/*
 * Shows a real Qt widget in several pairings of platform name and window state, saves its
 * placement with SavePlacement under one key, and reads back what reached an in-memory settings
 * backend. A fresh backend is scoped to each case, so Saved sees only what that case wrote.
 * ShowCmd must be written every time. The four rectangle edges must be written only for a window
 * in no special state, and for the platform named wayland they must hold the centred position
 * instead of the one the widget was given.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "layout/qt/QtLayoutAdapter.h"
#include "settings/Settings.h"

namespace kavelmark
{
namespace
{

const std::string kKey = "DlgPos_PlatformTest";

// Reads one value under the test's key and parses it with std::stoi. A value that was never
// written gives nullopt, so "not saved" stays distinct from a saved zero.
std::optional<int> Saved(InMemorySettingsBackend& settings, const char* name)
{
    const std::optional<std::string> value = settings.Read(kKey, name);
    return value ? std::optional<int>(std::stoi(*value)) : std::nullopt;
}

// A real window in each state, saved as the platform with that name would have it saved.
TEST(PlacementPlatformTest, WhatIsSavedFollowsThePlatformAndTheWindowState)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size(420, 300);
    // Where a restore centres a window of that size without a frame.
    const QPoint centred((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    // The position the widget is given. The wayland case expects a save not to keep it.
    const QPoint placed(137, 91);

    struct Case
    {
        const char* platform;
        Qt::WindowState state;
        std::optional<QRect> saved; // none: no rectangle written
    };
    // Right and Bottom are expected one past the last pixel. For the placed rectangle that is
    // 137+420=557 and 91+300=391.
    const Case cases[] = {
        {"xcb", Qt::WindowNoState, QRect(placed, size)},      {"offscreen", Qt::WindowNoState, QRect(placed, size)},
        {"wayland", Qt::WindowNoState, QRect(centred, size)}, {"xcb", Qt::WindowMaximized, std::nullopt},
        {"wayland", Qt::WindowMaximized, std::nullopt},       {"wayland", Qt::WindowFullScreen, std::nullopt},
    };
    for (const Case& c : cases)
    {
        // The state is printed as its integer enum value, which tells the maximized case from the
        // full-screen one in a failure.
        SCOPED_TRACE(std::string(c.platform) + " state " + std::to_string(c.state));
        // Each case gets its own backend, so edges left by an earlier case cannot make an "absent"
        // check pass or fail.
        InMemorySettingsBackend settings;
        ScopedSettingsBackend scoped(settings);
        QWidget window;
        window.setGeometry(QRect(placed, size));
        window.show();
        // Waits until the window is really shown, so the geometry saved is the one the window
        // system applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (c.state != Qt::WindowNoState)
        {
            window.setWindowState(c.state);
            // Waits up to 2000 ms for the size to change, the sign that maximizing or full screen
            // took effect. Without this wait the save could still see the normal 420x300 geometry.
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() != size; }, 2000));
        }

        // The platform name is passed in rather than taken from the running session, so each case
        // follows the platform it names.
        const QtPlacementWindow target(window, true, {}, {}, QString::fromLatin1(c.platform));
        ASSERT_TRUE(SavePlacement(&target, kKey));
        // ShowCmd is required in every case, including those that must write no rectangle.
        ASSERT_TRUE(Saved(settings, "ShowCmd").has_value());
        if (c.saved)
        {
            EXPECT_EQ(Saved(settings, "Left"), c.saved->left());
            EXPECT_EQ(Saved(settings, "Top"), c.saved->top());
            EXPECT_EQ(Saved(settings, "Right"), c.saved->left() + c.saved->width());
            EXPECT_EQ(Saved(settings, "Bottom"), c.saved->top() + c.saved->height());
        }
        else
        {
            for (const char* name : {"Left", "Top", "Right", "Bottom"})
            {
                EXPECT_FALSE(Saved(settings, name).has_value()) << name;
            }
        }
    }
}

} // namespace
} // namespace kavelmark
