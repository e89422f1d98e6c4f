/*
 * Keeps the listed rows as pairs of folder and file numbers into the session's scan results, and
 * answers the view from those results. List, ListNothing and Forget rebuild the rows under a model
 * reset, while Sort works out a permutation, on a worker thread for long lists, which ApplyOrder
 * puts in place on the model's own thread. Ticks live apart from the rows, in one bit vector per
 * folder, so they outlast a new listing. When the results are replaced, Forget has to run before
 * the next List, because pairs, ticks and cached unreadable stretches refer to the old ones.
 */
#include "app/found_files_model.h"

#include <QColor>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "app/file_type_icons.h"
#include "frontend/imaging_texts.h"
#include "scan/unreadable_file_bytes.h"
#include "platform/date_time.h"

namespace vantrel::gui {
namespace {

// Fewer rows than this sort at once; more on a thread of their own.
constexpr size_t kRowsSortedAtOnce = 20000;

// ASCII letters folded, other bytes by value (UTF-8 keeps code point order).
bool NameBefore(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Folding goes to upper case, which also places '_' (95) after the letters (65 to 90).
        // "Report" and "REPORT" come out equal, so neither is before the other.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y;
    }
    // One name is the start of the other here, and the shorter goes first: "map" before "map1".
    // Equal lengths give false, as a strict ordering for the sort must.
    return a.size() < b.size();
}

// The order of the rows by a column, either way: row order[i] comes i-th.
// Equal rows keep their order.
std::vector<uint32_t> SortedOrder(const ScanResults& results, const std::vector<ListedFile>& rows, int column,
                                  bool descending) {
    std::vector<uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    auto fileOf = [&](uint32_t r) -> const FoundFile& { return results.Folder(rows[r].Folder).Files[rows[r].File]; };
    if (column == kNameColumn) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            // Descending swaps the arguments instead of negating the result: a negated comparison
            // would call equal names "before" each other, which breaks the sort's contract and the
            // promise that equal rows keep their order.
            return descending ? NameBefore(fileOf(b).Name, fileOf(a).Name) : NameBefore(fileOf(a).Name, fileOf(b).Name);
        });
        return order;
    }
    if (column == kFolderColumn) {
        // Each folder's place among the folders' paths, found once.
        std::vector<uint32_t> folders(results.FolderCount());
        std::iota(folders.begin(), folders.end(), 0u);
        std::vector<std::string> paths(results.FolderCount());
        for (size_t f = 0; f < paths.size(); ++f) paths[f] = results.PathOf(f);
        std::sort(folders.begin(), folders.end(), [&](uint32_t a, uint32_t b) { return NameBefore(paths[a], paths[b]); });
        std::vector<uint32_t> rank(folders.size());
        // Turns the sorted list of folders into its inverse. With folders = {2, 0, 1}, folder 2
        // gets rank 0, folder 0 rank 1 and folder 1 rank 2, so the row sort compares two integers
        // instead of two paths.
        for (size_t i = 0; i < folders.size(); ++i) rank[folders[i]] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return descending ? rank[rows[b].Folder] < rank[rows[a].Folder] : rank[rows[a].Folder] < rank[rows[b].Folder];
        });
        return order;
    }
    // The other columns sort by a number per row, worked out once.
    std::vector<int64_t> keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const FoundFile& file = fileOf(static_cast<uint32_t>(r));
        if (column == kSizeColumn) {
            keys[r] = file.Size;
        } else if (column == kRecoverableColumn) {
            keys[r] = file.Deleted ? file.RecoverablePercent : 101;  // an existing file after every deleted one
        } else {
            // To the second, as the column shows it. No time first.
            const int64_t local =
                platform::ToLocalFileTime(column == kModifiedColumn ? file.Times.Modified : file.Times.Created).value_or(-1);
            // Times within the same second become equal keys, so those rows keep their order. The
            // test for a negative value is needed because integer division truncates toward zero:
            // a missing time's -1 would turn into 0.
            keys[r] = local < 0 ? -1 : local / platform::kFileTimeTicksPerSecond;
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
    return order;
}

}  // namespace

