// Files whose attributes fill more than one MFT record, and what the cluster
// bitmap says of a deleted file's clusters, on records built byte by byte.
#include <gtest/gtest.h>

#include "scan/cluster_bitmap.h"
#include "scan/file_data.h"
#include "scan/record_reading.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

const std::vector<unsigned char> kNoRecord(1024, 0);

// Runs as "lcn=length" ("sparse=length" for a sparse run).
std::vector<std::string> Lines(const RunList& runs) {
    std::vector<std::string> out;
    for (const DataRun& r : runs)
        out.push_back((r.Sparse ? std::string("sparse") : std::to_string(r.Lcn)) + "=" + std::to_string(r.Length));
    return out;
}

struct Mft {
    MftImage image;
    MftRecordIndex index;
    MftRecords Records() { return MftRecords{image, 1024, index}; }
};

// A deleted file, record 2, whose name and the second piece of its data lie
// in extension record 3 (as the Linux driver moves them); record 4 is the
// extension of another file.
Mft SpreadFile(uint16_t extensionBaseSequence = 2, uint64_t secondPieceRecord = 3) {
    using E = RecordBuilder::ListEntry;
    Mft mft;
    mft.image = ImageOf({kNoRecord, kNoRecord,
                         RecordBuilder(2, 0)
                             .Sequence(3)  // freed once since the extension was written
                             .StandardInformation(1234)
                             .AttributeList({E{0x10, 0, 2}, E{0x30, 0, 3}, E{0x80, 0, 2}, E{0x80, 3, secondPieceRecord}})
                             .NonResidentData(20000, {0x11, 0x03, 0x40, 0x00})  // 3 clusters at 64
                             .End()
                             .OnDisk(),
                         RecordBuilder(3, 0)
                             .BaseRecord(2, extensionBaseSequence)
                             .FileName(5, u"video.mp4")
                             .NonResidentData(0, {0x11, 0x02, 0x50, 0x00}, 3)  // each piece counts from cluster 0
                             .End()
                             .OnDisk(),
                         RecordBuilder(4, 0).BaseRecord(9).FileName(5, u"stranger").End().OnDisk()});
    return mft;
}

// A name holding a half of a surrogate pair standing alone lists with U+FFFD;
// its units stay to be told as they are.
TEST(NameUnits, UnpairedHalfIsToldAsItsUnits) {
    Mft mft;
    mft.image = ImageOf({RecordBuilder(30, 0).StandardInformation(1).FileName(5, std::u16string(u"a\xD800" u".txt"))
                             .ResidentData({1}).End().OnDisk(),
                         RecordBuilder(31, 0).StandardInformation(1).FileName(5, u"plain\U0001F600.txt")
                             .ResidentData({2}).End().OnDisk()});
    const util::NameFilter all = util::NameFilter::FromUserText("*.*");
    FileRecordReading lone = ReadFileRecord(mft.Records(), nullptr, 0, true, all, [] { return true; });
    FileRecordReading paired = ReadFileRecord(mft.Records(), nullptr, 1024, true, all, [] { return true; });
    ASSERT_TRUE(lone.file && paired.file);
    EXPECT_EQ(lone.file->Name, "a\xEF\xBF\xBD.txt");
    EXPECT_EQ(UnpairedNameUnitsHex(mft.Records(), *lone.file), "610000d82e00740078007400");
    EXPECT_EQ(UnpairedNameUnitsHex(mft.Records(), *paired.file), "");
}

