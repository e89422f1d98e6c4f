/*
 * Exercises the boot sector check and the repair offered on its findings, on sparse images and
 * in-memory disks whose sectors the tests fill in. Run drives both steps in the order the second
 * needs: CheckBootSector reads the partition and returns its findings, and OfferBootSectorRepair
 * takes these, asks the scripted prompt and may write. The tests then compare the outcome, the
 * questions and messages the prompt recorded, and the bytes that lie in the image afterwards.
 * Sectors a test does not fill read as zeros, so an unfilled first sector counts as damaged.
 */
#include <gtest/gtest.h>

#include "partitions/boot_sector_check.h"
#include "frontend/boot_sector_repair.h"
#include "support/boot_sector_builder.h"
#include "support/scripted_prompt.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// Only byte 0 and the closing 0x55 0xAA make this a boot sector; every other byte is mark, so it
// carries no NTFS fields. A different mark, such as 0x77, lets a test tell which of two sectors
// ended up at the start.
std::vector<unsigned char> BootSector(unsigned char first = 0xEB, unsigned char mark = 0x42) {
    std::vector<unsigned char> s(512, mark);
    s[0] = first;
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

// Keeps one image for each test, with a partition at sector 2048 of drive 0. A test places its
// sectors with PutSector, calls Run or Check, and reads the result back from the file with Sector.
class BootSectorTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 2048;
    // 8 MiB are 16384 sectors, so the partition's last sector, 2048 + 8000 = 10048, lies well
    // inside the image.
    BootSectorTest() : image_(dir_.File("disk.img"), 8 << 20) {}

    void PutSector(uint32_t sector, const std::vector<unsigned char>& bytes) { image_.Write(uint64_t{sector} * 512, bytes.data(), 512); }
    std::vector<unsigned char> Sector(uint32_t sector) {
        // Reads the file anew on each call, so the bytes compared are those that reached the
        // image, not a copy held by the test.
        auto all = test::ReadWholeFile(image_.Path());
        return std::vector<unsigned char>(all.begin() + sector * 512, all.begin() + sector * 512 + 512);
    }
    // The check, then the questions the programs ask about what it found.
    struct Outcome {
        BootSectorCheck check;
        BootSectorRepair repair;
    };
    // For tests that need only the answer to the repair offer; those that look at Volume or
    // CopyIsBackup call Run.
    BootSectorRepair Check(test::ScriptedPrompt& prompt, uint64_t start = kStart) { return Run(prompt, start).repair; }
    Outcome Run(test::ScriptedPrompt& prompt, uint64_t start = kStart) {
        platform::DriveMap map;
        map.Assign(0, image_.Path());
        SectorAccess disks(std::move(map));
        // The partition has one sector more than the volume, 8001 against 8000, which leaves room
        // for the backup behind it.
        const SelectedPartition partition{"0", PartitionGeometry{start, kSectors + 1, 512, 4096, 1024}};
        Outcome outcome{CheckBootSector(disks, partition), {}};
        // The offer works from the findings of the check just made, so the check has to be
        // complete before this call.
        outcome.repair = OfferBootSectorRepair(disks, partition, outcome.check, prompt, LanguageFile());
        return outcome;
    }
    // NTFS keeps its backup boot sector in the partition's last sector, just past the volume.
    static constexpr uint64_t kSectors = 8000;
    static std::vector<unsigned char> Ntfs(uint64_t totalSectors = kSectors) {
        // 512 bytes times 8 sectors give the 4096-byte clusters, and -10 stands for file records
        // of 2^10 = 1024 bytes. Both agree with the geometry that Run passes.
        return test::NtfsBootSectorBytes({512, 8, totalSectors, 4, 2, -10});
    }

    // Must stay declared before image_: members are initialised in this order, and image_ takes
    // its path from dir_.
    test::TempDir dir_;
    test::SparseImage image_;
};

TEST_F(BootSectorTest, GoodFirstSectorAsksNothing) {
    PutSector(kStart, BootSector());
    // A usable copy lies in the search window and two yes answers are ready, so only the good
    // first sector can keep the prompt silent.
    PutSector(kStart + 6, BootSector(0xEB, 0x77));
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorRepair::NotNeeded);
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(BootSectorTest, CopyAtPlusSixIsOfferedAndWrittenAfterTwoYes) {
    auto copy = BootSector(0xEB, 0x77);
    PutSector(kStart + 6, copy);
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorRepair::Rewritten);
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[0], "Boot sector copy found. Rewrite it?");
    EXPECT_EQ(prompt.questions[1], "Important! Do you understand what you are doing and wish to continue?");
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Boot image applyed!"}));
    EXPECT_EQ(Sector(kStart), copy);
    // The sectors on both sides must stay zero: the repair writes exactly one sector.
    EXPECT_EQ(Sector(kStart - 1), std::vector<unsigned char>(512, 0));
    EXPECT_EQ(Sector(kStart + 1), std::vector<unsigned char>(512, 0));
}

