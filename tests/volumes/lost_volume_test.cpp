// Volumes that no partition table lists: a volume that fills its drive (an
// image of one partition, a container of one), and the search for lost
// partitions on disks whose tables sfdisk wrote and then lost an entry, or
// were overwritten. The volumes are made by mkntfs; the places where each one
// was put judge what is found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "partitions/boot_sector_check.h"
#include "partitions/partition_discovery.h"
#include "partitions/lost_volume_search.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

constexpr uint64_t kVolumeSectors = 131072;  // 64 MiB each
constexpr uint64_t kStarts[] = {2048, 2048 + kVolumeSectors, 2048 + 2 * kVolumeSectors};

void Zero(const std::string& image, uint64_t byte, size_t count) {
    std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(byte));
    const std::vector<char> zeros(count, 0);
    io.write(zeros.data(), static_cast<std::streamsize>(count));
}

std::vector<char> Get(const std::string& image, uint64_t byte, size_t count) {
    std::vector<char> out(count);
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(byte));
    in.read(out.data(), static_cast<std::streamsize>(count));
    return out;
}

void Put(const std::string& image, uint64_t byte, const std::vector<char>& bytes) {
    std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(byte));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class LostVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("PATH=$PATH:/usr/sbin:/sbin; command -v mkntfs >/dev/null && command -v sfdisk >/dev/null") != 0)
            GTEST_SKIP() << "mkntfs or sfdisk missing (ntfs-3g, fdisk)";
    }

    // A volume made by mkntfs in a file of its own, sectors of sectorSize.
    std::string Volume(const std::string& name, uint64_t sectors, uint32_t sectorSize = 512) {
        const std::string path = dir_.File(name);
        test::SparseImage(path, sectors * sectorSize);
        EXPECT_EQ(Shell("PATH=$PATH:/usr/sbin:/sbin mkntfs -Q -F -s " + std::to_string(sectorSize) + " '" + path +
                        "' >/dev/null 2>&1"),
                  0);
        return path;
    }

    // A disk of three 64 MiB NTFS partitions that sfdisk lists (MBR or GPT).
    std::string ThreeVolumes(const std::string& label) {
        const std::string image = dir_.File("disk-" + label + ".img");
        test::SparseImage(image, (3 * kVolumeSectors + 4096) * 512);
        std::string script = "label: " + label + "\n";
        for (uint64_t start : kStarts)
            script += "start=" + std::to_string(start) + ", size=" + std::to_string(kVolumeSectors) +
                      (label == "gpt" ? ", type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n" : ", type=7\n");
        EXPECT_EQ(Shell("printf '" + script + "' | PATH=$PATH:/usr/sbin:/sbin sfdisk -q '" + image + "' >/dev/null 2>&1"), 0);
        const std::string volume = Volume("v-" + label, kVolumeSectors);
        for (uint64_t start : kStarts) Shell("dd if='" + volume + "' of='" + image + "' bs=512 seek=" +
                                             std::to_string(start) + " conv=notrunc,sparse status=none");
        return image;
    }

    // What the programs list: the table's partitions, then the volumes found.
    std::vector<PartitionEntry> Listed(const std::string& image, bool wholeDisks) {
        platform::DriveMap map;
        map.Assign(0, image);
        SectorAccess disks(std::move(map));
        DriveSurvey survey = SurveyDrives(disks);
        AddLostVolumes(disks, survey, wholeDisks);
        return survey.Partitions;
    }

    static std::vector<std::pair<uint64_t, std::string>> StartsAndTypes(const std::vector<PartitionEntry>& list) {
        std::vector<std::pair<uint64_t, std::string>> out;
        for (const PartitionEntry& e : list) out.emplace_back(e.StartSector, e.Type);
        return out;
    }

    test::TempDir dir_;
};

using Found = std::vector<std::pair<uint64_t, std::string>>;

TEST_F(LostVolumeTest, ADeletedPartitionIsFoundByTheWholeSearchOnly) {
    const std::string image = ThreeVolumes("dos");
    ASSERT_EQ(Shell("PATH=$PATH:/usr/sbin:/sbin sfdisk -q --delete '" + image + "' 2 >/dev/null 2>&1"), 0);
    EXPECT_EQ(StartsAndTypes(Listed(image, false)), (Found{{kStarts[0], "NTFS"}, {kStarts[2], "NTFS"}}));
    const std::vector<PartitionEntry> all = Listed(image, true);
    EXPECT_EQ(StartsAndTypes(all), (Found{{kStarts[0], "NTFS"}, {kStarts[2], "NTFS"}, {kStarts[1], "NTFS found"}}));
    EXPECT_EQ(all[2].Sectors, kVolumeSectors);
    EXPECT_EQ(all[2].Table, "none");
    ASSERT_TRUE(all[2].FirstSectorVolume);  // read once, as for a listed partition
}

