#pragma once
// What every command of vantrel-cli sets up: the drives (the machine's own, or
// only those given with --drive), the settings, the language file and the
// partition list.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitlocker/bitlocker_unlock.h"
#include "frontend/language_file.h"
#include "session/recovery_session.h"
#include "settings/settings.h"

namespace vantrel::cli {

// Exit codes of vantrel-cli.
inline constexpr int kExitDone = 0;
inline constexpr int kExitDoneWithFailures = 1;
inline constexpr int kExitBadInput = 2;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliContext {
    Folders folders;
    Settings settings;
    LanguageFile texts;
    // The drives and their partition list (kept in memory, so that several
    // runs at once never race on one "Drives.txt"), and what a scan finds.
    std::unique_ptr<RecoverySession> session;

    // Throws UsageError for a malformed --drive or a drive given with
    // --drive that cannot be read. Drives without a table are searched for
    // lost volumes quickly; every drive whole when searchWholeDisks.
    // With a key, each BitLocker partition the drives list is unlocked with it
    // and its clear volume added as a drive of its own; a key that opens none
    // is a UsageError.
    // Each map given as "N=MAPFILE" (and each found beside an image) marks the
    // areas it does not call rescued unreadable; a given map that cannot be
    // used is a UsageError.
    static CliContext Make(const std::vector<std::string>& driveAssignments, bool searchWholeDisks = false,
                           const bitlocker::BitLockerKey* key = nullptr,
                           const std::vector<std::string>& mapAssignments = {});

    // Partition n as "drives" lists it; throws UsageError when there is no
    // such partition or when it is a BitLocker partition (whose clear volume
    // is listed as a drive of its own once unlocked).
    size_t ScannablePartition(int n) const;
};

}  // namespace vantrel::cli