// An encrypted volume read in clear through its key: a copy found is not
// offered for writing, and the user is told why.
TEST_F(BootSectorTest, UnlockedVolumeIsNeverOfferedARepair) {
    // Stands in for an unlocked volume by opening the plain image read-only, so the copy at + 6
    // can be read as it was put there.
    class Clear final : public platform::UnlockedVolume {
    public:
        explicit Clear(std::string path) : path_(std::move(path)) {}
        std::unique_ptr<platform::BlockDevice> Device() override {
            return platform::OpenBlockDevice(path_, platform::DeviceAccess::ReadOnly);
        }

    private:
        std::string path_;
    };
    PutSector(kStart + 6, BootSector(0xEB, 0x77));
    platform::DriveMap map;
    map.AssignUnlocked(0, "encrypted volume", std::make_shared<Clear>(image_.Path()), image_.Path(), 0);
    SectorAccess disks(std::move(map));
    const SelectedPartition partition{"0", PartitionGeometry{kStart, kSectors + 1, 512, 4096, 1024}};
    const BootSectorCheck check = CheckBootSector(disks, partition);
    test::ScriptedPrompt prompt({true, true});
    // The refusal comes before any question: two yes answers wait in the prompt and neither is
    // used.
    EXPECT_EQ(OfferBootSectorRepair(disks, partition, check, prompt, LanguageFile()), BootSectorRepair::ContainerReadOnly);
    EXPECT_TRUE(prompt.questions.empty());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("BitLocker"), std::string::npos);
    EXPECT_EQ(Sector(kStart), std::vector<unsigned char>(512, 0));
}

TEST_F(BootSectorTest, NoAnswerWritesNothing) {
    // Three ways to withhold consent: no to the first question, yes and then no to the second, and
    // no answer at all, which counts as no. Only two yes answers in a row lead to a write.
    for (std::deque<bool> answers : {std::deque<bool>{false}, std::deque<bool>{true, false}, std::deque<bool>{}}) {
        PutSector(kStart + 10, BootSector());
        test::ScriptedPrompt prompt(answers);
        EXPECT_EQ(Check(prompt), BootSectorRepair::Declined);
        EXPECT_TRUE(prompt.messages.empty());
        EXPECT_EQ(Sector(kStart), std::vector<unsigned char>(512, 0));
    }
}

// Candidates run from start + 2 to start + 64. The prompt has no answers, so a copy that is found
// ends as Declined and one that is not as NoCopyFound, and the image stays unrepaired for the next
// case.
TEST_F(BootSectorTest, SearchWindow) {
    struct Case {
        uint32_t at;
        unsigned char first;
        BootSectorRepair result;
    } cases[] = {
        {1, 0xEB, BootSectorRepair::NoCopyFound},    // start + 1 is never a candidate
        {64, 0xEB, BootSectorRepair::Declined},      // the last candidate
        {65, 0xEB, BootSectorRepair::NoCopyFound},   // past the window
        {2, 0xE9, BootSectorRepair::NoCopyFound},    // byte 0 must be 0xEB
    };
    for (const auto& c : cases) {
        PutSector(kStart + c.at, BootSector(c.first));
        test::ScriptedPrompt prompt;
        EXPECT_EQ(Check(prompt), c.result) << c.at;
        // Clears the candidate again; otherwise the copy left at 64 would still be found in the
        // case that puts one at 65.
        PutSector(kStart + c.at, std::vector<unsigned char>(512, 0));
    }
}

TEST_F(BootSectorTest, FirstSectorWithAWrongJumpStillSearches) {
    // The 0x55 0xAA mark is present, but 0xE9 in byte 0 is enough for the first sector not to
    // count as good.
    PutSector(kStart, BootSector(0xE9));
    PutSector(kStart + 2, BootSector());
    test::ScriptedPrompt prompt;
    EXPECT_EQ(Check(prompt), BootSectorRepair::Declined);
    // The single question shows that the copy at + 2, the first candidate, was found; the missing
    // answer then ended the offer.
    EXPECT_EQ(prompt.questions.size(), 1u);
}

