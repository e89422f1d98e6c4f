// The session both programs share, driven as they drive it: the drives
// listed, a scan refused or prepared (its first-sector question through the
// prompt) and run, a BitLocker partition unlocked into a drive of its own,
// and the files chosen by ticks or by paths restored where their layout says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "session/recovery_session.h"
#include "session/restore_plan.h"
#include "support/recording_events.h"
#include "support/sample_volume.h"
#include "support/scripted_prompt.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

class NoRestoreProgress final : public RestoreProgress {
public:
    bool KeepGoing() override { return true; }
};

RecoverySession SessionOver(const std::string& image) {
    platform::DriveMap drives;
    drives.Assign(0, image);
    RecoverySession session(std::move(drives));
    session.ListDrives();
    return session;
}

// The files under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
    return files;
}

TEST(RecoverySession, RefusesWhatCannotBeScannedBeforeReadingAnything) {
    RecoverySession session = SessionOver(test::SampleVolumePath());
    ASSERT_EQ(session.Partitions().size(), 1u);
    EXPECT_EQ(session.FirstPartitionOn(0), 1u);
    EXPECT_EQ(session.FirstPartitionOn(1), 0u);
    const struct {
        size_t partition;
        const char* mask;
        ScanRefusal refusal;
    } cases[] = {
        {0, "*.*", ScanRefusal::NoSuchPartition},
        {2, "*.*", ScanRefusal::NoSuchPartition},
        {1, "[a-", ScanRefusal::BadMask},
    };
    for (const auto& c : cases) {
        test::ScriptedPrompt prompt;
        const PreparedScan scan = session.PrepareScan(ScanRequest{c.partition, c.mask, false, false}, prompt, {});
        EXPECT_EQ(scan.Refusal, c.refusal) << c.partition << " " << c.mask;
        EXPECT_TRUE(prompt.questions.empty());
    }
    test::ScriptedPrompt prompt;
    const PreparedScan bad = session.PrepareScan(ScanRequest{1, "[a-", false, false}, prompt, {});
    EXPECT_FALSE(bad.Mask.Error().empty());
}

