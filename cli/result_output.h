#pragma once
// Prints what a scan stored: one tab-separated line per file, or a JSON array.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_filter.h"
#include "results/scan_results.h"
#include "scan/file_data_copy.h"

namespace vantrel::cli {

void PrintResultsTable(const ScanResults& results, std::FILE* out);
// Only the files the filter lets through. For a terminal, names and folders
// are shown with their control characters escaped (see TerminalSafe), so that
// a name read from a disk cannot steer the terminal.
void PrintResultsTable(const ScanResults& results, std::FILE* out, const ResultFilter& filter, bool toTerminal);

// Text read from a disk as a terminal may show it: control characters (C0,
// DEL and the C1 controls, as UTF-8 encodes them) spelled "\x1B" byte by byte.
std::string TerminalSafe(std::string_view text);
// nameUnitsHex gives, for a file whose name held a half of a surrogate pair
// standing alone, the name's UTF-16 units as hex: printed as "name_utf16_hex",
// since the UTF-8 name shows U+FFFD in its place.
// unreadableOf gives the bytes of a file that lie on sectors the drive could
// not read: printed, when there are any, as "unreadable": [[offset, length], …].
void PrintResultsJson(const ScanResults& results, std::FILE* out,
                      const std::function<std::string(const FoundFile&)>& nameUnitsHex, const ResultFilter& filter,
                      const std::function<std::vector<FileStretch>(const FoundFile&)>& unreadableOf = {},
                      const std::function<const CarvedFile*(const FoundFile&)>& carvedOf = {});
void PrintResultsJson(const ScanResults& results, std::FILE* out);

}  // namespace vantrel::cli
