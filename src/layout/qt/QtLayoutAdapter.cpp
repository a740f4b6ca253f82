/*
 * Adapts Qt widgets to the layout engine's window, owner, group-frame and placement interfaces.
 * QtLayoutOwner hands out one QtLayoutWindow per template id and caches it until a different
 * widget is bound to that id. Each adapter shifts rectangles by the owner's client top, which is
 * the menu-bar height, so the layout sees a client area that starts at zero. A group box is
 * replaced by a CGroupStatic bound under the same id, and the old widget is set aside until
 * DispatchPendingMessages deletes it. QtPlacementWindow maps placement, screen and frame queries
 * of a top-level widget onto Qt geometry and window states, and runs the relayout callback after
 * each move.
 */
#include "layout/qt/QtLayoutAdapter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "layout/qt/CGroupStatic.h"

namespace kavelmark
{
namespace
{

QString FromUtf8(const std::string& text)
{
    // Passing the explicit size keeps embedded NUL bytes instead of ending the string at the first
    // one.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

LayoutRect FromQRect(const QRect& rect)
{
    // Right and bottom are built as left+width and top+height, one past the last pixel, rather
    // than QRect::right()/bottom(), which are one less; a 10x5 rect at (2,3) gives {2,3,12,8}.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const LayoutRect& rect)
{
    // The rectangle's Width() and Height() become the QRect size, so right and bottom are not
    // passed through as coordinates.
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Owns the CGroupStatic that replaced a group box and forwards members and buddy to it. The
// QPointer makes every forward a no-op once Qt has destroyed the frame, for example together with
// its parent dialog.
class QtGroupFrame final : public LayoutGroupFrame
{
public:
    QtGroupFrame(CGroupStatic* frame, LayoutWindow& window) : frame_(frame), window_(window)
    {
    }
    ~QtGroupFrame() override
    {
        // QPointer::data() is null once Qt has deleted the frame, and deleting null does nothing,
        // so the frame is never freed twice.
        delete frame_.data();
    }

    LayoutWindow& Window() override
    {
        return window_;
    }
    void AddMember(LayoutWindow& member) override
    {
        if (frame_)
        {
            // The layout passes in adapters made by QtLayoutOwner, and the downcast to
            // QtLayoutWindow relies on that.
            frame_->AddMember(static_cast<QtLayoutWindow&>(member).Widget());
        }
    }
    void SetBuddy(LayoutWindow& buddy) override
    {
        // The buddy is remembered even when the frame is already gone, so Buddy() still answers.
        buddy_ = &buddy;
        if (frame_)
        {
            frame_->SetBuddy(static_cast<QtLayoutWindow&>(buddy).Widget());
        }
    }
    LayoutWindow* Buddy() const override
    {
        return buddy_;
    }

private:
    QPointer<CGroupStatic> frame_;
    LayoutWindow& window_;
    LayoutWindow* buddy_ = nullptr;
};

} // namespace

std::unique_ptr<LayoutGroupFrame> MakeQtGroupFrame(CGroupStatic* frame, LayoutWindow& window)
{
    return std::make_unique<QtGroupFrame>(frame, window);
}

// clientTop and previousSibling call back into the owner, so each call sees the current menu-bar
// height and control order rather than values fixed at construction.
QtLayoutWindow::QtLayoutWindow(QWidget* widget, ControlKind kind, std::uint32_t templateStyle,
                               std::function<int()> clientTop,
                               std::function<LayoutWindow*(const QWidget*)> previousSibling)
    : widget_(widget), kind_(kind), templateStyle_(templateStyle), clientTop_(std::move(clientTop)),
      previousSibling_(std::move(previousSibling))
{
}

LayoutRect QtLayoutWindow::Rect() const
{
    // A destroyed widget reports an empty rectangle.
    if (!widget_)
    {
        return {};
    }
    LayoutRect rect = FromQRect(widget_->geometry());
    // The widget's geometry is relative to the dialog, which includes the menu bar; with a
    // 20-pixel bar, a widget at y=50 reports top 30.
    const int top = clientTop_();
    rect.top -= top;
    rect.bottom -= top;
    return rect;
}

std::string QtLayoutWindow::ClassName() const
{
    // Maps the control kind onto the Win32 window class name of the matching native control. All
    // button-like kinds share Button, and a kind outside the switch falls back to Static.
    switch (kind_)
    {
    case ControlKind::Static:
    case ControlKind::Icon:
        return "Static";
    case ControlKind::Edit:
        return "Edit";
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
        return "Button";
    case ControlKind::ComboBox:
        return "ComboBox";
    case ControlKind::ComboBoxEx:
        return "ComboBoxEx32";
    case ControlKind::ListView:
        return "SysListView32";
    case ControlKind::ListBox:
        return "ListBox";
    case ControlKind::UpDown:
        return "msctls_updown32";
    case ControlKind::TabControl:
        return "SysTabControl32";
    }
    return "Static";
}

std::uint32_t QtLayoutWindow::Style() const
{
    // Builds a Win32 style word from the kind and the template's style flags. For static text,
    // right alignment wins over centring when both flags are set, and kinds that are not listed
    // report 0.
    switch (kind_)
    {
    case ControlKind::Static:
        if (templateStyle_ & ControlStyle::RightText)
        {
            return 0x2; // SS_RIGHT
        }
        return (templateStyle_ & ControlStyle::CenterText) ? 0x1 : 0x0;
    case ControlKind::Icon:
        return 0x3; // SS_ICON
    case ControlKind::DefaultButton:
        return 0x1; // BS_DEFPUSHBUTTON
    case ControlKind::CheckBox:
        return BS_AUTOCHECKBOX;
    case ControlKind::RadioButton:
        return BS_AUTORADIOBUTTON;
    case ControlKind::GroupBox:
        return 0x7; // BS_GROUPBOX
    case ControlKind::UpDown:
    {
        // Each of the three template flags adds its own bit, so a template with both alignments
        // gets both bits.
        std::uint32_t style = 0;
        style |= (templateStyle_ & ControlStyle::AlignRight) ? UDS_ALIGNRIGHT : 0;
        style |= (templateStyle_ & ControlStyle::AlignLeft) ? UDS_ALIGNLEFT : 0;
        style |= (templateStyle_ & ControlStyle::AutoBuddy) ? UDS_AUTOBUDDY : 0;
        return style;
    }
    default:
        return 0;
    }
}

std::string QtLayoutWindow::Text() const
{
    // The widget types are tried in turn, and each gives the property it shows as text. A combo
    // box gives its current item, a group frame its caption, any other widget its window title,
    // and a destroyed widget an empty string.
    if (auto* label = qobject_cast<QLabel*>(widget_.data()))
    {
        return ToUtf8(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget_.data()))
    {
        return ToUtf8(button->text());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
    {
        return ToUtf8(edit->text());
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_.data()))
    {
        return ToUtf8(edit->toPlainText());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget_.data()))
    {
        return ToUtf8(combo->currentText());
    }
    if (auto* group = qobject_cast<CGroupStatic*>(widget_.data()))
    {
        return ToUtf8(group->Caption());
    }
    return widget_ ? ToUtf8(widget_->windowTitle()) : std::string();
}

void QtLayoutWindow::SetText(const std::string& text)
{
    // Writes through the same widget types as Text() except combo boxes; for a combo box, any
    // other widget or a destroyed one, the call does nothing.
    const QString value = FromUtf8(text);
    if (auto* label = qobject_cast<QLabel*>(widget_.data()))
    {
        label->setText(value);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(widget_.data()))
    {
        button->setText(value);
    }
    else if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
    {
        edit->setText(value);
    }
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_.data()))
    {
        edit->setPlainText(value);
    }
    else if (auto* group = qobject_cast<CGroupStatic*>(widget_.data()))
    {
        group->SetCaption(value);
    }
}

int QtLayoutWindow::TextWidth(const std::string& text) const
{
    if (!widget_)
    {
        return 0;
    }
    // Text is measured in the parent's font rather than the widget's own, falling back to the
    // widget itself when it has no parent; a destroyed widget measures 0.
    const QWidget* parent = widget_->parentWidget() ? widget_->parentWidget() : widget_.data();
    return QFontMetrics(parent->font()).horizontalAdvance(FromUtf8(text));
}

int QtLayoutWindow::ContentWidth() const
{
    // Only combo boxes have a content width; every other widget reports 0. An empty combo box
    // still gets the style's frame and arrow around a zero-width text.
    const auto* combo = qobject_cast<const QComboBox*>(widget_.data());
    if (!combo)
    {
        return 0;
    }
    // The longest item in the list's own font, grown by the style's frame, margins and arrow.
    const QFontMetrics metrics(combo->font());
    int textWidth = 0;
    for (int i = 0; i < combo->count(); ++i)
    {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(combo->itemText(i)));
    }
    QStyleOptionComboBox option;
    // initFrom takes state, palette and font from the combo, while editable and frame are set by
    // hand so that the style sizes the same variant the combo paints.
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, metrics.height()), combo)
        .width();
}

