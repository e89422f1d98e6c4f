// What a compact MFT image keeps of a record: the bytes up to its end marker
// (the whole record when its attributes do not end there), read back as the
// record would be, and never written past by the fix-ups put back again.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scan/file_data.h"
#include "scan/mft_image.h"
#include "scan/mft_records.h"
#include "scan/record_reading.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

TEST(MftImage, ACompactImageKeepsARecordUpToItsEndMarker) {
    RecordBuilder shortFile(0, 0);
    shortFile.FileName(5, u"short.txt").ResidentData({1, 2, 3}).End();
    RecordBuilder longFile(1, 0);  // its attributes reach into the second sector
    longFile.FileName(5, u"long.txt").ResidentData(std::vector<unsigned char>(700, 0x5A)).End();
    RecordBuilder broken(2, 0);  // an attribute of length 0 breaks the chain before any end marker
    broken.FileName(5, u"broken.txt").ResidentData({4}).Attribute(0x40, 0);
    const MftImage whole = ImageOf({shortFile.OnDisk(), longFile.OnDisk(), broken.OnDisk()});
    std::vector<unsigned char> buffer(whole.data(), whole.data() + 3 * 1024);
    for (size_t r = 0; r < 3; ++r) ApplyFixups(buffer.data() + r * 1024, 1024);  // as the survey does first
    const std::vector<unsigned char> fixed = buffer;

    MftImage image;
    image.StartCompact(whole.size(), 1024);
    image.Lend(0, buffer.data(), buffer.size());
    for (uint64_t r = 0; r < 3; ++r) image.Keep(r * 1024);
    image.EndLoan(0);
    std::fill(buffer.begin(), buffer.end(), 0xEE);

    struct Expected {
        uint32_t keptBytes;
        uint16_t updateSequenceCount;  // the sector ends the kept bytes hold, and the check value
    };
    const Expected expected[] = {{static_cast<uint32_t>(shortFile.Next() + 8), 1},
                                 {static_cast<uint32_t>(longFile.Next() + 8), 2},
                                 {1024, 3}};
    ASSERT_GT(expected[1].keptBytes, 512u);
    EXPECT_EQ(image.KeptBytes(), uint64_t{expected[0].keptBytes} + expected[1].keptBytes + expected[2].keptBytes);
    for (size_t r = 0; r < 3; ++r) {
        const unsigned char* kept = image.RecordBytes(r * 1024);
        ASSERT_NE(kept, nullptr) << r;
        const unsigned char* record = fixed.data() + r * 1024;
        EXPECT_TRUE(std::equal(record, record + 6, kept)) << r;
        EXPECT_EQ(ReadU16(kept + 6), expected[r].updateSequenceCount) << r;
        EXPECT_TRUE(std::equal(record + 8, record + expected[r].keptBytes, kept + 8)) << r;
    }

    // Read as in a scan, each kept record gives what the whole record gives,
    // and putting its fix-ups back again leaves every kept byte as it was.
    std::vector<std::vector<unsigned char>> before;
    for (size_t r = 0; r < 3; ++r)
        before.emplace_back(image.RecordBytes(r * 1024), image.RecordBytes(r * 1024) + expected[r].keptBytes);
    MftImage wholeCopy = ImageOf({shortFile.OnDisk(), longFile.OnDisk(), broken.OnDisk()});
    MftRecordIndex index;
    const MftRecords inWhole{wholeCopy, 1024, index}, inCompact{image, 1024, index};
    const util::NameFilter everyName = util::NameFilter::FromUserText("*");
    auto read = [&](const MftRecords& records, uint64_t r) {
        return ReadFileRecord(records, nullptr, r * 1024, false, everyName, [] { return true; });
    };
    for (uint64_t r = 0; r < 3; ++r) {
        const FileRecordReading fromWhole = read(inWhole, r), fromKept = read(inCompact, r);
        ASSERT_EQ(fromKept.file.has_value(), fromWhole.file.has_value()) << r;
        if (fromWhole.file) {
            EXPECT_EQ(fromKept.file->Name, fromWhole.file->Name);
            EXPECT_EQ(fromKept.file->Size, fromWhole.file->Size);
        }
        FileData dataFromWhole, dataFromKept;
        ASSERT_TRUE(DecodeFileData(inWhole, r * 1024, nullptr, dataFromWhole, nullptr)) << r;
        ASSERT_TRUE(DecodeFileData(inCompact, r * 1024, nullptr, dataFromKept, nullptr)) << r;
        EXPECT_EQ(dataFromKept.ResidentData, dataFromWhole.ResidentData) << r;
    }
    ASSERT_TRUE(read(inCompact, 0).file);
    EXPECT_EQ(read(inCompact, 0).file->Name, "short.txt");
    for (size_t r = 0; r < 3; ++r)
        EXPECT_TRUE(std::equal(before[r].begin(), before[r].end(), image.RecordBytes(r * 1024))) << r;
}

// Records left on the disk are read again when asked for: inside a reading
// (of one file, on one thread) they are held until it closes, and read again
// by the next; outside any, once for as long as the image.
TEST(MftImage, RecordsReadAgainAreHeldByTheReadingThatAskedForThem) {
    RecordBuilder file(0, 0);
    file.FileName(5, u"left.txt").ResidentData({7}).End();
    const std::vector<unsigned char> onDisk = file.OnDisk();
    MftImage image;
    image.StartCompact(3 * 1024, 1024);
    for (uint64_t r = 0; r < 2; ++r) image.LeaveOnDisk(r * 1024);
    std::atomic<int> reads = 0;
    image.SetRecordSource([&](uint64_t, unsigned char* record) {
        ++reads;
        std::copy(onDisk.begin(), onDisk.end(), record);
        ApplyFixups(record, 1024);
        return true;
    });

    {
        const MftImage::RecordsInUse reading(image);
        const unsigned char* first = image.RecordBytes(0);
        ASSERT_NE(first, nullptr);
        {
            const MftImage::RecordsInUse nested(image);  // the outer reading holds what it reads
            EXPECT_EQ(image.RecordBytes(0), first);
            EXPECT_NE(image.RecordBytes(1024), nullptr);
        }
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(ReadRecordHeader(first).Number, 0u);  // still held after the nested reading closed
        // Another thread's reading holds records of its own.
        std::thread([&] {
            const MftImage::RecordsInUse other(image);
            EXPECT_NE(image.RecordBytes(0), nullptr);
        }).join();
        EXPECT_EQ(reads, 3);
    }
    {
        const MftImage::RecordsInUse next(image);
        EXPECT_NE(image.RecordBytes(0), nullptr);
        EXPECT_EQ(reads, 4);  // given back by the reading before
    }
    const unsigned char* held = image.RecordBytes(0);
    EXPECT_EQ(image.RecordBytes(0), held);
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(image.RecordBytes(2 * 1024), nullptr);  // the spare record is none
}

}  // namespace
}  // namespace vantrel
