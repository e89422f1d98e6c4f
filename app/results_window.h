#pragma once
// ResultsWindow, the results window: the folder tree of what the scan found
// (with the number of deleted files under each folder, and "All found files"
// for every folder at once), the file list of the selected folder with check
// boxes and how much of each file can still be recovered, a search field and
// quick filters, a preview of the selected file, sorting by column,
// Select all / Deselect all, and Restore with its progress.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <thread>

#include "app/app_context.h"
#include "app/confirmation_box.h"
#include "app/file_preview_pane.h"
#include "app/found_files_model.h"
#include "app/information_box.h"
#include "app/skinned_window.h"
#include "restore/restore_run.h"

namespace vantrel::gui {

class ResultsWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    ResultsWindow(AppContext& app, InformationBox& information, ConfirmationBox& confirmation, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    bool InDragStrip(const QPoint& client) const override;

    // Shows the window modally over the main window (the end of a scan that found files).
    void ShowResults();

    void FolderSelected();
    void SortByColumn(int column);
    void SelectAllClicked() { TickAll(true); }
    void DeselectAllClicked() { TickAll(false); }
    bool ResizeSplitter(int newTreeWidth);
    void FitColumnsToTexts();
    void RestoreClicked();  // Restore, or the stop question while restoring: a restore runs on a thread of its own
    void MinimiseClicked();
    void TitleCloseClicked() { close(); }
    void OptionsClicked();  // the options window, over the results
    // Lists anew with the search text and the quick filters as they stand
    // (the search field waits for a short pause in typing, or Enter).
    void ApplyFilters();
    // The restore's progress lines, as the window's timer shows them while a restore runs.
    void ShowRestoreProgress();

    // The folder tree of what the session's scan found, in the order the scan
    // found the folders, and the line above it that sums up what was found
    // (deepScanned: a deep scan was asked for, and says when it found nothing).
    void ShowFolders(bool deepScanned = false);
    void Clear();

    // The listed files, as the list shows them.
    int ListedCount() const { return Files->rowCount(); }
    QString ListedText(int row, int column) const;
    bool IsTicked(int row) const { return Files->Ticked(row); }
    void Tick(int row, bool ticked) { Files->SetTicked(row, ticked); }
    bool ShowsAllFolders() const { return allFolders_; }

    QString ListedFolder;  // the listed folder's path, as the tree shows it
    QTreeWidget* FolderView;
    QTreeWidgetItem* AllFilesNode = nullptr;  // "All found files", the tree's first node
    QTreeWidgetItem* DriveNode() const;       // the top of the scanned drive's folders
    QTreeView* FileView;
    FoundFilesModel* Files;
    FilePreviewPane* Preview;
    QLineEdit* SearchEdit;
    QComboBox* DeletedBox;  // all files, or deleted files only
    QCheckBox* RecoverableCheck;
    QComboBox* TypeBox;  // any type, or one group
    QSplitter* ListSplitter;
    QLabel* SelectLabel;
    QLabel* DeselectLabel;
    QLabel* FoundLabel;   // above the lists: what the scan found
    QLabel* CountsLabel;  // below them: the files listed, and those ticked with their size
    QLabel* ProgressLabel;
    QLabel* CurrentFileLabel;  // the file being restored
    int damagedFiles = 0;  // of the last restore run
    // Runs on the restore's thread as file k begins: tests hold the restore
    // there while they act on the window.
    std::function<void(size_t)> RestoreFileHook;

signals:
    // A restore has ended and its summary is done with.
    void RestoreEnded();

protected:
    void closeEvent(QCloseEvent* event) override;  // refused while restoring; closing discards the results

private:
    void TickAll(bool ticked);
    void LayOutFilterRow();
    class WindowRestoreProgress;
    void ShowListing();
    void CurrentFileChanged();
    void SetRestoreBusy(bool busy);
    void RestoreFinished(const RestoreTally& tally, const std::string& folder);
    void AskToStopRestore(const QString& question);
    // overwritten: of the files, those other files have taken part of.
    bool ConfirmRestore(size_t files, uint64_t bytes, size_t overwritten);
    bool KeepPartlyFoundFiles(std::vector<RestoreItem>& items);
    std::vector<RestoreItem> TickedItems() const;
    QString RestoreSummaryText(const RestoreTally& tally) const;

    AppContext& app_;
    InformationBox& information_;
    ConfirmationBox& confirmation_;
    // Each folder's node, by its place in the results.
    std::vector<QTreeWidgetItem*> folderItems_;
    // The counts beside the folders, of the files that pass filter (when it
    // filters anything; else of the deleted files), and the line of the
    // files listed and ticked.
    void ShowFolderCounts(const ResultFilter* filter);
    void ShowListedCounts();
    QString FoundSummary(bool deepScanned) const;
    int lastTreeWidth_ = 200;
    size_t listedFolder_ = ScanResults::kNoFolder;  // in the session's results
    bool allFolders_ = false;  // "All found files" is listed
    QTimer searchPause_;
    QTimer progressTimer_;
    QElapsedTimer restoreClock_;
    std::vector<std::string> restoringNames_;
    uint64_t restoringBytes_ = 0;
    int sortColumn_ = -1;  // none: the order found
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::unique_ptr<WindowRestoreProgress> restoreProgress_;
    std::thread restoreThread_;
};

}  // namespace vantrel::gui
