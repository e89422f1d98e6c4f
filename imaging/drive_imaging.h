#pragma once
// Images a failing drive (or one partition of it) into a file, with a map
// file of GNU ddrescue's format beside it, in the order that saves most of
// what a recovery needs before the drive gives out: the boot sectors and
// partition tables, each NTFS volume's MFT and its mirror, the volumes'
// cluster bitmaps, the clusters of their deleted files, then the rest. Each
// step is read the way GNU ddrescue reads (see RescueCopier). The map is
// saved at least every 30 seconds and when the run ends: a later run with
// the same image and map goes on where this one stopped, and GNU ddrescue
// can go on from it too (and this from GNU ddrescue's). The source is only
// ever read; an image or map that would lie on it is refused.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/imaging_areas.h"
#include "imaging/rescue_copier.h"

namespace vantrel {

enum class ImagingStep { Tables = 1, MftAndMirror, ClusterBitmaps, DeletedFiles, Everything };

struct ImagingRequest {
    ImagingSource Source;
    std::string ImagePath;
    std::string MapPath;
    RescueSettings Settings;
    bool DeletedFilesFirst = true;  // step 4; without it the rest follows the bitmaps at once
    DeletedFileChoice ChooseFiles;  // the deleted files of step 4; unset: all of them
    // Image where it cannot be told whether the folder lies on the source
    // (FUSE, overlay); never where it is known to.
    bool TrustFolder = false;
    std::string CommandLine;  // for the map file's comments
    std::chrono::seconds MapInterval{30};
};

struct ImagingReport {
    ImagingStep Step = ImagingStep::Tables;
    RescuePhase Phase = RescuePhase::Copying;
    int Pass = 1;
    uint64_t Position = 0;
    uint64_t Size = 0;
    uint64_t Rescued = 0;
    uint64_t BadBytes = 0;    // sectors read alone that failed
    size_t BadAreas = 0;
    uint64_t Unfinished = 0;  // never tried, not trimmed, not scraped
    double BytesPerSecond = 0;  // read in this run, over its time so far
    std::optional<double> SecondsLeft;
};

class ImagingProgress {
public:
    virtual ~ImagingProgress() = default;
    // Asked between reads; false stops the run (the map is saved).
    virtual bool KeepGoing() { return true; }
    virtual void Report(const ImagingReport&) {}
    // A step begins, over so many bytes of areas (some may be rescued already).
    virtual void StepStarted(ImagingStep, uint64_t) {}
};

enum class ImagingRefusal {
    None,
    NoSource,         // the drive cannot be read, or its size cannot be told
    OnSource,         // the image or the map would lie on the drive read
    CannotTell,       // where the image would lie cannot be told (see TrustFolder)
    ImageWithoutMap,  // the image exists and its map does not: it is never written over
    MapWithoutImage,
    BadMap,           // the map cannot be read
    CannotWrite,      // the image or the map cannot be made
};

struct ImagingOutcome {
    ImagingRefusal Refusal = ImagingRefusal::None;
    std::string Error;     // for a refusal, or what stopped the run
    bool Resumed = false;  // an earlier run's map was gone on from
    bool Stopped = false;
    bool Finished = false;  // every byte has been tried in every phase
    ImagingReport Last;
    uint64_t DeletedFiles = 0;  // whose clusters were saved in their own step
};

ImagingOutcome ImageDrive(SectorAccess& disks, const ImagingRequest& request, ImagingProgress& progress);

}  // namespace vantrel
