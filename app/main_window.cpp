#include "app/main_window.h"
#include "frontend/imaging_texts.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QAction>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/about_window.h"
#include "app/bitlocker_window.h"
#include "app/drive_tree.h"
#include "frontend/restore_texts.h"
#include "frontend/size_text.h"
#include "app/check_box.h"
#include "app/gui_prompt.h"
#include "app/options_window.h"
#include "app/pause_gate.h"
#include "app/promotion_window.h"
#include "app/results_window.h"
#include "frontend/scan_texts.h"
#include "platform/drive_map.h"
#include "platform/paths.h"

namespace vantrel::gui {

// Entry i is the mask that MaskChosen writes for item i of MaskBox, so this table and the
// constructor's keys and defaults must keep one order and length: item 1, "Type1", "Text documents
// (txt)", gives *.txt.
const char* const kMaskBoxMasks[12] = {"*.*",   "*.txt", "*.doc", "*.xls", "*.jpg", "*.gif",
                                       "*.mp3", "*.wma", "*.mpg", "*.avi", "*.zip", "*.rar"};

namespace {

QGroupBox* MakeBox(QWidget* parent, const char* name, const QRect& place, const QString& caption) {
    auto* box = new QGroupBox(" " + caption + " ", parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFont(PixelFont("Arial", 11, true));
    box->setStyleSheet(
        "QGroupBox { color: white; border: 1px solid rgba(255,255,255,120); border-radius: 4px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }" + QString(skin::kToolTipRule));
    return box;
}

QLabel* DetailsLine(QWidget* parent, const char* name, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(8, top, 200, 13);
    label->setFont(PixelFont("Arial", 11));
    label->setStyleSheet(skin::TextSheet("QLabel", Qt::white));
    return label;
}
}  // namespace

MainWindow::MainWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(500, 500), skin::kPanelColour, 30}, "MainWindow"), app_(app) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setWindowTitle(" Vantrel");
    escapeCloses_ = false;
    setAcceptDrops(true);
    setFont(PixelFont("Arial", 11));
    SetTitleText("Vantrel");
    // Centred in the work area, the work area's origin not added.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }

    AddButton("OptionsButton", QRect(342, 3, 30, 23), {}, [this] { OptionsClicked(); }, ButtonKind::Title,
              skin::Symbol::Options);
    AddButton("HelpButton", QRect(372, 3, 28, 23), {}, [this] { HelpClicked(); }, ButtonKind::Title,
              skin::Symbol::Help);
    AddButton("AboutButton", QRect(401, 3, 28, 23), {}, [this] { AboutClicked(); }, ButtonKind::Title,
              skin::Symbol::About);
    AddButton("MinimiseButton", QRect(430, 3, 29, 23), {}, [this] { MinimiseClicked(); }, ButtonKind::Title,
              skin::Symbol::Minimise);
    AddButton("TitleCloseButton", QRect(460, 4, 34, 21), {}, [this] { TitleCloseClicked(); }, ButtonKind::Title,
              skin::Symbol::Close);

    DrivesBox = MakeBox(this, "DrivesBox", QRect(24, 68, 220, 236), app.Text("General", "Drive", "Drives"));
    DriveList = new QTreeWidget(DrivesBox);
    DriveList->setObjectName("DriveList");
    DriveList->setGeometry(8, 20, 204, 204);
    DriveList->setHeaderHidden(true);
    DriveList->setIndentation(19);
    DriveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DriveList->installEventFilter(this);
    connect(DriveList, &QTreeWidget::currentItemChanged, this, [this] { DriveSelected(); });
    DriveList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* search = new QAction(app.Text("Drive", "SearchLost", "Search for lost partitions"), DriveList);
    search->setObjectName("SearchLostAction");
    connect(search, &QAction::triggered, this, [this] { SearchClicked(); });
    DriveList->addAction(search);
    auto* image = new QAction(app.Text("Imaging", "SaveImage", "Save an image of this drive\u2026"), DriveList);
    image->setObjectName("SaveImageAction");
    connect(image, &QAction::triggered, this, [this] { SaveImageClicked(); });
    DriveList->addAction(image);

    DetailsBox = MakeBox(this, "DetailsBox", QRect(254, 68, 220, 236), app.Text("General", "Details", "Details"));
    LogoImage = new QLabel(DetailsBox);
    LogoImage->setObjectName("LogoImage");
    LogoImage->setGeometry(64, 16, 110, 123);
    LogoImage->setPixmap(skin::Logo(QSize(110, 123)));
    TypeLine = DetailsLine(DetailsBox, "TypeLine", 152);
    SizeLine = DetailsLine(DetailsBox, "SizeLine", 168);
    StartSectorLine = DetailsLine(DetailsBox, "StartSectorLine", 184);
    SectorsLine = DetailsLine(DetailsBox, "SectorsLine", 200);

    ActionsBox = MakeBox(this, "ActionsBox", QRect(24, 318, 450, 163), app.Text("General", "Actions", "Actions"));
    InfoLabel = new QLabel(app.Text("Messages", "Message1",
                                    "Please select a drive and file mask to restore and press Start button"),
                           ActionsBox);
    InfoLabel->setObjectName("InfoLabel");
    InfoLabel->setGeometry(28, 21, 277, 30);
    InfoLabel->setFont(PixelFont("Arial", 11, true));
    InfoLabel->setStyleSheet(skin::TextSheet("QLabel", skin::kCaptionColour));
    InfoLabel->setAlignment(Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    MaskEdit = new QLineEdit("*.*", ActionsBox);
    MaskEdit->setObjectName("MaskEdit");
    MaskEdit->setGeometry(326, 23, 91, 22);
    MaskEdit->installEventFilter(this);
    MaskBox = new QComboBox(ActionsBox);
    MaskBox->setObjectName("MaskBox");
    MaskBox->setGeometry(419, 23, 20, 22);
    MaskBox->installEventFilter(this);
    const char* keys[12] = {"Type12", "Type1", "Type2", "Type3", "Type4",  "Type5",
                            "Type6",  "Type7", "Type8", "Type9", "Type10", "Type11"};
    const char* defaults[12] = {"All files",       "Text documents (txt)", "MS Word documents (doc)",
                                "MS Excel documents (xls)", "Graphics (jpg)", "Graphics (gif)",
                                "Music (mp3)",     "Music (wma)",          "Clips (mpeg)",
                                "Movies (avi)",    "Archive (zip)",        "Archive (rar)"};
    for (int i = 0; i < 12; ++i) MaskBox->addItem(app.Text("FileType", keys[i], defaults[i]));
    MaskBox->setCurrentIndex(0);
    MaskBox->view()->setMinimumWidth(150);
    connect(MaskBox, &QComboBox::activated, this, [this](int index) { MaskChosen(index); });
    ProgressBar = new QProgressBar(ActionsBox);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setGeometry(56, 74, 345, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // What a scan does beyond its steps is asked for before Start: a box and its caption each.
    auto optionBox = [this](const char* name, int x, int captionWidth, const QString& caption, QLabel*& label) {
        QCheckBox* box = MakeSkinnedCheckBox(ActionsBox, QPoint(x, 100));
        box->setObjectName(QString(name) + "Check");
        label = new QLabel(caption, ActionsBox);
        label->setObjectName(QString(name) + "Label");
        label->setGeometry(x + 20, 99, captionWidth, 18);
        label->setStyleSheet(skin::TextSheet("QLabel", skin::kCaptionColour));
        label->setBuddy(box);
        return box;
    };
    // The deep scan's tip says how long it is likely to take.
    DeepScanCheck = optionBox("DeepScan", 56, 120, app.Text("Drive", "DeepScan", "Deep scan"), DeepScanLabel);
    ShowDeepScanEstimate(0);
    CarveCheck = optionBox("Carve", 206, 213, app.Text("Drive", "Carve", "Look for files without a record"), CarveLabel);
    for (QWidget* w : std::initializer_list<QWidget*>{CarveCheck, CarveLabel})
        w->setToolTip(app.Text("Drive", "CarveHint",
                               "After the scan: reads the clusters no file claims and lists the files found there by "
                               "their content, each checked whole"));
    // Each caption as wide as its words in this language; the second one cut
    // short where the row ends (its tip says it whole).
    constexpr int kRowEnd = 439;
    DeepScanLabel->resize(std::min(DeepScanLabel->fontMetrics().horizontalAdvance(DeepScanLabel->text()) + 4, 200), 18);
    CarveCheck->move(DeepScanLabel->geometry().right() + 14, CarveCheck->y());
    CarveLabel->setGeometry(CarveCheck->x() + 20, CarveLabel->y(), kRowEnd - CarveCheck->x() - 20, 18);
    const QString carveCaption = CarveLabel->text();
    CarveLabel->setText(CarveLabel->fontMetrics().elidedText(carveCaption, Qt::ElideRight, CarveLabel->width()));
    if (CarveLabel->text() != carveCaption) CarveLabel->setToolTip(carveCaption + "\n" + CarveLabel->toolTip());

    const QPoint box3 = ActionsBox->pos();
    AddButton("StartButton", QRect(box3 + QPoint(204, 122), QSize(106, 30)), app.Text("Buttons", "Start", "Start"),
              [this] { StartClicked(); });
    AddButton("CloseButton", QRect(box3 + QPoint(323, 122), QSize(106, 30)), app.Text("Buttons", "Close", "Close"),
              [this] { CloseClicked(); });
    for (const char* name : {"StartButton", "CloseButton"}) SetCaptionPixels(name, 12);

    information_ = new InformationBox(app, this);
}

// What the scan reports from its thread, handed to the window's thread (the
// window readies itself for the scan before it starts). A report still
// queued when the window is gone is dropped.
class MainWindow::WindowScanEvents final : public ScanEvents {
public:
    explicit WindowScanEvents(MainWindow& window) : window_(window), hook_(window.ScanPollHook) {}
    void Poll() override {
        if (hook_) hook_(step_);
        gate_.Pass();
    }
    // While a question about the scan is open, the scan waits.
    PauseGate& Gate() { return gate_; }
    void StepStarted(ScanStep step) override {
        step_ = step;
        Show([w = &window_, step] { w->ShowStep(step); });
    }
    void PercentDone(int percent) override { Show([w = &window_, percent] { w->ProgressBar->setValue(percent); }); }
    void FilesExamined(int64_t count) override {
        Show([w = &window_, count] { w->StartSectorLine->setText(QString::number(count)); });
    }
    void MftFound(const MftReport& report) override { Show([w = &window_, report] { w->ShowMftFound(report); }); }
    void PartitionBytesRead(uint64_t done, uint64_t total) override {
        Show([w = &window_, done, total] { w->ShowPartitionRead(done, total); });
    }
    void CarvingProgress(uint64_t done, uint64_t total, size_t files) override {
        Show([w = &window_, done, total, files] { w->ShowCarving(done, total, files); });
    }
    // The details line between the files found and the MFT's records, free while a scan runs.
    void UnreadableMet(uint64_t bytes) override {
        Show([w = &window_, bytes] {
            w->SizeLine->setText(QString::fromStdString(ByteCountText(bytes)) + " " +
                                 w->app_.Text("Drive", "UnreadableShort", "unreadable"));
        });
    }

private:
    template <class F>
    void Show(F&& f) {
        QMetaObject::invokeMethod(&window_, std::forward<F>(f), Qt::QueuedConnection);
    }
    MainWindow& window_;
    const std::function<void(ScanStep)> hook_;  // a copy: the scan's thread never reads the window's members
    ScanStep step_ = ScanStep::FindMft;
    PauseGate gate_;
};

MainWindow::~MainWindow() {
    if (scanThread_.joinable()) {
        stopSearch_ = true;
        if (scanEvents_) scanEvents_->Requests().Stop();
        if (scanEvents_) scanEvents_->Gate().Resume();
        scanThread_.join();
    }
}

bool MainWindow::InDragStrip(const QPoint& client) const {
    // The strip is the band above the drives box, ending 8 pixels short of Options, the leftmost
    // of the title buttons, so that a press on a button does not start a drag.
    return client.y() < DrivesBox->y() && client.x() < FindButtonConst("OptionsButton")->A->x() - 8;
}

void MainWindow::showEvent(QShowEvent* event) {
    // ListDrives sets shown_, so the drives are read at the first show only; restoring a minimised
    // window does not read them again.
    if (!shown_) ListDrives();
    SkinnedWindow::showEvent(event);
}

// The partitions are kept in memory, as the command line keeps them; the
// drive list file is written for other programs that read it.
void MainWindow::ListDrives() {
    shown_ = true;
    // The areas that the rescue map beside an image (IMAGE.map, IMAGE.mapfile) does not call rescued read as unreadable.
    app_.session->ReadRescueMaps({});
    app_.session->ReadDriveTables();
    drivesNeedRights_ = app_.session->DrivesNeedRights();
    if (drivesNeedRights_ && !openerAsked_) AskDriveOpener();
    // The volumes a search found in an earlier session, where they still are.
    app_.session->RecallFoundVolumes(ReadRememberedVolumes(FoundVolumesPath()));
    app_.session->AddLostVolumes(false);
    ShowPartitions();
}

std::string MainWindow::FoundVolumesPath() const {
    return platform::JoinPath(app_.folders.WritableFolder, kFoundVolumesFileName);
}

void MainWindow::AskDriveOpener() {
    openerAsked_ = true;
    // An empty command means nobody is to be asked, as when main clears it to render screenshots.
    // openerAsked_ is set by then, so the question does not come up later either.
    if (app_.DriveOpener.empty()) return;
    std::vector<std::string> paths;
    // Only drives that failed for want of rights are passed on; one that is unreadable for another
    // reason is left out.
    for (const UnreadableDrive& d : app_.session->Unreadable())
        if (d.NeedsRights) paths.push_back(d.Path);
    // pkexec's agent asks for the password while the window goes on; the
    // answer comes back to the window's thread, if the window is still there.
    QPointer<MainWindow> self(this);
    // The thread is detached and can outlive the window, so it takes copies of the command and the
    // paths and does not touch this. It only carries the QPointer along; the pointer is tested in
    // the queued lambda, on the thread where the window is also destroyed.
    std::thread([command = app_.DriveOpener, paths, self] {
        platform::DriveOpenerOutcome outcome = platform::OpenDrivesThroughOpener(command, paths);
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [self, outcome = std::move(outcome)] {
                if (self) self->DrivesOpened(outcome);
            });
    }).detach();
}