void QtLayoutWindow::Move(const LayoutRect& rect)
{
    if (!widget_)
    {
        return;
    }
    QRect target = ToQRect(rect);
    // Adds the client top back, undoing the shift in Rect(), because setGeometry works in dialog
    // coordinates that include the menu bar.
    target.translate(0, clientTop_());
    widget_->setGeometry(target);
}

void QtLayoutWindow::SetVisible(bool visible)
{
    if (widget_)
    {
        widget_->setVisible(visible);
    }
}

bool QtLayoutWindow::IsVisible() const
{
    // isHidden rather than isVisible: a control that was never explicitly hidden counts as visible
    // even while its dialog is not shown yet.
    return widget_ && !widget_->isHidden();
}

void QtLayoutWindow::Repaint(std::uint32_t rdwFlags)
{
    if (!widget_)
    {
        return;
    }
    // Only RDW_UPDATENOW is honoured; it paints at once through repaint(), and every other flag
    // combination schedules a paint through update().
    if (rdwFlags & RDW_UPDATENOW)
    {
        widget_->repaint();
    }
    else
    {
        widget_->update();
    }
}

LayoutWindow* QtLayoutWindow::PreviousSibling() const
{
    // The owner looks the widget up in template order.
    return previousSibling_(widget_.data());
}

