#pragma once
// MainWindow, the main window: the drive tree, the details of the selected
// partition, the file mask, Start (Skip during a scan) and Close (Stop), and
// the five title-strip buttons.
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include "app/app_context.h"
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class ResultsWindow;

// The masks that the entries of MaskBox set, in entry order.
extern const char* const kMaskBoxMasks[12];

class MainWindow final : public SkinnedWindow, private ScanFrontEnd {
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

    void ListDrives();
    // Adds disk images as the next free drives and lists the drives again; a
    // file that is no readable image is said so and left out.
    void AddImages(const QStringList& paths);  // lists the partitions and builds the drive tree
    void DriveSelected();
    void MaskChosen(int index);
    void StartClicked();  // Start, or Skip while scanning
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

    InformationBox* Information() { return information_; }
    // How often the scan lets window events run (20 ms; tests use 0).
    void SetPumpInterval(int milliseconds) { pumpIntervalMs_ = milliseconds; }

    QGroupBox *DrivesBox, *DetailsBox, *ActionsBox;
    QTreeWidget* DriveList;
    QLabel* LogoImage;
    QLabel *TypeLine, *SizeLine, *StartSectorLine, *SectorsLine;
    QLabel* InfoLabel;
    QLineEdit* MaskEdit;
    QComboBox* MaskBox;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // refused while a scan or a child window runs; ends the program
    void keyPressEvent(QKeyEvent* event) override;  // F1 opens the help
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Disk images dropped on the window become the next free drives.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The scan's front end: the window stays alive between units of work.
    void Pump() override;
    void ScanStarted() override;
    void ShowStep(int step, const std::string& infoLine) override;
    void ShowPercent(int percent) override;
    void ShowFoundCount(int64_t count) override;
    void ShowMftFound(const std::string& how, const std::string& records) override;
    void ScanEnded() override;
    void SetControlsEnabled(bool enabled);

    AppContext& app_;
    InformationBox* information_;
    ResultsWindow* results_ = nullptr;
    ConfirmationBox* confirmation_ = nullptr;
    bool shown_ = false;
    bool bootCheckRunning_ = false;
    bool drivesNeedRights_ = false;  // a drive was refused for lack of rights
    QElapsedTimer sincePump_;
    int pumpIntervalMs_ = 20;
};

}  // namespace vantrel::gui
