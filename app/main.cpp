// vantrel: the desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/screenshots.h"
#include "app/single_instance.h"
#include "platform/drive_map.h"
#include "results/results_window.h"

using namespace vantrel;
using namespace vantrel::gui;

int main(int argc, char** argv) {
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
                             "Map drive N (0-3) to a disk image or block device, as N=PATH; repeatable. When given, "
                             "only the drives given exist.",
                             "N=PATH");
    QCommandLineOption screenshots("screenshots", "Render every window to PNG files in DIR and end.", "DIR");
    parser.addOption(drive);
    parser.addOption(screenshots);
    parser.process(application);

    platform::DriveMap drives;
    if (parser.values(drive).isEmpty()) {
        drives = platform::DriveMap::SystemDefault();
    } else {
        for (const QString& text : parser.values(drive)) {
            std::string error;
            auto assignment = platform::DriveMap::ParseAssignment(text.toStdString(), &error);
            if (!assignment) {
                std::fprintf(stderr, "vantrel: --drive: %s\n", error.c_str());
                return 2;
            }
            drives.Assign(assignment->first, assignment->second);
        }
    }

    const bool rendering = parser.isSet(screenshots);
    if (!rendering && SingleInstance::HandOverToRunningInstance()) return 0;

    std::unique_ptr<AppContext> app = MakeAppContext(std::move(drives));
    TForm1a main(*app);
    TForm3b confirmation(*app);
    TForm1b results(*app, *main.InformationBox(), confirmation, &main);
    main.SetWindows(&results, &confirmation);

    if (rendering) return RenderScreenshots(parser.value(screenshots), *app, main, results, confirmation) ? 0 : 1;

    SingleInstance instance([&main] { main.RestoreAndRaise(); });
    main.show();
    return application.exec();
}
