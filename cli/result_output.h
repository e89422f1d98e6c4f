#pragma once
// Prints what a scan stored: one tab-separated line per file, or a JSON array.
#include <cstdio>
#include <functional>
#include <string>

#include "ntfs/result_filter.h"
#include "ntfs/scan_results.h"

namespace vantrel::cli {

void PrintResultsTable(const ScanResults& results, std::FILE* out);
// Only the files the filter lets through.
void PrintResultsTable(const ScanResults& results, std::FILE* out, const ResultFilter& filter);
// nameUnitsHex gives, for a file whose name held a half of a surrogate pair
// standing alone, the name's UTF-16 units as hex: printed as "name_utf16_hex",
// since the UTF-8 name shows U+FFFD in its place.
void PrintResultsJson(const ScanResults& results, std::FILE* out,
                      const std::function<std::string(const FoundFile&)>& nameUnitsHex, const ResultFilter& filter);
void PrintResultsJson(const ScanResults& results, std::FILE* out);

}  // namespace vantrel::cli
