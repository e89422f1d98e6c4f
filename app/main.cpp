// vantrel: the desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/screenshots.h"
#include "app/single_instance.h"
#include "platform/drive_map.h"
#include "app/results_window.h"

using namespace vantrel;
using namespace vantrel::gui;

namespace {

// The drives given with --drive, checked before any window exists, so that a
// wrong path gets one clear line even where no display can be opened.
std::optional<platform::DriveMap> DrivesFromArguments(int argc, char** argv, bool& given) {
    std::vector<std::string> assignments;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--drive" && i + 1 < argc) assignments.push_back(argv[++i]);
        else if (arg.rfind("--drive=", 0) == 0) assignments.push_back(arg.substr(8));
    }
    given = !assignments.empty();
    std::string error;
    std::optional<platform::DriveMap> drives = platform::DriveMap::FromAssignments(assignments, &error);
    if (!drives) std::fprintf(stderr, "vantrel: %s\n", error.c_str());
    return drives;
}

}  // namespace

int main(int argc, char** argv) {
    bool drivesGiven = false;
    std::optional<platform::DriveMap> givenDrives = DrivesFromArguments(argc, argv, drivesGiven);
    if (!givenDrives) return 2;
    // Pictures need no display: the offscreen platform serves --screenshots.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshots") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantrel");
    QApplication::setApplicationDisplayName("Vantrel");
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Vantrel finds deleted files on NTFS partitions, reading disks sector by sector, and restores them.");
    parser.addHelpOption();
    QCommandLineOption drive("drive",
                             "Map drive N (0-63) to a disk image or block device, as N=PATH; repeatable. When given, "
                             "only the drives given exist.",
                             "N=PATH");
    QCommandLineOption screenshots("screenshots", "Render every window to PNG files in DIR and end.", "DIR");
    parser.addOption(drive);
    parser.addOption(screenshots);
    parser.process(application);

    platform::DriveMap drives = drivesGiven ? std::move(*givenDrives) : platform::DriveMap::SystemDefault();

    const bool rendering = parser.isSet(screenshots);
    if (!rendering && SingleInstance::HandOverToRunningInstance()) return 0;

    std::unique_ptr<AppContext> app = MakeAppContext(std::move(drives));
    MainWindow main(*app);
    ConfirmationBox confirmation(*app);
    ResultsWindow results(*app, *main.Information(), confirmation, &main);
    main.SetWindows(&results, &confirmation);

    if (rendering) return RenderScreenshots(parser.value(screenshots), *app, main, results, confirmation) ? 0 : 1;

    SingleInstance instance([&main] { main.RestoreAndRaise(); });
    main.show();
    return application.exec();
}
