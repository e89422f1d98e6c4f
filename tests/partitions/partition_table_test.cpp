// Partition tables as sfdisk writes them: GPT and MBR, 512- and 4096-byte
// sectors, a disk of 3 TiB, damaged and hostile tables. Judged by The Sleuth
// Kit's mmls and by the boot sectors the tests put in place.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "partitions/boot_sector_check.h"
#include "disk/gpt.h"
#include "partitions/partition_discovery.h"
#include "support/boot_sector_builder.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

constexpr const char* kBasicData = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
constexpr const char* kLinuxData = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";

int Shell(const std::string& command) { return std::system(command.c_str()); }

void Put(const std::string& image, uint64_t byte, const std::vector<unsigned char>& bytes) {
    std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(byte));
    io.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> Get(const std::string& image, uint64_t byte, size_t count) {
    std::vector<unsigned char> out(count);
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(byte));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    return out;
}

// Copies the data of a sparse file into an image at a byte offset, leaving its holes alone.
void CopyDataInto(const std::string& from, const std::string& image, uint64_t offset) {
    const int in = ::open(from.c_str(), O_RDONLY);
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    const off_t end = ::lseek(in, 0, SEEK_END);
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0; at < end;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) break;
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        for (off_t p = data; p < hole;) {
            const ssize_t got = ::pread(in, buffer.data(), std::min<off_t>(hole - p, static_cast<off_t>(buffer.size())), p);
            if (got <= 0) break;
            out.seekp(static_cast<std::streamoff>(offset + static_cast<uint64_t>(p)));
            out.write(buffer.data(), got);
            p += got;
        }
        at = hole;
    }
    ::close(in);
}

// An NTFS boot sector for a volume filling a partition of count sectors of sectorSize bytes.
std::vector<unsigned char> NtfsBoot(uint64_t count, uint16_t sectorSize = 512) {
    auto boot = test::NtfsBootSectorBytes(
        {sectorSize, static_cast<uint8_t>(4096 / sectorSize), count - 1, 4, 2, static_cast<int8_t>(sectorSize == 4096 ? -12 : -10)});
    boot.resize(sectorSize, 0);
    boot[510] = 0x55, boot[511] = 0xAA;
    return boot;
}

std::vector<PartitionEntry> List(const std::string& image) {
    platform::DriveMap map;
    map.Assign(0, image);
    SectorAccess disks(std::move(map));
    return FindPartitions(disks);
}

std::vector<uint64_t> Starts(const std::vector<PartitionEntry>& list) {
    std::vector<uint64_t> out;
    for (const auto& e : list) out.push_back(e.StartSector);
    return out;
}

// mmls: the starts of the partitions it lists (sectors of sectorSize).
std::set<uint64_t> MmlsStarts(const std::string& image, uint32_t sectorSize = 512) {
    std::set<uint64_t> out;
    std::istringstream lines(test::CommandOutput("mmls -b " + std::to_string(sectorSize) + " '" + image + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, table, start;
        // "004:  000       0000002048 ...": a partition has a number where metadata says "Meta".
        if (!(fields >> slot >> table >> start) || slot.back() != ':' || !std::isdigit(static_cast<unsigned char>(table[0])))
            continue;
        out.insert(std::stoull(start));
    }
    return out;
}

class PartitionTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v sfdisk >/dev/null 2>&1 || test -x /usr/sbin/sfdisk || test -x /sbin/sfdisk") != 0)
            GTEST_SKIP() << "sfdisk (Debian package fdisk) is not installed";
    }
    // An image of size bytes partitioned by sfdisk from the script.
    std::string Partitioned(const std::string& name, uint64_t size, const std::string& script) {
        const std::string image = dir_.File(name);
        test::SparseImage(image, size);
        EXPECT_EQ(Shell("printf '" + script + "' | PATH=$PATH:/usr/sbin:/sbin sfdisk -q '" + image + "' >/dev/null 2>&1"), 0);
        return image;
    }
    // The GPT laid out by sfdisk: basic data with NTFS, a Linux partition,
    // a 5.5 GiB basic data partition whose boot sectors are gone, and a small
    // NTFS volume in a Linux partition.
    std::string GptDisk() {
        std::string image = Partitioned("gpt.img", 8ull << 30,
                                        std::string("label: gpt\\n") + "start=2048, size=204800, type=" + kBasicData + "\\n" +
                                            "start=206848, size=409600, type=" + kLinuxData + "\\n" +
                                            "start=616448, size=11534336, type=" + kBasicData + "\\n" +
                                            "start=12150784, size=204800, type=" + kLinuxData + "\\n");
        Put(image, 2048 * 512, NtfsBoot(204800));
        Put(image, uint64_t{12150784} * 512, NtfsBoot(204800));
        return image;
    }
    test::TempDir dir_;
};

