#pragma once
// FoundFilesModel, what the results window's file list shows: the files of
// one folder, or of every folder ("All found files"), that pass the window's
// filters. It holds a small row per listed file and asks the scan's results
// for the rest as the view draws a row, so a million found files list and
// scroll without one widget item each. Ticks belong to the files, not the
// rows: a file stays ticked while the listing changes around it.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/app_context.h"
#include "frontend/size_text.h"
#include "results/result_filter.h"
#include "results/scan_results.h"
#include "scan/file_data_copy.h"

namespace vantrel::gui {

// Modified and Created show the date (its year's four digits) and the time.
enum FileColumn : int {
    kNameColumn,
    kFolderColumn,
    kModifiedColumn,
    kCreatedColumn,
    kSizeColumn,
    kRecoverableColumn,
    kFileColumns
};

struct ListedFile {
    uint32_t Folder;  // in the results
    uint32_t File;    // in the folder's files
};

class FoundFilesModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    FoundFilesModel(AppContext& app, QObject* parent = nullptr);
    ~FoundFilesModel() override;

    // Lists the files of the folder that pass the filter; every folder's
    // when folder is ScanResults::kNoFolder. Forgets all ticks when the
    // results are new (Forget).
    void List(size_t folder, const ResultFilter& filter);
    void Forget();        // no rows, no ticks: the results are gone or new
    void ListNothing();   // no rows; the ticks stay
    // Sorts the rows by a column, either way; rows equal in it keep their
    // order. Many rows sort on a thread of their own; the view keeps its
    // order until the sorted one is there.
    void Sort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    bool Sorting() const { return sortThread_.joinable(); }
    // Runs on the window's thread when a sort has been applied (tests wait for it).
    std::function<void()> SortApplied;

    const FoundFile* FileAt(int row) const;
    ListedFile ListedAt(int row) const { return rows_[static_cast<size_t>(row)]; }
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    void TickListed(bool ticked);  // every listed row
    void UntickAll();
    // Every ticked file, listed or not, by folder and then in found order.
    std::vector<ListedFile> TickedFiles() const;
    size_t TickedCount() const { return tickedCount_; }

    // The sizes' words; set when the language is known.
    void SetSizeUnits(SizeUnits units) { units_ = std::move(units); }
    QString SizeText(int64_t bytes) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static QString TimeText(int64_t fileTime);  // date and time in the user's formats; "" when none
    QVariant Foreground(const FoundFile& file, int column) const;
    QString ToolTip(const FoundFile& file, int column) const;
    // The bytes of a deleted file that lie on sectors the drive could not
    // read (bad sectors met, areas a rescue map calls never rescued), asked
    // of the session once per file while the listing lasts.
    const std::vector<FileStretch>& LostBytes(const FoundFile& file) const;
    // What the scan judged of the clusters the file shares with other deleted files; null: nothing.
    const ClusterContest* ContestOf(const FoundFile& file) const;
    // "a.doc, b.doc, c.doc and 2 more"
    QString RivalNames(const std::vector<ClusterRival>& rivals, uint64_t notNamed) const;
    QString LostBytesText(const std::vector<FileStretch>& lost) const;
    QIcon IconFor(const QString& name) const;
    void JoinSortThread();
    void ApplyOrder(uint64_t listing, const std::vector<uint32_t>& order);

    AppContext& app_;
    mutable std::unordered_map<uint64_t, std::vector<FileStretch>> lostBytes_;  // by source and record position
    std::vector<ListedFile> rows_;
    std::vector<std::vector<bool>> ticks_;  // by folder and file
    size_t tickedCount_ = 0;
    SizeUnits units_;
    mutable QHash<QString, QIcon> icons_;  // by extension
    std::thread sortThread_;
    std::atomic<uint64_t> listing_{0};  // counts listings: a sort of an older one is dropped
};

}  // namespace vantrel::gui
