#pragma once
// What the windows of the desktop program share for the whole run: the
// folders and settings, the texts, the session (the drives, the partition
// list, what the scan found), the selected partition, and what is running.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/language_file.h"
#include "settings/settings.h"
#include "partitions/drive_list.h"
#include "session/recovery_session.h"

namespace vantrel::gui {

// Where the About and promotion windows point: pages of the project's own.
struct Links {
    std::string HomePageLink = "https://vantrel.example.org/";
    std::string SupportMailLink = "mailto:support@vantrel.example.org";
    std::string PromotionLink = "https://vantrel.example.org/hollin/";
    std::string PromotionOrderLink = "https://vantrel.example.org/hollin/order/";
};

struct AppContext {
    Folders folders;
    Settings settings;
    LanguageFile texts;
    // The drives, their partitions and what the last scan found.
    std::unique_ptr<RecoverySession> session;
    std::unique_ptr<DriveListFile> driveList;
    SelectedPartition selection;
    size_t selectedPartition = 0;  // its number as listed, 0 for none
    bool ScanRunning = false;  // a scan runs on its thread
    bool ChildWindowOpen = false;
    bool ResultsBusy = false;
    Links links;
    // Hands a file, folder, web address or mail link to the system's handler.
    std::function<void(const QString&)> Open;
    // How to start the drive opener, which opens for this user the drives the
    // system refuses (empty: there is none; see platform/drive_opener.h).
    std::vector<std::string> DriveOpener;
    // The folder chooser: (title, initial folder) -> chosen folder, or "" when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> ChooseFolder;
    // The file chooser: (title, name filter) -> chosen file, or "" when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> ChooseFile;

    QString Text(const char* section, const char* key, const char* fallback) const;
};

// Fixes the folders, reads the settings, chooses the language file and opens
// the drive list file (deleting the old one) over the given drives.
std::unique_ptr<AppContext> MakeAppContext(platform::DriveMap drives);

}  // namespace vantrel::gui
