/*
 * Runs FindBootRecord on a sparse disk image and checks the outcome, the questions asked and the
 * bytes left on the image. Each test plants sectors around the partition's start, scripts the
 * answers and runs the search. A good first sector ends it at once; otherwise the sectors at start
 * + 2 to start + 64 are candidates, and a backup just past the volume comes after them. A copy is
 * written to the first sector only after two yes answers. Planted sectors and the pump count last
 * through a test, so tests with several runs depend on their order.
 */
#include <gtest/gtest.h>

#include "disk/boot_sector_restore.h"
#include "support/boot_sector_builder.h"
#include "support/scripted_prompt.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// A sector with the jump byte and the closing 55 AA, filled with mark so that one copy can be told
// from another. It carries no usable NTFS sizes; tests that need them use Ntfs().
std::vector<unsigned char> BootSector(unsigned char first = 0xEB, unsigned char mark = 0x42) {
    std::vector<unsigned char> s(512, mark);
    s[0] = first;
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

class BootSectorTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 2048;
    // dir_ must stay declared before image_, because members are built in that order and the
    // image's path comes from it. The image has 8 MiB, or 16384 sectors, enough for the search
    // window and the backup.
    BootSectorTest() : image_(dir_.File("disk.img"), 8 << 20) {}

    // Writes exactly 512 bytes whatever the vector's size, so callers must pass a full sector.
    void PutSector(uint32_t sector, const std::vector<unsigned char>& bytes) { image_.Write(uint64_t{sector} * 512, bytes.data(), 512); }
    // Reads the image file anew each time, so it shows what the tested code really wrote.
    std::vector<unsigned char> Sector(uint32_t sector) {
        auto all = test::ReadWholeFile(image_.Path());
        return std::vector<unsigned char>(all.begin() + sector * 512, all.begin() + sector * 512 + 512);
    }
    BootSectorCheck Check(test::ScriptedPrompt& prompt, uint64_t start = kStart) { return Run(prompt, start).Check; }
    // The drive map and SectorAccess live only for this call, so nothing read in one run is kept
    // for the next. The callback adds to pumps_, which is not set back between runs.
    BootSectorOutcome Run(test::ScriptedPrompt& prompt, uint64_t start = kStart) {
        platform::DriveMap map;
        map.Assign(0, image_.Path());
        SectorAccess disks(std::move(map));
        return FindBootRecord(disks, SelectedPartition{"0", PartitionGeometry{start, kSectors, 512, 4096, 1024}},
                              prompt, LanguageFile(), [this] { ++pumps_; });
    }
    // NTFS keeps its backup boot sector in the partition's last sector, just past the volume.
    static constexpr uint64_t kSectors = 8000;
    // With the default size the volume fills sectors 2048 to 10047, and its backup belongs at 2048
    // + 8000 = 10048. Another size makes a sector that does not fit that place.
    static std::vector<unsigned char> Ntfs(uint64_t totalSectors = kSectors) {
        return test::NtfsBootSectorBytes({512, 8, totalSectors, 4, 2, -10});
    }

    test::TempDir dir_;
    test::SparseImage image_;
    int pumps_ = 0;
};

TEST_F(BootSectorTest, GoodFirstSectorAsksNothing) {
    PutSector(kStart, BootSector());
    // A tempting copy: without it the test could not tell a search that was skipped from one that
    // found nothing.
    PutSector(kStart + 6, BootSector(0xEB, 0x77));
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorCheck::FirstSectorGood);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(pumps_, 0);
}

TEST_F(BootSectorTest, CopyAtPlusSixIsOfferedAndWrittenAfterTwoYes) {
    auto copy = BootSector(0xEB, 0x77);
    PutSector(kStart + 6, copy);
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorCheck::Rewritten);
    // The candidates passed are +2, +3, +4, +5 and +6, one call of the callback for each.
    EXPECT_EQ(pumps_, 5);  // the copy was the fifth candidate
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[0], "Boot sector copy found. Rewrite it?");
    EXPECT_EQ(prompt.questions[1], "Important! Do you understand what you are doing and wish to continue?");
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Boot image applyed!"}));
    EXPECT_EQ(Sector(kStart), copy);
    // The sectors on both sides must still be zero, so the write covered one sector and no more.
    EXPECT_EQ(Sector(kStart - 1), std::vector<unsigned char>(512, 0));
    EXPECT_EQ(Sector(kStart + 1), std::vector<unsigned char>(512, 0));
}

TEST_F(BootSectorTest, NoAnswerWritesNothing) {
    // No to the first question, yes then no, and no answers at all, which the scripted prompt has
    // to treat as a no.
    for (std::deque<bool> answers : {std::deque<bool>{false}, std::deque<bool>{true, false}, std::deque<bool>{}}) {
        PutSector(kStart + 10, BootSector());
        test::ScriptedPrompt prompt(answers);
        EXPECT_EQ(Check(prompt), BootSectorCheck::Declined);
        EXPECT_TRUE(prompt.messages.empty());
        EXPECT_EQ(Sector(kStart), std::vector<unsigned char>(512, 0));
    }
}

