#include "app/results_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <algorithm>

#include "app/note_window.h"
#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/volume_location.h"
#include "restore/restore_run.h"
#include "app/file_type_icons.h"
#include "restore/restore_names.h"

namespace vantrel::gui {
namespace {

// Each file row holds the place of its file in the listed folder's results;
// each folder node the folder's place in the results.
constexpr int kFileRole = Qt::UserRole + 1;
constexpr int kFolderRole = Qt::UserRole + 2;

QIcon FolderPicture(int picture) { return QIcon(skin::Folder(picture == 0)); }

// ASCII letters folded, other characters by code.
int CompareNames(const QString& a, const QString& b) {
    auto fold = [](QChar c) { return (c >= 'a' && c <= 'z') ? QChar(c.unicode() - 32) : c; };
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        QChar x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x.unicode() < y.unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

ResultsWindow::ResultsWindow(AppContext& app, InformationBox& information, ConfirmationBox& confirmation, QWidget* parent)
    : SkinnedWindow(parent, {QSize(705, 559), QColor(51, 102, 204), 30}, "ResultsWindow"),
      app_(app), information_(information), confirmation_(confirmation) {
    SetTitleText("Vantrel");
    escapeCloses_ = false;  // the results window has no keys of its own
    auto& minimise = AddButton("MinimiseButton", QRect(624, 4, 30, 22), {}, [this] { MinimiseClicked(); },
                               ButtonKind::Title, skin::Symbol::Minimise);
    minimise.A->setToolTip(app.Text("Buttons", "Minimize", "Minimize"));
    minimise.B->setToolTip(minimise.A->toolTip());
    auto& closer = AddButton("TitleCloseButton", QRect(653, 5, 36, 22), {}, [this] { TitleCloseClicked(); },
                             ButtonKind::Title, skin::Symbol::Close);
    closer.A->setToolTip(app.Text("Buttons", "Close", "Close"));
    closer.B->setToolTip(closer.A->toolTip());

    ListSplitter = new QSplitter(Qt::Horizontal, this);
    ListSplitter->setObjectName("ListPanel");
    ListSplitter->setGeometry(29, 52, 644, 440);
    ListSplitter->setChildrenCollapsible(false);
    FolderView = new QTreeWidget(ListSplitter);
    FolderView->setObjectName("FolderView");
    FolderView->setHeaderHidden(true);
    FolderView->setIndentation(19);
    FolderView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FolderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderView->setFont(PixelFont("Arial", 11));
    connect(FolderView, &QTreeWidget::currentItemChanged, this, [this] { FolderSelected(); });
    FileView = new QTreeWidget(ListSplitter);
    FileView->setObjectName("FileView");
    FileView->setRootIsDecorated(false);
    FileView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileView->setIconSize(QSize(16, 16));
    FileView->setFont(PixelFont("Arial", 11));
    FileView->setStyleSheet(
        "QTreeWidget { background: white; color: black; }"
        " QTreeWidget::item { border-bottom: 1px solid #e4e4e4; }"
        " QTreeWidget::item:selected { background: rgb(51, 102, 204); color: white; }");
    FileView->setHeaderLabels({app.Text("Drive", "File", "File"), app.Text("Drive", "Date", "Date"),
                            app.Text("Drive", "Time", "Time"), app.Text("Drive", "Size", "Size"),
                            app.Text("Drive", "Recoverable", "Recoverable")});
    FileView->headerItem()->setToolTip(
        kRecoverableColumn, app.Text("Drive", "RecoverableHint",
                                     "How much of the file no other file has taken since it was deleted"));
    FileView->setColumnWidth(1, 80);
    FileView->setColumnWidth(2, 54);
    FileView->setColumnWidth(3, 80);
    FileView->setColumnWidth(kRecoverableColumn, 76);
    FileView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    FileView->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    FileView->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    FileView->headerItem()->setTextAlignment(kRecoverableColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The name takes what the other columns leave.
    FileView->header()->setStretchLastSection(false);
    FileView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FileView->header()->setSectionsClickable(true);
    FileView->header()->setSortIndicatorShown(false);
    connect(FileView->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    ListSplitter->setSizes({182, 644 - 182 - ListSplitter->handleWidth()});
    connect(ListSplitter, &QSplitter::splitterMoved, this, [this](int position) {
        if (!ResizeSplitter(position)) ListSplitter->setSizes({lastTreeWidth_, 644 - lastTreeWidth_});
    });

    SelectLabel = AddLink("SelectLabel", QPoint(16, 517), app.Text("Buttons", "SelectAll", "Select all"), Qt::white,
                          [this] { SelectAllClicked(); });
    DeselectLabel = AddLink("DeselectLabel", QPoint(64, 517), app.Text("Buttons", "DeselectAll", "Deselect all"),
                            Qt::white, [this] { DeselectAllClicked(); });
    DeselectLabel->move(SelectLabel->x() + SelectLabel->width() + 10, 517);
    ProgressLabel = AddLabel("ProgressLabel", QRect(248, 520, 153, 14), "File 0 of 0", PixelFont("Arial", 11),
                             Qt::white, Qt::AlignCenter);
    ProgressLabel->hide();
    AddButton("RestoreButton", QRect(470, 520, 106, 30), app.Text("Buttons", "Restore", "Restore"),
              [this] { RestoreClicked(); });
    AddButton("CloseButton", QRect(584, 520, 106, 30), app.Text("Buttons", "Close", "Close"),
              [this] { close(); });
}

bool ResultsWindow::InDragStrip(const QPoint& client) const {
    return client.y() < 30 && client.x() < FindButtonConst("MinimiseButton")->A->x();
}

void ResultsWindow::ShowResults() {
    ListedFolder.clear();
    app_.ResultsBusy = false;
    if (FolderView->topLevelItemCount() > 0 && FolderView->topLevelItem(0)->childCount() > 0) FolderView->topLevelItem(0)->setExpanded(true);
    FolderView->setFocus();
    CentreOver(nullptr);
    exec();
}

void ResultsWindow::FolderSelected() {
    QTreeWidgetItem* node = FolderView->currentItem();
    if (app_.ResultsBusy || FolderView->topLevelItemCount() == 0 || !node) return;
    ListedFolder.clear();
    for (QTreeWidgetItem* n = node; n; n = n->parent()) ListedFolder = n->text(0) + "\\" + ListedFolder;
    FileView->clear();
    bool ok = false;
    listedFolder_ = node->data(0, kFolderRole).toULongLong(&ok);
    const ScanResults& results = app_.session.Results;
    if (!ok || listedFolder_ >= results.FolderCount()) listedFolder_ = ScanResults::kNoFolder;
    static const std::vector<FoundFile> kNone;
    const std::vector<FoundFile>& files =
        listedFolder_ == ScanResults::kNoFolder ? kNone : results.Folder(listedFolder_).Files;
    for (size_t index = 0; index < files.size(); ++index) {
        const FoundFile& file = files[index];
        const platform::LocalDateTimeText when = platform::FormatFileTime(file.Times.Created);
        auto* row = new QTreeWidgetItem(FileView);
        row->setText(0, QString::fromStdString(file.Name));
        row->setText(1, QString::fromStdString(when.date));
        row->setText(2, QString::fromStdString(when.time));
        row->setText(3, QString::number(file.Size));
        row->setData(0, kFileRole, QVariant::fromValue(static_cast<qulonglong>(index)));
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(2, Qt::AlignCenter);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        ShowRecoverable(*row, file);
        ShowRecycled(*row, file);
        row->setCheckState(0, Qt::Unchecked);
        row->setIcon(0, FileTypeIcon(ExtensionOf(row->text(0)), app_.folders));
    }
    FitColumnsToTexts();
    if (FileView->topLevelItemCount() > 0) FileView->setCurrentItem(FileView->topLevelItem(0));
}

// How much of a deleted file can still come back, in a colour read at a
// glance: green whole, orange in part, red nothing. An existing file is shown
// in grey, with words that say it exists.
void ResultsWindow::ShowRecoverable(QTreeWidgetItem& row, const FoundFile& file) const {
    row.setTextAlignment(kRecoverableColumn, Qt::AlignRight | Qt::AlignVCenter);
    if (!file.Deleted) {
        const QString exists = app_.Text("Drive", "ExistingFile", "exists");
        row.setText(kRecoverableColumn, exists);
        for (int c = 0; c <= kRecoverableColumn; ++c) row.setForeground(c, QColor(128, 128, 128));
        row.setToolTip(0, app_.Text("Drive", "ExistingHint", "This file was not deleted"));
        return;
    }
    if (file.RecoverablePercent == kUnknownRecoverable) {
        row.setText(kRecoverableColumn, "?");
        return;
    }
    row.setText(kRecoverableColumn, QString::number(file.RecoverablePercent) + " %");
    const QColor colour = file.RecoverablePercent == 100 ? QColor(0, 128, 0)
                          : file.RecoverablePercent == 0 ? QColor(204, 0, 0)
                                                         : QColor(204, 102, 0);
    row.setForeground(kRecoverableColumn, colour);
    if (file.RecoverablePercent < 100)
        row.setToolTip(0, app_.Text("Drive", "OverwrittenHint", "Other files have taken part of this file's space"));
}

// A file from the Recycle Bin says, on its name, where the bin kept it and
// when it was deleted.
void ResultsWindow::ShowRecycled(QTreeWidgetItem& row, const FoundFile& file) const {
    if (!file.Recycled) return;
    const RecycleBinMark& mark = *file.Recycled;
    const platform::LocalDateTimeText when = platform::FormatFileTime(mark.DeletedTime);
    QString hint = app_.Text("Drive", "RecycledAs", "Kept in the Recycle Bin as") + " " +
                   QString::fromStdString(mark.StoredAs) + ", " + app_.Text("Drive", "RecycledOn", "deleted") + " " +
                   QString::fromStdString(when.date + " " + when.time);
    if (mark.SizeMismatch) hint += "; " + app_.Text("Drive", "RecycledSizeDiffers", "its index gave another size");
    hint += "\n" + QString::fromStdString(mark.OriginalPath);
    const QString before = row.toolTip(0);
    row.setToolTip(0, before.isEmpty() ? hint : before + "\n" + hint);
}

int ResultsWindow::CompareRows(QTreeWidgetItem* row1, QTreeWidgetItem* row2) const {
    auto order = [](auto a, auto b) { return a == b ? 0 : (a < b ? -1 : 1); };
    const FoundFile* a = FileOf(row1);
    const FoundFile* b = FileOf(row2);
    if (SortColumn == 0 || !a || !b) return CompareNames(row1->text(0), row2->text(0));
    if (SortColumn == 3) return order(a->Size, b->Size);
    if (SortColumn == kRecoverableColumn)
        return order(a->Deleted ? a->RecoverablePercent : 101, b->Deleted ? b->RecoverablePercent : 101);
    // The date column sorts by the local day, the time column by the time of
    // day to the second: what the two columns show.
    const int64_t localA = platform::ToLocalFileTime(a->Times.Created).value_or(-1);
    const int64_t localB = platform::ToLocalFileTime(b->Times.Created).value_or(-1);
    if (localA < 0 || localB < 0) return order(localA < 0 ? 0 : 1, localB < 0 ? 0 : 1);
    if (SortColumn == 1) return order(localA / platform::kFileTimeTicksPerDay, localB / platform::kFileTimeTicksPerDay);
    return order(localA % platform::kFileTimeTicksPerDay / platform::kFileTimeTicksPerSecond,
                 localB % platform::kFileTimeTicksPerDay / platform::kFileTimeTicksPerSecond);
}

const FoundFile* ResultsWindow::FileOf(QTreeWidgetItem* row) const {
    if (listedFolder_ == ScanResults::kNoFolder) return nullptr;
    const std::vector<FoundFile>& files = app_.session.Results.Folder(listedFolder_).Files;
    bool ok = false;
    const qulonglong index = row ? row->data(0, kFileRole).toULongLong(&ok) : 0;
    return ok && index < files.size() ? &files[index] : nullptr;
}

void ResultsWindow::SortByColumn(int column) {
    if (app_.ResultsBusy || FileView->topLevelItemCount() < 2) return;
    SortColumn = column;
    QTreeWidgetItem* current = FileView->currentItem();
    std::vector<QTreeWidgetItem*> rows;
    while (FileView->topLevelItemCount() > 0) rows.push_back(FileView->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(),
                     [this](QTreeWidgetItem* a, QTreeWidgetItem* b) { return CompareRows(a, b) < 0; });
    for (auto* row : rows) FileView->addTopLevelItem(row);
    if (current) FileView->setCurrentItem(current);
}

void ResultsWindow::TickAll(bool ticked) {
    if (app_.ResultsBusy || FileView->topLevelItemCount() == 0) return;
    QTreeWidgetItem* current = FileView->currentItem();
    for (int i = 0; i < FileView->topLevelItemCount(); ++i)
        FileView->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    if (current) FileView->setCurrentItem(current);
}

bool ResultsWindow::ResizeSplitter(int newTreeWidth) {
    if (newTreeWidth < 170 || newTreeWidth > width() - 400) return false;
    lastTreeWidth_ = newTreeWidth;
    return true;
}

// The columns after the name as wide as their texts, no wider: the system's
// date and time formats differ in length (a four-digit year, AM or PM), and
// the name keeps the rest.
void ResultsWindow::FitColumnsToTexts() {
    const QFontMetrics metrics(FileView->font());
    for (int c = 1; c <= kRecoverableColumn; ++c) {
        int widest = metrics.horizontalAdvance(FileView->headerItem()->text(c));
        for (int row = 0; row < FileView->topLevelItemCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(FileView->topLevelItem(row)->text(c)));
        FileView->setColumnWidth(c, std::max(40, widest + 12));
    }
}

void ResultsWindow::MinimiseClicked() {
    if (parentWidget()) parentWidget()->showMinimized();
    showMinimized();
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    if (app_.ResultsBusy) {
        event->ignore();
        return;
    }
    Clear();
    app_.session.Results.Clear();
    SkinnedWindow::closeEvent(event);
}

// --- The folder tree ---

void ResultsWindow::ShowFolders() {
    Clear();
    const ScanResults& results = app_.session.Results;
    // A folder comes after the folder it lies in: each node's parent is made first.
    std::vector<QTreeWidgetItem*> items(results.FolderCount(), nullptr);
    std::vector<QString> relative(results.FolderCount());
    for (size_t f = 0; f < results.FolderCount(); ++f) {
        const FoundFolder& folder = results.Folder(f);
        QString caption = QString::fromStdString(folder.Name);
        if (folder.Key.Kind == FolderKind::LostFiles) caption = app_.Text("General", "LostFiles", "Lost files");
        if (folder.Key.Kind == FolderKind::EarlierFileSystem)  // numbered from the second on
            caption = app_.Text("Drive", "EarlierFileSystem", "Earlier file system") +
                      (folder.Key.Reference > 1 ? " " + QString::number(folder.Key.Reference) : QString());
        QTreeWidgetItem* item = folder.Parent == ScanResults::kNoFolder
                                    ? new QTreeWidgetItem(FolderView, QStringList(caption))
                                    : new QTreeWidgetItem(items[folder.Parent], QStringList(caption));
        item->setData(0, kFolderRole, QVariant::fromValue(static_cast<qulonglong>(f)));
        items[f] = item;
        // The open folder picture marks a folder that exists as a directory
        // relative to the current one (its path from the drive down).
        relative[f] = (folder.Parent == ScanResults::kNoFolder ? QString() : relative[folder.Parent]) + caption + "/";
        const bool open = folder.Parent == ScanResults::kNoFolder || platform::FolderExists(relative[f].toStdString());
        item->setIcon(0, FolderPicture(open ? 0 : 1));
    }
}

void ResultsWindow::Clear() {
    FolderView->clear();
    FileView->clear();
    ListedFolder.clear();
    listedFolder_ = ScanResults::kNoFolder;
}

// --- Restore ---

// The busy state of a restore: the progress line shows, Restore reads Stop,
// Close is disabled; leaving it puts everything back.
void ResultsWindow::SetRestoreBusy(bool busy) {
    ProgressLabel->clear();
    ProgressLabel->setVisible(busy);
    SetCaption("RestoreButton", busy ? app_.Text("Buttons", "Stop", "Stop")
                                               : app_.Text("Buttons", "Restore", "Restore"));
    PictureButton* close = FindButton("CloseButton");
    for (QLabel* l : {close->A, close->B, close->Label}) l->setEnabled(!busy);
    app_.ResultsBusy = busy;
}

// The progress of a restore, from the restore's thread: the progress line
// counts the files on the window's thread, and Stop ends the run.
class ResultsWindow::WindowRestoreProgress final : public RestoreProgress {
public:
    explicit WindowRestoreProgress(ResultsWindow& window) : window_(window), hook_(window.RestoreFileHook) {}
    bool KeepGoing() override { return !stop_.load(std::memory_order_relaxed); }
    void FileStarted(size_t k, size_t n) override {
        QMetaObject::invokeMethod(
            &window_,
            [w = &window_, k, n] {
                w->ProgressLabel->setText(w->app_.Text("Drive", "File", "File") + " " + QString::number(k) + " " +
                                          w->app_.Text("Drive", "of", "of") + " " + QString::number(n));
            },
            Qt::QueuedConnection);
        if (hook_) hook_(k);
    }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }

private:
    ResultsWindow& window_;
    const std::function<void(size_t)> hook_;
    std::atomic<bool> stop_{false};
};

ResultsWindow::~ResultsWindow() {
    if (restoreThread_.joinable()) {
        restoreProgress_->Stop();
        restoreThread_.join();
    }
}

void ResultsWindow::RestoreClicked() {
    if (app_.ResultsBusy) {
        if (confirmation_.Ask(app_.Text("General", "Stop", "Stop operation?")) && restoreProgress_)
            restoreProgress_->Stop();
        return;
    }
    const int rows = FileView->topLevelItemCount();
    if (rows == 0) return;
    int n = 0;
    for (int i = 0; i < rows; ++i) n += FileView->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (n == 0) {
        information_.ShowMessage(app_.Text("Drive", "Message1", "No files selected!"));
        return;
    }
    if (app_.settings.ShowNote) {
        NoteWindow note(app_, this);
        note.CentreOver(nullptr);
        note.exec();
    }
    const std::string folder = app_.folders.RestoreFolder;
    if (!platform::FolderExists(folder) && !platform::CreateFolders(folder)) {
        information_.ShowMessage(app_.Text("Drive", "Message2", "Folder to save restored files does not exist!"));
        return;
    }
    // Writing onto the partition being recovered could overwrite the very
    // clusters still to be read.
    const SelectedPartition& scanned = app_.session.ScannedPartition;
    bool onScannedPartition =
        platform::FolderLiesOnDriveRange(folder, app_.disks->DrivePath(scanned.Drive),
                                         scanned.Geometry.DriveByteOffset(), scanned.Geometry.ByteSize());
    if (onScannedPartition || QString::fromStdString(folder) == ListedFolder) {
        information_.ShowMessage(app_.Text("Drive", "Message3", "Select another folder to save restored files!"));
        return;
    }
    if (!confirmation_.Ask(app_.Text("Drive", "Message4", "Restore selected files?"))) return;

    std::vector<RestoreItem> items;
    for (int row = 0; row < FileView->topLevelItemCount(); ++row)
        if (FileView->topLevelItem(row)->checkState(0) == Qt::Checked)
            items.push_back(RestoreItem{FileOf(FileView->topLevelItem(row)), ListedFolder.toStdString(), folder, row});
    SetRestoreBusy(true);
    restoreProgress_ = std::make_unique<WindowRestoreProgress>(*this);
    restoreThread_ = std::thread([this, items = std::move(items), folder] {
        const RestoreTally tally = RestoreFiles(app_.session, *app_.disks, items, *restoreProgress_);
        QMetaObject::invokeMethod(this, [this, tally, folder] { RestoreFinished(tally, folder); }, Qt::QueuedConnection);
    });
}

// Back on the window's thread once the restore has ended.
void ResultsWindow::RestoreFinished(const RestoreTally& tally, const std::string& folder) {
    if (restoreThread_.joinable()) restoreThread_.join();
    damagedFiles = tally.Damaged;
    const std::string failure =
        tally.WriteFailed ? tally.Failure.WrittenPath + ": " + tally.Failure.Error : std::string();
    SetRestoreBusy(false);
    if (!failure.empty()) {  // the file is closed; the window is idle again
        information_.ShowMessage(QString::fromStdString(failure));
        emit RestoreEnded();
        return;
    }
    TickAll(false);
    QString summary = QString::number(tally.Restored) + " " + app_.Text("Drive", "Message5", "file(s) restored!");
    if (damagedFiles > 0)
        summary += "\n" + QString::number(damagedFiles) + " " +
                   app_.Text("Drive", "Damaged", "file(s) are damaged: parts unreadable, lost, taken by other files, or discarded by the disk (read as zeros).");
    information_.ShowMessage(summary);
    if (app_.Open) app_.Open(QString::fromStdString(folder));
    emit RestoreEnded();
}

}  // namespace vantrel::gui
