// vantrel: the desktop program.
#include <QApplication>
#include <QFileInfo>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/screenshots.h"
#include "app/single_instance.h"
#include "platform/console_text.h"
#include "platform/drive_map.h"
#include "platform/program_arguments.h"
#include "app/results_window.h"
#include "app/skin_painter.h"

// The build gives the project's version; a compile without it (a syntax check) says so.
#ifndef VANTREL_VERSION
#define VANTREL_VERSION "(version not set by the build)"
#endif

using namespace vantrel;
using namespace vantrel::gui;

namespace {

const char* const kUsage =
    "Usage: vantrel [--drive N=PATH]... [--screenshots DIR] [IMAGE]...\n"
    "Vantrel finds deleted files on NTFS partitions, reading disks sector by sector, and restores them.\n"
    "\n"
    "  --drive N=PATH      Map drive N (0-63) to a disk image or block device; repeatable. When given, only the\n"
    "                      drives given exist.\n"
    "  IMAGE               A disk image (raw, split raw .001, E01, VHD, VHDX, VMDK) to add as the next free drive;\n"
    "                      images can also be dropped on the main window.\n"
    "  --screenshots DIR   Render every window to PNG files in DIR and end (no display needed).\n"
    "  --version           Show the version and end.\n"
    "  -h, --help          Show this help and end.\n";

// The drives given with --drive and the images given as arguments, checked
// before any window exists, so that a wrong path gets one clear line even
// where no display can be opened.
struct GivenDrives {
    std::vector<std::string> assignments;  // N=PATH
    std::vector<std::string> images;
    bool help = false;
    bool version = false;
};

GivenDrives ReadArguments(const std::vector<std::string>& argv) {
    GivenDrives given;
    const size_t argc = argv.size();
    for (size_t i = 1; i < argc; ++i) {
        const std::string& arg = argv[i];
        if (arg == "--drive" && i + 1 < argc) given.assignments.push_back(argv[++i]);
        else if (arg.rfind("--drive=", 0) == 0) given.assignments.push_back(arg.substr(8));
        else if (arg == "--screenshots" || arg == "-platform" || arg == "-style") ++i;  // an option's value
        else if (arg == "--help" || arg == "-h" || arg == "-?") given.help = true;
        else if (arg == "--version") given.version = true;
        else if (!arg.empty() && arg[0] != '-') given.images.push_back(arg);
    }
    return given;
}

std::optional<platform::DriveMap> DrivesFromArguments(const GivenDrives& given) {
    std::string error;
    std::optional<platform::DriveMap> drives =
        given.assignments.empty() ? std::optional<platform::DriveMap>(platform::DriveMap::SystemDefault())
                                  : platform::DriveMap::FromAssignments(given.assignments, &error);
    if (!drives) {
        platform::WriteText(stderr, "vantrel: " + error + "\n");
        return std::nullopt;
    }
    for (const std::string& image : given.images) {
        if (std::string problem = platform::DriveSourceProblem(platform::DriveSource{image, nullptr}); !problem.empty()) {
            platform::WriteText(stderr, "vantrel: cannot read " + image + ": " + problem + "\n");
            return std::nullopt;
        }
    }
    return drives;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // A Windows program with windows has no console of its own: the usage and
    // the messages about bad arguments go to the console it was started from.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    // Paths arrive in any script: on Windows from the wide command line.
    const GivenDrives given = ReadArguments(platform::ProgramArguments(argc, argv));
    if (given.help) {  // before Qt: no display is needed to read the usage
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (given.version) {
        std::fputs("vantrel " VANTREL_VERSION "\n", stdout);
        return 0;
    }
    std::optional<platform::DriveMap> givenDrives = DrivesFromArguments(given);
    if (!givenDrives) return 2;
#ifndef Q_OS_WIN
    // Pictures need no display: the offscreen platform serves --screenshots.
    // (Windows always has its own platform, and renders with its own fonts.)
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshots") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantrel");
    QApplication::setApplicationDisplayName("Vantrel");
    QIcon icon;
    for (int size : {16, 32, 48, 256}) icon.addPixmap(skin::ProgramIcon(size));
    QApplication::setWindowIcon(icon);  // the task bar's picture of the windows
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    QCommandLineParser parser;
    QCommandLineOption drive("drive", "", "N=PATH");
    QCommandLineOption screenshots("screenshots", "", "DIR");
    parser.addOption(drive);
    parser.addOption(screenshots);
    parser.addPositionalArgument("image", "");
    parser.process(application);

    const bool rendering = parser.isSet(screenshots);
    // A second start hands its images to the first, as absolute paths: the first runs elsewhere.
    QStringList handed;
    for (const std::string& image : given.images)
        handed << QFileInfo(QString::fromStdString(image)).absoluteFilePath();
    if (!rendering && SingleInstance::HandOverToRunningInstance(handed)) return 0;

    std::unique_ptr<AppContext> app = MakeAppContext(std::move(*givenDrives));
    if (rendering) app->DriveOpener.clear();  // pictures of the windows ask for no password
    for (const std::string& image : given.images) app->session->Disks().AddImage(image);  // each the next free drive
    MainWindow main(*app);
    ConfirmationBox confirmation(*app);
    ResultsWindow results(*app, *main.Information(), confirmation, &main);
    main.SetWindows(&results, &confirmation);

    if (rendering) return RenderScreenshots(parser.value(screenshots), *app, main, results, confirmation) ? 0 : 1;

    SingleInstance instance([&main](const QStringList& images) {
        main.RestoreAndRaise();
        main.AddImagesWhenFree(images);
    });
    main.show();
    return application.exec();
}