FoundFilesModel::FoundFilesModel(AppContext& app, QObject* parent) : QAbstractTableModel(parent), app_(app) {}

// Destroying a std::thread that is still joinable ends the program, and the worker uses this model
// and its app_, so it must finish first.
FoundFilesModel::~FoundFilesModel() { JoinSortThread(); }

void FoundFilesModel::JoinSortThread() {
    // Blocks until a running sort is done. That cannot deadlock with the worker, which posts its
    // result as a queued call and does not wait for this thread.
    if (sortThread_.joinable()) sortThread_.join();
}

void FoundFilesModel::Forget() {
    JoinSortThread();
    // Joining the worker does not take back an order it has already queued. Raising the counter
    // makes ApplyOrder drop that order when it arrives.
    ++listing_;
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    // With no folder entries left, the next List sees a different folder count, if the results
    // have folders, and sets the ticks up afresh.
    ticks_.clear();
    tickedCount_ = 0;
    lostBytes_.clear();  // new results, perhaps of another drive
    endResetModel();
}

void FoundFilesModel::ListNothing() {
    JoinSortThread();
    // Only the rows go here; ticks_, tickedCount_ and the cached stretches stay, so TickedFiles
    // still returns the same files.
    ++listing_;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void FoundFilesModel::List(size_t folder, const ResultFilter& filter) {
    JoinSortThread();
    ++listing_;
    const ScanResults& results = app_.session->Found().Results;
    // One entry per folder has to exist before rows do, since Ticked and SetTicked index ticks_ by
    // folder without a check. The inner vectors start empty and are filled out at a folder's first
    // tick. Only the folder count is compared, so new results with the same count rely on Forget
    // having run.
    if (ticks_.size() != results.FolderCount()) {
        ticks_.assign(results.FolderCount(), {});
        tickedCount_ = 0;
    }
    beginResetModel();
    rows_.clear();
    auto listFolder = [&](size_t f) {
        const std::vector<FoundFile>& files = results.Folder(f).Files;
        for (size_t i = 0; i < files.size(); ++i)
            if (filter.Matches(files[i])) rows_.push_back(ListedFile{static_cast<uint32_t>(f), static_cast<uint32_t>(i)});
    };
    if (folder == ScanResults::kNoFolder) {
        // Without a filter the number of rows is known beforehand; with one it could be far
        // smaller, so the vector grows as matches turn up.
        rows_.reserve(filter.FiltersAnything() ? 0 : results.FileCount());
        // A folder number that is neither kNoFolder nor in range falls through both branches and
        // leaves the list empty.
        for (size_t f : results.FoldersWithFiles()) listFolder(f);
    } else if (folder < results.FolderCount()) {
        listFolder(folder);
    }
    // Gives back memory only when much of it is idle: 100 rows in room for 5000 shrink, as 5000 >
    // 1224, but 100 rows in room for 1200 stay as they are.
    if (rows_.capacity() > 2 * rows_.size() + 1024) rows_.shrink_to_fit();
    endResetModel();
}

void FoundFilesModel::Sort(int column, Qt::SortOrder sortOrder) {
    // Nothing to reorder, so no layout signal is sent and SortApplied does not run.
    if (rows_.size() < 2) return;
    // sortThread_ must not be joinable when a new thread is assigned to it further down, or the
    // program ends. A second sort therefore waits for the first.
    JoinSortThread();
    // Taken now and carried along with the order, so that ApplyOrder can tell whether the rows
    // were listed anew in the meantime.
    const uint64_t listing = listing_;
    const bool descending = sortOrder == Qt::DescendingOrder;
    if (rows_.size() < kRowsSortedAtOnce) {
        ApplyOrder(listing, SortedOrder(app_.session->Found().Results, rows_, column, descending));
        return;
    }
    // The results do not change while the window shows them; the rows are copied.
    sortThread_ = std::thread([this, listing, column, descending, rows = rows_] {
        std::vector<uint32_t> order = SortedOrder(app_.session->Found().Results, rows, column, descending);
        // The worker never touches rows_ itself. With this model as the context object, the queued
        // call runs in the event loop of the model's thread, where the view also reads the rows.
        QMetaObject::invokeMethod(
            this,
            [this, listing, order = std::move(order)] {
                // Joined before the order is applied, so Sorting() is already false when the view
                // redraws and SortApplied runs.
                JoinSortThread();
                ApplyOrder(listing, order);
            },
            Qt::QueuedConnection);
    });
}

void FoundFilesModel::ApplyOrder(uint64_t listing, const std::vector<uint32_t>& order) {
    // The size test also keeps the indexing below within bounds.
    if (listing != listing_ || order.size() != rows_.size()) return;  // listed anew meanwhile
    // A layout change, unlike a model reset, lets the view keep its selection and current row. The
    // persistent indexes have to be moved by hand between the two signals.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<ListedFile> sorted(rows_.size());
    std::vector<int> newRowOf(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted[i] = rows_[order[i]];
        // order maps new row to old, and newRowOf maps old to new. Rows A, B, C with order {2, 0,
        // 1} become C, A, B, and newRowOf is {1, 2, 0}: A moved from row 0 to row 1.
        newRowOf[order[i]] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    // Read after layoutAboutToBeChanged, since selection models and views may create persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[static_cast<size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // SortApplied is optional, and calling an empty std::function would throw.
    if (SortApplied) SortApplied();
}

QString FoundFilesModel::TimeText(int64_t fileTime) {
    if (fileTime <= 0) return {};  // none kept (a carved file's)
    const platform::LocalDateTimeText when = platform::FormatFileTime(fileTime);
    return when.date.empty() ? QString() : QString::fromStdString(when.date + " " + when.time);
}

// Null for a row outside the list, which includes the -1 of an invalid index; data() relies on
// this. The pointer leads into the session's results and is good only as long as they stand.
const FoundFile* FoundFilesModel::FileAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
    const ListedFile listed = rows_[static_cast<size_t>(row)];
    return &app_.session->Found().Results.Folder(listed.Folder).Files[listed.File];
}

bool FoundFilesModel::Ticked(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return false;
    const ListedFile listed = rows_[static_cast<size_t>(row)];
    const std::vector<bool>& folder = ticks_[listed.Folder];
    // A folder without ticks may have an empty vector, so the file number is checked against the
    // size before the bit is read.
    return listed.File < folder.size() && folder[listed.File];
}

void FoundFilesModel::SetTicked(int row, bool ticked) {
    // Leaving early when nothing changes keeps tickedCount_ exact and spares the view a needless
    // signal.
    if (row < 0 || static_cast<size_t>(row) >= rows_.size() || Ticked(row) == ticked) return;
    const ListedFile listed = rows_[static_cast<size_t>(row)];
    std::vector<bool>& folder = ticks_[listed.Folder];
    // An empty vector gets this far only when ticking, because its files already read as unticked.
    // It takes the folder's full file count at once, so other files of the folder need no further
    // resize.
    if (folder.empty()) folder.resize(app_.session->Found().Results.Folder(listed.Folder).Files.size());
    folder[listed.File] = ticked;
    // Adding -1 to the unsigned count wraps around and so subtracts one. The count stays above
    // zero because an untick only follows a tick.
    tickedCount_ += ticked ? 1 : -1;
    const QModelIndex at = index(row, kNameColumn);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void FoundFilesModel::TickListed(bool ticked) {
    for (size_t row = 0; row < rows_.size(); ++row) {
        const ListedFile listed = rows_[row];
        std::vector<bool>& folder = ticks_[listed.Folder];
        if (folder.empty()) {
            // Nothing in this folder is ticked, so unticking has no work and no vector is
            // allocated for it.
            if (!ticked) continue;
            folder.resize(app_.session->Found().Results.Folder(listed.Folder).Files.size());
        }
        if (folder[listed.File] == ticked) continue;
        folder[listed.File] = ticked;
        tickedCount_ += ticked ? 1 : -1;
    }
    // One signal spans the whole name column, where calling SetTicked per row would send one for
    // each changed file.
    if (!rows_.empty()) emit dataChanged(index(0, kNameColumn), index(rowCount() - 1, kNameColumn), {Qt::CheckStateRole});
}

void FoundFilesModel::UntickAll() {
    // Empties the inner vectors but keeps the outer one, so ticks_ still has an entry per folder
    // for the listed rows. Files that are not listed lose their ticks too.
    for (auto& folder : ticks_) folder.clear();
    tickedCount_ = 0;
    if (!rows_.empty()) emit dataChanged(index(0, kNameColumn), index(rowCount() - 1, kNameColumn), {Qt::CheckStateRole});
}

std::vector<ListedFile> FoundFilesModel::TickedFiles() const {
    std::vector<ListedFile> ticked;
    // tickedCount_ matches the number of set bits, so the vector is filled without growing.
    ticked.reserve(tickedCount_);
    for (size_t f = 0; f < ticks_.size(); ++f)
        for (size_t i = 0; i < ticks_[f].size(); ++i)
            if (ticks_[f][i]) ticked.push_back(ListedFile{static_cast<uint32_t>(f), static_cast<uint32_t>(i)});
    return ticked;
}

QString FoundFilesModel::SizeText(int64_t bytes) const { return QString::fromStdString(vantrel::SizeText(bytes, units_)); }

int FoundFilesModel::rowCount(const QModelIndex& parent) const {
    // In a table no cell has children; returning the row count for a valid parent would make the
    // model look like a tree.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FoundFilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFileColumns; }

Qt::ItemFlags FoundFilesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kNameColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool FoundFilesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // While ResultsBusy is set, ticks made in the view are refused. SetTicked and TickListed do
    // not look at the flag, so code that calls them directly has to.
    if (role != Qt::CheckStateRole || index.column() != kNameColumn || app_.ResultsBusy) return false;
    SetTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant FoundFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // "section >= kSizeColumn" leans on Size and Recoverable being the last columns of the enum; a
    // column added after them would be right-aligned as well.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == kModifiedColumn || section == kCreatedColumn ? Qt::AlignCenter
                                   : section >= kSizeColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && section == kRecoverableColumn)
        return app_.Text("Drive", "RecoverableHint", "How much of the file no other file has taken since it was deleted");
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case kNameColumn: return app_.Text("Drive", "File", "File");
        case kFolderColumn: return app_.Text("Drive", "Folder", "Folder");
        case kModifiedColumn: return app_.Text("Drive", "Modified", "Modified");
        case kCreatedColumn: return app_.Text("Drive", "Created", "Created");
        case kSizeColumn: return app_.Text("Drive", "Size", "Size");
        case kRecoverableColumn: return app_.Text("Drive", "Recoverable", "Recoverable");
        default: return {};
    }
}

