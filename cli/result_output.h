#pragma once
// Prints what a scan stored: one tab-separated line per file, or a JSON array.
#include <cstdio>

#include "ntfs/scan_results.h"

namespace vantrel::cli {

void PrintResultsTable(const ScanResults& results, std::FILE* out);
void PrintResultsJson(const ScanResults& results, std::FILE* out);

}  // namespace vantrel::cli
