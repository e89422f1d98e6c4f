// The main window's imaging of a drive: "Save an image of this drive…" from
// the drive tree's menu, run on a thread of its own with its progress in the
// window and Close as its Stop.
#include <QFileDialog>
#include <QMetaObject>

#include "app/main_window.h"
#include "frontend/imaging_texts.h"

namespace vantrel::gui {

// What the run reports, shown on the window's thread; the window's Stop read between reads.
class MainWindow::WindowImagingProgress final : public ImagingProgress {
public:
    // Built on the imaging thread's stack and gone when the run ends. The window and the texts are
    // held by reference, so both must outlive the run.
    WindowImagingProgress(MainWindow& window, const LanguageFile& texts) : window_(window), texts_(texts) {}
    // SaveDriveImage clears this flag before it starts the thread. It is atomic because the
    // window's thread sets it while the imaging thread reads it.
    bool KeepGoing() override { return !window_.stopSearch_.load(); }
    void Report(const ImagingReport& report) override {
        const QString line = QString::fromStdString(ImagingProgressText(texts_, report));
        // Whole per cent, rounded down: a Size of 200 with 50 Unfinished gives 150 * 100 / 200 =
        // 75. A Size of zero gives 0 instead of a division by zero.
        const int percent = report.Size ? static_cast<int>((report.Size - report.Unfinished) * 100 / report.Size) : 0;
        // Widgets may be touched on the window's thread alone, so the finished text and number are
        // queued to it by value. The lambda holds the window rather than this, because a queued
        // call can still be waiting when this object has gone with its thread.
        QMetaObject::invokeMethod(
            &window_,
            [w = &window_, line, percent] {
                w->InfoLabel->setText(line);
                w->ProgressBar->setValue(percent);
            },
            Qt::QueuedConnection);
    }

private:
    MainWindow& window_;
    const LanguageFile& texts_;
};

// Gives -1 for no node and for a node whose number has no listed partition; SaveImageClicked takes
// any negative number as "no drive chosen".
int MainWindow::DriveOf(QTreeWidgetItem* node) const {
    if (!node) return -1;
    if (node->childCount() > 0) node = node->child(0);  // a device: its first partition tells its number
    const PartitionEntry* entry = app_.session->Listed(static_cast<size_t>(PartitionNumberOf(node)));
    return entry ? entry->Drive : -1;
}

void MainWindow::SaveImageClicked() {
    if (Busy()) return;
    const int drive = DriveOf(DriveList->currentItem());
    if (drive < 0) {
        information_->ShowMessage(app_.Text("Imaging", "ChooseDrive", "Select the drive to image in the drive tree first."));
        return;
    }
    // An existing file is never written over without its map: the run itself refuses it and says why.
    const QString path = QFileDialog::getSaveFileName(
        this, app_.Text("Imaging", "Title", "Save an image of this drive"), QString(),
        app_.Text("Imaging", "Filter", "Disk images (*.img *.dd);;All files (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog gives an empty path and nothing starts. Choosing the file of a stopped
    // image is how the user goes on with it, which is why the dialog does not ask about
    // overwriting.
    if (!path.isEmpty()) SaveDriveImage(drive, path);
}

// trustFolder becomes true when ImagingFinished calls again after the user accepted a place that
// could not be checked. Busy is asked here too, because this method is entered from there as well
// as from the menu.
void MainWindow::SaveDriveImage(int drive, const QString& path, bool trustFolder) {
    if (Busy()) return;
    std::string why;
    const std::optional<ImagingSource> source = app_.session->ImagingSourceOf(drive, 0, &why);
    if (!source) {
        information_->ShowMessage(app_.Text("Imaging", "Refused", "The image cannot be saved:") + "\n\n" +
                                  QString::fromStdString(why));
        return;
    }
    ImagingRequest request;
    request.Source = *source;
    request.ImagePath = path.toStdString();
    // The map's name is the image's whole name with ".map" added: disk.img gets disk.img.map.
    // Going on with an image depends on finding the map under this same name.
    request.MapPath = request.ImagePath + ".map";
    request.Settings.SectorBytes = source->SectorBytes;
    request.TrustFolder = trustFolder;
    request.CommandLine = "vantrel (Save an image of this drive) " + request.ImagePath;
    // The busy state and the cleared stop flag must be in place before the thread starts; a flag
    // cleared later could wipe out a Stop already given.
    imaging_ = true;
    stopSearch_ = false;
    ShowBusy(true);
    InfoLabel->setText(app_.Text("Imaging", "Started", "Saving an image of the drive"));
    // The request, drive and path are copied into the thread, since this method returns while the
    // run goes on.
    scanThread_ = std::thread([this, request, drive, path] {
        WindowImagingProgress progress(*this, app_.texts);
        const ImagingOutcome outcome = app_.session->ImageDrive(request, progress);
        QMetaObject::invokeMethod(
            this,
            [this, outcome, request, drive, path] {
                // The queued call is the thread's last act, so this join hardly waits. It cannot
                // be left out: giving a new thread to a std::thread that is still joinable ends
                // the program.
                if (scanThread_.joinable()) scanThread_.join();
                // The busy state is left before ImagingFinished, which may start the run again
                // through SaveDriveImage, and that returns at once while the window is busy.
                imaging_ = false;
                ShowBusy(false);
                ImagingFinished(outcome, request, drive, path);
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::ImagingFinished(const ImagingOutcome& outcome, const ImagingRequest& request, int drive,
                                 const QString& path) {
    // The run could not tell where the image would lie. Yes repeats the run with the same drive
    // and path and the folder trusted, and that run reports its own end; No ends the attempt here.
    if (outcome.Refusal == ImagingRefusal::CannotTell) {
        if (confirmation_->Ask(app_.Text("Imaging", "UnknownPlace",
                                         "Vantrel cannot tell whether the image would lie on the drive being read. "
                                         "Writing there could destroy what is still to be rescued. Save it there "
                                         "anyway?") +
                               "\n\n" + QString::fromStdString(outcome.Error)))
            SaveDriveImage(drive, path, true);
        else emit ImagingEnded();
        return;
    }
    QString message;
    if (outcome.Refusal != ImagingRefusal::None) {
        message = app_.Text("Imaging", "Refused", "The image cannot be saved:") + "\n\n" +
                  QString::fromStdString(outcome.Error);
    } else {
        const ImagingReport& r = outcome.Last;
        // The three texts go in with one arg call, so a path that itself holds "%1" is not taken
        // for a place to fill.
        message = app_.Text("Imaging", "Done", "%1 of %2 rescued into %3.")
                      .arg(QString::fromStdString(ByteCountText(r.Rescued)), QString::fromStdString(ByteCountText(r.Size)),
                           QString::fromStdString(request.ImagePath));
        if (r.BadAreas > 0)
            message += "\n" + app_.Text("Imaging", "BadAreasFound", "%1 bad area(s), %2 in all, could not be read.")
                                  .arg(r.BadAreas)
                                  .arg(QString::fromStdString(ByteCountText(r.BadBytes)));
        // An error takes precedence over the hint about going on: a run that failed is also
        // unfinished, and its reason matters more.
        if (!outcome.Error.empty()) message += "\n" + QString::fromStdString(outcome.Error);
        else if (!outcome.Finished)
            message += "\n" + app_.Text("Imaging", "Stopped",
                                        "Stopped: save the image again under the same name to go on where it stopped.");
        message += "\n\n" + app_.Text("Imaging", "MapBeside",
                                      "The map %1 beside it says which areas were not rescued. Open the image as a "
                                      "drive to find and restore its files.")
                                .arg(QString::fromStdString(request.MapPath));
    }
    // The signal comes after the message, so whoever listens for ImagingEnded hears of it once the
    // message call has returned.
    information_->ShowMessage(message);
    emit ImagingEnded();
}

}  // namespace vantrel::gui