TEST_F(LostVolumeTest, DestroyedTablesAreFoundWithoutAsking) {
    for (const std::string label : {"dos", "gpt"}) {
        const std::string image = ThreeVolumes(label);
        Zero(image, 0, 512 * 34);  // the MBR, and the primary GPT's header and entries
        if (label == "gpt") Zero(image, std::filesystem::file_size(image) - 512 * 33, 512 * 33);  // and the backup's
        const Found expected{{kStarts[0], "NTFS found"}, {kStarts[1], "NTFS found"}, {kStarts[2], "NTFS found"}};
        EXPECT_EQ(StartsAndTypes(Listed(image, false)), expected) << label;  // the quick search, past each volume's end
        EXPECT_EQ(StartsAndTypes(Listed(image, true)), expected) << label;
    }
}

TEST_F(LostVolumeTest, AVolumeWhoseFirstSectorIsGoneIsFoundByItsBackup) {
    const std::string image = ThreeVolumes("dos");
    Zero(image, 0, 512);
    Zero(image, kStarts[1] * 512, 512);
    const std::vector<PartitionEntry> all = Listed(image, true);
    EXPECT_EQ(StartsAndTypes(all), (Found{{kStarts[0], "NTFS found"}, {kStarts[1], "NTFS found"}, {kStarts[2], "NTFS found"}}));
    EXPECT_FALSE(all[1].FirstSectorVolume);
    // The check before a scan finds the backup at the volume's end, which tells its sizes.
    platform::DriveMap map;
    map.Assign(0, image);
    SectorAccess disks(std::move(map));
    const BootSectorCheck check = CheckBootSector(disks, all[1].Selection());
    EXPECT_TRUE(check.CopyIsBackup);
    ASSERT_TRUE(check.Volume);
}

TEST_F(LostVolumeTest, ACopyOfABootSectorInsideAFileIsNoVolume) {
    const std::string image = ThreeVolumes("dos");
    ASSERT_EQ(Shell("PATH=$PATH:/usr/sbin:/sbin sfdisk -q --delete '" + image + "' 3 >/dev/null 2>&1"), 0);
    // The second volume's boot sector copied to a 1 MiB boundary inside the first volume: nothing is at
    // the MFT it names there.
    Put(image, (kStarts[0] + 40 * 2048) * 512, Get(image, kStarts[1] * 512, 512));
    EXPECT_EQ(StartsAndTypes(Listed(image, true)),
              (Found{{kStarts[0], "NTFS"}, {kStarts[1], "NTFS"}, {kStarts[2], "NTFS found"}}));
}

TEST_F(LostVolumeTest, AVolumeByItselfIsOnePartition) {
    struct Case {
        const char* what;
        std::string image;
        uint32_t sectorSize;
    } cases[] = {
        {"an image of one partition", Volume("part.img", kVolumeSectors), 512},
        {"4096-byte sectors", Volume("part4k.img", kVolumeSectors / 8, 4096), 4096},
    };
    for (const Case& c : cases) {
        const std::vector<PartitionEntry> list = Listed(c.image, false);
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(list[0].StartSector, 0u) << c.what;
        EXPECT_EQ(list[0].Type, "NTFS") << c.what;
        EXPECT_EQ(list[0].Table, "none") << c.what;
        EXPECT_EQ(list[0].BytesPerSector, c.sectorSize) << c.what;
        EXPECT_TRUE(list[0].FirstSectorVolume) << c.what;
    }
    // A container of one volume: a VHD made by qemu-img.
    if (Shell("command -v qemu-img >/dev/null") != 0) GTEST_SKIP() << "qemu-img missing (qemu-utils)";
    const std::string vhd = dir_.File("part.vhd");
    ASSERT_EQ(Shell("qemu-img convert -f raw -O vpc -o subformat=fixed '" + cases[0].image + "' '" + vhd + "'"), 0);
    const std::vector<PartitionEntry> list = Listed(vhd, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].StartSector, 0u);
}

// A volume that Windows encrypted with BitLocker is listed as such, in a
// table or by itself; its files are not read through it.
TEST_F(LostVolumeTest, BitLockerVolumesAreListedAsSuch) {
    ASSERT_TRUE(std::filesystem::exists(VANTREL_BITLOCKER_IMAGES)) << VANTREL_BITLOCKER_IMAGES;
    ASSERT_EQ(Shell("tar -xJf '" + std::string(VANTREL_BITLOCKER_IMAGES) + "' -C '" + dir_.Path().string() + "'"), 0);
    const std::string volume = dir_.File("bitlocker-images/bitlk-aes-xts-128.img");
    const std::vector<PartitionEntry> alone = Listed(volume, false);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].Type, "BitLocker");
    EXPECT_EQ(alone[0].StartSector, 0u);
    // The same volume as the one partition of a disk.
    const std::string disk = dir_.File("disk.img");
    test::SparseImage(disk, (2048 + 204800 + 2048) * 512);
    ASSERT_EQ(Shell("printf 'label: dos\\nstart=2048, size=204800, type=7\\n' | PATH=$PATH:/usr/sbin:/sbin sfdisk -q '" + disk +
                    "' >/dev/null 2>&1"),
              0);
    Shell("dd if='" + volume + "' of='" + disk + "' bs=512 seek=2048 conv=notrunc,sparse status=none");
    const std::vector<PartitionEntry> listed = Listed(disk, false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Type, "BitLocker");
    EXPECT_EQ(listed[0].StartSector, 2048u);
}

}  // namespace
}  // namespace vantrel
