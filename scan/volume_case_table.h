#pragma once
// The volume's own case table ($UpCase, record 10): how NTFS compares names
// regardless of letter case on this volume.
#include <optional>

#include "disk/partition_reader.h"
#include "scan/scan_session.h"
#include "util/case_folding.h"

namespace vantrel {

inline constexpr uint64_t kUpcaseRecord = 10;

// The table from the session's MFT image and the volume; nullopt when its
// record or data cannot be read or is not a case table (then the system's
// case mapping serves).
std::optional<util::CaseFolding> ReadVolumeCaseTable(ScanSession& session, PartitionReader* volume);

}  // namespace vantrel
