/*
 * Checks how raw MFT record bytes become a file's name, times and data. The tests follow the
 * decoding steps: saved sector ends are put back, the attributes are walked to note their offsets
 * in an AttributeSpots, readers take fields at those offsets, and run lists turn into clusters.
 * DecodeFileData is then checked as a whole on images made by ImageOf. Records come mostly from
 * RecordBuilder, and a test overwrites single bytes afterwards to damage them. Offsets count from
 * the record's start, and 0 in a spot means the attribute was not found.
 */
#include <gtest/gtest.h>

#include "scan/file_data.h"
#include "format/mft_record.h"
#include "format/run_list.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::ImageOf;
using test::RecordBuilder;

// The callback through which WalkAttributes asks whether to go on. A false answer makes the walk
// fail even on a sound record, so tests that judge the bytes alone pass this one.
auto Always = [] { return true; };

TEST(RecordSignature, OnlyTheFirstTwoBytesCount) {
    unsigned char a[4] = {'F', 'I', 'x', 'y'}, b[4] = {'F', 'J', 'L', 'E'};
    EXPECT_TRUE(HasRecordSignature(a));
    EXPECT_FALSE(HasRecordSignature(b));
}

// Bytes 4-5 give the array's offset (0x30) and bytes 6-7 its count: 3 is the check value and two
// saved pairs. The pair at 0x32 goes to 510 and the one at 0x34 to 1022. The sector ends hold
// 0xEE, not the check value 0x0A0B, and are restored all the same.
TEST(ApplyFixups, RestoresSectorEnds) {
    std::vector<unsigned char> r(1024, 0xEE);
    r[4] = 0x30, r[5] = 0;
    r[6] = 3, r[7] = 0;
    r[0x30] = 0x0B, r[0x31] = 0x0A, r[0x32] = 0x22, r[0x33] = 0x11, r[0x34] = 0x44, r[0x35] = 0x33;
    ApplyFixups(r.data(), 1024);
    EXPECT_EQ(r[510], 0x22);
    EXPECT_EQ(r[511], 0x11);
    EXPECT_EQ(r[1022], 0x44);
    EXPECT_EQ(r[1023], 0x33);
    // The array itself stays as it was, so applying it again writes the same pairs. Callers may
    // therefore fix up a record twice.
    auto once = r;
    ApplyFixups(r.data(), 1024);
    EXPECT_EQ(r, once);
}

TEST(ApplyFixups, FourKibibyteRecordsHaveEightBlocks) {
    std::vector<unsigned char> r(4096, 0xEE);
    r[4] = 0x30, r[5] = 0;
    r[6] = 9, r[7] = 0;  // the check value and eight saved pairs
    for (int i = 1; i <= 8; ++i) r[0x30 + 2 * i] = static_cast<unsigned char>(i), r[0x31 + 2 * i] = 0x80;
    ApplyFixups(r.data(), 4096);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(r[512 * i - 2], i) << i;
        EXPECT_EQ(r[512 * i - 1], 0x80) << i;
    }
}

// The record lies between two 1024-byte guards, which must keep their 0xEE. An array at 0x3FE with
// three entries would end at 1028, past the record; the other cases have no pairs to restore, an
// offset far outside, or a count far too large. What happens to the record's own bytes is left
// open.
TEST(ApplyFixups, BadArraysChangeNothingOutsideTheRecord) {
    struct Case {
        uint16_t offset, count;
    } cases[] = {{0x30, 0}, {0x30, 1}, {0x3FE, 3}, {0xFFFF, 3}, {0x30, 0xFFFF}};
    for (const auto& c : cases) {
        std::vector<unsigned char> image(3072, 0xEE);
        unsigned char* r = image.data() + 1024;
        r[4] = c.offset & 0xFF, r[5] = c.offset >> 8, r[6] = c.count & 0xFF, r[7] = c.count >> 8;
        ApplyFixups(r, 1024);
        for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(image[i], 0xEE) << c.offset << "/" << c.count;
        for (size_t i = 2048; i < 3072; ++i) ASSERT_EQ(image[i], 0xEE) << c.offset << "/" << c.count;
    }
}

