#pragma once

#include <QString>
#include <functional>

#include "app/qt/ActivationToken.h"

class QWidget;

namespace kavelmark
{

// Brings `window` forward for a later start of the program, with the token that start was
// given. On Wayland the compositor activates only a request that carries one: Qt takes it
// from XDG_ACTIVATION_TOKEN at the next activation request, so it is put there for the
// requests that `bringToFront` makes, and taken away again when none used it. When the
// window is still not the active one a moment later (the compositor or window manager
// refused, or had no token to go by), it is marked as asking for attention instead.
class FrontWithToken
{
public:
    using Alert = std::function<void(QWidget&)>;

    // Seams: the platform (Qt's platform name) and the way a window asks for attention.
    explicit FrontWithToken(QString platform = {}, Alert alert = {});

    void Bring(QWidget& window, const ActivationToken& token, const std::function<void()>& bringToFront) const;

    // How long an activation may take before the window asks for attention instead.
    static constexpr int kSettleMs = 500;

private:
    QString platform_;
    Alert alert_;
};

} // namespace kavelmark
