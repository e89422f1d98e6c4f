/*
 * Keeps the table from drive numbers to sources and turns a source into an open device. A source
 * is memory, an unlocked volume, an image container or a plain path, and OpenDriveSource tests for
 * them in that order. FromAssignments parses the N=PATH texts, fills a map and then tries its
 * sources, so the drives of a map it returns could be opened at that time. What container format a
 * file has is remembered between calls, under a mutex.
 */
#include "platform/drive_map.h"
#include "platform/native_path.h"

#include "platform/image_format.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace vantrel::platform {

namespace {
// Refuses signs, spaces and empty text, so that from_chars meets digits alone. The callers limit
// the length as well, which is why they do not check its result.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

DriveMap DriveMap::SystemDefault() {
    DriveMap map;
    std::vector<std::string> paths = DefaultDrivePaths();
    // A drive's number is its place in the list; paths past kHighestDrive are dropped.
    for (size_t i = 0; i < paths.size() && i <= kHighestDrive; ++i) map.Assign(static_cast<int>(i), paths[i]);
    return map;
}

std::optional<std::pair<int, std::string>> DriveMap::ParseAssignment(const std::string& text,
                                                                     std::string* error) {
    auto eq = text.find('=');
    std::string number = text.substr(0, eq);
    // Without a '=', number holds the whole text, so the npos test must stand beside the others.
    // At most two digits pass: "07" reads as 7, while "007" is refused.
    if (eq == std::string::npos || !AllDigits(number) || number.size() > 2) {
        if (error) *error = "expected N=PATH with a drive number N from 0 to " + std::to_string(kHighestDrive) + ", got '" + text + "'";
        return std::nullopt;
    }
    int drive = 0;
    std::from_chars(number.data(), number.data() + number.size(), drive);
    if (drive > kHighestDrive) {
        if (error) *error = "drive numbers run from 0 to " + std::to_string(kHighestDrive) + ", got " + number;
        return std::nullopt;
    }
    // Only the first '=' divides, so "1=/a=b" gives the path "/a=b".
    std::string path = text.substr(eq + 1);
    if (path.empty()) {
        if (error) *error = "no path given for drive " + number;
        return std::nullopt;
    }
    return std::make_pair(drive, path);
}

std::optional<DriveMap> DriveMap::FromAssignments(const std::vector<std::string>& texts, std::string* error) {
    DriveMap drives;
    std::string why;
    for (const auto& text : texts) {
        auto assignment = ParseAssignment(text, &why);
        if (!assignment) {
            if (error) *error = "--drive: " + why;
            return std::nullopt;
        }
        // A number given twice keeps the later path.
        drives.Assign(assignment->first, assignment->second);
    }
    // Sources are tried only once all texts are assigned, so a path that a later text replaced is
    // not opened.
    for (int n : drives.Numbers()) {
        const DriveSource* source = drives.Find(std::to_string(n));
        if (std::string problem = DriveSourceProblem(*source); !problem.empty()) {
            if (error) *error = "cannot read drive " + std::to_string(n) + " (" + source->path + "): " + problem;
            return std::nullopt;
        }
    }
    return drives;
}

std::string VolumeDrivePath(char letter) { return std::string("\\\\.\\") + letter + ':'; }

char VolumeLetterOf(const std::string& path) {
    // Four characters of prefix, the letter and the colon make six. "\\.\c:" gives 'C'; anything
    // after the colon makes the path longer and gives 0.
    if (path.size() != 6 || path.compare(0, 4, "\\\\.\\") != 0 || path[5] != ':') return 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[4])));
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

void DriveMap::Assign(int drive, std::string path) { drives_[drive] = DriveSource{std::move(path), nullptr}; }

void DriveMap::AssignMemory(int drive, MemoryDisk disk) { drives_[drive] = DriveSource{{}, std::move(disk)}; }

// The description takes the place that holds the path in other sources, so code must test for
// unlocked before it uses path as a file name.
void DriveMap::AssignUnlocked(int drive, std::string description, std::shared_ptr<UnlockedVolume> volume,
                              std::string lyingIn, uint64_t lyingAt) {
    drives_[drive] = DriveSource{std::move(description), nullptr, std::move(volume), std::move(lyingIn), lyingAt};
}