void MainWindow::DrivesOpened(const platform::DriveOpenerOutcome& outcome) {
    // Kept for StartClicked, which adds it to the message when the tree is empty. The text is the
    // general failure, if there is one, followed by one line for each refused path with its
    // reason.
    openerFailure_ = QString::fromStdString(outcome.Failure);
    for (const auto& [path, why] : outcome.Refused) {
        if (!openerFailure_.isEmpty()) openerFailure_ += "\n";
        openerFailure_ += QString::fromStdString(path + ": " + why);
    }
    // Listing again uses the session, which belongs to the worker while a scan or search runs, so
    // a busy window keeps its present tree.
    if (!outcome.Opened.empty() && !Busy()) ListDrives();
}

void MainWindow::ShowPartitions() {
    // A number chosen from the list before holds for that list only.
    app_.selectedPartition = 0;
    const std::vector<PartitionEntry>& partitions = app_.session->Partitions();
    util::IniDocument& doc = app_.driveList->Document();
    doc.Clear();
    WriteDriveList(partitions, doc);
    app_.driveList->Flush();
    FillDriveTree(DriveList, app_);
}

void MainWindow::SearchClicked() {
    if (app_.ScanRunning || searching_) return;
    searching_ = true;
    stopSearch_ = false;
    ShowBusy(true);
    InfoLabel->setText(app_.Text("Drive", "Searching", "Searching the drives for lost partitions"));
    // The search runs on a thread of its own: until it ends nothing else touches the session.
    scanThread_ = std::thread([this] {
        const size_t found = app_.session->AddLostVolumes(true, [this](uint64_t done, uint64_t total) {
            const int percent = total ? static_cast<int>(std::min<uint64_t>(done * 100 / total, 100)) : 0;
            QMetaObject::invokeMethod(this, [this, percent] { ProgressBar->setValue(percent); }, Qt::QueuedConnection);
            return !stopSearch_.load();
        });
        QMetaObject::invokeMethod(
            this,
            [this, found] {
                if (scanThread_.joinable()) scanThread_.join();
                searching_ = false;
                WriteRememberedVolumes(FoundVolumesPath(), app_.session->FoundVolumes());
                ShowPartitions();
                ShowBusy(false);
                information_->ShowMessage(
                    found == 0 ? app_.Text("Drive", "NoLostFound", "No lost volume found.")
                               : app_.Text("Drive", "LostFound", "%1 lost volume(s) found: they are listed as NTFS (found).")
                                     .arg(QLocale().toString(static_cast<qulonglong>(found))));
                emit SearchEnded();
            },
            Qt::QueuedConnection);
    });
}