TEST_F(PartitionTableTest, GptPartitionsInEntryOrder) {
    const std::string image = GptDisk();
    auto list = List(image);
    EXPECT_EQ(Starts(list), (std::vector<uint64_t>{2048, 616448, 12150784}));
    for (const auto& e : list) {
        EXPECT_EQ(e.Table, "GPT");
        EXPECT_EQ(e.BytesPerSector, 512u);
    }
    EXPECT_EQ(list[0].Sectors, 204800u);
    EXPECT_EQ(list[0].SizeMiB(), 100u);
    EXPECT_EQ(list[1].SizeGiB, 5u);
    // The Sleuth Kit sees the same partitions at the same places.
    auto mmls = MmlsStarts(image);
    for (uint64_t start : Starts(list)) EXPECT_TRUE(mmls.count(start)) << start;
}

TEST_F(PartitionTableTest, DamagedPrimaryGptFallsBackToTheBackup) {
    for (uint64_t damage : {uint64_t{512 + 0x30}, uint64_t{1024 + 200}}) {  // the header, then the entry array
        const std::string image = GptDisk();
        auto bytes = Get(image, damage, 1);
        bytes[0] ^= 0x5A;
        Put(image, damage, bytes);
        auto list = List(image);
        EXPECT_EQ(Starts(list), (std::vector<uint64_t>{2048, 616448, 12150784})) << damage;
        for (const auto& e : list) EXPECT_EQ(e.Table, "GPT backup") << damage;
        std::filesystem::remove(image);
    }
}

TEST_F(PartitionTableTest, HostileHeaderFieldsAreRefusedEvenWithTheirCrcRight) {
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"entry count of 2^31", 80, 0x80000000u},
        {"entry size of 7 bytes", 84, 7},
        {"entry size of 1 MiB", 84, 1u << 20},
        {"entries of 64 MiB", 80, 1u << 19},
        {"header size past the sector", 12, 4096},
        {"header placed elsewhere", 24, 5},
    };
    for (const auto& c : cases) {
        const std::string image = GptDisk();
        auto header = Get(image, 512, 512);
        for (int i = 0; i < 4; ++i) header[c.offset + i] = static_cast<unsigned char>(c.value >> (8 * i));
        std::memset(header.data() + 16, 0, 4);
        const uint32_t headerSize = std::min<uint32_t>(header[12] | header[13] << 8, 512);
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, header.data(), headerSize));
        for (int i = 0; i < 4; ++i) header[16 + i] = static_cast<unsigned char>(crc >> (8 * i));
        EXPECT_FALSE(ParseGptHeader(header.data(), 512, 1)) << c.what;
        Put(image, 512, header);
        auto list = List(image);  // the backup serves
        EXPECT_EQ(list.size(), 3u) << c.what;
        std::filesystem::remove(image);
    }
}

TEST_F(PartitionTableTest, PartitionPastTwoTebibytesOnADiskOfThree) {
    const uint64_t start = 5000000000ull;  // 2.33 TiB
    const std::string image = Partitioned("big.img", 3ull << 40,
                                          "label: gpt\\nstart=" + std::to_string(start) + ", size=204800, type=" + kBasicData + "\\n");
    Put(image, start * 512, NtfsBoot(204800));
    auto list = List(image);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].StartSector, start);
    EXPECT_TRUE(MmlsStarts(image).count(start));
    // The boot sector is read where the partition lies.
    platform::DriveMap map;
    map.Assign(0, image);
    SectorAccess disks(std::move(map));
    BootSectorCheck boot = CheckBootSector(disks, list[0].Selection());
    EXPECT_TRUE(boot.FirstSectorGood);
    EXPECT_TRUE(boot.Volume);
}