// Of the two names the later, long one must win over the short 8.3 name. The stray bytes given to
// End must not disturb the result.
TEST(WalkAttributes, FindsTheLastOfEachKind) {
    auto rec = RecordBuilder()
                   .StandardInformation(1)
                   .FileName(5, u"SHORT~1.TXT")
                   .FileName(5, u"a long name.txt")
                   .ResidentData({1, 2, 3})
                   .End(0x82, 0x79)
                   .OnDisk();
    AttributeSpots spots;
    ASSERT_TRUE(WalkAttributes(rec.data(), 1024, spots, Always));
    EXPECT_EQ(spots.StandardInformation, 0x38u);
    ASSERT_NE(spots.FileName, 0u);
    EXPECT_EQ(*FileNameAt(rec.data(), 1024, spots.FileName), "a long name.txt");
    EXPECT_NE(spots.Data, 0u);
    EXPECT_FALSE(spots.IsFolder());
}

TEST(WalkAttributes, EndMarkerEndsTheWalkWhateverFollowsIt) {
    // The Linux NTFS driver leaves zeros after the end marker; Windows leaves stray bytes.
    for (unsigned char after : {0x00, 0x82}) {
        auto rec = RecordBuilder().StandardInformation(1).FileName(5, u"x").End(after, after).OnDisk();
        AttributeSpots spots;
        EXPECT_TRUE(WalkAttributes(rec.data(), 1024, spots, Always)) << int(after);
    }
}

TEST(WalkAttributes, AbandonedCases) {
    AttributeSpots spots;
    // With length 0 the next attribute would be this one again, so the walk has to give up instead
    // of looping.
    auto zeroLength = RecordBuilder().Attribute(0x10, 0).OnDisk();
    EXPECT_FALSE(WalkAttributes(zeroLength.data(), 1024, spots, Always));
    auto outside = RecordBuilder().StandardInformation(1).OnDisk();
    outside[0x14] = 0x00, outside[0x15] = 0x04;  // first attribute at 1024
    EXPECT_FALSE(WalkAttributes(outside.data(), 1024, spots, Always));
    auto runsOff = RecordBuilder().StandardInformation(1).End().OnDisk();
    // The length becomes 0x3F0, which puts the next header at 0x38 + 0x3F0 = 1064 in a record of
    // 1024 bytes.
    runsOff[0x38 + 4] = 0xF0, runsOff[0x38 + 5] = 0x03;  // the next header would begin past the record
    EXPECT_FALSE(WalkAttributes(runsOff.data(), 1024, spots, Always));
    auto fine = RecordBuilder().StandardInformation(1).End().OnDisk();
    EXPECT_FALSE(WalkAttributes(fine.data(), 1024, spots, [] { return false; }));  // stopped
}

TEST(WalkAttributes, FolderRecordsAreSeen) {
    auto rec = RecordBuilder().StandardInformation(1).FileName(5, u"Docs").IndexRoot().Attribute(0xB0, 0x28).OnDisk();
    AttributeSpots spots;
    ASSERT_TRUE(WalkAttributes(rec.data(), 1024, spots, Always));
    EXPECT_TRUE(spots.IsFolder());
}

