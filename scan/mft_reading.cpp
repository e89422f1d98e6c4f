#include "scan/mft_reading.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "disk/background_reads.h"
#include "format/mft_record.h"

namespace vantrel {
namespace {

// How long the scan may go without a poll while it waits for reads, and how
// many records it reads for Step 4 between looks at the reads.
constexpr std::chrono::milliseconds kLongestWithoutPoll{20};
constexpr size_t kRecordsBetweenLooks = 64;

}  // namespace

MftReadPlan PlanMftReads(const MftLocation& location, const PartitionGeometry& g, bool compactWanted) {
    MftReadPlan plan;
    plan.MftBytes = location.Bytes;
    const uint32_t recordSize = g.BytesPerRecord;
    struct Stretch {
        int64_t lcn;
        uint64_t imageOffset, bytes;
    };
    std::vector<Stretch> stretches;
    using Piece = MftReadPlan::Piece;
    constexpr size_t kNothingToRead = MftReadPlan::kNothingToRead;
    uint64_t vcn = 0, described = 0;
    for (const DataRun& run : location.Runs) {
        const uint64_t offset = g.ClustersToBytes(vcn);
        vcn += run.Length;
        if (offset >= location.Bytes) break;
        const uint64_t bytes = std::min(g.ClustersToBytes(run.Length), location.Bytes - offset);
        if (run.Sparse) plan.Pieces.push_back(Piece{offset, bytes, kNothingToRead});
        else stretches.push_back(Stretch{run.Lcn, offset, bytes});
        described = offset + bytes;
    }
    if (described < location.Bytes)
        plan.Pieces.push_back(Piece{described, location.Bytes - described, kNothingToRead});

    auto byLcn = [](const Stretch& a, const Stretch& b) { return a.lcn < b.lcn; };
    const bool recordsWithinStretches = std::all_of(stretches.begin(), stretches.end(), [&](const Stretch& s) {
        return s.imageOffset % recordSize == 0 && s.bytes % recordSize == 0;
    });
    plan.Compact = compactWanted && recordSize != 0 && recordsWithinStretches &&
                   std::is_sorted(stretches.begin(), stretches.end(), byLcn);
    std::sort(stretches.begin(), stretches.end(), byLcn);

    for (const Stretch& s : stretches)
        for (uint64_t at = 0; at < s.bytes;) {
            const uint64_t take = std::min<uint64_t>(plan.Compact ? kCompactMftReadBytes : kMftReadBytes, s.bytes - at);
            const uint64_t volumeByte = g.ClustersToBytes(static_cast<uint64_t>(s.lcn)) + at;
            plan.Pieces.push_back(Piece{s.imageOffset + at, take, plan.Reads.size()});
            plan.Reads.push_back(MftReadPlan::Read{volumeByte, s.imageOffset + at, take});
            plan.BytesAfterRead.push_back((plan.BytesAfterRead.empty() ? 0 : plan.BytesAfterRead.back()) + take);
            plan.LargestRead = std::max(plan.LargestRead, take);
            at += take;
        }
    std::sort(plan.Pieces.begin(), plan.Pieces.end(),
              [](const Piece& a, const Piece& b) { return a.ImageOffset < b.ImageOffset; });
    return plan;
}

namespace {

// Where a compact image finds an existing file's record it left on the disk:
// read again where the plan read it, its fix-ups put back.
MftImage::RecordSource ReadAgainFromTheDisk(const MftReadPlan& plan, const PartitionReader& reader) {
    std::vector<MftReadPlan::Read> reads = plan.Reads;
    std::sort(reads.begin(), reads.end(),
              [](const MftReadPlan::Read& a, const MftReadPlan::Read& b) { return a.ImageOffset < b.ImageOffset; });
    return [reads = std::move(reads), reader = PartitionReader(reader)](uint64_t position, unsigned char* record) mutable {
        const uint32_t recordSize = reader.Geometry().BytesPerRecord;
        const uint64_t sector = reader.Geometry().BytesPerSector;
        auto after = std::upper_bound(reads.begin(), reads.end(), position,
                                      [](uint64_t p, const MftReadPlan::Read& r) { return p < r.ImageOffset; });
        if (after == reads.begin() || recordSize == 0 || sector == 0) return false;
        const MftReadPlan::Read& read = *(after - 1);
        if (position + recordSize > read.ImageOffset + read.Bytes) return false;
        // The sectors that hold the record (a record may begin inside a sector larger than it).
        const uint64_t at = read.VolumeByte + (position - read.ImageOffset);
        const uint64_t first = at / sector * sector;
        std::vector<unsigned char> sectors(static_cast<size_t>((at + recordSize - first + sector - 1) / sector * sector));
        if (!reader.ReadBytes(first, sectors.data(), sectors.size())) return false;
        std::memcpy(record, sectors.data() + (at - first), recordSize);
        if (!HasRecordSignature(record)) return false;
        ApplyFixups(record, recordSize);
        return true;
    };
}

// A record that lies, whole or in part, on sectors the drive could not read
// holds zeros there, not what the volume wrote: it is no record for the scan
// (its signature is taken away) and is told as unreadable where the MFT is
// reported, never decoded from the zeros. bytes: what the read put in memory.
void ForgetRecordsOnUnreadableSectors(const PartitionReader& reader, const MftReadPlan::Read& read, unsigned char* bytes) {
    const uint32_t recordSize = reader.Geometry().BytesPerRecord;
    if (recordSize == 0) return;
    for (const PartitionStretch& bad : reader.UnreadableWithin(read.VolumeByte, read.Bytes)) {
        const uint64_t from = read.ImageOffset + (bad.Offset - read.VolumeByte), to = from + bad.Length;
        // The records of the image that begin inside this read and meet the stretch.
        for (uint64_t record = std::max(from / recordSize * recordSize, read.ImageOffset); record < to;
             record += recordSize)
            if (record + 2 <= read.ImageOffset + read.Bytes) std::memset(bytes + (record - read.ImageOffset), 0, 2);
    }
}

}  // namespace

void ReadMft(const MftReadPlan& plan, PartitionReader& reader, MftImage& image, MftSurvey& survey,
             EarlyFileReadings* early, ScanPacer& pacer, const std::function<void()>& afterSurvey) {
    const uint32_t recordSize = reader.Geometry().BytesPerRecord;
    const bool compact = plan.Compact;
    const std::vector<MftReadPlan::Read>& planned = plan.Reads;
    constexpr size_t kNothingToRead = MftReadPlan::kNothingToRead;
    image.clear();
    // A skip or a stop before the first read leaves the whole image zero.
    const size_t readsToAsk = pacer.Pump() ? planned.size() : 0;

    // The buffers a compact image's reads land in, read i in buffer i modulo
    // their count.
    platform::ImageBytes buffers;
    const uint64_t bufferBytes = plan.LargestRead;
    try {
        if (compact) buffers.resize(static_cast<size_t>(std::min(kMftReadBuffers, readsToAsk) * bufferBytes));
        if (compact) image.StartCompact(plan.MftBytes + recordSize, recordSize);
        if (compact) image.SetRecordSource(ReadAgainFromTheDisk(plan, reader));
        else image.WholeBytes().resize(static_cast<size_t>(plan.MftBytes + recordSize));  // filled below
    } catch (const std::exception&) {  // bad_alloc, length_error
        image.clear();
        return;
    }
    auto bufferOf = [&](size_t read) { return buffers.data() + (read % kMftReadBuffers) * bufferBytes; };
    if (!compact) {
        for (const MftReadPlan::Piece& piece : plan.Pieces)
            if (piece.Read == kNothingToRead) std::memset(image.data() + piece.ImageOffset, 0, piece.Bytes);
        std::memset(image.data() + plan.MftBytes, 0, recordSize);
    }

    // However the reads end (a stop, a skip, an exception), no loan outlives
    // the buffers, and the reads end before either.
    struct LoansEnd {
        MftImage& image;
        ~LoansEnd() { image.EndAllLoans(); }
    } loansEnd{image};
    BackgroundReads reads(reader);
    size_t asked = 0, done = 0, surveyed = 0;  // reads asked for, done, surveyed (and given back)
    // A whole image takes every read at once; a compact one as many as its
    // buffers hold beside the reads not yet surveyed. A failed read leaves zeros.
    auto askMore = [&] {
        for (; asked < readsToAsk && (!compact || asked < surveyed + kMftReadBuffers); ++asked)
            reads.Ask(planned[asked].VolumeByte, compact ? bufferOf(asked) : image.data() + planned[asked].ImageOffset,
                      static_cast<size_t>(planned[asked].Bytes));
    };
    auto takeDone = [&](size_t nowDone) {
        for (size_t i = done; i < nowDone; ++i)
            ForgetRecordsOnUnreadableSectors(reader, planned[i], compact ? bufferOf(i) : image.data() + planned[i].ImageOffset);
        for (; compact && done < nowDone; ++done)
            image.Lend(planned[done].ImageOffset, bufferOf(done), planned[done].Bytes);
        done = nowDone;
    };
    // Reads end in the order they were asked for: read n is done when n reads
    // are. A piece whose read was not done by the end counts as nothing read.
    size_t ready = 0;  // pieces in image order that are whole
    bool readsOver = false;
    auto isWhole = [&](const MftReadPlan::Piece& piece) {
        return piece.Read == kNothingToRead || piece.Read < done || readsOver;
    };
    auto surveyWhatIsWhole = [&] {
        while (ready < plan.Pieces.size() && isWhole(plan.Pieces[ready])) ++ready;
        survey.TakeUpTo(ready < plan.Pieces.size() ? plan.Pieces[ready].ImageOffset : plan.MftBytes);
        // Existing files are listed from their whole records before the buffers go back.
        if (early && early->ReadsBeforeBuffersEnd()) early->ReadSome(SIZE_MAX);
        for (; compact && surveyed < done && planned[surveyed].ImageOffset + planned[surveyed].Bytes <= survey.Next();
             ++surveyed)
            image.EndLoan(planned[surveyed].ImageOffset);
    };
    askMore();
    while (done < readsToAsk) {
        if (!pacer.Pump()) break;
        // While no further read is done, the files' records listed so far
        // are read for Step 4, a few at a time.
        const auto lookAgain = std::chrono::steady_clock::now() + kLongestWithoutPoll;
        while (early && reads.WaitForMore(done, std::chrono::milliseconds(0)) == done &&
               std::chrono::steady_clock::now() < lookAgain && early->ReadSome(kRecordsBetweenLooks)) {
        }
        const auto left = lookAgain - std::chrono::steady_clock::now();
        takeDone(reads.WaitForMore(done, std::max(std::chrono::milliseconds(0),
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(left))));
        if (done > 0)
            pacer.ShowPercent(static_cast<int64_t>(plan.BytesAfterRead[done - 1]), static_cast<int64_t>(plan.MftBytes));
        surveyWhatIsWhole();
        askMore();
        if (afterSurvey) afterSurvey();
    }
    takeDone(reads.Cancel());
    // What is not read stays zero: no record there.
    for (const MftReadPlan::Piece& piece : plan.Pieces)
        if (piece.Read != kNothingToRead && piece.Read >= done && !compact)
            std::memset(image.data() + piece.ImageOffset, 0, piece.Bytes);
    readsOver = true;
    surveyWhatIsWhole();
}

}  // namespace vantrel
