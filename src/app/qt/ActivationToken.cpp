/*
 * Builds and parses the one-line message a later program sends to the running one to pass on its
 * launch token. HandOverLine writes "activate" plus one "name=value" field per non-empty token
 * part, and ReadHandOverLine accepts a line only when its first word is "activate".
 * Percent-encoding keeps spaces and newlines inside a value from splitting words or ending the
 * line.
 */
#include "app/qt/ActivationToken.h"

#include <QList>

namespace kavelmark
{
namespace
{

constexpr char kActivate[] = "activate";
constexpr char kXdgActivationField[] = "xdg-activation-token";
constexpr char kStartupIdField[] = "startup-id";

void AddField(QByteArray& line, const char* name, const QString& value)
{
    // An empty part adds no field, so a token with both parts empty gives the bare "activate\n".
    if (!value.isEmpty())
    {
        line += ' ' + QByteArray(name) + '=' + value.toUtf8().toPercentEncoding();
    }
}

} // namespace

ActivationToken ActivationToken::FromEnvironment()
{
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

QByteArray HandOverLine(const ActivationToken& token)
{
    QByteArray line(kActivate);
    AddField(line, kXdgActivationField, token.xdgActivation);
    AddField(line, kStartupIdField, token.startupId);
    return line + '\n';
}

std::optional<ActivationToken> ReadHandOverLine(const QByteArray& line)
{
    // trimmed drops the '\n' (and a CR) before splitting; runs of spaces give empty words, which
    // the '=' check below skips.
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.isEmpty() || words.front() != kActivate)
    {
        return std::nullopt;
    }
    ActivationToken token;
    for (qsizetype i = 1; i < words.size(); ++i)
    {
        const qsizetype equals = words[i].indexOf('=');
        // -1 means no '=', 0 an empty name; both skip the word. Unknown names are ignored too, and
        // a repeated field keeps its last value.
        if (equals <= 0)
        {
            continue;
        }
        const QByteArray name = words[i].left(equals);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(words[i].mid(equals + 1)));
        if (name == kXdgActivationField)
        {
            token.xdgActivation = value;
        }
        else if (name == kStartupIdField)
        {
            token.startupId = value;
        }
    }
    return token;
}

} // namespace kavelmark