TEST(SpreadFile, DataJoinedFromTheExtensionRecordAndNamedThroughIt) {
    Mft mft = SpreadFile();
    FileData data;
    ASSERT_TRUE(DecodeFileData(mft.Records(), 2 * 1024, nullptr, data, nullptr));
    EXPECT_EQ(data.Size, 20000);
    EXPECT_EQ(Lines(data.Runs), (std::vector<std::string>{"64=3", "80=2"}));
    EXPECT_FALSE(data.MissingRecords);

    const util::NameFilter all = util::NameFilter::FromUserText("*.*");
    FileRecordReading base = ReadFileRecord(mft.Records(), nullptr, 2 * 1024, false, all, [] { return true; });
    ASSERT_TRUE(base.file);
    EXPECT_EQ(base.file->Name, "video.mp4");
    EXPECT_EQ(base.file->Size, 20000);
    EXPECT_EQ(base.file->Times.Created, 1234);
    EXPECT_EQ(ReferenceRecord(base.parentReference), 5u);
    // Extension records are parts of a file, never files of their own.
    for (uint64_t extension : {3u, 4u})
        EXPECT_FALSE(ReadFileRecord(mft.Records(), nullptr, extension * 1024, true, all, [] { return true; }).counted);
}

// A piece whose record now belongs to another file is not taken: it is
// reported missing, and the pieces after a gap keep their places.
TEST(SpreadFile, PiecesOfAnotherFileAreMissingNotGuessed) {
    const struct {
        const char* what;
        uint16_t extensionBaseSequence;
        uint64_t secondPieceRecord;
        std::vector<std::string> runs;
    } cases[] = {
        {"the extension names an older file of record 2", 1, 3, {"64=3"}},
        // Record 3 still is the file's (it holds the name); the piece it holds is taken.
        {"the list names another file's extension", 2, 4, {"64=3", "80=2"}},
        {"the list names a record the MFT does not hold", 2, 40, {"64=3", "80=2"}},
    };
    for (const auto& c : cases) {
        Mft mft = SpreadFile(c.extensionBaseSequence, c.secondPieceRecord);
        FileData data;
        ASSERT_TRUE(DecodeFileData(mft.Records(), 2 * 1024, nullptr, data, nullptr)) << c.what;
        EXPECT_TRUE(data.MissingRecords) << c.what;
        EXPECT_EQ(Lines(data.Runs), c.runs) << c.what;
    }
    // A lost piece in the middle: a sparse run of its length stands for it.
    using E = RecordBuilder::ListEntry;
    Mft mft;
    mft.image = ImageOf({RecordBuilder(0, 0)
                             .AttributeList({E{0x80, 0, 0}, E{0x80, 2, 7}, E{0x80, 5, 1}})
                             .NonResidentData(9000, {0x11, 0x02, 0x40, 0x00})
                             .End()
                             .OnDisk(),
                         RecordBuilder(1, 0).BaseRecord(0).NonResidentData(0, {0x11, 0x01, 0x60, 0x00}, 5).End().OnDisk()});
    FileData data;
    ASSERT_TRUE(DecodeFileData(mft.Records(), 0, nullptr, data, nullptr));
    EXPECT_EQ(Lines(data.Runs), (std::vector<std::string>{"64=2", "sparse=3", "96=1"}));
    EXPECT_EQ(data.MissingClusters, 3u);
}

// The unnamed stream is the file; another stream of the same record
// (such as the zone mark a browser leaves) is not.
TEST(DecodeFileData, NamedStreamsAreNotTheFile) {
    MftImage image = ImageOf({RecordBuilder().FileName(5, u"a").ResidentData({1, 2, 3}).NamedData({7, 7, 7, 7, 7}).End().OnDisk()});
    MftRecordIndex index;
    FileData data;
    ASSERT_TRUE(DecodeFileData(MftRecords{image, 1024, index}, 0, nullptr, data, nullptr));
    EXPECT_EQ(data.ResidentData, (std::vector<unsigned char>{1, 2, 3}));
    const util::NameFilter all = util::NameFilter::FromUserText("*.*");
    auto reading = ReadFileRecord(MftRecords{image, 1024, index}, nullptr, 0, false, all, [] { return true; });
    ASSERT_TRUE(reading.file);
    EXPECT_EQ(reading.file->Size, 3);
}

