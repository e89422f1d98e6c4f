// The survey of the MFT image: what it lists and notes as the records come
// in, and that a record's attributes are read with its fix-ups put back.
#include <gtest/gtest.h>

#include "scan/deleted_file_scan.h"
#include "scan/mft_survey.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

const std::vector<unsigned char> kNoRecord(1024, 0);

// Steps 3 and 4 over the session's image of 1 KiB records, deleted files alone.
void ListDeletedFiles(ScanSession& session) {
    SelectedPartition partition{"0", PartitionGeometry{0, 1 << 20, 512, 4096, 1024}};
    ScanEvents silent;
    SectorAccess noDisks{platform::DriveMap{}};  // an image alone is scanned: nothing is read
    DeletedFileScan scan(noDisks, silent);
    ScanOptions options;
    options.ShowAllFiles = false;
    scan.ScanImage(partition, options, session);
}

// Folder 7 ("Docs"), whose $INDEX_ROOT header begins at 504: the last two
// bytes of its length field are the first sector's last two bytes, which the
// disk holds in the update sequence. Deleted file 8 lies in it.
MftImage FolderAcrossTheSectorEnd() {
    RecordBuilder folder(7, 0x03);
    folder.FileName(5, u"Docs");
    folder.Attribute(0x40, static_cast<uint16_t>(504 - folder.Next()));
    folder.IndexRoot().End();
    const std::vector<unsigned char> folderOnDisk = folder.OnDisk();
    return ImageOf({kNoRecord, kNoRecord, kNoRecord, kNoRecord, kNoRecord, kNoRecord, kNoRecord, folderOnDisk,
                    RecordBuilder(8, 0).FileName(7, u"report.txt").ResidentData({1, 2, 3}).End().OnDisk(),
                    RecordBuilder(9, 0).BaseRecord(8).FileName(7, u"report.txt").End().OnDisk(),
                    RecordBuilder(10, 0x01).FileName(7, u"kept.txt").ResidentData({4}).End().OnDisk(),
                    RecordBuilder(11, 0).FileName(7, u"later.txt").ResidentData({5}).End().OnDisk()});
}

TEST(MftSurvey, ListsFoldersAndDeletedFilesAndNotesExtensionsAsTheRecordsComeIn) {
    MftImage image = FolderAcrossTheSectorEnd();
    const std::vector<unsigned char> lastRecordOnDisk(image.data() + 11 * 1024, image.data() + 12 * 1024);
    MftRecordIndex index;
    index.NoteExtension(8, 99);  // of an earlier survey: forgotten
    MftSurvey survey(image, 1024, index);
    survey.TakeUpTo(11 * 1024 + 1023);  // record 11 is not wholly there yet
    EXPECT_EQ(survey.Next(), 11u * 1024);
    EXPECT_EQ(survey.FolderRecords(), (std::vector<uint64_t>{7 * 1024}));
    EXPECT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{8 * 1024}));  // not the extension, not the one in use
    EXPECT_EQ(index.ExtensionsOf(8), (std::vector<uint64_t>{9}));
    EXPECT_TRUE(std::equal(lastRecordOnDisk.begin(), lastRecordOnDisk.end(), image.data() + 11 * 1024));

    survey.TakeUpTo(image.size());  // the spare record at the end is no record
    EXPECT_EQ(survey.Next(), 12u * 1024);
    EXPECT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{8 * 1024, 11 * 1024}));
    EXPECT_EQ(image.data()[11 * 1024 + 510], 0);  // fix-up put back
}

// Read as it lies on the disk, the folder's attribute length would reach
// past the record and the folder would be lost ("Folder 7"); with its fix-ups
// put back first, its file lands in "Docs".
TEST(MftSurvey, AttributesAreReadWithTheFixupsPutBack) {
    ScanSession session;
    session.Image = FolderAcrossTheSectorEnd();
    session.Index.UseRecordOrder();
    ListDeletedFiles(session);
    EXPECT_EQ(session.Results.FolderPaths(), (std::vector<std::string>{"0\\Docs\\"}));
    EXPECT_NE(session.Results.Find("0\\Docs\\", "report.txt"), nullptr);
    EXPECT_NE(session.Results.Find("0\\Docs\\", "later.txt"), nullptr);
}

// A compact image, surveyed while a read's buffer is lent to it, keeps the
// volume's records among the first sixteen, the folders, the deleted files
// and the extension records, and nothing else; once the buffer holds other bytes, a
// scan of the image still finds the deleted file in its folder.
TEST(MftSurvey, ACompactImageKeepsWhatTheResultsNeedOnceTheReadsBufferIsReused) {
    std::vector<std::vector<unsigned char>> records(16, kNoRecord);
    records[3] = RecordBuilder(3, 0x01).FileName(5, u"$Volume").End().OnDisk();
    records.push_back(RecordBuilder(16, 0x03).FileName(5, u"Docs").IndexRoot().End().OnDisk());
    records.push_back(RecordBuilder(17, 0x01).FileName(16, u"kept.txt").ResidentData({1}).End().OnDisk());
    records.push_back(RecordBuilder(18, 0).FileName(16, u"gone.txt").ResidentData({2, 3}).End().OnDisk());
    records.push_back(RecordBuilder(19, 0).BaseRecord(18).FileName(16, u"gone.txt").End().OnDisk());
    const MftImage whole = ImageOf(records);
    std::vector<unsigned char> buffer(whole.data(), whole.data() + whole.size() - 1024);

    ScanSession session;
    session.Image.StartCompact(whole.size(), 1024);
    session.Index.UseRecordOrder();
    session.Image.Lend(0, buffer.data(), buffer.size());
    MftSurvey survey(session.Image, 1024, session.Index);
    survey.TakeUpTo(whole.size());
    session.Image.EndLoan(0);
    std::fill(buffer.begin(), buffer.end(), 0xEE);

    EXPECT_EQ(survey.FolderRecords(), (std::vector<uint64_t>{16 * 1024}));
    EXPECT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{18 * 1024}));
    EXPECT_EQ(session.Index.ExtensionsOf(18), (std::vector<uint64_t>{19}));
    // Each kept record holds the record's bytes, fix-ups put back, up to its
    // end marker (its update sequence count aside: the image's own test
    // checks that).
    for (uint64_t number : {3, 16, 18, 19}) {
        const unsigned char* record = session.Image.RecordBytes(number * 1024);
        ASSERT_NE(record, nullptr) << number;
        std::vector<unsigned char> fixed(whole.data() + number * 1024, whole.data() + (number + 1) * 1024);
        ApplyFixups(fixed.data(), 1024);
        uint32_t marker = ReadU16(fixed.data() + 0x14);
        auto walk = ForEachAttribute(fixed.data(), 1024, [&](uint32_t a) {
            marker = a + ReadU32(&fixed[a + 4]);
            return true;
        });
        ASSERT_EQ(walk, AttributeWalkEnd::EndMarker) << number;
        EXPECT_TRUE(std::equal(fixed.begin(), fixed.begin() + 6, record)) << number;
        EXPECT_TRUE(std::equal(fixed.begin() + 8, fixed.begin() + marker + 4, record + 8)) << number;
    }
    for (uint64_t number : {0, 17, 20})  // no record; a file in use; the spare record
        EXPECT_EQ(session.Image.RecordBytes(number * 1024), nullptr) << number;
    EXPECT_LT(session.Image.KeptBytes(), 4u * 1024 / 3);
    ListDeletedFiles(session);
    const FoundFile* gone = session.Results.Find("0\\Docs\\", "gone.txt");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->Size, 2);
}

}  // namespace
}  // namespace vantrel