// While a scan or a search runs: the controls are off, Start is Skip and Close is Stop.
void MainWindow::ShowBusy(bool busy) {
    SetControlsEnabled(!busy);
    // The bar is left full at the end of the work, whether that finished or was stopped.
    ProgressBar->setValue(busy ? 0 : 100);
    if (!busy)
        InfoLabel->setText(app_.Text("Messages", "Message1",
                                     "Please select a drive and file mask to restore and press Start button"));
    SetCaption("StartButton", busy ? app_.Text("Buttons", "Skip", "Skip") : app_.Text("Buttons", "Start", "Start"));
    SetCaption("CloseButton", busy ? app_.Text("Buttons", "Stop", "Stop") : app_.Text("Buttons", "Close", "Close"));
}

int MainWindow::PartitionNumberOf(QTreeWidgetItem* node) const { return PartitionNumberOfNode(node); }

void MainWindow::DriveSelected() {
    for (QLabel* l : {TypeLine, SizeLine, StartSectorLine, SectorsLine}) l->clear();
    const size_t n = static_cast<size_t>(PartitionNumberOf(DriveList->currentItem()));
    const PartitionEntry* listed = app_.session->Listed(n);
    if (!listed) return;
    const PartitionEntry& e = *listed;
    app_.selection = e.Selection();
    app_.selectedPartition = n;
    TypeLine->setText(app_.Text("Drive", "Type", "Type") + ": " + QString::fromStdString(e.Type));
    const SizeUnits units = SizeUnitsOf(app_.texts, QLocale().decimalPoint().toStdString());
    SizeLine->setText(app_.Text("Drive", "Size", "Size") + ": " +
                      QString::fromStdString(SizeText(static_cast<int64_t>(e.Sectors * e.BytesPerSector), units)));
    StartSectorLine->setText(app_.Text("Drive", "StartSector", "Start sector") + ": " +
                        QString::number(e.StartSector));
    SectorsLine->setText(app_.Text("Drive", "Sectors", "Sectors") + ": " + QString::number(e.ListedSectorCount()));
    ShowDeepScanEstimate(e.Sectors * e.Selection().Geometry.BytesPerSector);
}

