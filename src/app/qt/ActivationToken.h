#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kavelmark
{

// The desktop's leave for a started program to take the focus from whoever has it. A
// program that hands over to the running one passes it on, since only the running one has a
// window to bring forward: without it a Wayland compositor refuses the activation.
struct ActivationToken
{
    QString xdgActivation; // XDG_ACTIVATION_TOKEN: Wayland's xdg-activation
    QString startupId;     // DESKTOP_STARTUP_ID: X11's startup notification

    bool IsEmpty() const
    {
        return xdgActivation.isEmpty() && startupId.isEmpty();
    }
    // What this process was started with.
    static ActivationToken FromEnvironment();

    friend bool operator==(const ActivationToken& a, const ActivationToken& b)
    {
        return a.xdgActivation == b.xdgActivation && a.startupId == b.startupId;
    }
};

// The hand-over line, '\n' included. Without a token it is the bare "activate\n" that every
// version of the program sends and understands; a token follows as "name=value" fields,
// percent-encoded, which an older program ignores.
QByteArray HandOverLine(const ActivationToken& token);
// The token of a hand-over line ('\n' optional); nullopt when the line is no hand-over.
std::optional<ActivationToken> ReadHandOverLine(const QByteArray& line);

} // namespace kavelmark

Q_DECLARE_METATYPE(kavelmark::ActivationToken)