TEST_F(BootSectorTest, StartBeyondTheDriveFindsNothing) {
    test::ScriptedPrompt prompt({true, true});
    // Sector 2^30 lies 512 GiB into an image of 8 MiB, so no sector of the partition can be read.
    // That ends as no copy found, without a question.
    EXPECT_EQ(Check(prompt, 1 << 30), BootSectorRepair::NoCopyFound);
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(BootSectorTest, NtfsFirstSectorTellsTheVolume) {
    PutSector(kStart, Ntfs());
    test::ScriptedPrompt prompt;
    Outcome outcome = Run(prompt);
    EXPECT_EQ(outcome.repair, BootSectorRepair::NotNeeded);
    // Volume is empty when no NTFS boot sector was recognised, so it is asserted before it is
    // dereferenced.
    ASSERT_TRUE(outcome.check.Volume);
    EXPECT_EQ(outcome.check.Volume->BytesPerCluster, 4096u);
    EXPECT_EQ(outcome.check.Volume->MftCluster, 4u);
}

TEST_F(BootSectorTest, BackupAtTheVolumesEndIsOfferedLikeACopy) {
    // Sector 2048 + 8000 = 10048 is the last of the partition's 8001 and far outside the window
    // near the start, so only the look at the volume's end can find it.
    PutSector(kStart + kSectors, Ntfs());
    {
        test::ScriptedPrompt prompt({false});
        Outcome outcome = Run(prompt);
        EXPECT_EQ(outcome.repair, BootSectorRepair::Declined);
        EXPECT_TRUE(outcome.check.CopyIsBackup);
        ASSERT_TRUE(outcome.check.Volume);  // the sizes are known even though nothing was written
        EXPECT_EQ(Sector(kStart), std::vector<unsigned char>(512, 0));
    }
    // The declined round left the image as it was, so a second check finds the same backup and
    // this time may write it.
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(Check(prompt), BootSectorRepair::Rewritten);
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(Sector(kStart), Ntfs());
}

// Both places hold a valid NTFS boot sector. The one in the window near the start wins, as the
// changed byte in the rewritten first sector shows.
TEST_F(BootSectorTest, CopyNearTheStartComesBeforeTheBackup) {
    auto copy = Ntfs();
    copy[0x50] = 0x77;  // tells the two apart
    PutSector(kStart + 6, copy);
    PutSector(kStart + kSectors, Ntfs());
    test::ScriptedPrompt prompt({true, true});
    Outcome outcome = Run(prompt);
    EXPECT_EQ(outcome.repair, BootSectorRepair::Rewritten);
    EXPECT_FALSE(outcome.check.CopyIsBackup);
    EXPECT_EQ(Sector(kStart), copy);
}

TEST_F(BootSectorTest, BackupThatDoesNotEndItsVolumeThereIsNotOffered) {
    // It claims 7992 sectors, so its own backup would lie at 2048 + 7992 = 10040, while this
    // sector is 10048. The mismatch rules it out as this partition's backup.
    PutSector(kStart + kSectors, Ntfs(kSectors - 8));  // a volume that would end 8 sectors earlier
    PutSector(kStart + kSectors - 1, BootSector(0xE9));
    test::ScriptedPrompt prompt({true, true});
    Outcome outcome = Run(prompt);
    EXPECT_EQ(outcome.repair, BootSectorRepair::NoCopyFound);
    EXPECT_FALSE(outcome.check.Volume);
    EXPECT_TRUE(prompt.questions.empty());
}

// The first sector that partition discovery read and found to be a fitting
// NTFS boot sector is not read again.
TEST(BootSectorCheckTest, WhatDiscoveryReadIsNotReadAgain) {
    platform::DriveMap map;
    // Every read from this disk must fail, so a good result can only come from what the partition
    // already carries.
    map.AssignMemory(0, std::make_shared<std::vector<unsigned char>>());  // a disk with no sector at all
    SectorAccess disks(std::move(map));
    SelectedPartition partition{"0", PartitionGeometry{2, 60, 512, 4096, 1024}};
    // 59 volume sectors and one for the backup fill the partition's 60, so the parsed volume fits.
    partition.FirstSectorVolume = ParseNtfsBootSector(test::NtfsBootSectorBytes({512, 8, 59, 4, 2, -10}).data(), 512);
    ASSERT_TRUE(partition.FirstSectorVolume);
    const BootSectorCheck check = CheckBootSector(disks, partition);
    EXPECT_TRUE(check.FirstSectorGood);
    ASSERT_TRUE(check.Volume);
    EXPECT_EQ(check.Volume->MftCluster, 4u);
    EXPECT_TRUE(check.Copy.empty());
}

// A copy that the disk refuses to take is said, not taken for written.
TEST(BootSectorRepairTest, RefusedWriteIsSaid) {
    auto disk = std::make_shared<std::vector<unsigned char>>(64 * 512, 0);
    std::vector<unsigned char> copy = BootSector();
    std::copy(copy.begin(), copy.end(), disk->begin() + 8 * 512);  // start 2, copy at start + 6
    platform::DriveMap map;
    map.AssignMemory(0, disk);
    SectorAccess disks(std::move(map));
    const SelectedPartition partition{"0", PartitionGeometry{2, 60, 512, 4096, 1024}};
    const BootSectorCheck check = CheckBootSector(disks, partition);
    // The check keeps the bytes of the copy, so the offer still has something to write once the
    // disk has shrunk.
    ASSERT_EQ(check.Copy, copy);
    // The drive map shares this vector, so the change reaches the disk behind it. One sector is
    // left, and the write to sector 2 must fail.
    disk->resize(512);  // the disk is gone from under the partition
    test::ScriptedPrompt prompt({true, true});
    EXPECT_EQ(OfferBootSectorRepair(disks, partition, check, prompt, LanguageFile()), BootSectorRepair::WriteFailed);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("could not be written"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
