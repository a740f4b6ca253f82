// Two computers share a password file through a sync folder, each with its own state folder:
// what one deleted while they were apart stays deleted when the other's version arrives as a
// conflict copy, also after a restart, and the state kept for it tells nothing of the entries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/LineageKeeper.h"
#include "app/SessionController.h"
#include "file/FileTestSupport.h"
#include "file/LoadSave.h"
#include "file/OtherFile.h"
#include "file/PasswordFile.h"
#include "settings/Settings.h"
#include "support/FtpEntries.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedWindows.h"

namespace kavelmark
{
namespace
{

using testing::EntriesOf;
using testing::MessageRecorder;
using testing::ScriptedWindows;
using testing::StoreOf;
using testing::TempDir;

const std::vector<std::string> kShared = {"basis=1", "x=1", "y=1"};
const std::string kCopyName = "pw.sync-conflict-20261211-101500-ABCDEFG.Kavelmark";

// One computer: its copy of the sync folder and its own state folder.
struct Computer
{
    TempDir folder;
    TempDir state;
    std::string File() const
    {
        return folder / "pw.Kavelmark";
    }
};

class SessionLineageTest : public ::testing::Test
{
protected:
    ~SessionLineageTest() override
    {
        SetV04WriteCost(previousCost);
        SetMainFileFormat(FileFormat::V03);
        if (previousState)
        {
            ::setenv("XDG_STATE_HOME", previousState->c_str(), 1);
        }
    }

    // A run of the program on the computer: login, the copies offered and merged (every question
    // answered yes), the user's edit, and the end, which saves.
    void RunProgram(const Computer& computer, const std::function<void(PasswordStore&)>& edit = {})
    {
        ::setenv("XDG_STATE_HOME", computer.state.Path().c_str(), 1);
        InMemorySettingsBackend settings;
        const ScopedSettingsBackend scoped{settings};
        settings.Write("Config", "MainEntryFile", computer.File());
        PasswordStore store;
        ScriptedWindows windows;
        windows.login.Ok("eins");
        MessageRecorder messages;
        SessionController session{store, windows};
        ASSERT_TRUE(session.StartSession());
        if (edit)
        {
            edit(store);
        }
        ASSERT_TRUE(session.RequestEnd());
        session.EndSession();
    }

    static void Replace(PasswordStore& store, const std::vector<std::string>& entries)
    {
        PasswordStore edited = StoreOf(entries);
        store.RemoveAll();
        store.TakeAll(edited);
    }

    static std::vector<std::string> EntriesOnDisk(const std::string& path)
    {
        MessageRecorder quiet;
        PasswordStore store;
        OtherFileRead read;
        EXPECT_EQ(ReadOtherFile(path, ToSecure("eins"), store, read, true), LoadResult::Loaded);
        return EntriesOf(store);
    }

    static void WriteShared(FileFormat format, const Computer& a, const Computer& b)
    {
        SetMainFileFormat(format);
        for (const Computer* computer : {&a, &b})
        {
            if (format == FileFormat::V04)
            {
                testing::MemoryFile bytes;
                ASSERT_EQ(PasswordFile::WriteV04(bytes, "eins", StoreOf(kShared), std::tm{}, kCheapCost).fileError, 0);
                testing::WriteBytes(computer->File(), bytes.Bytes());
            }
            else
            {
                ASSERT_TRUE(testing::WriteAsAnotherProgram(computer->File(), "eins", StoreOf(kShared)));
            }
        }
    }

    // What the engine does with two saves made apart: one becomes the file on both sides, the
    // other the conflict copy beside it.
    static void SyncApart(const Computer& winner, const Computer& loser)
    {
        const std::string won = testing::ReadBytes(winner.File());
        const std::string lost = testing::ReadBytes(loser.File());
        for (const Computer* computer : {&winner, &loser})
        {
            testing::WriteBytes(computer->File(), won);
            testing::WriteBytes(computer->folder / kCopyName, lost);
        }
    }

