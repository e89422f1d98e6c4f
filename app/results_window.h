#pragma once
// TForm1b, the results window: the folder tree of what the scan found, the
// file list of the selected folder with check boxes, sorting by column,
// Select all / Deselect all, and Restore.
#include <QSplitter>
#include <QTreeWidget>

#include "app/app_context.h"
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/skinned_window.h"
#include "ntfs/folder_paths.h"
#include "restore/restore_run.h"

namespace vantrel::gui {

class TForm1b final : public SkinnedWindow, public FolderTree {
    Q_OBJECT
public:
    TForm1b(AppContext& app, TForm3a& information, TForm3b& confirmation, QWidget* parent = nullptr);

    bool InDragStrip(const QPoint& client) const override;

    // Shows the window modally over the main window (the end of a scan that found files).
    void ShowResults();

    void DListChange();
    void FListColumnClick(int column);
    // Negative when row1 comes first in SortColumn's order, positive when row2 does.
    int FListCompare(QTreeWidgetItem* row1, QTreeWidgetItem* row2) const;
    void SelectLabelClick() { TickAll(true); }
    void DeselectLabelClick() { TickAll(false); }
    bool ResizeSplitter(int newTreeWidth);
    void ResizeForm();
    void Button1Click();  // Restore, or the stop question while restoring
    void TopButton1Click();
    void TopButton2Click() { close(); }

    // The folder tree, as the scan builds it.
    Node FindTopLevel(const std::string& caption) override;
    Node AddTopLevel(const std::string& caption) override;
    Node FindChild(Node parent, const std::string& caption) override;
    Node AddChild(Node parent, const std::string& caption) override;
    void Clear() override;

    QString ListedFolder;
    int SortColumn = 0;
    QTreeWidget* DList;
    QTreeWidget* FList;
    QSplitter* ListSplitter;
    QLabel* SelectLabel;
    QLabel* DeSelectLabel;
    QLabel* ProgressLabel;
    int damagedFiles = 0;  // of the last restore run

protected:
    void closeEvent(QCloseEvent* event) override;  // CloseForm

private:
    void TickAll(bool ticked);
    class WindowRestoreProgress;
    // The found file a row of the file list shows.
    const FoundFile* FileOf(QTreeWidgetItem* row) const;
    void Pump();
    void SetRestoreBusy(bool busy);

    AppContext& app_;
    TForm3a& information_;
    TForm3b& confirmation_;
    int lastTreeWidth_ = 182;
};

}  // namespace vantrel::gui