QVariant FoundFilesModel::data(const QModelIndex& index, int role) const {
    const FoundFile* file = FileAt(index.row());
    // FileAt has already covered the row, leaving only the column to check here.
    if (!file || index.column() < 0 || index.column() >= kFileColumns) return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case kNameColumn: return QString::fromStdString(file->Name);
                case kFolderColumn: return QString::fromStdString(app_.session->Found().Results.PathOf(rows_[static_cast<size_t>(index.row())].Folder));
                case kModifiedColumn: return TimeText(file->Times.Modified);
                case kCreatedColumn: return TimeText(file->Times.Created);
                case kSizeColumn: return SizeText(file->Size);
                case kRecoverableColumn:
                    // The tests run from the strongest statement down: an existing file, an
                    // unknown share, contested clusters, unreadable stretches, then the bare
                    // percentage. At 80 percent with stretches of 512 and 1024 bytes, the text is
                    // "80 %, ", the wording for 1536 bytes, and "unreadable".
                    if (!file->Deleted) return app_.Text("Drive", "ExistingFile", "exists");
                    if (file->RecoverablePercent == kUnknownRecoverable) return QStringLiteral("?");
                    if (const ClusterContest* contest = ContestOf(*file); contest && contest->Contested())
                        return app_.Text("Drive", "Contested", "contested");
                    if (const std::vector<FileStretch>& lost = LostBytes(*file); !lost.empty()) {
                        uint64_t bytes = 0;
                        for (const FileStretch& s : lost) bytes += s.Length;
                        return QString::number(file->RecoverablePercent) + " %, " +
                               QString::fromStdString(ByteCountText(bytes)) + " " +
                               app_.Text("Drive", "UnreadableShort", "unreadable");
                    }
                    return QString::number(file->RecoverablePercent) + " %";
            }
            return {};
        case Qt::CheckStateRole:
            return column == kNameColumn ? QVariant(Ticked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::DecorationRole:
            return column == kNameColumn ? QVariant(IconFor(QString::fromStdString(file->Name))) : QVariant();
        case Qt::TextAlignmentRole:
            if (column == kModifiedColumn || column == kCreatedColumn) return QVariant::fromValue(Qt::AlignCenter);
            if (column == kSizeColumn || column == kRecoverableColumn)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ForegroundRole: return Foreground(*file, column);
        case Qt::ToolTipRole: return ToolTip(*file, column);
        default: return {};
    }
}

