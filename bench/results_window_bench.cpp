// results-window-bench: the desktop program's side of the million-file
// benchmark (bench/million-files-benchmark.sh). Over a disk image, with
// every file shown, it presses Start in the main window as a user does and
// times what the user waits for: Start until the results window is up, a
// sort of "All found files" by name, a search typed in the results window,
// and a scroll to the end; then it prints the peak memory of the process.
//   results-window-bench IMAGE
// It prints "name seconds" lines and "files N", "peak_kib N".
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/results_window.h"

using namespace vantrel;
using namespace vantrel::gui;

namespace {

void Say(const char* name, qint64 ms) { std::printf("%s %.3f\n", name, static_cast<double>(ms) / 1000.0); }

// Runs the event loop until done() holds.
void WaitFor(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: results-window-bench IMAGE\n");
        return 2;
    }
    platform::DriveMap drives;
    drives.Assign(0, argv[1]);
    std::unique_ptr<AppContext> app = MakeAppContext(std::move(drives));
    app->settings.ShowAllFiles = true;
    app->settings.ShowNote = false;
    MainWindow main(*app);
    ConfirmationBox confirmation(*app);
    ResultsWindow results(*app, *main.Information(), confirmation, &main);
    main.SetWindows(&results, &confirmation);
    main.show();
    for (QTreeWidgetItemIterator it(main.DriveList); *it; ++it)
        if ((*it)->childCount() == 0) {
            main.DriveList->setCurrentItem(*it);
            break;
        }

    QElapsedTimer clock;
    int status = 1;
    // Once the results window is up (modal, inside Start), the rest is timed there.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &results) return;
        watch.stop();
        Say("start_to_results", clock.elapsed());
        std::printf("files %zu\n", app->session->Found().Results.FileCount());
        results.FolderView->setCurrentItem(results.AllFilesNode);
        clock.restart();
        results.SortByColumn(kNameColumn);
        WaitFor([&] { return !results.Files->Sorting(); });
        QApplication::processEvents();
        Say("sort_by_name", clock.elapsed());
        clock.restart();
        results.SearchEdit->setText("*7.txt");
        results.ApplyFilters();
        QApplication::processEvents();
        Say("search", clock.elapsed());
        results.SearchEdit->clear();
        results.ApplyFilters();
        clock.restart();
        results.FileView->verticalScrollBar()->setValue(results.FileView->verticalScrollBar()->maximum());
        results.FileView->viewport()->repaint();
        Say("scroll_to_end", clock.elapsed());
        status = results.ListedCount() > 0 ? 0 : 1;
        results.ClickButton("CloseButton");
    });
    watch.start();
    clock.start();
    QEventLoop ended;
    QObject::connect(&main, &MainWindow::ScanEnded, &ended, &QEventLoop::quit);
    main.StartClicked();
    if (app->ScanRunning) ended.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kib %ld\n", usage.ru_maxrss);
    return status;
}
