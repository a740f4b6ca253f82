/*
 * Covers a window while it is locked. Cover hides every visible direct child except the menu bar
 * and the pane itself, keeps them in QPointers, and shows the pane below the menu bar with the
 * lock text appended to the title. Uncover undoes both. A filter on the window refits the pane on
 * each resize, and both Return and Enter call the same unlock callback as the button.
 */
#include "ui/LockedPane.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiTexts.h"

namespace kavelmark
{

LockedPane::LockedPane(QWidget& window, std::function<void()> unlock)
    : QWidget(&window), window_(window), button_(new QPushButton(QString::fromUtf8(kUnlockButton), this)),
      unlock_(std::move(unlock))
{
    setObjectName(QStringLiteral("LockedPane"));
    setAutoFillBackground(true);
    auto* notice = new QLabel(QString::fromUtf8(kLockedHeading), this);
    notice->setAlignment(Qt::AlignCenter);
    QFont font = notice->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    notice->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(button_, &QPushButton::clicked, this, [this] { unlock_(); });
    // The pane starts hidden, so Covering() is false until the first Cover.
    hide();
    window_.installEventFilter(this);
}

void LockedPane::Cover()
{
    if (Covering())
    {
        return;
    }
    covered_.clear();
    for (QWidget* child : window_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // Only children that are visible now are hidden and remembered, so Uncover never shows a
        // control that was already hidden before the lock.
        if (child != this && !child->isWindow() && !qobject_cast<QMenuBar*>(child) && !child->isHidden())
        {
            covered_.emplace_back(child);
            child->hide();
        }
    }
    Fit();
    show();
    raise();
    button_->setFocus();
    // The title tells it too, also in the task bar.
    plainTitle_ = window_.windowTitle();
    window_.setWindowTitle(plainTitle_ + QStringLiteral(" – ") + QString::fromUtf8(kLockedTitle));
}

void LockedPane::Uncover()
{
    if (!Covering())
    {
        return;
    }
    hide();
    window_.setWindowTitle(plainTitle_);
    for (const QPointer<QWidget>& child : covered_)
    {
        // A remembered control that was deleted meanwhile has a null QPointer and is skipped.
        if (child)
        {
            child->show();
        }
    }
    covered_.clear();
}

void LockedPane::Fit()
{
    const QMenuBar* menu = window_.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    // For example, a menu bar whose bottom is at 23 gives top 24 and a pane height of the window's
    // height minus 24.
    const int top = menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0;
    setGeometry(0, top, window_.width(), window_.height() - top);
}

bool LockedPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Resize && Covering())
    {
        Fit();
    }
    // The resize still goes on to the base class, and nothing is filtered out.
    return QWidget::eventFilter(watched, event);
}

void LockedPane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        unlock_();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kavelmark