// How much of a deleted file can still come back, in a colour read at a
// glance: green whole, orange in part, red nothing. An existing file is grey.
QVariant FoundFilesModel::Foreground(const FoundFile& file, int column) const {
    if (!file.Deleted) return QColor(128, 128, 128);
    // No colour of its own: the view's default text colour applies to a deleted file's other
    // columns and to an unknown share.
    if (column != kRecoverableColumn || file.RecoverablePercent == kUnknownRecoverable) return {};
    // Both tests come before the percentage, so a file at 100 percent with an unreadable stretch
    // or contested clusters shows orange instead of green.
    if (!LostBytes(file).empty()) return QColor(204, 102, 0);
    if (const ClusterContest* contest = ContestOf(file); contest && contest->Contested()) return QColor(204, 102, 0);
    return file.RecoverablePercent == 100 ? QColor(0, 128, 0)
           : file.RecoverablePercent == 0 ? QColor(204, 0, 0)
                                          : QColor(204, 102, 0);
}

QString FoundFilesModel::ToolTip(const FoundFile& file, int column) const {
    if (column == kSizeColumn) return QLocale().toString(static_cast<qlonglong>(file.Size)) + " " + QString::fromStdString(units_.Bytes);
    if (column == kRecoverableColumn && file.Deleted) {
        QStringList lines;
        // Overwriting and contest are reported independently, so a file can get both lines,
        // followed by its unreadable stretches. With none of them the text is empty.
        if (const ClusterContest* contest = ContestOf(file)) {
            if (!contest->OverwrittenBy.empty())
                lines << app_.Text("Drive", "OverwrittenBy", "Overwritten by %1, deleted later")
                             .arg(RivalNames(contest->OverwrittenBy, contest->RivalsNotNamed));
            if (contest->Contested())
                lines << app_.Text("Drive", "ContestedWith",
                                   "Shares clusters with %1: nothing tells which file was written last")
                             .arg(RivalNames(contest->ContestedWith, 0));
        }
        if (!LostBytes(file).empty()) lines << LostBytesText(LostBytes(file));
        return lines.join('\n');
    }
    if (column != kNameColumn) return {};
    QString hint;
    if (!file.Deleted) hint = app_.Text("Drive", "ExistingHint", "This file was not deleted");
    else if (file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100)
        hint = app_.Text("Drive", "OverwrittenHint", "Other files have taken part of this file's space");
    if (file.Recycled) {
        // Where the Recycle Bin kept the file, and when it was deleted.
        const RecycleBinMark& mark = *file.Recycled;
        const platform::LocalDateTimeText when = platform::FormatFileTime(mark.DeletedTime);
        QString recycled = app_.Text("Drive", "RecycledAs", "Kept in the Recycle Bin as") + " " +
                           QString::fromStdString(mark.StoredAs) + ", " + app_.Text("Drive", "RecycledOn", "deleted") +
                           " " + QString::fromStdString(when.date + " " + when.time);
        if (mark.SizeMismatch) recycled += "; " + app_.Text("Drive", "RecycledSizeDiffers", "its index gave another size");
        recycled += "\n" + QString::fromStdString(mark.OriginalPath);
        // The ordinary hint stays first: an overwritten file from the Recycle Bin shows that hint,
        // then the stored name and deletion time, then the original path.
        hint = hint.isEmpty() ? recycled : hint + "\n" + recycled;
    }
    return hint;
}