    static constexpr Argon2idCost kCheapCost{64, 1, 1};
    Argon2idCost previousCost = SetV04WriteCost(kCheapCost);
    std::optional<std::string> previousState =
        std::getenv("XDG_STATE_HOME") ? std::optional<std::string>(std::getenv("XDG_STATE_HOME")) : std::nullopt;
};

struct ApartCase
{
    const char* what;
    FileFormat format;
    bool aWins;
    // Whether each computer's program ran when the other's version arrived (else it starts later).
    bool forgetState;
    std::vector<std::string> expected;
};

// Expectations by hand: with the shared version as the base, x (deleted on a, unchanged on b)
// goes and y takes b's change; without any known base every version of either side stays.
const ApartCase kApartCases[] = {
    {"V0.3, b's save is the file", FileFormat::V03, false, false, {"basis=1", "y=2"}},
    {"V0.3, a's save is the file", FileFormat::V03, true, false, {"basis=1", "y=2"}},
    {"V0.4, b's save is the file", FileFormat::V04, false, false, {"basis=1", "y=2"}},
    {"V0.4, a's save is the file", FileFormat::V04, true, false, {"basis=1", "y=2"}},
    {"state folders lost", FileFormat::V03, false, true, {"basis=1", "x=1", "y=2", "y=1"}},
};

TEST_F(SessionLineageTest, ADeletionOnOneComputerStaysDeletedThroughTheOtherOnesCopy)
{
    for (const ApartCase& c : kApartCases)
    {
        SCOPED_TRACE(c.what);
        const Computer a;
        const Computer b;
        WriteShared(c.format, a, b);
        RunProgram(a);
        RunProgram(b);
        RunProgram(a, [](PasswordStore& store) { Replace(store, {"basis=1", "y=1"}); });
        RunProgram(b, [](PasswordStore& store) { Replace(store, {"basis=1", "x=1", "y=2"}); });
        SyncApart(c.aWins ? a : b, c.aWins ? b : a);
        if (c.forgetState)
        {
            for (const Computer* computer : {&a, &b})
            {
                std::filesystem::remove_all(computer->state.Path() / "kavelmark");
            }
        }
        RunProgram(a);
        RunProgram(b);
        for (const Computer* computer : {&a, &b})
        {
            EXPECT_FALSE(std::filesystem::exists(computer->folder / kCopyName));
        }
        if (c.forgetState)
        {
            std::vector<std::string> got = EntriesOnDisk(b.File());
            std::sort(got.begin(), got.end());
            std::vector<std::string> expected = c.expected;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected);
            continue;
        }
        EXPECT_EQ(EntriesOnDisk(a.File()), c.expected);
        EXPECT_EQ(EntriesOnDisk(b.File()), c.expected);
    }
}

} // namespace
} // namespace kavelmark

namespace kavelmark
{
namespace
{

// The state of one file: readable by the user alone, with neither a record nor the password in
// it, and opened only under the file's password: damaged, or kept under another password, it
// counts as none (the merge then keeps either side's versions, as without it).
TEST_F(SessionLineageTest, TheStateTellsNothingAndCountsOnlyWhenItOpens)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& statePath)> spoil;
        bool deletionKept;
    };
    const Case cases[] = {
        {"as written", [](const std::string&) {}, true},
        {"one byte changed",
         [](const std::string& path)
         {
             std::string bytes = testing::ReadBytes(path);
             bytes[bytes.size() / 2] ^= 0x01;
             testing::WriteBytes(path, bytes);
         },
         false},
        {"cut short",
         [](const std::string& path)
         {
             const std::string bytes = testing::ReadBytes(path);
             testing::WriteBytes(path, bytes.substr(0, bytes.size() - 9));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Computer a;
        const Computer b;
        WriteShared(FileFormat::V04, a, b);
        RunProgram(a);
        RunProgram(b);
        RunProgram(a, [](PasswordStore& store) { Replace(store, {"basis=1", "y=1"}); });
        RunProgram(b, [](PasswordStore& store) { Replace(store, {"basis=1", "x=1", "y=2"}); });

        ::setenv("XDG_STATE_HOME", b.state.Path().c_str(), 1);
        const std::string statePath = LineageKeeper::StatePathFor(b.File());
        ASSERT_TRUE(std::filesystem::exists(statePath));
        struct stat info
        {
        };
        ASSERT_EQ(::stat(statePath.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(std::filesystem::path(statePath).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const std::string bytes = testing::ReadBytes(statePath);
        for (const char* secret : {"eins", "basis", "FTP"})
        {
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
        }

        c.spoil(statePath);
        SyncApart(a, b);
        RunProgram(b);
        std::vector<std::string> got = EntriesOnDisk(b.File());
        std::sort(got.begin(), got.end());
        const std::vector<std::string> expected = c.deletionKept
                                                      ? std::vector<std::string>{"basis=1", "y=2"}
                                                      : std::vector<std::string>{"basis=1", "x=1", "y=1", "y=2"};
        EXPECT_EQ(got, expected);
    }
}

} // namespace
} // namespace kavelmark
