/*
 * Checks an imaging request, takes up an earlier map if there is one, and copies the source into
 * the image step by step. ImageDrive makes the checks and the RescueStatus; ImagingRun then hands
 * each step's areas to its copier, which reads the drive and writes the image through callbacks.
 * That one status is shared by the copier, the progress reports and the saved map. After each read
 * the run may save the map, report, or stop. Whichever way a run ends, it passes through Ended,
 * which saves the map a last time and settles the outcome.
 */
#include "imaging/drive_imaging.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/block_device.h"
#include "platform/native_path.h"
#include "restore/restore_destination.h"

#ifndef VANTREL_VERSION
// Must be a string literal: SaveMap joins it to the text before it at compile time.
#define VANTREL_VERSION "(version not set by the build)"
#endif

namespace vantrel {
namespace {

// 64 MiB, or 67,108,864 bytes. A map file above this is refused as one that cannot be read, so
// that a wrong file given as the map does not fill the memory.
constexpr uint64_t kLargestMapFile = uint64_t{64} << 20;

std::string LocalTime(std::time_t at) {
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&at));
    return text;
}

// With an error code passed in, a path that cannot be examined gives false and throws nothing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(platform::NativePath(path), ec);
}

// Whether the two paths name one file.
bool SameFile(const std::string& a, const std::string& b) {
    // equivalent() compares the files themselves, so two spellings or links of one file match. A
    // path with no file behind it gives false, which is why ImageDrive compares the two names as
    // text as well.
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(platform::NativePath(a), platform::NativePath(b), ec);
}

// Where a file to be written lies, measured against the whole drive read:
// an image on another partition of a failing drive is as bad as one on the
// partition imaged.
DestinationCheck CheckOutput(const SectorAccess& disks, const ImagingSource& source, uint64_t driveBytes,
                             const std::string& path) {
    const SectorAccess::Backing backing = disks.BackingOf(source.Drive);
    if (SameFile(path, backing.Path)) return {DestinationVerdict::OnSource, path + " is the drive being read"};
    SelectedPartition wholeDrive;
    wholeDrive.Drive = source.Drive;
    // Sectors of one byte make the sector count the byte count, so this partition covers the drive
    // to its last byte whatever its real sector size.
    wholeDrive.Geometry.BytesPerSector = 1;
    wholeDrive.Geometry.SectorCount = driveBytes;
    // The file may not exist yet, so its folder is what gets checked. A bare name such as
    // "disk.img" has no parent path, and "." stands for it.
    const std::filesystem::path folder = platform::NativePath(path).parent_path();
    DestinationCheck check = CheckRestoreDestination(disks, wholeDrive, platform::Utf8Path(folder.empty() ? "." : folder));
    if (check.Verdict == DestinationVerdict::OnSource) check.Reason = path + " would lie on the drive being read";
    return check;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[65536];
    // The last, short read sets the stream's fail state but still delivers bytes, so gcount is
    // asked too: a file of 70,000 bytes comes as 65,536 and then 4,464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (text.size() > kLargestMapFile) return std::nullopt;
    }
    return text;
}

// One run over an opened image. It holds references, so the request, status, progress and image
// must outlive it, and the copier's callbacks hold its address, so it must stay where it was
// built.
class ImagingRun {
public:
    ImagingRun(SectorAccess& disks, const ImagingRequest& request, ImagingProgress& progress, RescueStatus& status,
               platform::BlockDevice& image)
        : disks_(disks), request_(request), progress_(progress), status_(status), image_(image),
          copier_(status, request.Settings,
                  [this](uint64_t offset, void* buffer, size_t count) {
                      // The copier counts from the start of the source, the drive from its own
                      // start. For a partition at byte 1,048,576, position 4,096 is read at
                      // 1,052,672 of the drive and written at 4,096 of the image.
                      return disks_.ReadOnce(request_.Source.Drive, request_.Source.Offset + offset, buffer, count);
                  },
                  [this](uint64_t offset, const void* data, size_t count, std::string* error) {
                      if (image_.WriteAt(offset, data, count)) return true;
                      *error = "the image cannot be written (is its disk full?)";
                      return false;
                  },
                  [this](RescuePhase phase, int pass, uint64_t position) { return AfterRead(phase, pass, position); }),
          start_(std::chrono::steady_clock::now()), lastSave_(start_), startTime_(std::time(nullptr)) {}

