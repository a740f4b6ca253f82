/*
 * Checks how SavePlacement writes a window's placement to settings under a key, and how
 * RestorePlacement reads it back, centres it, fits it to the work area and chooses a show command.
 * FakePlacementWindow stands in for the window: it logs SetPlacement calls and MoveWindow moves,
 * and lets each test set the frame, the main-window flag and what the platform reports. The
 * fixture routes settings to an in-memory backend for each test. Store saves through the real
 * SavePlacement, so a restore reads exactly what a save writes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "layout/Placement.h"
#include "settings/Settings.h"

namespace kavelmark
{
namespace
{

// A window on a 1024 x 768 screen whose task bar takes the bottom 28 pixels.
class FakePlacementWindow final : public PlacementWindow
{
public:
    // Returns the placement as last set, so a restore that applies nothing leaves the defaults
    // below visible.
    WindowPlacement GetPlacement() const override
    {
        return placement;
    }
    void SetPlacement(const WindowPlacement& value) override
    {
        // Each call is counted in applied, so tests can prove that no placement was applied.
        placement = value;
        ++applied;
    }
    LayoutRect WindowRect() const override
    {
        // Equal to the normal rectangle, so with no frame the normal rectangle is the whole
        // window.
        return placement.normal;
    }
    void MoveWindow(const LayoutRect& rect, bool repaint) override
    {
        // The move also updates normal, so later reads see it, and each call is logged with its
        // repaint flag.
        placement.normal = rect;
        moves.push_back({rect, repaint});
    }
    bool IsMainWindow() const override
    {
        return mainWindow;
    }
    LayoutRect ScreenRect() const override
    {
        // Centring works on this rectangle, not on the work area: a 400 x 300 window gets (1024 -
        // 400) / 2 = 312 and (768 - 300) / 2 = 234.
        return {0, 0, 1024, 768};
    }
    LayoutRect WorkArea() const override
    {
        // Fitting clamps to this rectangle, so a saved bottom of 800 ends at 740.
        return {0, 0, 1024, 740};
    }
    LayoutRect FrameMargins() const override
    {
        // Margins in left, top, right, bottom order, as {8, 30, 4, 4} in the framed tests, laid
        // around the normal rectangle.
        return frame;
    }
    bool ReportsPosition() const override
    {
        // False models a desktop that places every window itself.
        return reportsPosition;
    }
    bool SizeIsUsersOwn() const override
    {
        // False models a size chosen by the desktop, as for a maximized window.
        return sizeIsUsersOwn;
    }

    struct Move
    {
        LayoutRect rect;
        bool repaint;
    };

    // The default is a 400 x 300 normal window at the origin. The leading 44 is not one of the ten
    // saved values.
    WindowPlacement placement{44, 0, SW_SHOWNORMAL, -1, -1, -1, -1, {0, 0, 400, 300}};
    bool mainWindow = false;
    LayoutRect frame; // none: the normal rectangle is the whole window
    bool reportsPosition = true;
    bool sizeIsUsersOwn = true;
    // Counts SetPlacement calls.
    int applied = 0;
    std::vector<Move> moves;
};

// Both flags. With LF_SAVE_POSITION alone, a restore keeps the window's size.
constexpr std::uint32_t kPositionAndSize = LF_SAVE_POSITION | LF_SAVE_SIZE;
const std::string kKey = "DlgPos_Test";

class PlacementTest : public ::testing::Test
{
protected:
    // Saves through a separate fake, so the fixture's window stays untouched. An ASSERT in this
    // helper only returns from the helper.
    void Store(int showCmd, LayoutRect rect)
    {
        FakePlacementWindow saved;
        saved.placement.showCmd = showCmd;
        saved.placement.normal = rect;
        ASSERT_TRUE(SavePlacement(&saved, kKey));
    }

    // Declared before scoped, so the backend is built first and destroyed last, outliving the
    // scope that points settings at it.
    InMemorySettingsBackend backend;
    ScopedSettingsBackend scoped{backend};
    FakePlacementWindow window;
};

TEST_F(PlacementTest, SaveWritesTheTenValues)
{
    // SW_SHOWMAXIMIZED is saved as its number 3, and flags 2 as "2".
    window.placement = {44, 2, SW_SHOWMAXIMIZED, 10, 11, 12, 13, {100, 50, 500, 350}};
    ASSERT_TRUE(SavePlacement(&window, kKey));
    const std::pair<const char*, const char*> expected[] = {
        {"ShowCmd", "3"},       {"Flags", "2"},  {"MinPositionX", "10"}, {"MinPositionY", "11"}, {"MaxPositionX", "12"},
        {"MaxPositionY", "13"}, {"Left", "100"}, {"Top", "50"},          {"Right", "500"},       {"Bottom", "350"},
    };
    // Exactly ten values, so the leading 44 is not stored.
    EXPECT_EQ(backend.Values().size(), 10u);
    for (const auto& [name, value] : expected)
    {
        EXPECT_EQ(backend.Read(kKey, name), std::optional<std::string>(value)) << name;
    }
}

// What the desktop decided is not the user's choice: a Wayland compositor reports every window
// at 0, 0, and a maximized window has the screen's size, not its own.
TEST_F(PlacementTest, OnlyWhatThePlatformReportsAsTheUsersChoiceIsSaved)
{
    struct Case
    {
        const char* name;
        bool reportsPosition;
        bool sizeIsUsersOwn;
        std::optional<LayoutRect> before; // saved earlier
        LayoutRect frame;
        LayoutRect normal; // what the window reports
        std::optional<LayoutRect> saved;
    };
    // In "no position: the earlier one", the reported 500 x 400 size is put at the earlier 100,
    // 80, giving 600, 480.
    const Case cases[] = {
        {"told both", true, true, LayoutRect{100, 80, 700, 480}, {}, {30, 40, 530, 440}, LayoutRect{30, 40, 530, 440}},
        {"maximized keeps the earlier rectangle",
         true,
         false,
         LayoutRect{100, 80, 700, 480},
         {},
         {0, 0, 1024, 740},
         LayoutRect{100, 80, 700, 480}},
        {"maximized at the first end saves none", true, false, std::nullopt, {}, {0, 0, 1024, 740}, std::nullopt},
        // The size, at the position saved where the platform told it.
        {"no position: the earlier one",
         false,
         true,
         LayoutRect{100, 80, 700, 480},
         {},
         {0, 0, 500, 400},
         LayoutRect{100, 80, 600, 480}},
        // (1024 - 500) / 2 = 262, (768 - 400) / 2 = 184.
        {"no position, none earlier: centred",
         false,
         true,
         std::nullopt,
         {},
         {0, 0, 500, 400},
         LayoutRect{262, 184, 762, 584}},
        // With a frame of 8, 30, 4, 4: (1024 - 512) / 2 + 8 = 264, (768 - 434) / 2 + 30 = 197.
        {"no position, framed",
         false,
         true,
         std::nullopt,
         {8, 30, 4, 4},
         {0, 0, 500, 400},
         LayoutRect{264, 197, 764, 597}},
        {"no position and maximized",
         false,
         false,
         LayoutRect{100, 80, 700, 480},
         {},
         {0, 0, 1024, 740},
         LayoutRect{100, 80, 700, 480}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh backend per case keeps one case's saves from reaching the next. scopedFresh
        // routes settings to it until the iteration ends.
        InMemorySettingsBackend fresh;
        ScopedSettingsBackend scopedFresh(fresh);
        if (c.before)
        {
            Store(SW_SHOWNORMAL, *c.before);
        }
        FakePlacementWindow ending;
        ending.reportsPosition = c.reportsPosition;
        ending.sizeIsUsersOwn = c.sizeIsUsersOwn;
        ending.frame = c.frame;
        // The show command follows the size flag: maximized whenever the size is not the user's
        // own.
        ending.placement.showCmd = c.sizeIsUsersOwn ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED;
        ending.placement.normal = c.normal;
        ASSERT_TRUE(SavePlacement(&ending, kKey));

        // ShowCmd is saved even in the case where no rectangle is.
        EXPECT_EQ(fresh.Read(kKey, "ShowCmd"), std::optional<std::string>(std::to_string(ending.placement.showCmd)));
        const char* names[] = {"Left", "Top", "Right", "Bottom"};
        const std::optional<LayoutRect>& r = c.saved;
        // The zeros are never compared: when r is empty, the expected read is an absent value.
        const int values[] = {r ? r->left : 0, r ? r->top : 0, r ? r->right : 0, r ? r->bottom : 0};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(fresh.Read(kKey, names[i]),
                      r ? std::optional<std::string>(std::to_string(values[i])) : std::optional<std::string>())
                << names[i];
        }
        // The next start gets the size the user gave the window, wherever the platform puts it.
        if (c.saved && c.sizeIsUsersOwn)
        {
            FakePlacementWindow next;
            next.frame = c.frame;
            // Only width and height are compared, since the position depends on centring and
            // fitting. In the framed case, the saved {264, 197, 764, 597} still gives 500 x 400.
            RestorePlacement(&next, kKey, kPositionAndSize, 1);
            EXPECT_EQ(next.placement.normal.Width(), c.normal.Width());
            EXPECT_EQ(next.placement.normal.Height(), c.normal.Height());
        }
    }
}

TEST_F(PlacementTest, FirstStartCentresTheWindowAtItsCurrentSize)
{
    // With nothing stored, mode 1 centres on the screen and answers 1.
    EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 1), 1);
    EXPECT_EQ(window.placement.normal, (LayoutRect{312, 234, 712, 534}));
    EXPECT_TRUE(window.moves.empty()); // the size counts as restored
}

TEST_F(PlacementTest, WithoutSavedSizeTheLayoutIsForcedByAOnePixelMove)
{
    // Without the size flag the call answers 0.
    EXPECT_EQ(RestorePlacement(&window, kKey, LF_SAVE_POSITION, 1), 0);
    ASSERT_EQ(window.moves.size(), 2u);
    // First a move one pixel narrower (712 - 1 = 711) without repaint, then the full width with
    // repaint.
    EXPECT_EQ(window.moves[0].rect, (LayoutRect{312, 234, 711, 534}));
    EXPECT_FALSE(window.moves[0].repaint);
    EXPECT_EQ(window.moves[1].rect, (LayoutRect{312, 234, 712, 534}));
    EXPECT_TRUE(window.moves[1].repaint);
}

TEST_F(PlacementTest, SavedPlacementComesBack)
{
    Store(SW_SHOWNORMAL, {100, 80, 700, 480});
    EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 1), 1);
    EXPECT_EQ(window.placement.normal, (LayoutRect{100, 80, 700, 480}));

    // Position only: the window keeps its size.
    FakePlacementWindow other;
    // Answers 0 because the size is not restored. The 400 x 300 window is placed at 100, 80,
    // giving 500, 380.
    EXPECT_EQ(RestorePlacement(&other, kKey, LF_SAVE_POSITION, 1), 0);
    EXPECT_EQ(other.placement.normal, (LayoutRect{100, 80, 500, 380}));
}

TEST_F(PlacementTest, LeftOfMinus1000CountsAsMissingAndCentres)
{
    Store(SW_SHOWNORMAL, {100, 80, 700, 480});
    Settings::SetInt(kKey, "Left", -1000);
    RestorePlacement(&window, kKey, kPositionAndSize, 1);
    // Left and top come from centring the 400 x 300 window (312, 234), while right and bottom stay
    // at the saved 700 and 480.
    EXPECT_EQ(window.placement.normal, (LayoutRect{312, 234, 700, 480}));

    // Mode 0 applies what is stored without centring: far off the screen, it is ignored.
    FakePlacementWindow plain;
    RestorePlacement(&plain, kKey, LF_SAVE_POSITION, 0);
    EXPECT_EQ(plain.placement.normal, (LayoutRect{0, 0, 400, 300}));
}

TEST_F(PlacementTest, ModeThreeAnswersTwoWhenNothingIsStored)
{
    // Mode 3 answers 2 and applies nothing.
    EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 3), 2);
    EXPECT_EQ(window.applied, 0);

    // A lone MinPositionX still counts as nothing stored, so the answer stays 2.
    Settings::SetInt(kKey, "MinPositionX", 4001);
    EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 3), 2);

    Store(SW_SHOWNORMAL, {100, 80, 700, 480});
    // Once a full placement is stored, mode 3 applies it and answers 1.
    EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 3), 1);
    EXPECT_EQ(window.placement.normal, (LayoutRect{100, 80, 700, 480}));
}

TEST_F(PlacementTest, ShowCommandRules)
{
    struct Case
    {
        int saved;
        int current;
        bool mainWindow;
        int expected;
    };
    // A saved SW_MINIMIZE becomes SW_RESTORE unless the window is already minimized.
    // SW_SHOWMINIMIZED holds for other windows, but the main window comes up normal. Maximized
    // wins whether it was saved or is current.
    const Case cases[] = {
        {SW_MINIMIZE, SW_SHOWNORMAL, false, SW_RESTORE},
        {SW_MINIMIZE, SW_MINIMIZE, false, SW_MINIMIZE},
        {SW_SHOWMINIMIZED, SW_SHOWNORMAL, true, SW_SHOWNORMAL},
        {SW_SHOWMINIMIZED, SW_SHOWNORMAL, false, SW_SHOWMINIMIZED},
        {SW_SHOWNORMAL, SW_SHOWMAXIMIZED, false, SW_SHOWMAXIMIZED},
        {SW_SHOWMAXIMIZED, SW_SHOWNORMAL, false, SW_SHOWMAXIMIZED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.saved << " over " << c.current);
        // Every case writes under the same key in the fixture's backend, so each Store overwrites
        // the last.
        Store(c.saved, {100, 80, 700, 480});
        FakePlacementWindow target;
        target.placement.showCmd = c.current;
        target.mainWindow = c.mainWindow;
        RestorePlacement(&target, kKey, kPositionAndSize, 1);
        EXPECT_EQ(target.placement.showCmd, c.expected);
    }
}

TEST_F(PlacementTest, RectangleIsFittedToTheWorkArea)
{
    struct Case
    {
        LayoutRect saved;
        LayoutRect expected;
    };
    // Fitting uses the work area's bottom of 740, not the screen's 768.
    const Case cases[] = {
        // Wider than the work area: at its left edge, the part beyond the left is lost.
        {{-100, 10, 1100, 300}, {0, 10, 1024, 300}},
        // Partly below and right: moved in whole.
        {{900, 600, 1200, 800}, {724, 540, 1024, 740}},
        // Partly above and left: moved in whole.
        {{-50, -20, 250, 180}, {0, 0, 300, 200}},
        // Edges saved the wrong way round are normalised.
        {{700, 480, 100, 80}, {100, 80, 700, 480}},
        // Taller than the work area: top kept at the top.
        {{10, -10, 310, 800}, {10, 0, 310, 740}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.saved.left << "," << c.saved.top);
        Store(SW_SHOWNORMAL, c.saved);
        FakePlacementWindow target;
        RestorePlacement(&target, kKey, kPositionAndSize, 1);
        EXPECT_EQ(target.placement.normal, c.expected);
    }
}

TEST_F(PlacementTest, TheWholeWindowWithItsFrameIsFittedAndCentred)
{
    // A frame of 8 left, 4 right and bottom, and a title bar making the top 30.
    const LayoutRect frame{8, 30, 4, 4};

    // First start: the window with its frame is 412 x 334; (1024 - 412) / 2 + 8 = 314,
    // (768 - 334) / 2 + 30 = 247.
    window.frame = frame;
    RestorePlacement(&window, kKey, kPositionAndSize, 1);
    // The normal rectangle keeps its 400 x 300 size; only its origin moves by the frame.
    EXPECT_EQ(window.placement.normal, (LayoutRect{314, 247, 714, 547}));

    struct Case
    {
        const char* name;
        LayoutRect saved;
        LayoutRect expected;
    };
    const Case cases[] = {
        // Only the title bar above the work area: moved down by 20 so that it shows.
        {"title bar above", {100, 10, 400, 310}, {100, 30, 400, 330}},
        // Window 312 x 234 with its frame, its left and top edges moved to 0.
        {"above and left", {-50, -20, 250, 180}, {8, 30, 308, 230}},
        // Right frame edge at 1024, bottom frame edge at 740.
        {"below and right", {900, 600, 1200, 800}, {720, 536, 1020, 736}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Store(SW_SHOWNORMAL, c.saved);
        FakePlacementWindow target;
        target.frame = frame;
        RestorePlacement(&target, kKey, kPositionAndSize, 1);
        EXPECT_EQ(target.placement.normal, c.expected);
    }
}

TEST_F(PlacementTest, RectangleWhollyOutsideIsIgnored)
{
    Store(SW_MINIMIZE, {2000, 2000, 2400, 2300});
    window.placement.normal = {10, 20, 410, 320};
    RestorePlacement(&window, kKey, kPositionAndSize, 1);
    // Neither the rectangle nor the saved SW_MINIMIZE is applied, and the window keeps
    // SW_SHOWNORMAL.
    EXPECT_EQ(window.placement.normal, (LayoutRect{10, 20, 410, 320}));
    EXPECT_EQ(window.placement.showCmd, SW_SHOWNORMAL);
}

TEST_F(PlacementTest, NothingHappensWithoutWindowKeyOrSettings)
{
    EXPECT_FALSE(SavePlacement(nullptr, kKey));
    // An empty key is refused just like a null window.
    EXPECT_FALSE(SavePlacement(&window, ""));
    EXPECT_EQ(RestorePlacement(nullptr, kKey, kPositionAndSize, 3), 0);
    EXPECT_EQ(RestorePlacement(&window, "", kPositionAndSize, 3), 0);
    {
        // With no backend, save and restore both do nothing. The fixture's backend is put back so
        // the checks below read it.
        Settings::SetBackend(nullptr);
        EXPECT_FALSE(SavePlacement(&window, kKey));
        EXPECT_EQ(RestorePlacement(&window, kKey, kPositionAndSize, 3), 0);
        Settings::SetBackend(&backend);
    }
    // No call in this test applied a placement or wrote a value.
    EXPECT_EQ(window.applied, 0);
    EXPECT_TRUE(backend.Values().empty());
}

} // namespace
} // namespace kavelmark