// A table entry that reaches past the disk's end (by a little, or by four
// billion sectors) is listed as the table says and marked, and read only to
// the disk's end.
TEST_F(PartitionTableTest, EntryPastTheDisksEndIsCutToTheDisk) {
    const std::string image = dir_.File("short.img");
    test::SparseImage(image, 64 << 20);
    for (const uint32_t count : {uint32_t{204800}, uint32_t{0xFFFFFFF0}}) {
        std::vector<unsigned char> mbr(512, 0);
        mbr[446 + 4] = 0x07;
        for (int i = 0; i < 4; ++i) mbr[446 + 8 + i] = 2048 >> (8 * i), mbr[446 + 12 + i] = count >> (8 * i);
        mbr[510] = 0x55, mbr[511] = 0xAA;
        Put(image, 0, mbr);
        Put(image, 2048 * 512, NtfsBoot((64u << 11) - 2048));  // the volume itself fits
        auto list = List(image);
        ASSERT_EQ(list.size(), 1u) << count;
        EXPECT_TRUE(list[0].CutAtDiskEnd) << count;
        EXPECT_EQ(list[0].Sectors, count) << count;  // listed as the table says
        EXPECT_EQ(list[0].ReadableSectors, (64u << 11) - 2048) << count;
        EXPECT_EQ(list[0].Selection().Geometry.SectorCount, (64u << 11) - 2048) << count;  // read to the disk's end
    }
    const std::string fits = Partitioned("fits.img", 64 << 20, "label: dos\\nstart=2048, size=4096, type=7\\n");
    Put(fits, 2048 * 512, NtfsBoot(4096));
    auto list = List(fits);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].CutAtDiskEnd);
    EXPECT_EQ(list[0].Selection().Geometry.SectorCount, 4096u);
}

TEST_F(PartitionTableTest, OtherFileSystemsOnTheNtfsTypeAreLeftOut) {
    if (Shell("PATH=$PATH:/usr/sbin:/sbin; command -v mkfs.fat && command -v mkfs.exfat && command -v mkntfs") != 0)
        GTEST_SKIP() << "mkfs.fat, mkfs.exfat or mkntfs missing (dosfstools, exfatprogs, ntfs-3g)";
    // Three partitions of the NTFS type (0x07), 6 GiB each: FAT32, exFAT and NTFS, each formatted by its own tool.
    const uint64_t size = 6ull << 30, sectors = size / 512;
    std::string script = "label: dos\n";
    for (int k = 0; k < 3; ++k) script += "start=" + std::to_string(2048 + k * sectors) + ", size=" + std::to_string(sectors) + ", type=7\n";
    const std::string image = Partitioned("mixed.img", 20ull << 30, script);
    const char* tools[] = {"mkfs.fat -F 32", "mkfs.exfat", "mkntfs -Q -F"};
    for (int k = 0; k < 3; ++k) {
        const std::string part = dir_.File("part" + std::to_string(k));
        test::SparseImage(part, size);
        ASSERT_EQ(Shell("PATH=$PATH:/usr/sbin:/sbin " + std::string(tools[k]) + " '" + part + "' >/dev/null 2>&1"), 0) << tools[k];
        CopyDataInto(part, image, (2048 + k * sectors) * 512);
        std::filesystem::remove(part);
    }
    auto list = List(image);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].StartSector, 2048 + 2 * sectors);  // only the NTFS volume
    EXPECT_EQ(MmlsStarts(image).size(), 3u);             // of the three that mmls sees
}

// sfdisk writes a table of 4096-byte sectors only on a device that has them:
// a loop device made with that sector size (root only).
class FourKibibyteSectorTest : public PartitionTableTest {
protected:
    void TearDown() override {
        for (const auto& loop : loops_) Shell("losetup -d " + loop + " 2>/dev/null");
    }
    std::string Loop4K(const std::string& image) {
        std::string device = test::CommandOutput("losetup -f --show -b 4096 '" + image + "' 2>/dev/null");
        while (!device.empty() && device.back() == '\n') device.pop_back();
        if (!device.empty()) loops_.push_back(device);
        return device;
    }
    std::vector<std::string> loops_;
};

TEST_F(FourKibibyteSectorTest, GptAndMbrTablesOfFourKibibyteSectors) {
    for (const char* label : {"gpt", "dos"}) {
        const std::string image = dir_.File(std::string(label) + "4k.img");
        test::SparseImage(image, 8ull << 30);
        const std::string device = Loop4K(image);
        if (device.empty()) GTEST_SKIP() << "no loop device with 4096-byte sectors here";
        const std::string type = std::string(label) == "gpt" ? kBasicData : "7";
        ASSERT_EQ(Shell("printf 'label: " + std::string(label) + "\\nstart=256, size=51200, type=" + type +
                        "\\n' | PATH=$PATH:/usr/sbin:/sbin sfdisk -q " + device + " >/dev/null 2>&1"),
                  0);
        Shell("losetup -d " + device);
        loops_.pop_back();
        Put(image, 256 * 4096, NtfsBoot(51200, 4096));
        auto list = List(image);
        ASSERT_EQ(list.size(), 1u) << label;
        EXPECT_EQ(list[0].BytesPerSector, 4096u) << label;
        EXPECT_EQ(list[0].StartSector, 256u) << label;
        EXPECT_EQ(list[0].SizeMiB(), 200u) << label;
        EXPECT_TRUE(MmlsStarts(image, 4096).count(256)) << label;
    }
}

}  // namespace
}  // namespace vantrel
