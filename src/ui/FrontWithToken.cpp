#include "ui/FrontWithToken.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kavelmark
{
namespace
{

constexpr char kXdgActivationVariable[] = "XDG_ACTIVATION_TOKEN";

// A launcher of an older toolkit on Wayland passes its xdg-activation token as the startup
// id alone.
QString WaylandToken(const ActivationToken& token)
{
    return token.xdgActivation.isEmpty() ? token.startupId : token.xdgActivation;
}

} // namespace

FrontWithToken::FrontWithToken(QString platform, Alert alert)
    : platform_(platform.isEmpty() ? QGuiApplication::platformName() : std::move(platform)), alert_(std::move(alert))
{
    if (!alert_)
    {
        alert_ = [](QWidget& window) { QApplication::alert(&window); };
    }
}

void FrontWithToken::Bring(QWidget& window, const ActivationToken& token,
                           const std::function<void()>& bringToFront) const
{
    const QString wayland = platform_ == QLatin1String("wayland") ? WaylandToken(token) : QString();
    if (!wayland.isEmpty())
    {
        qputenv(kXdgActivationVariable, wayland.toUtf8());
    }
    bringToFront();
    if (!wayland.isEmpty() && qEnvironmentVariable(kXdgActivationVariable) == wayland)
    {
        // Unused (the window was not shown): a later activation must not present a stale one.
        qunsetenv(kXdgActivationVariable);
    }

    QTimer::singleShot(kSettleMs, &window,
                       [target = QPointer<QWidget>(&window), alert = alert_]
                       {
                           if (target && target->isVisible() && !QApplication::activeWindow())
                           {
                               alert(*target);
                           }
                       });
}

} // namespace kavelmark
