#pragma once
// The words both programs show for what a scan reports, from the language file.
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/language_file.h"
#include "scan/scan_events.h"

namespace vantrel {

// "Find MFT records", "Read MFT records", "Find folders", "Find files".
std::string StepText(const LanguageFile& texts, ScanStep step);
// "MFT from the boot sector", "MFT from the MFT mirror", "MFT found by probing".
std::string MftFoundText(const LanguageFile& texts, MftFound how);
// "4221 records", followed by ", incomplete" when pieces of the MFT were not found.
std::string MftRecordsText(const LanguageFile& texts, const MftReport& report);

// Minutes and seconds to go: "0:12 left".
std::string TimeLeftText(const LanguageFile& texts, double secondsLeft);

// The deep scan's read of the whole partition: "1.2 of 2.0 GiB, 0:12 left",
// or "1.2 of 2.0 GiB, time left: measuring" while nothing tells it yet.
std::string PartitionReadText(const LanguageFile& texts, uint64_t done, uint64_t total,
                              std::optional<double> secondsLeft);

// How long a deep scan of a partition of so many bytes is likely to take:
// "about 3 min", read at the speed measured on its drive when one was, else
// at the speed of a common hard disk.
std::string DeepScanEstimate(const LanguageFile& texts, uint64_t partitionBytes,
                             std::optional<double> measuredBytesPerSecond = std::nullopt);

// What a BitLocker partition is, and how its files are reached.
std::string BitLockerNote(const LanguageFile& texts);

}  // namespace vantrel
