#pragma once
// TForm1a, the main window: the drive tree, the details of the selected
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

class TForm1b;

// The masks that the entries of MaskBox set, in entry order.
extern const char* const kMaskBoxMasks[12];

class TForm1a final : public SkinnedWindow, private ScanFrontEnd {
    Q_OBJECT
public:
    TForm1a(AppContext& app, QWidget* parent = nullptr);
    ~TForm1a() override;
    // The windows the entry creates after this one.
    void SetWindows(TForm1b* results, TForm3b* confirmation) {
        results_ = results;
        confirmation_ = confirmation;
    }

    // The band y < 68, x < 334 drags the window.
    bool InDragStrip(const QPoint& client) const override;

    void ShowForm();  // lists the partitions and builds the drive tree
    void DriveListChange();
    void MaskBoxChange(int index);
    void Button1Click();  // Start, or Skip while scanning
    void Button2Click();  // Close, or Stop while scanning
    void TopButton1Click();
    void TopButton2Click();
    void TopButton3Click();
    void TopButton4Click();
    void TopButton5Click();
    // Brings the window back from the task bar and to the front (a second instance asked).
    void RestoreAndRaise();
    // The partition number of a node of DriveList, 0 for a device node.
    int PartitionNumberOf(QTreeWidgetItem* node) const;

    TForm3a* InformationBox() { return information_; }
    // How often the scan lets window events run (20 ms; tests use 0).
    void SetPumpInterval(int milliseconds) { pumpIntervalMs_ = milliseconds; }

    QGroupBox *Box1, *Box2, *Box3;
    QTreeWidget* DriveList;
    QLabel* LogoImage;
    QLabel *Box2Label1, *Box2Label2, *Box2Label3, *Box2Label4;
    QLabel* InfoLabel;
    QLineEdit* MaskEdit;
    QComboBox* MaskBox;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // CloseQuery and CloseForm
    void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The scan's front end: the window stays alive between units of work.
    void Pump() override;
    void ScanStarted() override;
    void ShowStep(int step, const std::string& infoLine) override;
    void ShowPercent(int percent) override;
    void ShowFoundCount(int64_t count) override;
    void ScanEnded() override;
    void SetControlsEnabled(bool enabled);

    AppContext& app_;
    TForm3a* information_;
    TForm1b* results_ = nullptr;
    TForm3b* confirmation_ = nullptr;
    bool shown_ = false;
    bool bootCheckRunning_ = false;
    QElapsedTimer sincePump_;
    int pumpIntervalMs_ = 20;
};

}  // namespace vantrel::gui