// A user's file or folder whose name begins with "$" is listed; the
// volume's own files, in its first 24 records, are not.
TEST(ReadFileRecord, DollarNamesOfUsersAreListed) {
    const util::NameFilter all = util::NameFilter::FromUserText("*.*");
    std::vector<std::vector<unsigned char>> records(26, kNoRecord);
    records[3] = RecordBuilder(3, 0x01).FileName(5, u"$Volume").ResidentData({1}).End().OnDisk();
    records[24] = RecordBuilder(24, 0x00).FileName(5, u"$money.xlsx").ResidentData({1}).End().OnDisk();
    records[25] = RecordBuilder(25, 0x03).FileName(5, u"$Recycle.Bin").IndexRoot().End().OnDisk();
    MftImage image = ImageOf(records);
    MftRecordIndex index;
    const MftRecords mft{image, 1024, index};
    EXPECT_FALSE(ReadFileRecord(mft, nullptr, 3 * 1024, true, all, [] { return true; }).file);
    auto money = ReadFileRecord(mft, nullptr, 24 * 1024, false, all, [] { return true; });
    ASSERT_TRUE(money.file);
    EXPECT_EQ(money.file->Name, "$money.xlsx");
    auto bin = ReadFolderRecord(mft, nullptr, 25 * 1024, [] { return true; });
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->Name, "$Recycle.Bin");
}

// Names are listed as the volume keeps them, every character included.
TEST(ReadFileRecord, NamesKeepEveryCharacter) {
    const util::NameFilter all = util::NameFilter::FromUserText("*.*");
    for (const std::u16string& name : {std::u16string(u"k=v.txt"), std::u16string(u"a==b=c"), std::u16string(u"=")}) {
        MftImage image = ImageOf({RecordBuilder().FileName(5, name).ResidentData({1}).End().OnDisk()});
        MftRecordIndex index;
        auto reading = ReadFileRecord(MftRecords{image, 1024, index}, nullptr, 0, false, all, [] { return true; });
        ASSERT_TRUE(reading.file);
        EXPECT_EQ(reading.file->Name, std::string(name.begin(), name.end()));
    }
}

TEST(ClusterBitmap, CountsClustersInUseAcrossByteEdges) {
    // Clusters 3, 8..15 and 17 in use, of 24.
    const ClusterBitmap bitmap({0x08, 0xFF, 0x02});
    const struct {
        int64_t first;
        uint64_t count;
        uint64_t inUse;
    } cases[] = {
        {0, 24, 10}, {0, 3, 0}, {3, 1, 1}, {4, 4, 0}, {2, 15, 9}, {16, 8, 1},
        {20, 10, 6},   // clusters past the bitmap count as in use
        {-2, 4, 2},    // and so do clusters before the first
        {INT64_MIN, 3, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(bitmap.CountInUse(c.first, c.count), c.inUse) << c.first << "+" << c.count;
}

TEST(ClusterBitmap, RecoverablePercentOfAFile) {
    std::vector<unsigned char> bits(32, 0);  // 256 clusters
    bits[0] = 0x08, bits[1] = 0xFF;          // clusters 3 and 8..15 in use
    const ClusterBitmap bitmap(bits);
    auto percent = [&bitmap](RunList runs, uint64_t missing = 0) {
        FileData data;
        data.HasData = true;
        data.Runs = std::move(runs);
        data.MissingClusters = missing;
        return RecoverablePercent(bitmap, data);
    };
    EXPECT_EQ(percent({{16, 8, false}}), 100);
    EXPECT_EQ(percent({{8, 8, false}}), 0);
    EXPECT_EQ(percent({{4, 8, false}}), 50);
    EXPECT_EQ(percent({{0, 3, false}, {0, 1000, true}, {16, 4, false}}), 100);  // sparse runs hold nothing
    EXPECT_EQ(percent({{16, 4, false}}, 4), 50);                               // lost pieces are lost
    EXPECT_EQ(percent({{0, 200, false}, {16, 1, false}}), 95);  // 9 of 201 in use: rounded down
    FileData resident;
    resident.HasData = resident.Resident = true;
    EXPECT_EQ(RecoverablePercent(bitmap, resident), 100);
    EXPECT_EQ(RecoverablePercent(bitmap, FileData{}), 100);  // an empty file
}

}  // namespace
}  // namespace vantrel