    // Goes through the steps in order and leaves at the first that returns false. FindInImage must
    // come after the MFT step, since it reads the MFT from the image.
    ImagingOutcome Run() {
        ImagingOutcome outcome;
        const ImagingSource& source = request_.Source;
        const uint64_t size = status_.Size();
        if (!Step(ImagingStep::Tables, TableAndBootAreas(source)) ||
            !Step(ImagingStep::MftAndMirror, MftAreas(disks_, source)))
            return Ended(outcome);
        // The MFT is in the image now (as much of it as could be read): what
        // else to save first is read there, not asked of the drive again.
        std::vector<DriveStretch> unrescued;
        // Areas already given up as bad count here too: whatever is not rescued has no data in the
        // image to scan.
        for (const RescueMapArea& area : status_.AllAreas())
            if (area.Status != kRescued) unrescued.push_back(DriveStretch{area.Offset, area.Length});
        const ImageFindings found = FindInImage(request_.ImagePath, source, unrescued,
                                                [this] { return progress_.KeepGoing(); }, request_.ChooseFiles);
        outcome.DeletedFiles = found.DeletedFileCount;
        if (!progress_.KeepGoing()) {
            // The stop came during the scan, with no copier running to note it.
            copierStopped_ = true;
            return Ended(outcome);
        }
        if (!Step(ImagingStep::ClusterBitmaps, found.ClusterBitmaps) ||
            (request_.DeletedFilesFirst && !Step(ImagingStep::DeletedFiles, found.DeletedFiles)) ||
            !Step(ImagingStep::Everything, {DriveStretch{0, size}}))
            return Ended(outcome);
        outcome.Finished = true;
        return Ended(outcome);
    }

private:
    // Copies one step's areas. False means that the run must end: it was stopped, the image could
    // not be written, or the map could not be saved. The map is saved before mapError_ is looked
    // at, so a failed save ends the run here.
    bool Step(ImagingStep step, const std::vector<DriveStretch>& areas) {
        step_ = step;
        uint64_t bytes = 0;
        for (const DriveStretch& area : areas) bytes += area.Length;
        progress_.StepStarted(step, bytes);
        if (!progress_.KeepGoing()) {
            copierStopped_ = true;
            return false;
        }
        const bool done = copier_.Rescue(areas);
        // Set for a write error as well; Ended lets an error take precedence over it.
        if (!done) copierStopped_ = true;
        SaveMap(false);
        return done && mapError_.empty();
    }

