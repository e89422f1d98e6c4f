#pragma once
// Which bytes of a found file lie on sectors the drive could not read (bad
// sectors met so far, areas a rescue map calls never rescued), told from the
// file's runs without reading its data.
#include <vector>

#include "disk/sector_access.h"
#include "scan/file_data_copy.h"
#include "scan/scan_session.h"

namespace vantrel {

// In order, joined; a compressed file loses whole compression units. Empty
// when the drive knows of no unreadable area or the file's runs cannot be told.
std::vector<FileStretch> UnreadableBytesOf(ScanSession& session, SectorAccess& disks, const FoundFile& found);

}  // namespace vantrel
