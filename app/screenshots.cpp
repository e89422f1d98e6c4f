#include "app/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "app/about_window.h"
#include "app/bitlocker_window.h"
#include "app/main_window.h"
#include "app/note_window.h"
#include "app/options_window.h"
#include "app/promotion_window.h"
#include "app/results_window.h"

namespace vantrel::gui {
namespace {

// Events are processed between show and grab so that the layout and paint work queued by show is
// done before the picture is taken.
bool Save(QWidget& window, const QString& folder, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    bool ok = window.grab().save(QDir(folder).filePath(name));
    window.hide();
    return ok;
}

}  // namespace

bool RenderScreenshots(const QString& folder, AppContext& app, MainWindow& main, ResultsWindow& results,
                       ConfirmationBox& confirmation) {
    QDir().mkpath(folder);
    bool ok = true;
    main.ListDrives();
    QTreeWidgetItem* firstPartition = nullptr;
    for (QTreeWidgetItemIterator it(main.DriveList); *it && !firstPartition; ++it)
        if ((*it)->childCount() == 0) firstPartition = *it;
    if (firstPartition) main.DriveList->setCurrentItem(firstPartition);
    ok &= Save(main, folder, "main-window.png");

    if (firstPartition) {
        // Unattended: a damaged first sector is left as it is.
        struct Unattended final : ScanEvents, UserPrompt {
            bool Confirm(const std::string&) override { return false; }
            void Inform(const std::string&) override {}
        } unattended;
        const PreparedScan scan =
            app.session->PrepareScan(ScanRequest{1, util::kEveryNameMask, false, false, false, {}}, unattended, app.texts);
        app.session->RunScan(scan, unattended);
        results.ShowFolders();
        // Show the folder with the most files.
        QTreeWidgetItem* best = nullptr;
        size_t most = 0;
        for (QTreeWidgetItemIterator it(results.FolderView); *it; ++it) {
            QString path;
            for (QTreeWidgetItem* n = *it; n; n = n->parent()) path = n->text(0) + "\\" + path;
            size_t count = app.session->Found().Results.Files(path.toStdString()).size();
            if (count > most) {
                most = count;
                best = *it;
            }
        }
        results.FolderView->expandAll();
        if (best) results.FolderView->setCurrentItem(best);
        for (int i = 0; i < results.ListedCount(); i += 3) results.Tick(i, true);
        // A text file in the preview, once it is read.
        for (int i = 0; i < results.ListedCount(); ++i)
            if (results.ListedText(i, kNameColumn).endsWith(".txt")) {
                results.FileView->setCurrentIndex(results.Files->index(i, kNameColumn));
                break;
            }
        QElapsedTimer waited;
        waited.start();
        while (results.Preview->Shown() == FilePreviewPane::Showing::Nothing && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ok &= Save(results, folder, "results-window.png");
    }

    OptionsWindow options(app, &main);
    ok &= Save(options, folder, "options-window.png");
    AboutWindow about(app, &main);
    ok &= Save(about, folder, "about-window.png");
    PromotionWindow promotion(app, nullptr);
    ok &= Save(promotion, folder, "promotion-window.png");
    NoteWindow note(app, nullptr);
    ok &= Save(note, folder, "note-window.png");
    BitLockerWindow bitLocker(app, "AES-XTS 128; key protectors: password, recovery password", nullptr);
    ok &= Save(bitLocker, folder, "bitlocker-window.png");
    main.Information()->InfoLabel->setText(app.Text("Drive", "Message5", "file(s) restored!").prepend("12 "));
    ok &= Save(*main.Information(), folder, "information-box.png");
    confirmation.InfoLabel->setText(app.Text("Drive", "Message4", "Restore selected files?"));
    ok &= Save(confirmation, folder, "confirmation-box.png");
    return ok;
}

}  // namespace vantrel::gui
