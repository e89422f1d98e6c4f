// The survey of the MFT image: what it lists and notes as the records come
// in, and that a record's attributes are read with its fix-ups put back.
#include <gtest/gtest.h>

#include "frontend/unattended_front_end.h"
#include "ntfs/deleted_file_scan.h"
#include "ntfs/mft_survey.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

const std::vector<unsigned char> kNoRecord(1024, 0);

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
    const std::vector<unsigned char> lastRecordOnDisk(image.begin() + 11 * 1024, image.begin() + 12 * 1024);
    MftRecordIndex index;
    index.NoteExtension(8, 99);  // of an earlier survey: forgotten
    MftSurvey survey(image, 1024, index);
    survey.TakeUpTo(11 * 1024 + 1023);  // record 11 is not wholly there yet
    EXPECT_EQ(survey.Next(), 11u * 1024);
    EXPECT_EQ(survey.FolderRecords(), (std::vector<uint64_t>{7 * 1024}));
    EXPECT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{8 * 1024}));  // not the extension, not the one in use
    EXPECT_EQ(index.ExtensionsOf(8), (std::vector<uint64_t>{9}));
    EXPECT_TRUE(std::equal(lastRecordOnDisk.begin(), lastRecordOnDisk.end(), image.begin() + 11 * 1024));

    survey.TakeUpTo(image.size());  // the spare record at the end is no record
    EXPECT_EQ(survey.Next(), 12u * 1024);
    EXPECT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{8 * 1024, 11 * 1024}));
    EXPECT_EQ(image[11 * 1024 + 510], 0);  // fix-up put back
}

// Read as it lies on the disk, the folder's attribute length would reach
// past the record and the folder would be lost ("Folder 7"); with its fix-ups
// put back first, its file lands in "Docs".
TEST(MftSurvey, AttributesAreReadWithTheFixupsPutBack) {
    ScanSession session;
    session.Image = FolderAcrossTheSectorEnd();
    session.Index.UseRecordOrder();
    SelectedPartition partition{"0", PartitionGeometry{0, 1 << 20, 512, 4096, 1024}};
    UnattendedFrontEnd silent;
    MemoryFolderTree tree;
    ScanFlags flags;
    SectorAccess noDisks{platform::DriveMap{}};  // an image alone is scanned: nothing is read
    DeletedFileScan scan(noDisks, LanguageFile(), silent, silent, tree, flags);
    ScanOptions options;
    options.ShowAllFiles = false;
    scan.ScanImage(partition, options, session);
    EXPECT_EQ(session.Results.SectionNames(), (std::vector<std::string>{"0\\Docs\\"}));
    EXPECT_NE(session.Results.Find("0\\Docs\\", "report.txt"), nullptr);
    EXPECT_NE(session.Results.Find("0\\Docs\\", "later.txt"), nullptr);
}

}  // namespace
}  // namespace vantrel
