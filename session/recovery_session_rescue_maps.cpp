// The rescue maps of the session's images: the areas a rescue (GNU ddrescue's,
// or Vantrel's own) never saved read as unreadable, so that no file lying on
// them is called whole.
#include <fstream>
#include <sstream>

#include "disk/rescue_map.h"
#include "platform/native_path.h"
#include "platform/paths.h"
#include "session/recovery_session.h"

namespace vantrel {
namespace {

// A map file is text of a line per area: anything far larger is no map.
constexpr std::streamoff kLargestMapBytes = std::streamoff{256} << 20;

void ReadOneMap(SectorAccess& disks, RescueMapReading& reading) {
    std::ifstream in(platform::NativePath(reading.Path), std::ios::binary);
    if (!in) {
        reading.Error = "it cannot be opened";
        return;
    }
    in.seekg(0, std::ios::end);
    if (in.tellg() > kLargestMapBytes) {
        reading.Error = "it is far too large for a rescue map";
        return;
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    const std::optional<RescueMap> map = ParseRescueMap(text.str(), &why);
    if (!map) {
        reading.Error = "it is no rescue map (" + why + ")";
        return;
    }
    const std::string drive = std::to_string(reading.Drive);
    const std::optional<uint64_t> bytes = disks.ByteCount(drive);
    if (!bytes) {
        reading.Error = "the size of the drive cannot be told";
        return;
    }
    for (const DriveStretch& area : UnrescuedAreas(*map, *bytes)) {
        disks.MarkUnreadable(drive, area.Offset, area.Length);
        reading.UnrescuedBytes += area.Length;
    }
}

}  // namespace

std::vector<RescueMapReading> RecoverySession::ReadRescueMaps(const std::map<int, std::string>& given) {
    std::vector<RescueMapReading> readings;
    for (const auto& [drive, path] : given) {
        RescueMapReading reading{drive, path, true};
        if (!disks_.Drives().Contains(drive)) reading.Error = "no drive " + std::to_string(drive) + " is given";
        else ReadOneMap(disks_, reading);
        readings.push_back(std::move(reading));
    }
    for (int drive : disks_.Drives().Numbers()) {
        if (given.count(drive)) continue;
        const platform::DriveSource* source = disks_.Drives().Find(std::to_string(drive));
        if (!source || source->path.empty() || source->unlocked) continue;
        for (const char* suffix : {".map", ".mapfile"}) {
            const std::string path = source->path + suffix;
            if (!platform::FileExists(path)) continue;
            RescueMapReading reading{drive, path, false};
            ReadOneMap(disks_, reading);
            readings.push_back(std::move(reading));
            break;
        }
    }
    return readings;
}

}  // namespace vantrel
