/*
 * Every phase finds its work by asking the RescueStatus for stretches of one status, and sends
 * each read through ReadInto, which fills the shared buffer, writes it to the image, records the
 * new status and reports to the caller. What one phase leaves behind is thus the work list of the
 * next, so the phases depend on the order in which Rescue runs them. A failed write or a refusal
 * by the callback sets stopped_, which is not reset: the copier does no more work after it.
 */
#include "imaging/rescue_copier.h"

#include <algorithm>

namespace vantrel {

// The letter is that of the status whose stretches the phase works off; Finished, or a value
// outside the enum, ends at kRescued.
char PhaseLetter(RescuePhase phase) {
    switch (phase) {
        case RescuePhase::Copying: return kNeverTried;
        case RescuePhase::Trimming: return kNotTrimmed;
        case RescuePhase::Scraping: return kNotScraped;
        case RescuePhase::Retrying: return kBadSector;
        case RescuePhase::Finished: break;
    }
    return kRescued;
}

RescueCopier::RescueCopier(RescueStatus& status, const RescueSettings& settings, SourceRead read, ImageWrite write,
                           AfterRead after)
    : status_(status), settings_(settings), read_(std::move(read)), write_(std::move(write)), after_(std::move(after)) {
    // Later code divides by the sector and block sizes, so neither may be 0. The sector size is
    // settled first because the other limits rest on it; a first skip of 0 would stay 0 however
    // often it doubled.
    settings_.SectorBytes = std::max<uint32_t>(settings_.SectorBytes, 1);
    settings_.BlockBytes = std::max(settings_.BlockBytes, settings_.SectorBytes);
    settings_.FirstSkip = std::max<uint64_t>(settings_.FirstSkip, settings_.SectorBytes);
    // Holds the largest read there is, one block, which is at least a sector.
    buffer_.resize(settings_.BlockBytes);
}

uint64_t RescueCopier::LargestSkip() const {
    if (settings_.LargestSkip > 0) return std::max(settings_.LargestSkip, settings_.FirstSkip);
    // The upper bound is raised to FirstSkip because std::clamp needs its bounds in order. With
    // the default FirstSkip, a source of 500,000,000,000 bytes gives 500,000,000, while one of
    // 10,000,000 gives 10,000, raised to 65536.
    return std::clamp<uint64_t>(status_.Size() / 1000, settings_.FirstSkip,
                                std::max<uint64_t>(settings_.FirstSkip, uint64_t{1} << 30));
}

RescueCopier::Outcome RescueCopier::ReadInto(uint64_t offset, size_t count, char failedStatus, bool timed,
                                             RescuePhase phase, int pass) {
    const auto start = std::chrono::steady_clock::now();
    ++reads_;
    const bool read = read_(offset, buffer_.data(), count);
    const auto took = std::chrono::steady_clock::now() - start;
    if (read) {
        // Written before the status changes: bytes count as rescued only once the image has them,
        // and after a failed write the stretch keeps its old status for a later run.
        if (!write_(offset, buffer_.data(), count, &writeError_)) {
            if (writeError_.empty()) writeError_ = "the image could not be written";
            stopped_ = true;
            return Outcome::Stop;
        }
        bytesRead_ += count;
        status_.Set(offset, count, kRescued);
    } else {
        status_.Set(offset, count, failedStatus);
    }
    // Asked once the status is set, so a stop here loses nothing of this read.
    if (!after_(phase, pass, offset + count)) {
        stopped_ = true;
        return Outcome::Stop;
    }
    if (!read) return Outcome::Failed;
    return timed && took > settings_.SlowRead ? Outcome::Slow : Outcome::Read;
}

// One block: up to the next multiple of the block size, so that the reads of
// a pass fall on the same boundaries as those of any other.
static size_t BlockFrom(uint64_t at, uint64_t end, uint32_t block) {
    // With 262144-byte blocks, a read from 300000 ends at 524288 and takes 224288 bytes.
    const uint64_t boundary = (at / block + 1) * block;
    return static_cast<size_t>(std::min(end, boundary) - at);
}

bool RescueCopier::CopyForward(const DriveStretch& area, bool skipping, int pass) {
    uint64_t at = area.Offset, skip = settings_.FirstSkip;
    while (const std::optional<DriveStretch> untried = status_.FirstWithin(at, area.End(), kNeverTried)) {
        at = untried->Offset;
        const size_t count = BlockFrom(at, untried->End(), settings_.BlockBytes);
        const Outcome outcome = ReadInto(at, count, kNotTrimmed, skipping, RescuePhase::Copying, pass);
        if (outcome == Outcome::Stop) return false;
        at += count;
        // Without skipping, even a failed block is followed by the very next one, so such a pass
        // leaves nothing untried in the area.
        if (outcome == Outcome::Read || !skipping) {
            skip = settings_.FirstSkip;
            continue;
        }
        // Past an error or a slow read, the next reads begin further on, and
        // further at each one that follows; what is passed over waits.
        at = at > UINT64_MAX - skip ? UINT64_MAX : at + skip;
        skip = std::min(skip * 2, LargestSkip());
    }
    return true;
}

bool RescueCopier::CopyBackward(const DriveStretch& area, int pass) {
    uint64_t at = area.End(), skip = settings_.FirstSkip;
    while (at > area.Offset) {
        const std::optional<DriveStretch> untried = status_.LastWithin(area.Offset, at, kNeverTried);
        if (!untried) break;
        const uint64_t end = untried->End();
        // The block is found from end - 1, the last untried byte, so that an end on a boundary
        // still gives a whole block: with 262144-byte blocks, end 524288 gives begin 262144, and
        // end 600000 gives 524288.
        const uint64_t begin = std::max(untried->Offset, end - 1 - (end - 1) % settings_.BlockBytes);
        const Outcome outcome = ReadInto(begin, static_cast<size_t>(end - begin), kNotTrimmed, true,
                                         RescuePhase::Copying, pass);
        if (outcome == Outcome::Stop) return false;
        at = begin;
        if (outcome == Outcome::Read) {
            skip = settings_.FirstSkip;
            continue;
        }
        // Held at 0, since the unsigned offset would otherwise wrap round to a huge one and the
        // loop would go on.
        at = at - std::min(at, skip);
        skip = std::min(skip * 2, LargestSkip());
    }
    return true;
}

bool RescueCopier::Trim(const DriveStretch& area) {
    const uint32_t sector = settings_.SectorBytes;
    uint64_t at = area.Offset;
    while (const std::optional<DriveStretch> failed = status_.FirstWithin(at, area.End(), kNotTrimmed)) {
        // Copies of the stretch's bounds, as the reads below change the status under it.
        uint64_t begin = failed->Offset, end = failed->End();
        // From the leading edge on, until a sector fails.
        while (begin < end) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(sector - begin % sector, end - begin));
            const Outcome outcome = ReadInto(begin, count, kBadSector, false, RescuePhase::Trimming, 1);
            if (outcome == Outcome::Stop) return false;
            begin += count;
            if (outcome == Outcome::Failed) break;
        }
        // From the trailing edge back, until a sector fails.
        while (end > begin) {
            // A partial sector at the end is read first: with 512-byte sectors, end 1300 gives
            // 1024, then 512.
            const uint64_t from = std::max(begin, end % sector ? end - end % sector : end - sector);
            const Outcome outcome =
                ReadInto(from, static_cast<size_t>(end - from), kBadSector, false, RescuePhase::Trimming, 1);
            if (outcome == Outcome::Stop) return false;
            end = from;
            if (outcome == Outcome::Failed) break;
        }
        // Of eight sectors, 0 to 7, with 2 and 5 bad, the edges took 0 to 2 and 7 to 5, so 3 and 4
        // wait for scraping. After a stop in the loops above, the middle is still kNotTrimmed.
        if (end > begin) status_.Set(begin, end - begin, kNotScraped);
        at = failed->End();
    }
    return true;
}