// Asks for the key of BitLocker partition n and, when it opens the volume,
// adds the clear volume as a drive for this session (nothing is kept once the
// program ends) and selects its partition.
void MainWindow::UnlockBitLocker(size_t n, const QString& facts) {
    // A volume whose protection is suspended opens with its own clear key: nothing to ask.
    bitlocker::BitLockerKey key;
    if (!app_.session->BitLockerSuspended(n)) {
        BitLockerWindow window(app_, facts, this);
        window.CentreOver(this);
        if (window.exec() != QDialog::Accepted) return;
        key = window.TakeKey();
    }
    const UnlockOutcome outcome = UnlockWithProgress(n, key);
    if (!outcome.Unlocked) {
        information_->ShowMessage(AsSentence(QString::fromStdString(outcome.Failure)));
        return;
    }
    if (outcome.Suspended)
        information_->ShowMessage(app_.Text("Drive", "BitLockerSuspended",
                                            "The protection of this BitLocker volume is suspended: its own clear key "
                                            "opened it, no key of yours was needed. Vantrel reads it and never writes to it."));
    ListDrives();
    const int unlocked = static_cast<int>(app_.session->FirstPartitionOn(outcome.Drive));
    for (QTreeWidgetItemIterator it(DriveList); *it && unlocked > 0; ++it)
        if (PartitionNumberOf(*it) == unlocked) {
            DriveList->setCurrentItem(*it);
            return;
        }
    information_->ShowMessage(app_.Text("Drive", "BitLockerNotNtfs", "The unlocked volume holds no NTFS file system."));
}

