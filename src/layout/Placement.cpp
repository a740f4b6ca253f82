/*
 * Saves a window's placement to a settings section and restores it through the PlacementWindow
 * interface. Saving always writes the show command, the flags and the minimized and maximized
 * positions, but writes the normal rectangle only when its size is the user's own. Restoring reads
 * each value with the current one as fallback, centres a window that has no saved position, and
 * fits the rectangle, frame included, into the work area. It then reconciles the saved show
 * command with the current one, applies the placement and may force a re-layout.
 */
#include "layout/Placement.h"

#include <algorithm>
#include <utility>

#include "settings/Settings.h"

namespace kavelmark
{
namespace
{

// Marks values that were never saved: no real position reaches these.
constexpr int kNothingStored = 4001;
// Read back for both Left and Top: when either is missing, no position was saved.
constexpr int kNoLeft = -1000;

// Only a positive overlap counts, so rectangles that merely touch at an edge do not intersect.
bool Intersects(const LayoutRect& a, const LayoutRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Contains(const LayoutRect& outer, const LayoutRect& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// Moves the span [low, high) into [areaLow, areaHigh); when it is longer, it keeps its high
// end and loses what stuck out at the low end.
void FitSpan(std::int32_t& low, std::int32_t& high, std::int32_t areaLow, std::int32_t areaHigh)
{
    // In [0, 100), the span [-50, 150) first shifts to [0, 200), then back to [-100, 100), and the
    // last step clips it to [0, 100). The span [90, 130) just moves to [60, 100).
    if (low < areaLow)
    {
        high += areaLow - low;
        low = areaLow;
    }
    if (high > areaHigh)
    {
        low -= high - areaHigh;
        high = areaHigh;
    }
    if (low < areaLow)
    {
        low = areaLow;
    }
}

} // namespace

bool SavePlacement(const PlacementWindow* window, const std::string& key)
{
    if (!window || key.empty() || !Settings::Backend())
    {
        return false;
    }
    const WindowPlacement p = window->GetPlacement();
    Settings::SetInt(key, "ShowCmd", p.showCmd);
    Settings::SetInt(key, "Flags", static_cast<std::int32_t>(p.flags));
    Settings::SetInt(key, "MinPositionX", p.minPositionX);
    Settings::SetInt(key, "MinPositionY", p.minPositionY);
    Settings::SetInt(key, "MaxPositionX", p.maxPositionX);
    Settings::SetInt(key, "MaxPositionY", p.maxPositionY);
    if (!window->SizeIsUsersOwn())
    {
        return true;
    }
    LayoutRect normal = p.normal;
    if (!window->ReportsPosition())
    {
        const LayoutRect screen = window->ScreenRect();
        const LayoutRect frame = window->FrameMargins();
        const int w = normal.Width();
        const int h = normal.Height();
        int left = Settings::GetInt(key, "Left", kNoLeft, false);
        int top = Settings::GetInt(key, "Top", kNoLeft, false);
        // Example: screen width 1920, frame margins 8 and 8, width 800 gives left = (1920 - 816) /
        // 2 + 8 = 560, so the frame is centred and left is the normal rectangle's edge.
        if (left == kNoLeft || top == kNoLeft)
        {
            left = (screen.Width() - (frame.left + w + frame.right)) / 2 + frame.left;
            top = (screen.Height() - (frame.top + h + frame.bottom)) / 2 + frame.top;
        }
        normal = {left, top, left + w, top + h};
    }
    Settings::SetInt(key, "Left", normal.left);
    Settings::SetInt(key, "Top", normal.top);
    Settings::SetInt(key, "Right", normal.right);
    Settings::SetInt(key, "Bottom", normal.bottom);
    return true;
}

int RestorePlacement(PlacementWindow* window, const std::string& key, std::uint32_t layoutFlags, int mode)
{
    if (!window || key.empty() || !Settings::Backend())
    {
        return 0;
    }
    // In mode 3 with no saved placement, the window is left untouched.
    if (Settings::GetInt(key, "MinPositionX", kNothingStored, false) == kNothingStored && mode == 3)
    {
        return 2;
    }

    const LayoutRect screen = window->ScreenRect();
    const LayoutRect frame = window->FrameMargins();
    const WindowPlacement current = window->GetPlacement();
    const int w = current.normal.Width();
    const int h = current.normal.Height();

    WindowPlacement next;
    next.length = current.length;
    next.showCmd = Settings::GetInt(key, "ShowCmd", current.showCmd, false);
    next.flags =
        static_cast<std::uint32_t>(Settings::GetInt(key, "Flags", static_cast<std::int32_t>(current.flags), false));
    next.minPositionX = Settings::GetInt(key, "MinPositionX", current.minPositionX, false);
    next.minPositionY = Settings::GetInt(key, "MinPositionY", current.minPositionY, false);
    next.maxPositionX = Settings::GetInt(key, "MaxPositionX", current.maxPositionX, false);
    next.maxPositionY = Settings::GetInt(key, "MaxPositionY", current.maxPositionY, false);
    next.normal.left = current.normal.left;
    next.normal.top = current.normal.top;

    int defaultRight = current.normal.right;
    int defaultBottom = current.normal.bottom;
    if (layoutFlags & LF_SAVE_POSITION)
    {
        next.normal.left = Settings::GetInt(key, "Left", current.normal.left, false);
        next.normal.top = Settings::GetInt(key, "Top", current.normal.top, false);
        // The second read, with kNoLeft as its default, tells a missing Left apart from one that
        // equals the current left. In mode 0 a window without a saved position keeps its current
        // one.
        if (Settings::GetInt(key, "Left", kNoLeft, false) == kNoLeft && mode != 0)
        {
            next.normal.left = (screen.Width() - (frame.left + w + frame.right)) / 2 + frame.left;
            next.normal.top = (screen.Height() - (frame.top + h + frame.bottom)) / 2 + frame.top;
            // Centring also moves the defaults for right and bottom, so a missing saved size keeps
            // the window's current size at the centred position.
            defaultRight = next.normal.left + w;
            defaultBottom = next.normal.top + h;
        }
    }
    const bool sizeRestored = (layoutFlags & LF_SAVE_SIZE) != 0;
    if (sizeRestored)
    {
        next.normal.right = Settings::GetInt(key, "Right", defaultRight, false);
        next.normal.bottom = Settings::GetInt(key, "Bottom", defaultBottom, false);
    }
    else
    {
        next.normal.right = next.normal.left + w;
        next.normal.bottom = next.normal.top + h;
    }

    const LayoutRect work = window->WorkArea();
    LayoutRect& r = next.normal;
    // Swapping puts right after left and bottom below top if the saved values come in the wrong
    // order, so width and height stay positive.
    if (r.left > r.right)
    {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom)
    {
        std::swap(r.top, r.bottom);
    }
    // The title bar must stay reachable: the whole window is fitted, not its client area.
    LayoutRect whole{r.left - frame.left, r.top - frame.top, r.right + frame.right, r.bottom + frame.bottom};
    if (!Intersects(whole, work))
    {
        // A window that would lie wholly outside the work area keeps its whole current placement,
        // show command included; the show-command rules below then leave it unchanged.
        next = current;
    }
    else if (!Contains(work, whole))
    {
        FitSpan(whole.left, whole.right, work.left, work.right);
        FitSpan(whole.top, whole.bottom, work.top, work.bottom);
        r = {whole.left + frame.left, whole.top + frame.top, whole.right - frame.right, whole.bottom - frame.bottom};
    }

    int& s = next.showCmd;
    const int t = current.showCmd;
    // A saved minimize becomes restore unless the window is already minimized. A window that is
    // maximized now stays maximized. A main window that is shown normally now does not start
    // minimized.
    if (s == SW_MINIMIZE && t != SW_MINIMIZE)
    {
        s = SW_RESTORE;
    }
    if (s != SW_SHOWMAXIMIZED && t == SW_SHOWMAXIMIZED)
    {
        s = SW_SHOWMAXIMIZED;
    }
    else if (s == SW_SHOWMINIMIZED && t == SW_SHOWNORMAL && window->IsMainWindow())
    {
        s = SW_SHOWNORMAL;
    }

    window->SetPlacement(next);

    if ((!sizeRestored && mode != 0) || mode == 2)
    {
        const LayoutRect rect = window->WindowRect();
        // The move to a rectangle one pixel narrower and back makes the layout run even when the
        // restored size equals the old one, since each MoveWindow lays out with its new size.
        window->MoveWindow({rect.left, rect.top, rect.right - 1, rect.bottom}, false);
        window->MoveWindow(rect, true);
    }
    // Returns 1 whenever the flags ask for the size, whether or not Right and Bottom were actually
    // stored.
    return sizeRestored ? 1 : 0;
}

} // namespace kavelmark
