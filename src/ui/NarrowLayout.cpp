/*
 * Rearranges the main window's controls when it is narrower than its layout tree's minimum. Attach
 * takes one set of measures from the tree's finished placement: the margins, the gap under the
 * list, and the button and detail blocks as rectangles relative to each block's corner. Arrange
 * then stacks the list, the buttons and the detail rows from those measures. Arrange does nothing
 * until Attach has succeeded, and it must run after every run of the tree, because it overwrites
 * the tree's geometry.
 */
#include "ui/NarrowLayout.h"

#include <QComboBox>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

#include "layout/qt/CDialogLayout.h"
#include "platform/CommandIds.h"
#include "platform/ControlIds.h"
#include "settings/Settings.h"

namespace kavelmark
{
namespace
{

namespace ids = control::main;

// The rectangles of the block's controls relative to the block's top left; answers the size.
QSize MeasureBlock(const CDialogLayout& window, std::initializer_list<int> controls,
                   std::vector<std::pair<int, QRect>>& placed)
{
    // A null QRect is the identity for the union, so the first control found sets the block.
    QRect block;
    for (int id : controls)
    {
        if (const QWidget* control = window.Control(id))
        {
            block |= control->geometry();
        }
    }
    for (int id : controls)
    {
        if (const QWidget* control = window.Control(id))
        {
            placed.emplace_back(id, control->geometry().translated(-block.topLeft()));
        }
    }
    return block.size();
}

} // namespace

NarrowLayout::NarrowLayout(CDialogLayout& window) : window_(window)
{
}

void NarrowLayout::Attach()
{
    const QWidget* list = window_.Control(ids::kEntryList);
    const QWidget* filterLabel = window_.Control(ids::kFilterLabel);
    QWidget* filter = window_.Control(ids::kFilter);
    const QWidget* add = window_.Control(ids::kAdd);
    const QWidget* firstLabel = window_.Control(ids::kDetailLabels[0]);
    const QWidget* firstField = window_.Control(ids::kDetailFields[0]);
    // Without these controls nothing is measured; attached_ stays false and Arrange keeps
    // returning early.
    if (!list || !filterLabel || !filter || !add || !firstLabel || !firstField)
    {
        return;
    }
    // The minimum the tree set is the width at or above which the narrow layout stays off.
    wideMinimum_ = window_.minimumSize();
    left_ = filterLabel->x();
    right_ = window_.width() - (list->x() + list->width());
    listTop_ = list->y();

    std::vector<std::pair<int, QRect>> buttons;
    buttonsSize_ =
        MeasureBlock(window_, {ids::kAdd, ids::kDelete, ids::kChange, IDOK, IDCANCEL, command::kHelp}, buttons);
    std::vector<std::pair<int, QRect>> details;
    detailsSize_ = MeasureBlock(window_,
                                {ids::kDetailLabels[0], ids::kDetailFields[0], ids::kDetailLabels[1],
                                 ids::kDetailFields[1], ids::kDetailLabels[2], ids::kDetailFields[2]},
                                details);
    buttons_.clear();
    details_.clear();
    // Both blocks feed one bottom and one top: the lowest control gives the bottom margin, and the
    // topmost row gives the gap under the list.
    int lowest = 0;
    int rowTop = INT_MAX;
    for (const auto& [id, rect] : buttons)
    {
        buttons_.push_back({id, rect});
        // Only ids that MeasureBlock found are in the vectors, so Control(id) is not null here.
        lowest = std::max(lowest, window_.Control(id)->geometry().bottom() + 1);
        rowTop = std::min(rowTop, window_.Control(id)->y());
    }
    for (const auto& [id, rect] : details)
    {
        details_.push_back({id, rect});
        lowest = std::max(lowest, window_.Control(id)->geometry().bottom() + 1);
        rowTop = std::min(rowTop, window_.Control(id)->y());
    }
    bottom_ = window_.height() - lowest;
    gap_ = rowTop - (list->y() + list->height());
    attached_ = true;

    // Each row of the narrow layout whole: the filter with its longest item, the buttons, and
    // a detail field at least as wide as Qt would make it.
    const int labelCell = firstField->x() - firstLabel->x();
    const int filterRow = filter->x() - left_ + filter->sizeHint().width();
    // For example, left 10, right 10, a filter row of 220, buttons 300 wide and a label cell with
    // field of 190 give 10 + 300 + 10 = 320.
    const int narrowest =
        left_ + std::max({filterRow, buttonsSize_.width(), labelCell + firstField->sizeHint().width()}) + right_;
    // If the narrow layout is no narrower than the tree, the minimum stays and the window can
    // never become narrow enough to activate it.
    if (narrowest >= wideMinimum_.width())
    {
        return;
    }
    window_.setMinimumWidth(narrowest);

    // A saved width below the tree's minimum was cut to it when the placement was restored.
    const std::string& key = window_.PlacementKey();
    // INT_MIN marks a missing setting, so a saved position of 0 still counts.
    constexpr int kUnset = INT_MIN;
    const int left = Settings::GetInt(key, "Left", kUnset, false);
    const int right = Settings::GetInt(key, "Right", kUnset, false);
    if (left != kUnset && right != kUnset && !window_.isMaximized() && !window_.isFullScreen())
    {
        // The saved width is clamped up to the new minimum, and it only shrinks the window, never
        // widens it.
        const int saved = std::max(right - left, narrowest);
        if (saved < window_.width())
        {
            window_.resize(saved, window_.height());
        }
    }
    Arrange();
}

void NarrowLayout::Arrange()
{
    if (!attached_)
    {
        return;
    }
    const int width = window_.width();
    active_ = width < wideMinimum_.width();
    if (!active_)
    {
        return;
    }
    const int height = window_.height();
    const int inner = width - left_ - right_;

    QWidget* filter = window_.Control(ids::kFilter);
    filter->setGeometry(filter->x(), filter->y(), std::max(left_ + inner - filter->x(), 0), filter->height());

    // The blocks hang from the bottom: with height 600, bottom 10, details 80, gap 8 and buttons
    // 30, the details start at 510 and the buttons at 472. The list ends at 464.
    const int detailsTop = height - bottom_ - detailsSize_.height();
    const int buttonsTop = detailsTop - gap_ - buttonsSize_.height();
    QWidget* list = window_.Control(ids::kEntryList);
    list->setGeometry(left_, listTop_, inner, std::max(buttonsTop - gap_ - listTop_, 0));
    for (const Placed& button : buttons_)
    {
        window_.Control(button.id)->setGeometry(button.rect.translated(left_, buttonsTop));
    }
    for (const Placed& detail : details_)
    {
        QRect rect = detail.rect.translated(left_, detailsTop);
        // The fields end where the list ends; the labels keep their column.
        if (std::find(ids::kDetailFields.begin(), ids::kDetailFields.end(), detail.id) != ids::kDetailFields.end())
        {
            // QRect's right edge is inclusive, hence the -1.
            rect.setRight(left_ + inner - 1);
        }
        window_.Control(detail.id)->setGeometry(rect);
    }
}

} // namespace kavelmark
