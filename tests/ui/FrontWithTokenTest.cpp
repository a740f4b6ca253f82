#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "ui/FrontWithToken.h"

namespace kavelmark
{
namespace
{

// The environment variable as this test found it, put back afterwards.
class SavedVariable
{
public:
    explicit SavedVariable(const char* name) : name_(name), set_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name))
    {
        qunsetenv(name);
    }
    ~SavedVariable()
    {
        if (set_)
        {
            qputenv(name_, value_);
        }
        else
        {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool set_;
    QByteArray value_;
};

// Qt's Wayland plugin reads the token from XDG_ACTIVATION_TOKEN at the activation request
// and drops it there; what matters is what the variable holds while the window asks.
TEST(FrontWithTokenTest, TheTokenIsInTheEnvironmentWhileTheWindowAsksForTheFront)
{
    const struct
    {
        const char* platform;
        ActivationToken token;
        const char* whileAsking; // null: unset
    } cases[] = {
        {"wayland", {QStringLiteral("wl-token-1"), QStringLiteral("x11-id")}, "wl-token-1"},
        // An older launcher passes its xdg-activation token as the startup id alone.
        {"wayland", {{}, QStringLiteral("glib-token")}, "glib-token"},
        {"wayland", {}, nullptr},
        // X11 has no use for it; nor may it linger for a later Wayland request.
        {"xcb", {QStringLiteral("wl-token-1"), QStringLiteral("x11-id")}, nullptr},
        {"offscreen", {QStringLiteral("wl-token-1"), {}}, nullptr},
    };
    SavedVariable saved("XDG_ACTIVATION_TOKEN");
    QWidget window;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.platform) + " " + c.token.xdgActivation.toStdString());
        std::optional<QByteArray> seen;
        bool asked = false;
        FrontWithToken(QString::fromLatin1(c.platform), [](QWidget&) {})
            .Bring(window, c.token,
                   [&]
                   {
                       asked = true;
                       if (qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
                       {
                           seen = qgetenv("XDG_ACTIVATION_TOKEN");
                       }
                   });
        EXPECT_TRUE(asked);
        if (c.whileAsking)
        {
            EXPECT_EQ(seen, std::optional<QByteArray>(c.whileAsking));
        }
        else
        {
            EXPECT_FALSE(seen.has_value()) << seen->toStdString();
        }
        // Nothing used it here (no compositor): it is gone afterwards all the same.
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }
}

TEST(FrontWithTokenTest, AWindowThatStaysInactiveAsksForAttentionAndAnActiveOneDoesNot)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int alerts = 0;
    const FrontWithToken front(QStringLiteral("wayland"), [&](QWidget& alerted) { alerts += &alerted == &window; });

    // Refused: the window stays behind another program's, which keeps the focus (a window
    // without widgets stands for it: none of ours is active while it is).
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    front.Bring(window, {QStringLiteral("stale"), {}}, [] {});
    QTest::qWait(FrontWithToken::kSettleMs / 2);
    EXPECT_EQ(alerts, 0) << "asked before the activation could arrive";
    QTest::qWait(FrontWithToken::kSettleMs);
    EXPECT_EQ(alerts, 1);

    // Granted.
    front.Bring(window, {QStringLiteral("fresh"), {}},
                [&]
                {
                    window.raise();
                    window.activateWindow();
                });
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(FrontWithToken::kSettleMs * 2);
    EXPECT_EQ(alerts, 1);
}

} // namespace
} // namespace kavelmark
