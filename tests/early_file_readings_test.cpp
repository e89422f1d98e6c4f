// Step 4's readings taken while the MFT is still being read: a few records
// at a time, only those the survey has listed, each as Step 4 would read it.
#include <gtest/gtest.h>

#include "ntfs/early_file_readings.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

const std::vector<unsigned char> kNoRecord(1024, 0);

// Deleted files 1 ("a.txt"), 2 ("b.doc", which the mask leaves out) and 4
// ("c.txt"), file 3 in use, and deleted file 5 whose name lies in the
// extension record its attribute list names.
MftImage FourDeletedFiles() {
    return ImageOf({kNoRecord,
                    RecordBuilder(1, 0).FileName(5, u"a.txt").ResidentData({1, 2, 3}).End().OnDisk(),
                    RecordBuilder(2, 0).FileName(5, u"b.doc").ResidentData({4}).End().OnDisk(),
                    RecordBuilder(3, 0x01).FileName(5, u"kept.txt").ResidentData({5}).End().OnDisk(),
                    RecordBuilder(4, 0).FileName(5, u"c.txt").ResidentData({6, 7}).End().OnDisk(),
                    RecordBuilder(5, 0).AttributeList({{0x30, 0, 6}, {0x80, 0, 6}}).End().OnDisk(),
                    RecordBuilder(6, 0).BaseRecord(5).FileName(5, u"spread.txt").ResidentData({8}).End().OnDisk()});
}

TEST(EarlyFileReadings, ReadsWhatTheSurveyListedAsStepFourWould) {
    MftImage image = FourDeletedFiles();
    MftRecordIndex index;
    index.UseRecordOrder();
    MftSurvey survey(image, 1024, index);
    const MftRecords records{image, 1024, index};
    const platform::NameFilter mask = platform::NameFilter::FromUserText("*.txt");
    EarlyFileReadings early(survey, records, mask);

    EXPECT_FALSE(early.ReadSome(8));  // nothing listed yet
    survey.TakeUpTo(3 * 1024);        // records 0 to 2
    EXPECT_TRUE(early.ReadSome(1));
    EXPECT_EQ(early.Count(), 1u);
    EXPECT_TRUE(early.ReadSome(8));
    EXPECT_EQ(early.Count(), 2u);
    EXPECT_FALSE(early.ReadSome(8));
    survey.TakeUpTo(image.size());
    EXPECT_TRUE(early.ReadSome(8));
    ASSERT_EQ(survey.UnusedFileRecords(), (std::vector<uint64_t>{1024, 2048, 4096, 5120}));
    ASSERT_EQ(early.Count(), 4u);

    ASSERT_TRUE(early.At(0).reading.file);
    EXPECT_EQ(early.At(0).reading.file->Name, "a.txt");
    EXPECT_EQ(early.At(0).reading.file->Size, 3);
    EXPECT_EQ(early.At(0).reading.parentReference & 0xFFFFFFFFFFFFull, 5u);
    EXPECT_TRUE(early.At(1).reading.counted);  // examined, and left out by the mask
    EXPECT_FALSE(early.At(1).reading.file);
    ASSERT_TRUE(early.At(2).reading.file);
    EXPECT_EQ(early.At(2).reading.file->Name, "c.txt");
    // The record with an attribute list is left to Step 4, which reads its parts.
    EXPECT_TRUE(early.At(3).leftToCaller);
    EXPECT_FALSE(early.At(3).reading.counted);
    const FileRecordReading spread = ReadFileRecord(records, nullptr, 5120, false, mask, [] { return true; });
    ASSERT_TRUE(spread.file);
    EXPECT_EQ(spread.file->Name, "spread.txt");
}

}  // namespace
}  // namespace vantrel
