#pragma once
// The words both programs show for what a scan reports, from the language file.
#include <string>

#include "frontend/language_file.h"
#include "ntfs/scan_events.h"

namespace vantrel {

// "Find MFT records", "Read MFT records", "Find folders", "Find files".
std::string StepText(const LanguageFile& texts, ScanStep step);
// "MFT from the boot sector", "MFT from the MFT mirror", "MFT found by probing".
std::string MftFoundText(const LanguageFile& texts, MftFound how);
// "4221 records", followed by ", incomplete" when pieces of the MFT were not found.
std::string MftRecordsText(const LanguageFile& texts, const MftReport& report);

// What a BitLocker partition is, and how its files are reached.
std::string BitLockerNote(const LanguageFile& texts);

}  // namespace vantrel