TEST(RecoverySession, DamagedFirstSectorIsAskedAboutThroughThePrompt) {
    test::TempDir dir;
    const std::string image = dir.File("damaged.img");
    // The volume is a sparse file of several GiB: copied sparse.
    ASSERT_EQ(std::system(("cp --sparse=always '" + test::SampleVolumePath() + "' '" + image + "'").c_str()), 0);
    {
        std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(test::kSampleStartSector) * 512);
        const std::string zeros(512, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    RecoverySession session = SessionOver(image);
    ASSERT_EQ(session.Partitions().size(), 1u);
    test::ScriptedPrompt prompt({false});
    const PreparedScan scan = session.PrepareScan(ScanRequest{1, "*.*", false, false}, prompt, {});
    EXPECT_EQ(scan.Refusal, ScanRefusal::None);
    EXPECT_EQ(scan.Repair, BootSectorRepair::Declined);
    ASSERT_EQ(prompt.questions.size(), 1u);
    // Declined: the first sector is still zeros, and the scan reads the volume through its copy.
    std::ifstream file(image, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(test::kSampleStartSector) * 512);
    std::string first(512, 'x');
    file.read(first.data(), 512);
    EXPECT_EQ(first, std::string(512, '\0'));
    test::RecordingEvents events;
    EXPECT_GT(session.RunScan(scan, events).FoundCount, 0);
}

// Sectors known to be unreadable inside the MFT (here: marked, as a rescue map marks them): the scan tells the
// bytes as it meets them, and the records on them are counted and never listed.
TEST(RecoverySession, UnreadableSectorsAreToldAsTheScanMeetsThem) {
    RecoverySession session = SessionOver(test::SampleVolumePath());
    test::ScriptedPrompt prompt;
    const PreparedScan scan = session.PrepareScan(ScanRequest{1, "*.*", true, false}, prompt, {});
    ASSERT_EQ(scan.Refusal, ScanRefusal::None);
    ASSERT_TRUE(scan.Volume.Boot);
    const PartitionGeometry& g = scan.Volume.Geometry();
    // Records 200 to 203 of the MFT, which begins where the boot sector says (the sample's MFT starts in one run).
    const uint64_t mft = g.DriveByteOffset() + scan.Volume.Boot->MftCluster * g.BytesPerCluster;
    session.Disks().MarkUnreadable("0", mft + 200 * 1024, 4096);
    test::RecordingEvents events;
    session.RunScan(scan, events);
    ASSERT_FALSE(events.unreadableTold.empty());
    EXPECT_EQ(events.unreadableTold.back(), 4096u);
    EXPECT_EQ(events.mft.UnreadableRecords, 4u);
}

TEST(RecoverySession, TickedFilesOfOneFolderGoFlatAndNamedPathsUnderTheirFolders) {
    RecoverySession session = SessionOver(test::SampleVolumePath());
    test::ScriptedPrompt prompt;
    const PreparedScan scan = session.PrepareScan(ScanRequest{1, "*.*", false, false}, prompt, {});
    ASSERT_EQ(scan.Refusal, ScanRefusal::None);
    test::RecordingEvents events;
    session.RunScan(scan, events);
    const ScanResults& results = session.Found().Results;

    // Two files of one folder and one of another, as the manifest knows them.
    std::map<std::string, test::ManifestEntry> manifest;
    for (const test::ManifestEntry& e : test::ReadManifest(test::SampleVolumePath() + ".manifest.tsv"))
        if (e.deleted && e.kind == "file") manifest[e.path] = e;
    std::vector<ChosenFile> oneFolder, twoFolders;
    std::vector<std::string> paths;
    for (size_t folder : results.FoldersWithFiles()) {
        const auto& files = results.Folder(folder).Files;
        if (files.size() >= 2 && oneFolder.empty()) oneFolder = {ChosenFile{folder, 0}, ChosenFile{folder, 1}};
        else if (twoFolders.empty() && !oneFolder.empty()) twoFolders = {oneFolder.front(), ChosenFile{folder, 0}};
    }
    ASSERT_EQ(oneFolder.size(), 2u);
    ASSERT_EQ(twoFolders.size(), 2u);

    test::TempDir out;
    NoRestoreProgress progress;
    for (const auto& [chosen, layout, folder] :
         {std::tuple{oneFolder, RestoreLayout::FlatWhenOneFolder, "flat"},
          std::tuple{twoFolders, RestoreLayout::FlatWhenOneFolder, "two"},
          std::tuple{oneFolder, RestoreLayout::UnderTheirFolders, "kept"}}) {
        const std::string target = out.File(folder);
        const RestoreTally tally =
            session.Restore(RestoreRequest{target, true}, PlanRestore(results, chosen, layout), progress);
        EXPECT_EQ(tally.Restored, 2) << folder;
        const std::set<std::string> written = FilesUnder(target);
        ASSERT_EQ(written.size(), 2u) << folder;
        for (const ChosenFile& c : chosen) {
            const std::string& name = results.Folder(c.Folder).Files[c.File].Name;
            std::string section = results.PathOf(c.Folder);
            std::replace(section.begin(), section.end(), '\\', '/');
            const bool flat = std::string(folder) == "flat";
            EXPECT_TRUE(written.count(flat ? name : section + name)) << folder << ": " << section + name;
        }
    }

    // By paths: a folder, a file given with letter case of its own, and names that match nothing.
    const std::string section = results.PathOf(twoFolders.back().Folder);
    std::string upper = section + results.Folder(oneFolder.front().Folder).Files[0].Name;
    upper = results.PathOf(oneFolder.front().Folder) + results.Folder(oneFolder.front().Folder).Files[0].Name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const FilesByPath byPath =
        ChooseFilesByPath(results, {section.substr(0, section.size() - 1), "0\\No such folder"},
                          {upper, "0\\none.txt"}, ResultFilter{});
    EXPECT_EQ(byPath.UnmatchedFolders, std::vector<std::string>{"0\\No such folder"});
    EXPECT_EQ(byPath.UnmatchedFiles, std::vector<std::string>{"0\\none.txt"});
    std::set<std::pair<size_t, size_t>> chosen;
    for (const ChosenFile& c : byPath.Chosen) chosen.insert({c.Folder, c.File});
    EXPECT_EQ(chosen.size(), results.Folder(twoFolders.back().Folder).Files.size() + 1);
    EXPECT_TRUE(chosen.count({oneFolder.front().Folder, 0}));
    for (const RestoreItem& item : PlanRestore(results, byPath.Chosen, RestoreLayout::UnderTheirFolders))
        EXPECT_NE(item.KeptFolder, ScanResults::kNoFolder);
}

TEST(RecoverySession, BitLockerPartitionIsUnlockedIntoADriveOfItsOwn) {
    test::TempDir dir;
    const std::string unpack = "tar -xJf '" + std::string(VANTREL_BITLOCKER_IMAGES) + "' -C '" + dir.Path().string() +
                               "' bitlocker-images/bitlk-aes-xts-128.img";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    RecoverySession session = SessionOver(dir.File("bitlocker-images/bitlk-aes-xts-128.img"));
    ASSERT_EQ(session.Partitions().size(), 1u);
    ASSERT_EQ(session.Partitions()[0].Type, kBitLockerType);
    EXPECT_FALSE(session.BitLockerSuspended(1));
    EXPECT_NE(session.BitLockerFacts(1).find("recovery password"), std::string::npos);
    test::ScriptedPrompt prompt;
    EXPECT_EQ(session.PrepareScan(ScanRequest{1, "*.*", true, false}, prompt, {}).Refusal, ScanRefusal::LockedBitLocker);

    auto key = [](const char* recoveryPassword) {
        bitlocker::BitLockerKey k;
        k.How = bitlocker::BitLockerKey::Kind::RecoveryPassword;
        k.Secret = platform::SecretText(recoveryPassword);
        return k;
    };
    // A mistyped group is told before any key is tried; a well-formed wrong one after, with the volume's protectors.
    const UnlockOutcome mistyped = session.UnlockBitLocker(1, key("235818-357951-253979-013365-241120-245575-342914-591911"));
    EXPECT_FALSE(mistyped.Unlocked);
    EXPECT_NE(mistyped.Failure.find("group 8"), std::string::npos) << mistyped.Failure;
    const UnlockOutcome wrong = session.UnlockBitLocker(1, key("000000-000000-000000-000000-000000-000000-000000-000000"));
    EXPECT_FALSE(wrong.Unlocked);
    EXPECT_FALSE(wrong.Failure.empty());
    ASSERT_TRUE(wrong.Metadata);
    EXPECT_FALSE(wrong.Metadata->HasProtectorNeedingItsComputer());
    EXPECT_EQ(session.Disks().Drives().Find("1"), nullptr);

    const UnlockOutcome opened = session.UnlockBitLocker(1, key("235818357951253979013365241120245575342914591910"));
    ASSERT_TRUE(opened.Unlocked) << opened.Failure;
    EXPECT_EQ(opened.Drive, 1);
    session.ListDrives();
    const size_t clear = session.FirstPartitionOn(1);
    ASSERT_EQ(clear, 2u);
    const PreparedScan scan = session.PrepareScan(ScanRequest{clear, "*.*", true, false}, prompt, {});
    ASSERT_EQ(scan.Refusal, ScanRefusal::None);
    test::RecordingEvents events;
    EXPECT_GT(session.RunScan(scan, events).FoundCount, 0);
}

}  // namespace
}  // namespace vantrel
