#pragma once
// MainWindow, the main window: the drive tree, the details of the selected
// partition, the file mask, Start (Skip during a scan) and Close (Stop), and
// the five title-strip buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "app/app_context.h"
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/skinned_window.h"
#include "frontend/time_left.h"
#include "platform/drive_opener.h"
#include "session/recovery_session.h"

namespace vantrel::gui {

class ResultsWindow;

// The masks that the entries of MaskBox set, in entry order.
extern const char* const kMaskBoxMasks[12];

class MainWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    MainWindow(AppContext& app, QWidget* parent = nullptr);
    ~MainWindow() override;
    // The windows the entry creates after this one.
    void SetWindows(ResultsWindow* results, ConfirmationBox* confirmation) {
        results_ = results;
        confirmation_ = confirmation;
    }

    // The band y < 68, x < 334 drags the window.
    bool InDragStrip(const QPoint& client) const override;

    // Lists the partitions (and the volumes a quick search finds on drives
    // without a table) and builds the drive tree.
    void ListDrives();
    // The search for lost partitions over the whole of every drive, on a
    // thread of its own; Close stops it. The drive tree's context menu runs it.
    void SearchClicked();
    // Adds disk images as the next free drives and lists the drives again; a
    // file that is no readable image is said so and left out.
    void AddImages(const QStringList& paths);  // lists the partitions and builds the drive tree
    // The same once no scan, search or imaging runs (a second start's images).
    void AddImagesWhenFree(const QStringList& paths);
    void DriveSelected();
    void MaskChosen(int index);
    void StartClicked();  // Start, or Skip while scanning: a scan runs on a thread of its own
    void CloseClicked();  // Close, or Stop while scanning
    void OptionsClicked();
    void HelpClicked();
    void AboutClicked();
    void MinimiseClicked();
    void TitleCloseClicked();
    // Brings the window back from the task bar and to the front (a second instance asked).
    void RestoreAndRaise();
    // The partition number of a node of DriveList, 0 for a device node.
    int PartitionNumberOf(QTreeWidgetItem* node) const;
    // The deep scan's tip: what it does and how long it is likely to take (0: no partition chosen).
    void ShowDeepScanEstimate(uint64_t partitionBytes);
    void ShowPartitionRead(uint64_t done, uint64_t total);
    void ShowCarving(uint64_t done, uint64_t total, size_t files);
    void UnlockBitLocker(size_t partition, const QString& facts);
    // "Save an image of this drive…": the drive of the tree's current node,
    // imaged into a file the user chooses, with its map beside it.
    void SaveImageClicked();
    // Images the drive into path (its map: path and ".map") on a thread of
    // its own; Close stops it. trustFolder: the user said to write where the
    // image's place cannot be told.
    void SaveDriveImage(int drive, const QString& path, bool trustFolder = false);
    // The drive a node of DriveList stands for (a device, or a partition's drive); -1 for none.
    int DriveOf(QTreeWidgetItem* node) const;
    // Runs on the window's thread with how far a key's derivation has come (tests watch it).
    std::function<void(int)> UnlockProgressHook;

    InformationBox* Information() { return information_; }
    // A scan or a search for lost partitions runs.
    bool Busy() const { return app_.ScanRunning || searching_ || imaging_; }
    // Runs on the scan's thread at each of its polls, with the step under
    // way: tests hold the scan there while they act on the window.
    std::function<void(ScanStep)> ScanPollHook;

signals:
    // A scan has ended and its messages and the results window are done with.
    void ScanEnded();
    // A search for lost partitions has ended and the drive tree shows what it found.
    void SearchEnded();
    // An imaging run has ended and its message has been shown.
    void ImagingEnded();
public:

    QGroupBox *DrivesBox, *DetailsBox, *ActionsBox;
    QTreeWidget* DriveList;
    QLabel* LogoImage;
    QLabel *TypeLine, *SizeLine, *StartSectorLine, *SectorsLine;
    QLabel* InfoLabel;
    QLineEdit* MaskEdit;
    QComboBox* MaskBox;
    QProgressBar* ProgressBar;
    // A deep scan: then the whole partition is read for earlier file systems.
    QCheckBox* DeepScanCheck;
    QLabel* DeepScanLabel;
    // After the scan, a look for files without a record in the clusters no record claims.
    QCheckBox* CarveCheck;
    QLabel* CarveLabel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // refused while a scan or a child window runs; ends the program
    void keyPressEvent(QKeyEvent* event) override;  // F1 opens the help
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Disk images dropped on the window become the next free drives.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class WindowScanEvents;
    class WindowImagingProgress;
    void ImagingFinished(const ImagingOutcome& outcome, const ImagingRequest& request, int drive, const QString& path);
    // What the scan reports, shown on the window's thread.
    void ScanStarted();
    void ShowStep(ScanStep step);
    void ShowMftFound(const MftReport& report);
    void ScanFinished(const ScanOutcome& outcome);
    bool AskDuringScan(const QString& question);
    void AskToStop(const QString& question);
    void CloseRefused();
    void SetControlsEnabled(bool enabled);
    void ShowPartitions();
    // The time left of a long read, and the speed each drive's deep scan kept (for the next estimate).
    TimeLeftEstimate timeLeft_;
    std::map<std::string, double> measuredSpeed_;
    // Where the volumes found are kept for the next session: beside the drive list file.
    std::string FoundVolumesPath() const;
    // Asks the drive opener, once, for the drives the system refused; lists
    // the drives again when it opened any.
    void AskDriveOpener();
    void DrivesOpened(const platform::DriveOpenerOutcome& outcome);
    void ShowBusy(bool busy);
    UnlockOutcome UnlockWithProgress(size_t partition, const bitlocker::BitLockerKey& key);

    AppContext& app_;
    InformationBox* information_;
    ResultsWindow* results_ = nullptr;
    ConfirmationBox* confirmation_ = nullptr;
    bool shown_ = false;
    bool drivesNeedRights_ = false;  // a drive was refused for lack of rights
    bool openerAsked_ = false;       // the drive opener was started (it asks for a password once)
    QString openerFailure_;          // why the drive opener opened nothing
    std::atomic<bool> stopSearch_{false};
    bool searching_ = false;
    bool imaging_ = false;
    bool deepScanned_ = false;  // the scan under way (or the last one) was asked to be deep
    std::unique_ptr<WindowScanEvents> scanEvents_;
    std::thread scanThread_;
    QElapsedTimer stepClock_;  // since the step under way began
};

}  // namespace vantrel::gui