    // The copier's callback after a read; returning false makes it stop. Phase, pass and position
    // are stored first because SaveMap and Report take them from the fields.
    bool AfterRead(RescuePhase phase, int pass, uint64_t position) {
        phase_ = phase;
        pass_ = pass;
        position_ = position;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastSave_ >= request_.MapInterval) SaveMap(false);
        // At most four reports a second, however fast the reads come.
        if (now - lastReport_ >= std::chrono::milliseconds(250)) {
            lastReport_ = now;
            progress_.Report(Report());
        }
        return mapError_.empty() && progress_.KeepGoing();
    }

    ImagingReport Report() const {
        ImagingReport r;
        r.Step = step_;
        r.Phase = phase_;
        r.Pass = pass_;
        r.Position = position_;
        r.Size = status_.Size();
        r.Rescued = status_.Bytes(kRescued);
        r.BadBytes = status_.Bytes(kBadSector);
        r.BadAreas = status_.Areas(kBadSector);
        // What is neither rescued nor given up: of 1,000 bytes with 900 rescued and 20 bad, 80 are
        // left.
        r.Unfinished = r.Size - r.Rescued - r.BadBytes;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // BytesRead covers this run alone, while Rescued may include earlier runs, so the speed is
        // not taken from Rescued. Until something has been read the speed is 0 and SecondsLeft
        // stays unset, which also avoids a division by zero.
        if (seconds > 0) r.BytesPerSecond = static_cast<double>(copier_.BytesRead()) / seconds;
        if (r.BytesPerSecond > 0) r.SecondsLeft = static_cast<double>(r.Unfinished) / r.BytesPerSecond;
        return r;
    }

    // The map, written whole beside itself and then put in its place: a run
    // cut off while it writes leaves the last map as it was.
    void SaveMap(bool finished) {
        lastSave_ = std::chrono::steady_clock::now();
        RescueMap map;
        map.CurrentPosition = position_;
        map.CurrentStatus = finished ? kRescued : PhaseLetter(phase_);
        map.CurrentPass = std::clamp(pass_, 1, 5);
        map.Areas = status_.AllAreas();
        std::vector<std::string> comments = {"Mapfile. Created by vantrel-cli " VANTREL_VERSION,
                                             "Command line: " + request_.CommandLine,
                                             "Start time:   " + LocalTime(startTime_),
                                             "Current time: " + LocalTime(std::time(nullptr))};
        if (finished) comments.push_back("Finished");
        const std::filesystem::path path = platform::NativePath(request_.MapPath);
        std::filesystem::path fresh = path;
        fresh += ".new";
        {
            // The braces around this close the file before it is renamed.
            std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
            out << FormatRescueMap(map, comments);
            // Written out before the test, as a full disk may show only when the buffer is
            // emptied.
            out.flush();
            if (!out) {
                mapError_ = "the map " + request_.MapPath + " cannot be written";
                return;
            }
        }
        std::error_code ec;
        std::filesystem::rename(fresh, path, ec);
        if (ec) mapError_ = "the map " + request_.MapPath + " cannot be written: " + ec.message();
    }

    // The one way out of Run. The outcome's Finished comes in as "all steps were gone through" and
    // leaves as "every byte is settled"; the map is saved after that is decided, because it
    // records it.
    ImagingOutcome& Ended(ImagingOutcome& outcome) {
        // An image shorter than its source (its last bytes never read) is
        // made as long, so that it reads as the drive does.
        const uint64_t size = status_.Size();
        // The zero goes in only where the last byte was not rescued, so it never replaces data
        // that was read. For a source of 1,000 bytes it is written at 999, which makes the file
        // 1,000 long. An image whose size cannot be told counts as empty.
        if (size > 0 && image_.ByteSize().value_or(0) < size && !status_.FirstWithin(size - 1, size, kRescued)) {
            const unsigned char zero = 0;
            image_.WriteAt(size - 1, &zero, 1);
        }
        // Completed steps alone are not enough: an area still waiting to be trimmed or scraped
        // belongs to neither sum, and leaves the run unfinished.
        const bool finished = outcome.Finished && status_.Bytes(kRescued) + status_.Bytes(kBadSector) == size;
        outcome.Finished = finished;
        SaveMap(finished);
        // The bad sectors are bad for the rest of this session too.
        for (const RescueMapArea& area : status_.AllAreas())
            if (area.Status == kBadSector)
                disks_.MarkUnreadable(request_.Source.Drive, request_.Source.Offset + area.Offset, area.Length);
        outcome.Last = Report();
        // An error explains the end better than a stop does, so Stopped is set only when there is
        // no error.
        if (!copier_.WriteError().empty()) outcome.Error = copier_.WriteError();
        else if (!mapError_.empty()) outcome.Error = mapError_;
        else outcome.Stopped = copierStopped_;
        return outcome;
    }

    SectorAccess& disks_;
    const ImagingRequest& request_;
    ImagingProgress& progress_;
    RescueStatus& status_;
    platform::BlockDevice& image_;
    RescueCopier copier_;
    ImagingStep step_ = ImagingStep::Tables;
    RescuePhase phase_ = RescuePhase::Copying;
    int pass_ = 1;
    uint64_t position_ = 0;
    std::chrono::steady_clock::time_point start_, lastSave_, lastReport_{};
    std::time_t startTime_;
    // Never cleared once set: AfterRead and Step both return false from then on.
    std::string mapError_;
    bool copierStopped_ = false;
};

}  // namespace