// A reference names its record while the sequence numbers agree, or once
// the record was freed and counted up by one (wrapping past 0xFFFF to 1).
TEST(FileReference, SequenceRule) {
    // A record at 8 still answers to reference 7 while it is free, but not once it is in use,
    // since it then holds another file. The wrap goes from 0xFFFF to 1 and skips 0, so a free
    // record at 0 does not match.
    struct Case {
        uint16_t reference, record;
        bool inUse, names;
    } cases[] = {
        {7, 7, true, true},   {7, 7, false, true},  {7, 8, false, true},  {7, 8, true, false},
        {7, 9, false, false}, {7, 6, false, false}, {0xFFFF, 1, false, true}, {0xFFFF, 0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SequenceStillNames(c.reference, c.record, c.inUse), c.names) << c.reference << " " << c.record;
    // The record number fills all 48 low bits and the sequence the 16 above them, so a mask or
    // shift that is off by one digit would show.
    const uint64_t reference = MakeReference(0x123456789ABC, 0xBEEF);
    EXPECT_EQ(ReferenceRecord(reference), 0x123456789ABCull);
    EXPECT_EQ(ReferenceSequence(reference), 0xBEEF);
}

TEST(FieldReaders, NamesParentsTimes) {
    auto rec = RecordBuilder(42)
                   .StandardInformation(0x01D5000011112222)
                   .FileName(0x123456789ABC, u"r\u00e9sum\u00e9 \U0001F600 \xD800x.doc", 777)
                   .End()
                   .OnDisk();
    // The spots are offsets, and the fixups change just the last two bytes of every 512, so spots
    // found before ApplyFixups still hold after it.
    AttributeSpots spots;
    ASSERT_TRUE(WalkAttributes(rec.data(), 1024, spots, Always));
    ApplyFixups(rec.data(), 1024);
    const RecordHeader header = ReadRecordHeader(rec.data());
    EXPECT_EQ(header.Number, 42u);
    EXPECT_EQ(header.FirstAttribute, 0x38u);
    EXPECT_EQ(header.AllocatedSize, 1024u);
    EXPECT_TRUE(header.IsBase());
    EXPECT_EQ(ReferenceRecord(*ParentReferenceAt(rec.data(), 1024, spots.FileName)), 0x123456789ABCull);
    EXPECT_EQ(StandardTimesAt(rec.data(), 1024, spots.StandardInformation)->Created, 0x01D5000011112222);
    EXPECT_EQ(FileNameTimesAt(rec.data(), 1024, spots.FileName)->Created, 777);
#ifndef _WIN32
    // The emoji is a surrogate pair in UTF-16 and becomes one character; the lone 0xD800 has no
    // partner and becomes U+FFFD instead of spoiling the whole name.
    EXPECT_EQ(*FileNameAt(rec.data(), 1024, spots.FileName), "r\u00e9sum\u00e9 \U0001F600 \uFFFDx.doc");
#endif
}

TEST(FieldReaders, NameRunningPastTheRecordIsMissing) {
    auto rec = RecordBuilder().Attribute(0x10, 0x300).FileName(5, u"abcdefgh").OnDisk();
    // The 0x300-byte filler puts the name attribute at 824. Its name begins at 914, and 510 more
    // bytes would end at 1424. At offset 1000 even the length byte, 0x58 further on, lies outside
    // the record.
    uint32_t f = 0x38 + 0x300;
    rec[f + 0x58] = 255;  // 510 bytes of name from f + 0x5A run past 1024
    EXPECT_FALSE(FileNameAt(rec.data(), 1024, f));
    EXPECT_FALSE(FileNameAt(rec.data(), 1024, 1000));
    EXPECT_FALSE(DataSizeAt(rec.data(), 1024, 1016));
}

// Runs written as "LCN=length" and "sparse=length", for compact tables.
std::vector<std::string> Lines(const RunList& runs) {
    std::vector<std::string> out;
    for (const DataRun& r : runs)
        out.push_back((r.Sparse ? std::string("sparse") : std::to_string(r.Lcn)) + "=" + std::to_string(r.Length));
    return out;
}

// Decodes a list placed at 0x100 of a zeroed record, so the decoder works with an offset and a
// limit as it does in a real record.
std::vector<std::string> Runs(std::vector<unsigned char> list) {
    std::vector<unsigned char> record(1024, 0);
    std::copy(list.begin(), list.end(), record.begin() + 0x100);
    return Lines(DecodeRunList(record.data(), 0x100, 1024, [] {}));
}

// A run's first byte holds the size of its length field in the low digit and of its offset field
// in the high one. The offset is signed and counts from the previous run's cluster: 0x60 is 96,
// then 0xF0 is -16 and gives 80. A sparse run has no offset and leaves that base alone, so 32 + 16
// gives 48 after it.
TEST(RunList, Decoding) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        Lines lines;
    } cases[] = {
        {"one run", {0x21, 0x18, 0x34, 0x56, 0x00}, {"22068=24"}},
        {"two runs", {0x11, 0x30, 0x60, 0x21, 0x10, 0x00, 0x01, 0x00}, {"96=48", "352=16"}},
        {"negative offset", {0x11, 0x10, 0x60, 0x11, 0x08, 0xF0, 0x00}, {"96=16", "80=8"}},
        {"one-byte -1", {0x11, 0x01, 0x10, 0x11, 0x01, 0xFF, 0x00}, {"16=1", "15=1"}},
        {"two-byte -32768", {0x11, 0x01, 0x7F, 0x21, 0x01, 0x00, 0x80, 0x00}, {"127=1", "-32641=1"}},
        {"sparse run in the middle", {0x11, 0x04, 0x20, 0x01, 0x08, 0x11, 0x02, 0x10, 0x00},
         {"32=4", "sparse=8", "48=2"}},
        {"length field of 0 bytes ends", {0x11, 0x04, 0x20, 0x10, 0x05, 0x11, 0x01, 0x01, 0x00}, {"32=4"}},
        {"length beyond 32 bits", {0x15, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00}, {"5=4294967297"}},
        {"length beyond 64 bits counts 0", {0x19, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0x05, 0x00}, {"5=0"}},
        {"cluster beyond 32 bits", {0x51, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, {"4294967296=1"}},
        {"eight-byte negative offset", {0x81, 0x01, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
         {"16=1", "15=1"}},
        {"empty list", {0x00}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Runs(c.bytes), c.lines) << c.what;
}

// There is no 0 byte to end the list, so the limit must. Each run takes three bytes, and the 960
// bytes from 0x40 on make 320 runs.
TEST(RunList, ListThatNeverEndsStopsAtTheRecordEnd) {
    std::vector<unsigned char> record(1024, 0x11);  // every byte a run header of 1+1
    auto lines = DecodeRunList(record.data(), 0x40, 1024, [] {});
    EXPECT_EQ(lines.size(), (1024 - 0x40) / 3);
}

MftRecords Records(MftImage& image) {
    static const MftRecordIndex kInRecordOrder;
    return MftRecords{image, 1024, kInRecordOrder};
}

TEST(DecodeFileData, ResidentData) {
    std::vector<unsigned char> value(37);
    for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<unsigned char>(i * 7);
    auto image = ImageOf({RecordBuilder().FileName(5, u"a").ResidentData(value).End().OnDisk()});
    FileData file;
    ASSERT_TRUE(DecodeFileData(Records(image), 0, nullptr, file, nullptr));
    EXPECT_TRUE(file.Resident);
    EXPECT_EQ(file.Size, 37);
    EXPECT_EQ(file.ResidentData, value);
    EXPECT_TRUE(file.Runs.empty());
}

// The size comes from the attribute, not from the runs: two clusters from 64 on hold the 5000
// bytes. The last argument is called repeatedly during decoding, and may be null as in the other
// tests.
TEST(DecodeFileData, NonResidentDataWinsOverAResidentValue) {
    auto image = ImageOf({RecordBuilder()
                              .FileName(5, u"a")
                              .ResidentData({9, 9})
                              .NonResidentData(5000, {0x11, 0x02, 0x40, 0x00})
                              .End()
                              .OnDisk()});
    FileData file;
    int pumps = 0;
    ASSERT_TRUE(DecodeFileData(Records(image), 0, nullptr, file, [&] { ++pumps; }));
    EXPECT_FALSE(file.Resident);
    EXPECT_EQ(file.Size, 5000);
    EXPECT_EQ(Lines(file.Runs), (std::vector<std::string>{"64=2"}));
    EXPECT_GT(pumps, 3);
}

TEST(DecodeFileData, NoDataOrBadPlaces) {
    FileData file;
    // A leftover size must not survive: a file without data reports 0.
    file.Size = 99;
    auto image = ImageOf({RecordBuilder().FileName(5, u"a").End().OnDisk()});
    ASSERT_TRUE(DecodeFileData(Records(image), 0, nullptr, file, nullptr));
    EXPECT_EQ(file.Size, 0);
    EXPECT_TRUE(file.Runs.empty());
    EXPECT_FALSE(DecodeFileData(Records(image), 1024, nullptr, file, nullptr));  // the spare bytes are no record
    // Adding the record size to this offset wraps round to 0, so a bounds check made by plain
    // addition would let it through.
    EXPECT_FALSE(DecodeFileData(Records(image), ~uint64_t{1023}, nullptr, file, nullptr));
    EXPECT_FALSE(DecodeFileData(Records(image), 100, nullptr, file, nullptr));
}

// A value length that leaves the record does not make decoding fail; the file just counts as
// having no data.
TEST(DecodeFileData, ResidentValuePastTheRecordIsNoData) {
    auto rec = RecordBuilder().FileName(5, u"a").ResidentData({1, 2, 3, 4}).End().OnDisk();
    AttributeSpots spots;
    ASSERT_TRUE(WalkAttributes(rec.data(), 1024, spots, Always));
    rec[spots.Data + 0x10] = 0xFF, rec[spots.Data + 0x11] = 0xFF;  // 65535 bytes
    auto image = ImageOf({rec});
    FileData file;
    ASSERT_TRUE(DecodeFileData(Records(image), 0, nullptr, file, nullptr));
    EXPECT_EQ(file.Size, 0);
}

}  // namespace
}  // namespace vantrel
