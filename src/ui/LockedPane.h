#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;

namespace kavelmark
{

// What a locked window shows where it stays on screen: a notice in its middle and the
// button that asks for the password (Enter presses it), and "gesperrt" in its title. It covers the window's controls
// below the menu bar, which are hidden meanwhile, so that neither Tab nor a screen reader
// finds them; the menu stays.
class LockedPane final : public QWidget
{
public:
    LockedPane(QWidget& window, std::function<void()> unlock);

    // Covers the window's controls; the button takes the window's focus, which does not
    // bring the window forward.
    void Cover();
    // Shows the controls that were covered again.
    void Uncover();
    bool Covering() const
    {
        return !isHidden();
    }
    QPushButton* UnlockButton() const
    {
        return button_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fit();

    QWidget& window_;
    QPushButton* button_;
    std::function<void()> unlock_;
    std::vector<QPointer<QWidget>> covered_;
    QString plainTitle_;
};

} // namespace kavelmark
