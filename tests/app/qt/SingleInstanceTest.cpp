/*
 * Checks the single-instance guard. A SingleInstance that claims a name in a folder first becomes
 * First and listens, and a later one with the same name and folder becomes HandedOver, which makes
 * the first emit ActivationRequested with an ActivationToken. The tests follow the token from the
 * environment or from SetTokenSource, and check the hand-over line as the first instance reads it.
 * They check which leftovers may still give First: a dead program's files do, and a live holder
 * that does not answer does not. A folder not private to the user gives Unguarded, and
 * DefaultFolder, IsPrivateFolder and PeerIsThisUser are checked on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/qt/SingleInstance.h"

namespace kavelmark
{
namespace
{

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder, so the locks and sockets of one test never meet
    // those of another.
    QTemporaryDir folder;
    const QString name = QStringLiteral("kavelmark-test");

    // Builds the full path of a file the guard keeps in the folder: PathOf(".lock") gives
    // <folder>/kavelmark-test.lock.
    QString PathOf(const char* suffix) const
    {
        return folder.path() + QLatin1Char('/') + name + QLatin1String(suffix);
    }
};

TEST_F(SingleInstanceTest, ASecondProgramHandsOverAndTheFirstIsAskedToComeToTheFront)
{
    SingleInstance first(name, folder.path());
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    // The spy is attached before the second start, so the hand-over that start causes is recorded.
    QSignalSpy activations(&first, &SingleInstance::ActivationRequested);

    SingleInstance second(name, folder.path());
    EXPECT_EQ(second.Claim(), SingleInstance::Role::HandedOver);
    // wait runs the event loop for up to two seconds, which the first instance needs to accept the
    // connection and read the line.
    EXPECT_TRUE(activations.wait(2000));
    EXPECT_EQ(activations.count(), 1);
}

// What the desktop gave the second start reaches the first: the only program with a window to
// bring forward.
TEST_F(SingleInstanceTest, TheTokenOfTheSecondStartReachesTheFirst)
{
    // Each case is a token as a second start would carry it. The last case mixes spaces, '=',
    // newlines, a literal "%0A", ';', CR LF and non-ASCII letters, so the line encoding must
    // escape all of them, '%' included, or "%0A" would arrive as a newline.
    const struct
    {
        const char* what;
        ActivationToken token;
    } cases[] = {
        {"none", {}},
        {"a Wayland token", {QStringLiteral("9f1c3a7e-2b4d-4e8f-a0b1-c2d3e4f5a6b7"), {}}},
        {"an X11 startup id", {{}, QStringLiteral("host;1765459200-2-kavelmark_TIME31337")}},
        {"both, as an older launcher on Wayland sets them", {QStringLiteral("tok"), QStringLiteral("tok")}},
        // Nothing in a token may end the line early or be read as a field of its own.
        {"separators inside", {QStringLiteral("a b=c\nd%0A"), QStringLiteral("Gr\u00fc\u00dfe;\r\n")}},
    };
    // One first instance serves every case, and each case makes its own second start and its own
    // spy, so front() is always the emission that case caused.
    SingleInstance first(name, folder.path());
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
        SingleInstance second(name, folder.path());
        // The source replaces the token that the second start would otherwise read from its
        // environment.
        second.SetTokenSource([&] { return c.token; });
        ASSERT_EQ(second.Claim(), SingleInstance::Role::HandedOver);
        ASSERT_TRUE(activations.wait(2000));
        ASSERT_EQ(activations.count(), 1);
        // front().front() is the first argument of the first emission, turned back from a QVariant
        // into an ActivationToken.
        const auto received = activations.front().front().value<ActivationToken>();
        EXPECT_EQ(received.xdgActivation, c.token.xdgActivation);
        EXPECT_EQ(received.startupId, c.token.startupId);
    }
}

TEST_F(SingleInstanceTest, TheTokenIsTakenFromTheEnvironmentTheSecondStartGot)
{
    // The launcher's variables are saved here and put back at the end, since qputenv changes them
    // for the whole test process.
    const QByteArray savedXdg = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedStartup = qgetenv("DESKTOP_STARTUP_ID");
    qputenv("XDG_ACTIVATION_TOKEN", "from-the-launcher");
    qputenv("DESKTOP_STARTUP_ID", "x11-id_TIME42");
    SingleInstance first(name, folder.path());
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
    SingleInstance second(name, folder.path());
    EXPECT_EQ(second.Claim(), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(activations.wait(2000));
    const auto received = activations.front().front().value<ActivationToken>();
    EXPECT_EQ(received.xdgActivation, QStringLiteral("from-the-launcher"));
    EXPECT_EQ(received.startupId, QStringLiteral("x11-id_TIME42"));
    qputenv("XDG_ACTIVATION_TOKEN", savedXdg);
    qputenv("DESKTOP_STARTUP_ID", savedStartup);
    // qgetenv gives an empty value for an unset variable, so an empty saved value is treated as
    // unset and the variable is removed again.
    if (savedXdg.isEmpty())
    {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
    if (savedStartup.isEmpty())
    {
        qunsetenv("DESKTOP_STARTUP_ID");
    }
}

// Programs of before and after the token meet on one machine during an upgrade: lines written
// here by hand, as each version sends them.
TEST_F(SingleInstanceTest, HandOverLinesOfOlderAndNewerProgramsAreUnderstood)
{
    // Each line is "activate" followed by space-separated key=value fields whose values are
    // percent-decoded, so "h%3B1_TIME9" arrives as "h;1_TIME9" and "t%20u" as "t u"; the fields
    // may come in any order.
    const struct
    {
        QByteArray line;
        ActivationToken expected;
    } cases[] = {
        {"activate\n", {}},
        {"activate xdg-activation-token=abc\n", {QStringLiteral("abc"), {}}},
        {"activate startup-id=h%3B1_TIME9 xdg-activation-token=t%20u\n",
         {QStringLiteral("t u"), QStringLiteral("h;1_TIME9")}},
        // A field a later version may add is passed over.
        {"activate colour=blue xdg-activation-token=abc\n", {QStringLiteral("abc"), {}}},
        // Any line asks for the front, as every version did.
        {"hello\n", {}},
    };
    SingleInstance first(name, folder.path());
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line.toStdString());
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
        QLocalSocket client;
        // A plain socket client, not a SingleInstance, connects to the path where the first
        // instance listens, so the line reaches it exactly as written here.
        client.connectToServer(PathOf(".socket"));
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(c.line);
        ASSERT_TRUE(client.waitForBytesWritten(1000));
        ASSERT_TRUE(activations.wait(2000));
        EXPECT_EQ(activations.front().front().value<ActivationToken>(), c.expected);
        // Disconnecting ends this connection, so the next case opens a new one.
        client.disconnectFromServer();
    }

    // What this version sends is one line, which is all an older program looks for.
    const QByteArray sent = HandOverLine({QStringLiteral("a\nb"), QStringLiteral("c\n")});
    // Both tokens hold newlines, yet the line has a single '\n' at its end, so they must be
    // escaped inside it. With no token there are no fields and no space after "activate".
    EXPECT_EQ(sent.count('\n'), 1);
    EXPECT_TRUE(sent.startsWith("activate "));
    EXPECT_EQ(HandOverLine({}), QByteArray("activate\n"));
}

TEST_F(SingleInstanceTest, WhatADeadProgramLeftBehindDoesNotKeepTheNextOneOut)
{
    // The lock and the socket of a program that crashed: its process is gone.
    pid_t dead = ::fork();
    // The child exits at once and is reaped, which leaves a process id that no running process
    // holds.
    if (dead == 0)
    {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    QFile lock(PathOf(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Written in the layout QLockFile reads: process id, application name and host name on
    // separate lines. The lock therefore names this host and a process that is gone.
    lock.write(QByteArray::number(dead) + "\nkavelmark\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // An empty plain file stands where the socket would be, and the claim must still end as First
    // and listen there.
    QFile socket(PathOf(".socket"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance next(name, folder.path());
    ASSERT_EQ(next.Claim(), SingleInstance::Role::First);
    QSignalSpy activations(&next, &SingleInstance::ActivationRequested);
    SingleInstance later(name, folder.path());
    EXPECT_EQ(later.Claim(), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(activations.wait(2000));
}

TEST_F(SingleInstanceTest, AHolderThatNeverAnswersIsNotTakenForAbsent)
{
    // A live program holds the lock but does not listen (it hangs, say): starting a second
    // session beside it would be the very overwrite the lock prevents.
    QLockFile held(PathOf(".lock"));
    // This process holds the lock, so the lock's owner is alive, yet nothing listens on the
    // socket. The claim has to end as Failed, neither First nor Unguarded.
    ASSERT_TRUE(held.tryLock(0));

    SingleInstance second(name, folder.path());
    EXPECT_EQ(second.Claim(300), SingleInstance::Role::Failed);
}

TEST_F(SingleInstanceTest, AFolderThatIsNotTheUsersOwnIsNeverUsed)
{
    // Each would let another user plant a lock that keeps the program out, or a listener that
    // gets its hand-over.
    const QString base = folder.path();
    const QString open = base + QStringLiteral("/open");
    // mkdir's mode is cut by the umask, so chmod sets the exact bits each case needs: writable by
    // everyone here, readable by the group below.
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString groupReadable = base + QStringLiteral("/group");
    ASSERT_EQ(::mkdir(QFile::encodeName(groupReadable).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(groupReadable).constData(), 0750), 0);
    const QString own = base + QStringLiteral("/own");
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
    // The link leads to the own folder, which is accepted on its own, so refusing the link shows
    // that the link itself is judged and not its target.
    const QString link = base + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(), QFile::encodeName(link).constData()), 0);
    std::vector<QString> refused = {open, groupReadable, link, base + QStringLiteral("/missing")};
    // Only root can hand a folder to another user id.
    if (::getuid() == 0)
    {
        const QString foreign = base + QStringLiteral("/foreign");
        ASSERT_EQ(::mkdir(QFile::encodeName(foreign).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        refused.push_back(foreign);
    }
    for (const QString& path : refused)
    {
        SingleInstance instance(name, path);
        EXPECT_EQ(instance.Claim(300), SingleInstance::Role::Unguarded) << path.toStdString();
        // No lock is left in a refused folder. Through the link this also checks that nothing was
        // written into the own folder, which the last claim below then finds free.
        EXPECT_FALSE(QFile::exists(path + QLatin1Char('/') + name + QStringLiteral(".lock"))) << path.toStdString();
    }
    SingleInstance instance(name, own);
    EXPECT_EQ(instance.Claim(), SingleInstance::Role::First);
    EXPECT_TRUE(QFile::exists(own + QLatin1Char('/') + name + QStringLiteral(".socket")));
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsTakenOnlyWhenItIsTheUsersOwn)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Whether the variable was set is kept apart from its value, so an unset variable is not
    // restored as an empty one.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QString open = folder.path() + QStringLiteral("/open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    // 01777 is writable by everyone with the sticky bit, the mode of a shared temporary folder,
    // and it must not pass as private.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 01777), 0);

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    // The temporary folder is private to the user, so DefaultFolder takes the variable as it is.
    EXPECT_EQ(SingleInstance::DefaultFolder(), folder.path());
    // "" stands for an unset variable and "open" for one that names the shared folder. In both
    // cases DefaultFolder must fall back to another folder that IsPrivateFolder accepts.
    for (const char* value : {"", "open"})
    {
        if (*value == '\0')
        {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        else
        {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        }
        const QString chosen = SingleInstance::DefaultFolder();
        EXPECT_NE(chosen, open);
        EXPECT_TRUE(SingleInstance::IsPrivateFolder(chosen)) << chosen.toStdString();
    }
    if (wasSet)
    {
        qputenv("XDG_RUNTIME_DIR", saved);
    }
    else
    {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(SingleInstanceTest, OnlyAPeerOfTheSameUserIsTalkedTo)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of a socket pair belong to this process, so the peer is this user.
    EXPECT_TRUE(SingleInstance::PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    if (::getuid() != 0)
    {
        GTEST_SKIP() << "a peer of another user takes root to make";
    }
    // A listener here, and a client that runs as nobody: what the first program sees when
    // another user connects to it.
    const QString open = folder.path() + QStringLiteral("/open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // The other user must be able to walk into the temporary folder and the open folder to reach
    // the socket.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(open + QStringLiteral("/s"));
    // The path must be shorter than sun_path so that the zeroed address keeps a terminating NUL.
    ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // bind creates the socket file with the umask applied, and chmod opens it so the other user
    // can connect.
    ASSERT_EQ(::chmod(socketPath.constData(), 0777), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The group is dropped before the user, because after setuid the child could no longer
        // change its group.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // The child blocks in read until the parent closes its end, so it stays connected while
        // the parent checks it. End of file counts as success.
        char byte = 0;
        ::_exit(ok && ::read(client, &byte, 1) >= 0 ? 0 : 1);
    }
    // By now the peer of the accepted socket is the child running as another user, so
    // PeerIsThisUser must refuse it.
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(SingleInstance::PeerIsThisUser(accepted));
    ::close(accepted);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A nonzero exit means the child could not switch user or connect, in which case the refusal
    // above would prove nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(listener);
}

} // namespace
} // namespace kavelmark
