// A V0.4 body read in slices on several threads, against an independent writer: the slices'
// borders are forced small, so that every border falls inside a body of a few blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/BodyReader.h"
#include "file/LoadSave.h"
#include "file/V04Support.h"
#include "support/PasswordFileFixture.h"

namespace kavelmark
{
namespace
{

using testing::BodyPlain;
using testing::BuiltIns;
using testing::Records;
using testing::V04File;
using testing::WriteBytes;

constexpr std::size_t kBlock = 16;
constexpr std::size_t kBodyStart = 116; // the head of a V0.4 file
constexpr const char* kDamaged = "Die Passwortdatei ist beschädigt und wird nicht gelesen:\n";

class V04SlicesTest : public testing::PasswordFileFixture
{
protected:
    void TearDown() override
    {
        SetBodySlicing({});
        SetMainFileFormat(FileFormat::V03);
        PasswordFileFixture::TearDown();
    }

    std::vector<std::string> WithBuiltIns(std::vector<std::string> records)
    {
        for (const std::string& builtIn : BuiltIns())
        {
            records.push_back(builtIn);
        }
        return records;
    }
};

// Records whose lengths put the body's end inside a block: the timestamp and the count (25),
// then 4 + 14, 4 + 40 and 4 + 10 bytes: 101 bytes, six blocks and five bytes.
const std::vector<std::string> kRecords = {"_C__|_Eigene_|", std::string(40, 'k'), "_E__|_xy_|"};

TEST_F(V04SlicesTest, EverySliceSizeOnAnyNumberOfThreadsLoadsWhatTheWriterWrote)
{
    const std::string body = BodyPlain(kRecords, 3);
    ASSERT_EQ(body.size(), 101u);
    WriteBytes(path, V04File("Kennwort", body));
    // One block, a border on each block of the body, slices that end right before the last
    // part block, and one slice for all.
    for (std::size_t blocks : {1u, 2u, 3u, 5u, 6u, 7u, 64u})
    {
        for (unsigned threads : {1u, 2u, 3u, 8u})
        {
            SetBodySlicing({blocks * kBlock, threads});
            EXPECT_EQ(LoadWith("Kennwort"), LoadResult::Loaded) << blocks << " blocks on " << threads;
            EXPECT_EQ(Records(store), WithBuiltIns(kRecords)) << blocks << " blocks on " << threads;
        }
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(V04SlicesTest, AFlippedByteInEverySliceIsRefusedAndAddsNothing)
{
    const std::string good = V04File("Kennwort", BodyPlain(kRecords, 3));
    const std::size_t bodyLength = good.size() - kBodyStart - 16;
    constexpr std::size_t kSlice = 2 * kBlock;
    SetBodySlicing({kSlice, 3});
    for (std::size_t start = 0; start < bodyLength; start += kSlice)
    {
        const std::size_t end = std::min(start + kSlice, bodyLength);
        for (std::size_t at : {start, start + (end - start) / 2, end - 1})
        {
            std::string bytes = good;
            bytes[kBodyStart + at] ^= 0x20;
            WriteBytes(path, bytes);
            recorder.messages.clear();
            EXPECT_EQ(LoadWith("Kennwort"), LoadResult::Damaged) << "body byte " << at;
            EXPECT_EQ(Records(store), BuiltIns()) << "body byte " << at;
            EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kDamaged + path}) << "body byte " << at;
        }
    }
}

TEST_F(V04SlicesTest, WhatTheProgramSavesLoadsAlikeInSlices)
{
    SetMainFileFormat(FileFormat::V04);
    const Argon2idCost cost = SetV04WriteCost({64, 1, 1});
    std::vector<std::string> records;
    for (int i = 0; i < 30; ++i)
    {
        records.push_back("_E__|_Eigene_|_Eintrag " + std::to_string(i) + "_|_" + std::string(i, 'w') + "_|_");
    }
    ASSERT_EQ(SaveRecords(records, "Kennwort"), SaveResult::Saved);
    SetV04WriteCost(cost);
    for (std::size_t blocks : {1u, 3u, 17u})
    {
        SetBodySlicing({blocks * kBlock, 2});
        EXPECT_EQ(LoadWith("Kennwort"), LoadResult::Loaded) << blocks;
        EXPECT_EQ(Records(store), WithBuiltIns(records)) << blocks;
    }
}

} // namespace
} // namespace kavelmark