const ClusterContest* FoundFilesModel::ContestOf(const FoundFile& file) const {
    // Null for an existing file or without a session, so callers test the pointer before asking
    // about the contest.
    return file.Deleted && app_.session ? app_.session->Found().Results.ContestOf(file) : nullptr;
}

QString FoundFilesModel::RivalNames(const std::vector<ClusterRival>& rivals, uint64_t notNamed) const {
    constexpr size_t kShown = 3;
    QStringList names;
    for (size_t i = 0; i < rivals.size() && i < kShown; ++i) names << QString::fromStdString(rivals[i].Name);
    QString text = names.join(", ");
    // Adds the rivals known only by number to the named ones left out. Five names with notNamed =
    // 2 show three names and "and 4 more".
    const uint64_t more = notNamed + (rivals.size() > kShown ? rivals.size() - kShown : 0);
    if (more > 0) text += " " + app_.Text("Drive", "AndMore", "and %1 more").arg(QLocale().toString(static_cast<qulonglong>(more)));
    return text;
}

const std::vector<FileStretch>& FoundFilesModel::LostBytes(const FoundFile& file) const {
    // A static empty vector, so that a reference can be returned even when there is nothing to
    // look up.
    static const std::vector<FileStretch> kNone;
    if (!file.Deleted || !app_.session) return kNone;
    // The source goes into the bits from 52 up, so equal record positions in different sources get
    // different keys while positions stay below 2^52.
    const uint64_t key = file.RecordPosition ^ (uint64_t{file.Source} << 52);
    auto known = lostBytes_.find(key);
    // An empty answer is stored too, so a file without unreadable bytes is asked about once, not
    // at every repaint. References into an unordered_map survive later insertions, so the one
    // returned holds until Forget clears the map.
    if (known == lostBytes_.end())
        known = lostBytes_.emplace(key, UnreadableBytesOf(app_.session->Found(), app_.session->Disks(), file)).first;
    return known->second;
}

