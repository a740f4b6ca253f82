#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace kavelmark
{

class CDialogLayout;

// The main window in a narrow place (half a screen, a tile): below the width its layout tree
// needs, the buttons and the detail rows no longer fit side by side, so the detail rows go
// under the buttons, and the filter, the list and the fields take the window's width. The
// margins, gaps and control sizes are the ones the tree gave; at the tree's width and above,
// nothing is moved.
class NarrowLayout
{
public:
    explicit NarrowLayout(CDialogLayout& window);

    // Once the tree is finished and placed: takes its measures and lets the window shrink to
    // the narrow layout's minimum, and to a saved width that is that narrow.
    void Attach();
    // After every run of the tree.
    void Arrange();

    bool Active() const
    {
        return active_;
    }
    // The minimum of the tree: the window's size at its first start.
    QSize WideMinimum() const
    {
        return wideMinimum_;
    }

private:
    struct Placed
    {
        int id;
        QRect rect; // relative to its block
    };

    CDialogLayout& window_;
    bool attached_ = false;
    bool active_ = false;
    QSize wideMinimum_;
    int left_ = 0;
    int right_ = 0;  // from the list's right edge to the window's
    int bottom_ = 0; // from the lowest control to the window's bottom
    int gap_ = 0;    // between the list and the row under it
    int listTop_ = 0;
    std::vector<Placed> buttons_;
    std::vector<Placed> details_;
    QSize buttonsSize_;
    QSize detailsSize_;
};

} // namespace kavelmark