QtLayoutOwner::QtLayoutOwner(QWidget& dialog, DialogControls& controls) : dialog_(dialog), controls_(controls)
{
}

QtLayoutOwner::~QtLayoutOwner() = default;

void QtLayoutOwner::Clear()
{
    // Destroys only the adapters; their QPointer members do not own the widgets.
    windows_.clear();
}

int QtLayoutOwner::ClientTop() const
{
    // The menu-bar height is the offset between widget coordinates and layout coordinates.
    return controls_.MenuBarHeight();
}

LayoutWindow* QtLayoutOwner::Control(int id)
{
    // An id with no widget gives null.
    QWidget* widget = controls_.Control(id);
    if (!widget)
    {
        return nullptr;
    }
    auto found = windows_.find(id);
    // A cached adapter is reused only while it still wraps the widget bound to the id. If the id
    // was rebound, a fresh adapter replaces the old one, and the old one is destroyed.
    if (found != windows_.end() && found->second->Widget() == widget)
    {
        return found->second.get();
    }
    // The lambdas capture this, so every adapter relies on the owner staying alive; keeping them
    // in windows_ ties their lifetime to it.
    auto window = std::make_unique<QtLayoutWindow>(
        widget, controls_.KindOf(id), controls_.StyleOf(id), [this] { return ClientTop(); },
        [this](const QWidget* w) { return PreviousOf(w); });
    LayoutWindow* result = window.get();
    windows_[id] = std::move(window);
    return result;
}