// The checks come before the image is opened for output, so a request they refuse leaves an
// existing image and map untouched.
ImagingOutcome ImageDrive(SectorAccess& disks, const ImagingRequest& request, ImagingProgress& progress) {
    ImagingOutcome outcome;
    auto refuse = [&outcome](ImagingRefusal why, std::string text) {
        outcome.Refusal = why;
        outcome.Error = std::move(text);
        return outcome;
    };
    const ImagingSource& source = request.Source;
    const std::optional<uint64_t> driveBytes = disks.ByteCount(source.Drive);
    // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids a sum
    // that could overflow. On a drive of 1,000 bytes, 200 bytes from 900 are refused, since only
    // 100 are left.
    if (!driveBytes || !disks.CanRead(source.Drive) || source.Bytes == 0 || source.Offset > *driveBytes ||
        source.Bytes > *driveBytes - source.Offset)
        return refuse(ImagingRefusal::NoSource, "drive " + source.Drive + " cannot be read");
    if (SameFile(request.ImagePath, request.MapPath) || request.ImagePath == request.MapPath)
        return refuse(ImagingRefusal::CannotWrite, "the image and its map are one file");
    for (const std::string& path : {request.ImagePath, request.MapPath}) {
        const DestinationCheck check = CheckOutput(disks, source, *driveBytes, path);
        if (check.Verdict == DestinationVerdict::OnSource) return refuse(ImagingRefusal::OnSource, check.Reason);
        if (check.Verdict == DestinationVerdict::Unknown && !request.TrustFolder)
            return refuse(ImagingRefusal::CannotTell, check.Reason);
    }
    // Both missing starts a new image and both present resumes one; a file without its partner is
    // refused either way.
    const bool imageThere = Exists(request.ImagePath), mapThere = Exists(request.MapPath);
    if (imageThere && !mapThere)
        return refuse(ImagingRefusal::ImageWithoutMap,
                      request.ImagePath + " exists and has no map " + request.MapPath +
                          ": it is never written over; give its map to go on, or another name");
    if (mapThere && !imageThere)
        return refuse(ImagingRefusal::MapWithoutImage,
                      "the map " + request.MapPath + " exists but its image " + request.ImagePath + " does not");
    RescueStatus status(source.Bytes);
    if (mapThere) {
        const std::optional<std::string> text = ReadSmallFile(request.MapPath);
        std::string why;
        const std::optional<RescueMap> map = text ? ParseRescueMap(*text, &why) : std::nullopt;
        if (!map) return refuse(ImagingRefusal::BadMap, "the map " + request.MapPath + " cannot be read" +
                                                            (why.empty() ? "" : ": " + why));
        status = RescueStatus::FromMap(*map, source.Bytes);
        outcome.Resumed = true;
    }
    // Sectors this session has met as bad (read alone, twice) are not read again.
    for (const DriveStretch& bad : disks.UnreadableWithin(source.Drive, source.Offset, source.Bytes))
        for (uint64_t at = bad.Offset - source.Offset; at < bad.End() - source.Offset;) {
            // Marks only the gaps between rescued areas, so bytes an earlier run did save stay
            // rescued. With 100 to 200 bad and 130 to 150 rescued, it marks 100 to 130, moves on
            // to 150, and marks 150 to 200.
            const std::optional<DriveStretch> left = status.FirstWithin(at, bad.End() - source.Offset, kRescued);
            const uint64_t end = left ? left->Offset : bad.End() - source.Offset;
            status.Set(at, end - at, kBadSector);
            at = left ? left->End() : end;
        }
    std::string why;
    const std::unique_ptr<platform::BlockDevice> image = platform::OpenImageOutput(request.ImagePath, &why);
    if (!image) return refuse(ImagingRefusal::CannotWrite, request.ImagePath + " cannot be written: " + why);
    ImagingRun run(disks, request, progress, status, *image);
    // Run returns an outcome of its own that knows nothing of the earlier map, so the flag is kept
    // over the assignment.
    const bool resumed = outcome.Resumed;
    outcome = run.Run();
    outcome.Resumed = resumed;
    return outcome;
}

}  // namespace vantrel