// Unlocks on a thread of its own: a password's key takes a million rounds of
// SHA-256, which the details box counts while the window keeps drawing (and
// takes no input meanwhile).
UnlockOutcome MainWindow::UnlockWithProgress(size_t n, const bitlocker::BitLockerKey& key) {
    const QString before = InfoLabel->text();
    // Written by the worker and read by the timer, hence atomic. -1 means no progress has been
    // reported yet, and the timer then leaves the plain text standing.
    std::atomic<int> percent{-1};
    QTimer tick;
    tick.setInterval(50);
    // libbde (the Elephant diffuser, startup keys) tells no progress: the line then says only that it unlocks.
    const QString unlocking = app_.Text("Drive", "BitLockerDeriving", "Unlocking: deriving the key from what you typed");
    InfoLabel->setText(unlocking);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (percent.load() < 0) return;
        InfoLabel->setText(unlocking + " " + QString::number(percent.load()) + " %");
        if (UnlockProgressHook) UnlockProgressHook(percent.load());
    });
    tick.start();
    QEventLoop wait;
    UnlockOutcome outcome;
    std::thread worker([&] {
        outcome = app_.session->UnlockBitLocker(n, key, [&percent](int p) {
            percent.store(p);
            return true;
        });
        // The quit is queued, not called directly: a worker that ends before exec has started
        // would quit a loop that isn't running, and exec would then wait for good. A queued event
        // stays until the loop takes it.
        QMetaObject::invokeMethod(&wait, [&wait] { wait.quit(); }, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker holds references to the locals outcome, percent, key and wait, so it must have
    // ended before this method returns. The join also makes its writes to outcome visible here.
    worker.join();
    tick.stop();
    InfoLabel->setText(before);
    return outcome;
}

void MainWindow::ShowDeepScanEstimate(uint64_t partitionBytes) {
    QString tip = app_.Text("Drive", "DeepScanHint",
                            "Deep scan: reads the whole partition for the files of earlier file systems (after a "
                            "format); %1 for this partition");
    const auto measured = measuredSpeed_.find(app_.selection.Drive);
    const std::optional<double> speed =
        measured == measuredSpeed_.end() ? std::nullopt : std::optional<double>(measured->second);
    tip = partitionBytes > 0 ? tip.arg(QString::fromStdString(DeepScanEstimate(app_.texts, partitionBytes, speed)))
                             : tip.left(tip.indexOf(';'));
    DeepScanCheck->setToolTip(tip);
    DeepScanLabel->setToolTip(tip);
}

void MainWindow::MaskChosen(int index) {
    if (index >= 0 && index < 12) MaskEdit->setText(kMaskBoxMasks[index]);
}

void MainWindow::StartClicked() {
    if (searching_) return;
    if (app_.ScanRunning) {
        if (AskDuringScan(app_.Text("General", "Skip", "Skip current step?")) && scanEvents_)
            scanEvents_->Requests().Skip();
        return;
    }
    if (DriveList->topLevelItemCount() == 0) {
        QString message = app_.Text("RestoreImages", "Message1", "Drives not found!");
        if (drivesNeedRights_)
            message += "\n" + app_.Text("RestoreImages", "NeedRights",
                                        "Reading the drives needs administrator rights: start Vantrel as administrator "
                                        "(on Linux, give an administrator's password when Vantrel asks for it when it starts).");
        if (!openerFailure_.isEmpty()) message += "\n" + openerFailure_;
        information_->ShowMessage(message);
        return;
    }
    // The partition chosen in the tree; with a drive's node chosen, the one chosen before.
    size_t n = static_cast<size_t>(PartitionNumberOf(DriveList->currentItem()));
    if (n == 0) n = app_.selectedPartition;
    if (!app_.session->Listed(n)) {
        information_->ShowMessage(app_.Text("RestoreImages", "Message2", "Please select a drive!"));
        return;
    }
    // The boot sector's questions come before the scan, on this thread.
    GuiPrompt prompt(*information_, *confirmation_);
    ScanRequest request;
    request.Partition = n;
    request.Mask = MaskEdit->text().toStdString();
    request.ShowAllFiles = app_.settings.ShowAllFiles;
    request.Deep = DeepScanCheck->isChecked();
    deepScanned_ = request.Deep;
    request.Carve = CarveCheck->isChecked();
    const PreparedScan scan = app_.session->PrepareScan(request, prompt, app_.texts);
    switch (scan.Refusal) {
        case ScanRefusal::None: break;
        case ScanRefusal::NoSuchPartition: return;  // told above
        case ScanRefusal::LockedBitLocker: {
            const std::string facts = app_.session->BitLockerFacts(n);
            if (bitlocker::CanUnlockBitLocker()) UnlockBitLocker(n, QString::fromStdString(facts));
            else
                information_->ShowMessage(app_.Text("Drive", "Type", "Type") + " BitLocker" +
                                          (facts.empty() ? QString() : " (" + QString::fromStdString(facts) + ")") + ": " +
                                          QString::fromStdString(BitLockerNote(app_.texts)));
            return;
        }
        case ScanRefusal::UnlockedNotNtfs:
            information_->ShowMessage(app_.Text("Drive", "BitLockerNotNtfs", "The unlocked volume holds no NTFS file system."));
            return;
        case ScanRefusal::BadMask:
            MaskEdit->setText(QString::fromStdString(scan.Mask.Text()));
            information_->ShowMessage(app_.Text("General", "BadMask", "This file mask cannot be used:") + " " +
                                      QString::fromStdString(scan.Mask.Text() + " (" + scan.Mask.Error() + ")"));
            return;
    }
    MaskEdit->setText(QString::fromStdString(scan.Mask.Text()));

    // The scan runs on a thread of its own; the window shows what it reports
    // and hands Skip and Stop to it. Until it ends, nothing else touches the
    // session or the folders it fills.
    results_->Clear();
    scanEvents_ = std::make_unique<WindowScanEvents>(*this);
    app_.ScanRunning = true;
    ScanStarted();
    scanThread_ = std::thread([this, scan] {
        const ScanOutcome outcome = app_.session->RunScan(scan, *scanEvents_);
        QMetaObject::invokeMethod(this, [this, outcome] { ScanFinished(outcome); }, Qt::QueuedConnection);
    });
}

// A question about the running scan: the scan waits for the answer. The
// request the answer makes is made before the scan goes on.
bool MainWindow::AskDuringScan(const QString& question) {
    if (scanEvents_) scanEvents_->Gate().Pause();
    const bool yes = confirmation_->Ask(question);
    if (scanEvents_) scanEvents_->Gate().Resume();
    return yes;
}

// Back on the window's thread once the scan has ended.
void MainWindow::ScanFinished(const ScanOutcome& outcome) {
    // A question the scan ended under (it ended before it reached the gate)
    // has nothing left to answer.
    confirmation_->Withdraw();
    if (scanThread_.joinable()) scanThread_.join();
    app_.ScanRunning = false;
    ShowBusy(false);
    if (outcome.FoundCount == 0 && outcome.CarvedFiles == 0) {
        // What to try next: the searches this scan did not do.
        QString message = app_.Text("General", "NotFound", "Found 0 deleted files on this drive!");
        if (!outcome.Stopped && !DeepScanCheck->isChecked())
            message += "\n\n" + app_.Text("General", "TryDeepScan",
                                           "Tick Deep scan and press Start again to read the whole partition for the "
                                           "files of earlier file systems (after a format).");
        if (!outcome.Stopped && !CarveCheck->isChecked())
            message += "\n\n" + app_.Text("General", "TryCarve",
                                           "Tick Look for files without a record to find files by their content in the "
                                           "clusters no record claims.");
        information_->ShowMessage(message);
    } else {
        results_->ShowFolders(deepScanned_);
        results_->ShowResults();
    }
    for (QLabel* l : {SizeLine, StartSectorLine}) {
        l->clear();
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    emit ScanEnded();
}

void MainWindow::ScanStarted() {
    // The details lines change their meaning for the length of the scan: SizeLine is the caption
    // above the count in StartSectorLine, while TypeLine and SectorsLine stay empty until
    // ShowMftFound fills them.
    TypeLine->clear();
    SectorsLine->clear();
    SizeLine->setAlignment(Qt::AlignCenter);
    StartSectorLine->setAlignment(Qt::AlignCenter);
    SizeLine->setText(app_.Text("General", "Found", "Files found:"));
    StartSectorLine->setText("0");
    ShowBusy(true);
}

void MainWindow::ShowStep(ScanStep step) {
    InfoLabel->setText(QString::fromStdString(StepText(app_.texts, step)));
    ProgressBar->setValue(0);
    stepClock_.start();
    timeLeft_ = TimeLeftEstimate{};
}

// The deep scan's read: the bytes read of all, and the time left at the
// speed kept lately; that speed is kept for the tip of the drive's partitions.
void MainWindow::ShowPartitionRead(uint64_t done, uint64_t total) {
    timeLeft_.Report(done, total, stepClock_.elapsed() / 1000.0);
    if (const std::optional<double> speed = timeLeft_.BytesPerSecond()) measuredSpeed_[app_.selection.Drive] = *speed;
    InfoLabel->setText(QString::fromStdString(StepText(app_.texts, ScanStep::ReadWholePartition) + "\n" +
                                              PartitionReadText(app_.texts, done, total, timeLeft_.SecondsLeft())));
}

// The look for files without a record: the bytes read of all, the time left, the files found.
void MainWindow::ShowCarving(uint64_t done, uint64_t total, size_t files) {
    if (done == 0) {
        stepClock_.start();
        timeLeft_ = TimeLeftEstimate{};
    }
    timeLeft_.Report(done, total, stepClock_.elapsed() / 1000.0);
    InfoLabel->setText(app_.Text("Drive", "Carve", "Look for files without a record") + "\n" +
                       QString::fromStdString(PartitionReadText(app_.texts, done, total, timeLeft_.SecondsLeft())) +
                       ", " + app_.Text("Drive", "CarvedFound", "%1 found").arg(QLocale().toString(static_cast<qulonglong>(files))));
    ProgressBar->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 0);
}

// The first and last details lines, free while a scan runs, say how the MFT was found.
void MainWindow::ShowMftFound(const MftReport& report) {
    TypeLine->setText(QString::fromStdString(MftFoundText(app_.texts, report.How)));
    SectorsLine->setText(QString::fromStdString(MftRecordsText(app_.texts, report)));
}

// Start and Close are left out on purpose: while work runs they are Skip and Stop and must stay
// usable.
void MainWindow::SetControlsEnabled(bool enabled) {
    DriveList->setEnabled(enabled);
    MaskBox->setEnabled(enabled);
    MaskEdit->setEnabled(enabled);
    DeepScanCheck->setEnabled(enabled);
    CarveCheck->setEnabled(enabled);
}

void MainWindow::CloseClicked() {
    if (Busy()) {
        AskToStop(app_.Text("General", "Stop", "Stop operation?"));
        return;
    }
    close();
}

// The work that runs (a scan, the search for lost partitions, an image
// being made) stops when the answer is Yes.
void MainWindow::AskToStop(const QString& question) {
    if (searching_ || imaging_) {
        if (confirmation_->Ask(question)) stopSearch_ = true;
        return;
    }
    if (app_.ScanRunning && AskDuringScan(question) && scanEvents_) scanEvents_->Requests().Stop();
}

// A close refused while work runs says why, and offers to stop it.
void MainWindow::CloseRefused() {
    QTimer::singleShot(0, this, [this] {
        if (Busy())
            AskToStop(app_.Text("General", "CloseWhileBusy", "Vantrel cannot close while it works. Stop operation?"));
    });
}

void MainWindow::OptionsClicked() {
    if (Busy()) return;
    OptionsWindow options(app_, this);
    options.CentreOver(this);
    if (options.exec() == QDialog::Accepted && !options.LanguageNote.isEmpty())
        information_->ShowMessage(options.LanguageNote);
}

// Windows opens the compiled help; other systems have no viewer for it, and
// open its HTML pages in the desktop's browser.
void MainWindow::HelpClicked() {
#ifdef _WIN32
    const std::string help = platform::JoinPath(app_.folders.ResourceFolder, "Vantrel.chm");
#else
    const std::string help = platform::JoinPath(platform::JoinPath(app_.folders.ResourceFolder, "help"), "index.html");
#endif
    if (platform::FileExists(help)) {
        if (app_.Open) app_.Open(QString::fromStdString(help));
    } else {
        information_->ShowMessage(app_.Text("Messages", "HelpNotFound", "Help file not found!"));
    }
}

void MainWindow::AboutClicked() {
    if (Busy()) return;
    AboutWindow about(app_, this);
    about.CentreOver(this);
    about.exec();
}

void MainWindow::MinimiseClicked() { showMinimized(); }

void MainWindow::TitleCloseClicked() {
    if (Busy()) {
        CloseRefused();
        return;
    }
    hide();
    if (app_.settings.ShowLastWindow1) {
        app_.ChildWindowOpen = true;
        {
            PromotionWindow promotion(app_, nullptr);
            promotion.CentreOver(nullptr);
            promotion.exec();
        }
        app_.ChildWindowOpen = false;
    }
    close();
}

void MainWindow::RestoreAndRaise() {
    // Takes away only the minimised bit and keeps the rest of the state, so a maximised window
    // comes back maximised. main calls this through SingleInstance.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (app_.ChildWindowOpen || Busy()) {
        event->ignore();
        if (Busy()) CloseRefused();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::AddImages(const QStringList& paths) {
    if (Busy()) return;
    // A file that can't be read is reported and passed over while the others are still added. The
    // drives are listed once, after the last of them.
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        if (std::string problem = platform::DriveSourceProblem(platform::DriveSource{file, nullptr}); !problem.empty()) {
            information_->ShowMessage(path + ": " + QString::fromStdString(problem));
            continue;
        }
        app_.session->Disks().AddImage(file);
    }
    ListDrives();
}

void MainWindow::AddImagesWhenFree(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (!Busy()) {
        AddImages(paths);
        return;
    }
    QTimer::singleShot(500, this, [this, paths] { AddImagesWhenFree(paths); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!Busy() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Links that don't point to a local file are left out without a message.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    // The drop is accepted before the images are added, because AddImages may wait in a message
    // box and reads the drives, and the program dragged from should not wait for that.
    event->acceptProposedAction();
    AddImages(paths);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) HelpClicked();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // F1 belongs to the window and the drive tree, not to the mask controls.
        if (watched == DriveList) HelpClicked();
        // Returning true ends the event here. From the tree it would otherwise travel up to
        // keyPressEvent and open the help twice; from the mask controls it would open the help
        // after all.
        if (watched == DriveList || watched == MaskEdit || watched == MaskBox) return true;
    }
    return SkinnedWindow::eventFilter(watched, event);
}

}  // namespace vantrel::gui
