#include "frontend/drive_captions.h"

namespace vantrel {
namespace {

std::string Replaced(std::string text, const std::string& mark, const std::string& with) {
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), with);
    return text;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PartitionBytes(const PartitionEntry& e, const SizeUnits& units) {
    return SizeText(static_cast<int64_t>(e.Sectors * e.BytesPerSector), units);
}

}  // namespace

std::string PartitionTypeText(const LanguageFile& texts, const PartitionEntry& e) {
    return e.Type == kFoundVolumeType ? texts.LangText("Drive", "FoundType", "NTFS (found)") : e.Type;
}

std::string DeviceCaption(const LanguageFile& texts, const SizeUnits& units, int drive, const DriveDescription& d) {
    std::string name;
    switch (d.What) {
        case DriveDescription::Kind::Volume:
            name = texts.LangText("Drive", "VolumeNode", "Volume") + " " + std::string(1, d.Letter) + ":";
            break;
        case DriveDescription::Kind::ImageFile: name = FileNameOf(d.Path); break;
        case DriveDescription::Kind::Unlocked:
            name = Replaced(texts.LangText("Drive", "UnlockedNode", "Unlocked BitLocker drive %1"), "%1",
                            std::to_string(d.UnlockedFrom));
            break;
        case DriveDescription::Kind::Device:
            if (!d.Model.empty()) {
                name = d.Model;
                break;
            }
            [[fallthrough]];
        case DriveDescription::Kind::Memory:
            name = texts.LangText("Drive", "DeviceNode", "Device") + " " + std::to_string(drive);
            break;
    }
    if (d.Bytes && *d.Bytes > 0) name += " (" + SizeText(static_cast<int64_t>(*d.Bytes), units) + ")";
    return name;
}

std::string DeviceTip(const LanguageFile& texts, int drive, const DriveDescription& d) {
    std::string tip = texts.LangText("Drive", "DeviceNode", "Device") + " " + std::to_string(drive);
    if (!d.Model.empty()) tip += ": " + d.Model;
    if (!d.Path.empty()) tip += "\n" + d.Path;
    if (d.Bytes) tip += "\n" + std::to_string(*d.Bytes) + " " + texts.LangText("Drive", "Bytes", "bytes");
    return tip;
}

std::string PartitionCaption(const LanguageFile& texts, const SizeUnits& units, size_t n, const PartitionEntry& e,
                             size_t unlockedFrom) {
    const std::string word = texts.LangText("Drive", "PartitionNode", "Drive") + " " + std::to_string(n);
    std::string caption =
        unlockedFrom > 0
            ? word + " (" + Replaced(texts.LangText("Drive", "UnlockedPartition", "unlocked BitLocker drive %1"), "%1",
                                     std::to_string(unlockedFrom)) + ")"
            : word + " (" + PartitionTypeText(texts, e) + ", " + PartitionBytes(e, units) + ")";
    if (!e.Label.empty()) caption += " " + e.Label;
    return caption;
}

std::string PartitionTip(const LanguageFile& texts, const SizeUnits& units, size_t n, const PartitionEntry& e,
                         size_t unlockedFrom) {
    std::string tip = PartitionCaption(texts, units, n, e, unlockedFrom);
    if (unlockedFrom > 0) tip += "\n" + texts.LangText("Drive", "Type", "Type") + ": " + PartitionTypeText(texts, e) +
                                 ", " + PartitionBytes(e, units);
    tip += "\n" + texts.LangText("Drive", "StartSector", "Start sector") + ": " + std::to_string(e.StartSector);
    return tip;
}

}  // namespace vantrel
