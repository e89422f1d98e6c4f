#pragma once
// Which device stands behind each drive number. On Windows drive n is the
// physical drive "\\.\PHYSICALDRIVEn"; on Linux it is the n-th whole-disk
// block device (see default_drives_linux.cpp for the order). Either way the
// user may map drives to image files instead (--drive N=PATH); once any drive
// is mapped by hand, only the drives mapped by hand exist, so a run on an
// image never touches the machine's own disks.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_device.h"
#include "platform/unlocked_volume.h"

namespace vantrel::platform {

struct DriveSource {
    std::string path;    // device or image file; empty when memory is set
    MemoryDisk memory;   // an in-memory disk (tests, fuzzing)
    // An encrypted volume unlocked by a key the user gave: read in clear
    // through it, never written (path then describes it).
    std::shared_ptr<UnlockedVolume> unlocked = nullptr;
    // For an unlocked volume: the device or image file it lies in, and the
    // byte offset of its first byte there.
    std::string lyingIn = {};
    uint64_t lyingAt = 0;
};

class DriveMap {
public:
    // Drive numbers run from 0 to this; the machine's drives are tried in turn.
    static constexpr int kHighestDrive = 63;

    // The machine's own drives.
    static DriveMap SystemDefault();

    // Parses "N=PATH" as given to --drive. On failure returns nullopt and says why.
    static std::optional<std::pair<int, std::string>> ParseAssignment(const std::string& text,
                                                                      std::string* error);

    // The drives given as "N=PATH" texts (--drive of both programs), each
    // checked to be readable. On failure returns nullopt and says why in one line.
    static std::optional<DriveMap> FromAssignments(const std::vector<std::string>& texts, std::string* error);

    void Assign(int drive, std::string path);
    void AssignMemory(int drive, MemoryDisk disk);
    void AssignUnlocked(int drive, std::string description, std::shared_ptr<UnlockedVolume> volume,
                        std::string lyingIn, uint64_t lyingAt);

    // The source of a drive given as decimal text; nullptr when the text is not
    // decimal digits or no device stands behind that number.
    const DriveSource* Find(const std::string& driveText) const;

    bool Contains(int drive) const { return drives_.count(drive) != 0; }
    std::vector<int> Numbers() const;

private:
    std::map<int, DriveSource> drives_;
};

// Whole-disk devices of this machine, in drive-number order; on Windows the
// NTFS volumes with a drive letter follow the physical drives.
std::vector<std::string> DefaultDrivePaths();

// The Windows path of the volume with a drive letter: "\\.\C:" for 'C'.
std::string VolumeDrivePath(char letter);

// The drive letter of a path made by VolumeDrivePath (upper case), or 0 when
// the path names anything else.
char VolumeLetterOf(const std::string& path);

std::unique_ptr<BlockDevice> OpenDriveSource(const DriveSource& source, DeviceAccess access);

// Why a drive cannot be read, in a few words; "" when it can.
std::string DriveSourceProblem(const DriveSource& source);

// Whether the drive is an image kept in a container (E01, VHD, VHDX, VMDK, split
// raw): read through its format, and never written.
bool IsImageContainer(const DriveSource& source);

// Whether the system refuses to open the drive for reading for lack of rights.
bool DriveAccessDenied(const DriveSource& source);

}  // namespace vantrel::platform