bool RescueCopier::SectorBySector(const DriveStretch& area, char from, RescuePhase phase, int pass) {
    const uint32_t sector = settings_.SectorBytes;
    uint64_t at = area.Offset;
    // The search goes on from where the last stretch ended, so no sector is read twice in one
    // call.
    while (const std::optional<DriveStretch> left = status_.FirstWithin(at, area.End(), from)) {
        for (at = left->Offset; at < left->End();) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(sector - at % sector, left->End() - at));
            if (ReadInto(at, count, kBadSector, false, phase, pass) == Outcome::Stop) return false;
            at += count;
        }
    }
    return true;
}

bool RescueCopier::Rescue(const std::vector<DriveStretch>& areas) {
    if (stopped_) return false;
    // Pass 1 runs forward with skips, pass 2 backward, pass 3 forward without skips; each covers
    // all areas before the next begins.
    for (int pass = 1; pass <= 3; ++pass)
        for (const DriveStretch& area : areas) {
            const bool done = pass == 2 ? CopyBackward(area, pass) : CopyForward(area, pass == 1, pass);
            if (!done) return false;
        }
    for (const DriveStretch& area : areas)
        if (!Trim(area)) return false;
    for (const DriveStretch& area : areas)
        if (!SectorBySector(area, kNotScraped, RescuePhase::Scraping, 1)) return false;
    for (int pass = 1; pass <= settings_.RetryPasses; ++pass) {
        // Each retry pass reads every bad sector once more: the ones still bad
        // are marked apart first, so a sector that fails is not read twice in a pass.
        for (const DriveStretch& area : areas)
            while (const std::optional<DriveStretch> bad = status_.FirstWithin(area.Offset, area.End(), kBadSector))
                status_.Set(bad->Offset, bad->Length, kNotScraped);
        // If this is stopped midway, the sectors not reached stay kNotScraped, and a later run on
        // the same status takes them up when scraping.
        for (const DriveStretch& area : areas)
            if (!SectorBySector(area, kNotScraped, RescuePhase::Retrying, pass)) return false;
    }
    return true;
}

}  // namespace vantrel