LayoutWindow* QtLayoutOwner::PreviousOf(const QWidget* widget)
{
    const std::vector<int>& ids = controls_.Ids();
    // Starting at the second id means the first control, like any widget not in the list, has no
    // previous sibling; with ids {10,20,30}, the widget of 30 yields the adapter of 20.
    for (std::size_t i = 1; i < ids.size(); ++i)
    {
        if (controls_.Control(ids[i]) == widget)
        {
            return Control(ids[i - 1]);
        }
    }
    return nullptr;
}

LayoutRect QtLayoutOwner::ClientRect() const
{
    // Only the height loses the menu bar; the width is the whole dialog.
    return {0, 0, dialog_.width(), dialog_.height() - ClientTop()};
}

int QtLayoutOwner::FontHeight() const
{
    // pixelSize resolves the dialog font to pixels, even when the font was set in points.
    return QFontInfo(dialog_.font()).pixelSize();
}

std::unique_ptr<LayoutGroupFrame> QtLayoutOwner::CreateGroupFrame(LayoutWindow& frameControl,
                                                                  const std::string& caption)
{
    QWidget* original = static_cast<QtLayoutWindow&>(frameControl).Widget();
    // A destroyed control gives no group frame.
    if (!original)
    {
        return nullptr;
    }
    // Qt cannot take over an existing widget's painting, so the frame replaces it under the
    // same id.
    auto* frame = new CGroupStatic(&dialog_);
    // The frame takes over the original's name, geometry and visibility, so it looks and is found
    // the same way.
    frame->setObjectName(original->objectName());
    frame->setGeometry(original->geometry());
    frame->SetCaption(FromUtf8(caption));
    frame->setVisible(!original->isHidden());
    // Lowering puts the frame beneath its sibling controls, so the controls inside it are drawn on
    // top.
    frame->lower();
    const int id = controls_.IdOf(original);
    // After the rebinding and the removal of the cached adapter, Control(id) builds a new adapter
    // around the frame, and that adapter becomes the group frame's window.
    controls_.Rebind(id, frame);
    windows_.erase(id);
    // The original is deleted later by DispatchPendingMessages rather than at once.
    setAside_.Add(original);
    return MakeQtGroupFrame(frame, *Control(id));
}

LayoutRect QtLayoutOwner::TabWindowRectForEmptyDisplay(LayoutWindow& tabControl)
{
    auto* tabs = qobject_cast<QTabWidget*>(static_cast<QtLayoutWindow&>(tabControl).Widget());
    // A widget that is not a QTabWidget counts as having no tab bar.
    const int barHeight = tabs ? tabs->tabBar()->sizeHint().height() : 0;
    // The top reaches up over the tab bar by its hinted height plus 2; with a 24-pixel bar this is
    // {-2,-26,2,2}.
    return {-2, -(barHeight + 2), 2, 2};
}

void QtLayoutOwner::FillBackground()
{
}

void QtLayoutOwner::DispatchPendingMessages()
{
    // Deleting the widgets that CreateGroupFrame set aside is the only deferred work here.
    setAside_.DeleteAll();
}

bool QtThemeActive()
{
    // Without a QApplication, for instance under a plain QGuiApplication or QCoreApplication,
    // there is no widget style to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        return false;
    }
    const QStyle* style = QApplication::style();
    // The classic style draws flat system colours; any other one is a theme.
    return style && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

bool QtLayoutOwner::IsThemeActive() const
{
    return QtThemeActive();
}

QtPlacementWindow::QtPlacementWindow(QWidget& window, bool isMainWindow, std::function<void()> relayout,
                                     LayoutRect assumedFrame, QString platform)
    : window_(window), isMainWindow_(isMainWindow), relayout_(std::move(relayout)), assumedFrame_(assumedFrame),
      platform_(platform.isEmpty() ? QGuiApplication::platformName() : std::move(platform))
{
}

