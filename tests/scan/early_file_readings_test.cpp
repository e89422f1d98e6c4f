// Step 4's readings taken while the MFT is still being read: a few records
// at a time, only those the survey has listed, each as Step 4 would read it.
#include <gtest/gtest.h>

#include "scan/early_file_readings.h"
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

// An image in record order with its survey and early readings, as Step 2 holds them.
struct SurveyedImage {
    SurveyedImage(MftImage bytes, const char* mask)
        : image(std::move(bytes)), filter(util::NameFilter::FromUserText(mask)) {
        index.UseRecordOrder();
    }
    MftImage image;
    MftRecordIndex index;
    MftSurvey survey{image, 1024, index};
    const MftRecords records{image, 1024, index};
    const util::NameFilter filter;
    EarlyFileReadings early{survey, records, filter};
};

TEST(EarlyFileReadings, ReadsWhatTheSurveyListedAsStepFourWould) {
    SurveyedImage surveyed(FourDeletedFiles(), "*.txt");
    const MftImage& image = surveyed.image;
    MftSurvey& survey = surveyed.survey;
    EarlyFileReadings& early = surveyed.early;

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

    const RecordReadingAhead first = early.Take(0);
    ASSERT_TRUE(first.reading.file);
    EXPECT_EQ(first.reading.file->Name, "a.txt");
    EXPECT_EQ(first.reading.file->Size, 3);
    EXPECT_EQ(first.reading.parentReference & 0xFFFFFFFFFFFFull, 5u);
    const RecordReadingAhead second = early.Take(1);
    EXPECT_TRUE(second.reading.counted);  // examined, and left out by the mask
    EXPECT_FALSE(second.reading.file);
    const RecordReadingAhead third = early.Take(2);
    ASSERT_TRUE(third.reading.file);
    EXPECT_EQ(third.reading.file->Name, "c.txt");
    // The record with an attribute list is left to Step 4, which reads its parts.
    const RecordReadingAhead fourth = early.Take(3);
    EXPECT_TRUE(fourth.leftToCaller);
    EXPECT_FALSE(fourth.reading.counted);
    const FileRecordReading spread =
        ReadFileRecord(surveyed.records, nullptr, 5120, false, surveyed.filter, [] { return true; });
    ASSERT_TRUE(spread.file);
    EXPECT_EQ(spread.file->Name, "spread.txt");
}

// Readings kept in blocks of a few hundred: read in uneven batches and taken
// in order, every one is the reading of its own record, across the blocks'
// edges and after the blocks taken are given back.
TEST(EarlyFileReadings, KeepsEveryReadingAcrossItsBlocks) {
    constexpr int kFiles = 700;
    std::vector<std::vector<unsigned char>> records{kNoRecord};
    for (int n = 1; n <= kFiles; ++n) {
        const std::string name = "f" + std::to_string(n) + ".txt";
        records.push_back(RecordBuilder(static_cast<uint32_t>(n), 0)
                              .FileName(5, std::u16string(name.begin(), name.end()))
                              .ResidentData({1})
                              .End()
                              .OnDisk());
    }
    SurveyedImage surveyed(ImageOf(records), "*");
    EarlyFileReadings& early = surveyed.early;

    surveyed.survey.TakeUpTo(surveyed.image.size());
    while (early.ReadSome(7)) {
    }
    ASSERT_EQ(early.Count(), static_cast<size_t>(kFiles));
    for (size_t n = 0; n < early.Count(); ++n) {
        const RecordReadingAhead taken = early.Take(n);
        ASSERT_TRUE(taken.reading.file) << n;
        EXPECT_EQ(taken.reading.file->Name, "f" + std::to_string(n + 1) + ".txt");
    }
}

}  // namespace
}  // namespace vantrel
