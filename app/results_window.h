#pragma once
// ResultsWindow, the results window: the folder tree of what the scan found, the
// file list of the selected folder with check boxes and how much of each file
// can still be recovered, sorting by column,
// Select all / Deselect all, and Restore.
#include <QSplitter>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/app_context.h"
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/skinned_window.h"
#include "restore/restore_run.h"

namespace vantrel::gui {

// The file list's columns: name, date, time, size, and how much of a deleted
// file can still be recovered.
inline constexpr int kRecoverableColumn = 4;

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
    // Negative when row1 comes first in SortColumn's order, positive when row2 does.
    int CompareRows(QTreeWidgetItem* row1, QTreeWidgetItem* row2) const;
    void SelectAllClicked() { TickAll(true); }
    void DeselectAllClicked() { TickAll(false); }
    bool ResizeSplitter(int newTreeWidth);
    void FitColumnsToTexts();
    void RestoreClicked();  // Restore, or the stop question while restoring: a restore runs on a thread of its own
    void MinimiseClicked();
    void TitleCloseClicked() { close(); }

    // The folder tree of what the session's scan found, in the order the scan found the folders.
    void ShowFolders();
    void Clear();

    QString ListedFolder;  // the listed folder's path, as the tree shows it
    int SortColumn = 0;
    QTreeWidget* FolderView;
    QTreeWidget* FileView;
    QSplitter* ListSplitter;
    QLabel* SelectLabel;
    QLabel* DeselectLabel;
    QLabel* ProgressLabel;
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
    class WindowRestoreProgress;
    // The found file a row of the file list shows.
    const FoundFile* FileOf(QTreeWidgetItem* row) const;
    void ShowRecoverable(QTreeWidgetItem& row, const FoundFile& file) const;
    void ShowRecycled(QTreeWidgetItem& row, const FoundFile& file) const;
    void SetRestoreBusy(bool busy);
    void RestoreFinished(const RestoreTally& tally, const std::string& folder);

    AppContext& app_;
    InformationBox& information_;
    ConfirmationBox& confirmation_;
    int lastTreeWidth_ = 182;
    size_t listedFolder_ = ScanResults::kNoFolder;  // in the session's results
    std::unique_ptr<WindowRestoreProgress> restoreProgress_;
    std::thread restoreThread_;
};

}  // namespace vantrel::gui