WindowPlacement QtPlacementWindow::GetPlacement() const
{
    WindowPlacement placement;
    // showCmd is left as constructed for a normal window. Minimized is tested first, so a window
    // minimized from maximized reports minimized.
    if (window_.isMinimized())
    {
        placement.showCmd = SW_SHOWMINIMIZED;
    }
    else if (window_.isMaximized())
    {
        placement.showCmd = SW_SHOWMAXIMIZED;
    }
    // While the window is minimized or maximized, the restore geometry comes from normalGeometry
    // if Qt has recorded one, and from the current geometry otherwise.
    const QRect normal = (window_.isMinimized() || window_.isMaximized()) && window_.normalGeometry().isValid()
                             ? window_.normalGeometry()
                             : window_.geometry();
    placement.normal = FromQRect(normal);
    return placement;
}

void QtPlacementWindow::SetPlacement(const WindowPlacement& placement)
{
    // The normal rectangle is applied first. Only the minimized and maximized bits of the state
    // are then replaced, so other bits such as full screen are kept.
    window_.setGeometry(ToQRect(placement.normal));
    Qt::WindowStates state = window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (placement.showCmd)
    {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7: // shown minimized without activation
        state |= Qt::WindowMinimized;
        break;
    case SW_SHOWMAXIMIZED:
        state |= Qt::WindowMaximized;
        break;
    // Any other showCmd clears both bits, which restores the window.
    default:
        break;
    }
    window_.setWindowState(state);
    if (relayout_)
    {
        relayout_();
    }
}

LayoutRect QtPlacementWindow::WindowRect() const
{
    // Reports the client geometry, not the frame, matching what SetPlacement and MoveWindow write.
    return FromQRect(window_.geometry());
}

void QtPlacementWindow::MoveWindow(const LayoutRect& rect, bool repaint)
{
    window_.setGeometry(ToQRect(rect));
    if (relayout_)
    {
        // Relayout runs before the optional update, so the repaint shows the rearranged controls.
        relayout_();
    }
    if (repaint)
    {
        window_.update();
    }
}

bool QtPlacementWindow::IsMainWindow() const
{
    return isMainWindow_;
}

LayoutRect QtPlacementWindow::ScreenRect() const
{
    // Falls back to the primary screen before the window is on a screen; no screen at all gives an
    // empty rectangle.
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
    {
        return {};
    }
    // The rectangle has its origin at 0,0, whatever the screen's position on the virtual desktop.
    return {0, 0, screen->geometry().width(), screen->geometry().height()};
}

LayoutRect QtPlacementWindow::WorkArea() const
{
    // Unlike ScreenRect, this always uses the primary screen and keeps its real origin.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FromQRect(screen->availableGeometry()) : LayoutRect{};
}

LayoutRect QtPlacementWindow::FrameMargins() const
{
    const QRect frame = window_.frameGeometry();
    const QRect client = window_.geometry();
    // QRect right()/bottom() are both inclusive, so the differences are border widths; a frame
    // (0,0)-(809,629) around an 800x600 client at (4,25) gives {4,25,6,5}. A hidden window whose
    // frame equals its client has no frame yet.
    if (window_.isVisible() || frame != client)
    {
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }
    if (platform_ == QLatin1String("xcb"))
    {
        // On X11 the window manager adds the frame only when the window is first shown, so
        // assumedFrame is returned before that; other platforms give zero margins.
        return assumedFrame_;
    }
    return {};
}

bool QtPlacementWindow::ReportsPosition() const
{
    // Wayland does not let a client read or set a window's global position, so only that platform
    // reports false.
    return platform_ != QLatin1String("wayland");
}

bool QtPlacementWindow::SizeIsUsersOwn() const
{
    // A maximized or full-screen window has a size given by the system, so only the other states
    // count as the user's own size.
    return !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace kavelmark