// The prompt has no answers, so a copy that is found ends in Declined and one that is missed in
// NoCopyFound; the result alone shows whether the sector was a candidate.
TEST_F(BootSectorTest, SearchWindow) {
    struct Case {
        uint32_t at;
        unsigned char first;
        BootSectorCheck result;
    } cases[] = {
        {1, 0xEB, BootSectorCheck::NoCopyFound},    // start + 1 is never a candidate
        {64, 0xEB, BootSectorCheck::Declined},      // the last candidate
        {65, 0xEB, BootSectorCheck::NoCopyFound},   // past the window
        {2, 0xE9, BootSectorCheck::NoCopyFound},    // byte 0 must be 0xEB
    };
    for (const auto& c : cases) {
        PutSector(kStart + c.at, BootSector(c.first));
        test::ScriptedPrompt prompt;
        EXPECT_EQ(Check(prompt), c.result) << c.at;
        // Clears the planted sector, or the copy at +64 would still be found in the later cases.
        PutSector(kStart + c.at, std::vector<unsigned char>(512, 0));
    }
}

TEST_F(BootSectorTest, FirstSectorWithAWrongJumpStillSearches) {
    PutSector(kStart, BootSector(0xE9));
    PutSector(kStart + 2, BootSector());
    test::ScriptedPrompt prompt;
    EXPECT_EQ(Check(prompt), BootSectorCheck::Declined);
    // The first question is already answered no, so the second is not asked.
    EXPECT_EQ(prompt.questions.size(), 1u);
}

TEST_F(BootSectorTest, StartBeyondTheDriveFindsNothing) {
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt, 1 << 30), BootSectorCheck::NoCopyFound);
    // From +2 to +64 there are 63 candidates, and the callback runs for each of them even where
    // the drive has no such sector; a failed read does not end the search.
    EXPECT_EQ(pumps_, 63);
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(BootSectorTest, NtfsFirstSectorTellsTheVolume) {
    PutSector(kStart, Ntfs());
    test::ScriptedPrompt prompt;
    BootSectorOutcome outcome = Run(prompt);
    EXPECT_EQ(outcome.Check, BootSectorCheck::FirstSectorGood);
    ASSERT_TRUE(outcome.Volume);
    // 512 bytes x 8 sectors = 4096, from the values Ntfs() puts into the sector.
    EXPECT_EQ(outcome.Volume->BytesPerCluster, 4096u);
    EXPECT_EQ(outcome.Volume->MftCluster, 4u);
}

TEST_F(BootSectorTest, BackupAtTheVolumesEndIsOfferedLikeACopy) {
    PutSector(kStart + kSectors, Ntfs());
    {
        // The declined run comes first and must leave the disk as it was, so that the second run
        // meets the same backup and an empty first sector.
        test::ScriptedPrompt prompt({false});
        BootSectorOutcome outcome = Run(prompt);
        EXPECT_EQ(outcome.Check, BootSectorCheck::Declined);
        EXPECT_TRUE(outcome.FromBackup);
        ASSERT_TRUE(outcome.Volume);  // the sizes are known even though nothing was written
        EXPECT_EQ(Sector(kStart), std::vector<unsigned char>(512, 0));
    }
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorCheck::Rewritten);
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(Sector(kStart), Ntfs());
}

TEST_F(BootSectorTest, CopyNearTheStartComesBeforeTheBackup) {
    auto copy = Ntfs();
    copy[0x50] = 0x77;  // tells the two apart
    PutSector(kStart + 6, copy);
    PutSector(kStart + kSectors, Ntfs());
    test::ScriptedPrompt prompt({true, true});
    BootSectorOutcome outcome = Run(prompt);
    EXPECT_EQ(outcome.Check, BootSectorCheck::Rewritten);
    // Both sectors would do; the flag and the changed byte on disk show that the nearer one was
    // taken.
    EXPECT_FALSE(outcome.FromBackup);
    EXPECT_EQ(Sector(kStart), copy);
}

TEST_F(BootSectorTest, BackupThatDoesNotEndItsVolumeThereIsNotOffered) {
    // This one claims 7992 sectors, so its backup would belong at start + 7992, not at start +
    // 8000 where it lies.
    PutSector(kStart + kSectors, Ntfs(kSectors - 8));  // a volume that would end 8 sectors earlier
    // The sector before it ends in 55 AA but has the wrong jump byte, so it must not be offered
    // either.
    PutSector(kStart + kSectors - 1, BootSector(0xE9));
    test::ScriptedPrompt prompt({true, true});
    BootSectorOutcome outcome = Run(prompt);
    EXPECT_EQ(outcome.Check, BootSectorCheck::NoCopyFound);
    EXPECT_FALSE(outcome.Volume);
    EXPECT_TRUE(prompt.questions.empty());
}

}  // namespace
}  // namespace vantrel