const DriveSource* DriveMap::Find(const std::string& driveText) const {
    // Nine digits always fit a 32-bit int, so the conversion cannot overflow. Leading zeros are
    // accepted: "01" finds drive 1.
    if (!AllDigits(driveText) || driveText.size() > 9) return nullptr;
    int drive = 0;
    std::from_chars(driveText.data(), driveText.data() + driveText.size(), drive);
    auto it = drives_.find(drive);
    return it == drives_.end() ? nullptr : &it->second;
}

std::vector<int> DriveMap::Numbers() const {
    std::vector<int> out;
    for (const auto& [n, source] : drives_) out.push_back(n);
    return out;
}

namespace {

// The container format of an image file; Raw for a plain image, a device or memory.
// Told once per file as it stands (its size and time of change): the check
// reads the file's last sector, which on a failing disk served as a file may
// be a bad one, and a drive is opened and listed several times in a run.
ImageFormat ContainerFormat(const DriveSource& source) {
    if (source.memory || source.unlocked || source.path.empty()) return ImageFormat::Raw;
    std::error_code ec;
    const std::filesystem::path path = NativePath(source.path);
    if (!std::filesystem::is_regular_file(path, ec)) return ImageFormat::Raw;
    struct Told {
        uintmax_t size;
        std::filesystem::file_time_type changed;
        ImageFormat format;
    };
    static std::mutex mutex;
    static std::map<std::string, Told> told;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(path, ec);
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto known = told.find(source.path);
        if (!ec && known != told.end() && known->second.size == size && known->second.changed == changed)
            return known->second.format;
    }
    // Detection runs outside the lock, so a slow disk does not hold up lookups of other files. Two
    // threads may therefore both examine the same file, and the later one's answer is stored.
    const ImageFormat format = DetectImageFormat(source.path);
    if (!ec) {
        std::lock_guard<std::mutex> lock(mutex);
        told[source.path] = Told{size, changed, format};
    }
    return format;
}

}  // namespace

bool IsImageContainer(const DriveSource& source) { return ContainerFormat(source) != ImageFormat::Raw; }

std::string DriveSourceProblem(const DriveSource& source) {
    if (const ImageFormat format = ContainerFormat(source); format != ImageFormat::Raw) {
        std::string why;
        // Opened only to learn whether it works and, if not, the library's reason; the device is
        // closed again at once. An empty text means no problem.
        if (OpenImageContainer(source.path, format, &why)) return {};
        return std::string(ImageFormatName(format)) + ": " + why;
    }
    // Whether the source opens decides the answer. The checks after it only find words for a
    // failure, from a missing path to a folder to a file that cannot be read.
    if (OpenDriveSource(source, DeviceAccess::ReadOnly)) return {};
    std::error_code ec;
    auto status = std::filesystem::status(NativePath(source.path), ec);
    if (ec || !std::filesystem::exists(status)) return "no such file or device";
    if (std::filesystem::is_directory(status)) return "it is a folder, not a disk image or device";
    std::ifstream probe(NativePath(source.path), std::ios::binary);
    if (!probe) return "permission denied";
    return "not a disk image or block device";
}

bool DriveAccessDenied(const DriveSource& source) {
    // These sources are not opened by path, so the system has no rights to refuse.
    if (source.memory || source.unlocked || source.path.empty()) return false;
    return DeviceAccessDenied(source.path);
}

std::unique_ptr<BlockDevice> OpenDriveSource(const DriveSource& source, DeviceAccess access) {
    // Memory and unlocked volumes come before the container test and the plain open, which both
    // work from the path. Asking to write to an unlocked volume gives a null pointer.
    if (source.memory) return OpenMemoryDevice(source.memory, access);
    if (source.unlocked) return access == DeviceAccess::ReadOnly ? source.unlocked->Device() : nullptr;
    // Containers are read through their libraries, and never written.
    if (const ImageFormat format = ContainerFormat(source); format != ImageFormat::Raw)
        return access == DeviceAccess::ReadOnly ? OpenImageContainer(source.path, format, nullptr) : nullptr;
    return OpenBlockDevice(source.path, access);
}

}  // namespace vantrel::platform