// "Unreadable sectors: 1024 byte(s) at 4608, ..." (the first ten stretches, then how many more).
QString FoundFilesModel::LostBytesText(const std::vector<FileStretch>& lost) const {
    constexpr size_t kShown = 10;
    QString text = app_.Text("Drive", "UnreadableBytes", "Restored with zeros where the sectors could not be read:");
    for (size_t i = 0; i < lost.size() && i < kShown; ++i)
        text += (i == 0 ? "\n" : ", ") + app_.Text("Drive", "BytesAt", "%1 byte(s) at %2")
                                             .arg(static_cast<qulonglong>(lost[i].Length))
                                             .arg(static_cast<qulonglong>(lost[i].Offset));
    // Twelve stretches list ten and end in " (+2)".
    if (lost.size() > kShown) text += " (+" + QString::number(lost.size() - kShown) + ")";
    return text;
}

QIcon FoundFilesModel::IconFor(const QString& name) const {
    const QString extension = ExtensionOf(name);
    auto it = icons_.find(extension);
    // Looking up an icon may read the registry or search icon themes, so each extension is
    // resolved once. Spelling counts: ".JPG" and ".jpg" have entries of their own.
    if (it == icons_.end()) it = icons_.insert(extension, FileTypeIcon(extension, app_.folders));
    return *it;
}

}  // namespace vantrel::gui
