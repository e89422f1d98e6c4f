#include "app/results_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <algorithm>

#include "app/note_window.h"
#include "app/options_window.h"
#include "app/pause_gate.h"
#include "frontend/restore_texts.h"
#include "platform/paths.h"
#include "restore/restore_names.h"
#include "session/restore_plan.h"

namespace vantrel::gui {
namespace {

// Each folder node holds the folder's place in the results.
constexpr int kFolderRole = Qt::UserRole + 2;

// The controls are placed by fixed numbers and by sums on these two: the lists get 900 - 58 = 842
// pixels of width, and the bottom row starts at 660 - 42 = 618.
constexpr int kWindowWidth = 900;
constexpr int kWindowHeight = 660;

// Picture 0 is the open folder, any other number the closed one.
QIcon FolderPicture(int picture) { return QIcon(skin::Folder(picture == 0)); }

// The quick filter of file types: the combo box's entries in this order.
constexpr FileTypeGroup kTypeGroups[] = {FileTypeGroup::Any,   FileTypeGroup::Pictures, FileTypeGroup::Documents,
                                         FileTypeGroup::Archives, FileTypeGroup::Audio, FileTypeGroup::Video,
                                         FileTypeGroup::Other};

}  // namespace

ResultsWindow::ResultsWindow(AppContext& app, InformationBox& information, ConfirmationBox& confirmation, QWidget* parent)
    : SkinnedWindow(parent, {QSize(kWindowWidth, kWindowHeight), skin::kResultsPanelColour, 30}, "ResultsWindow"),
      app_(app), information_(information), confirmation_(confirmation) {
    SetTitleText("Vantrel");
    escapeCloses_ = false;  // the results window has no keys of its own
    // The options (the restore folder) can be changed with the results open.
    auto& options = AddButton("OptionsButton", QRect(kWindowWidth - 143, 4, 30, 22), {}, [this] { OptionsClicked(); },
                              ButtonKind::Title, skin::Symbol::Options);
    options.A->setToolTip(app.Text("Buttons", "Options", "Options"));
    options.B->setToolTip(options.A->toolTip());
    auto& minimise = AddButton("MinimiseButton", QRect(kWindowWidth - 112, 4, 30, 22), {}, [this] { MinimiseClicked(); },
                               ButtonKind::Title, skin::Symbol::Minimise);
    minimise.A->setToolTip(app.Text("Buttons", "Minimize", "Minimize"));
    minimise.B->setToolTip(minimise.A->toolTip());
    // Made larger by its corner or maximised, the window gives the lists the room.
    AllowResizing();
    auto& maximise = AddButton("MaximiseButton", QRect(kWindowWidth - 81, 4, 30, 22), {}, [this] { ToggleMaximised(); },
                               ButtonKind::Title, skin::Symbol::Maximise);
    maximise.A->setToolTip(app.Text("Buttons", "Maximize", "Maximize"));
    maximise.B->setToolTip(maximise.A->toolTip());
    auto& closer = AddButton("TitleCloseButton", QRect(kWindowWidth - 52, 5, 36, 22), {}, [this] { TitleCloseClicked(); },
                             ButtonKind::Title, skin::Symbol::Close);
    closer.A->setToolTip(app.Text("Buttons", "Close", "Close"));
    closer.B->setToolTip(closer.A->toolTip());
    for (const char* button : {"OptionsButton", "MinimiseButton", "MaximiseButton", "TitleCloseButton"})
        Anchor(*FindButton(button), kFollowRight);

    // The search field and the quick filters, above the lists.
    const QFont controlFont = PixelFont("Arial", 12);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setGeometry(29, 40, 250, 24);
    SearchEdit->setFont(controlFont);
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->setPlaceholderText(app.Text("Drive", "Search", "Search: a part of the name, or a mask such as *.xlsx"));
    searchPause_.setSingleShot(true);
    searchPause_.setInterval(300);
    connect(&searchPause_, &QTimer::timeout, this, [this] { ApplyFilters(); });
    connect(SearchEdit, &QLineEdit::textEdited, this, [this] { searchPause_.start(); });
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { ApplyFilters(); });
    DeletedBox = new QComboBox(this);
    DeletedBox->setObjectName("DeletedBox");
    DeletedBox->setGeometry(290, 40, 150, 24);
    DeletedBox->setFont(controlFont);
    DeletedBox->addItems({app.Text("Drive", "AllFoundKinds", "Deleted and existing"),
                          app.Text("Drive", "DeletedOnly", "Deleted files only")});
    connect(DeletedBox, &QComboBox::activated, this, [this] { ApplyFilters(); });
    RecoverableCheck = new QCheckBox(app.Text("Drive", "RecoverableOnly", "Recoverable 100 % only"), this);
    RecoverableCheck->setObjectName("RecoverableCheck");
    RecoverableCheck->setGeometry(452, 40, 200, 24);
    RecoverableCheck->setFont(controlFont);
    RecoverableCheck->setStyleSheet(skin::TextSheet("QCheckBox", Qt::white));
    connect(RecoverableCheck, &QCheckBox::toggled, this, [this] { ApplyFilters(); });
    TypeBox = new QComboBox(this);
    TypeBox->setObjectName("TypeBox");
    TypeBox->setGeometry(661, 40, 210, 24);
    TypeBox->setFont(controlFont);
    TypeBox->addItems({app.Text("Drive", "AnyType", "Every type"), app.Text("Drive", "Pictures", "Pictures"),
                       app.Text("Drive", "Documents", "Documents"), app.Text("Drive", "Archives", "Archives"),
                       app.Text("Drive", "Audio", "Audio"), app.Text("Drive", "Video", "Video"),
                       app.Text("Drive", "OtherTypes", "Other types")});
    connect(TypeBox, &QComboBox::activated, this, [this] { ApplyFilters(); });
    LayOutFilterRow();
    Anchor(SearchEdit, kWiden);
    for (QWidget* w : std::initializer_list<QWidget*>{DeletedBox, RecoverableCheck, TypeBox}) Anchor(w, kFollowRight);

    ListSplitter = new QSplitter(Qt::Horizontal, this);
    ListSplitter->setObjectName("ListPanel");
    ListSplitter->setGeometry(29, 90, kWindowWidth - 58, 482);
    FoundLabel = AddLabel("FoundLabel", QRect(29, 69, kWindowWidth - 58, 18), "", PixelFont("Arial", 12, true), Qt::white);
    ListSplitter->setChildrenCollapsible(false);
    Anchor(ListSplitter, kWiden | kHeighten);
    Anchor(FoundLabel, kWiden);
    FolderView = new QTreeWidget(ListSplitter);
    FolderView->setObjectName("FolderView");
    FolderView->setHeaderHidden(true);
    FolderView->setColumnCount(2);  // the folder, and how many deleted files lie under it
    FolderView->header()->setStretchLastSection(false);
    FolderView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FolderView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    FolderView->setIndentation(19);
    FolderView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FolderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderView->setFont(PixelFont("Arial", 11));
    connect(FolderView, &QTreeWidget::currentItemChanged, this, [this] { FolderSelected(); });

    auto* rightSide = new QSplitter(Qt::Vertical, ListSplitter);
    rightSide->setObjectName("FilePanel");
    rightSide->setChildrenCollapsible(false);
    Files = new FoundFilesModel(app, this);
    Files->SetSizeUnits(SizeUnitsOf(app.texts, QLocale().decimalPoint().toStdString()));
    FileView = new QTreeView(rightSide);
    FileView->setObjectName("FileView");
    FileView->setModel(Files);
    FileView->setRootIsDecorated(false);
    FileView->setUniformRowHeights(true);  // rows are laid out without asking each one
    FileView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileView->setSelectionMode(QAbstractItemView::SingleSelection);
    FileView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileView->setIconSize(QSize(16, 16));
    FileView->setFont(PixelFont("Arial", 11));
    FileView->setStyleSheet(
        "QTreeView { background: white; color: black; }"
        " QTreeView::item { border-bottom: 1px solid #e4e4e4; }"
        " QTreeView::item:selected { background: rgb(51, 102, 204); color: white; }");
    // The name takes what the other columns leave.
    FileView->header()->setStretchLastSection(false);
    FileView->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    FileView->header()->setSectionsClickable(true);
    FileView->header()->setSortIndicatorShown(false);  // until a column is sorted
    FileView->setColumnHidden(kFolderColumn, true);
    connect(FileView->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    connect(FileView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { CurrentFileChanged(); });
    // After a sort the current file keeps its place in view; the preview shows
    // what is current, or nothing.
    connect(Files, &QAbstractItemModel::layoutChanged, this, [this] {
        if (FileView->currentIndex().isValid()) FileView->scrollTo(FileView->currentIndex());
        CurrentFileChanged();
    });
    Preview = new FilePreviewPane(app, rightSide);
    rightSide->setSizes({300, 200});
    ListSplitter->setSizes({lastTreeWidth_, kWindowWidth - 58 - lastTreeWidth_ - ListSplitter->handleWidth()});
    connect(ListSplitter, &QSplitter::splitterMoved, this, [this](int position) {
        if (!ResizeSplitter(position)) ListSplitter->setSizes({lastTreeWidth_, ListSplitter->width() - lastTreeWidth_});
    });

    const int bottom = kWindowHeight - 42;
    SelectLabel = AddLink("SelectLabel", QPoint(16, bottom + 3), app.Text("Buttons", "SelectAll", "Select all"), Qt::white,
                          [this] { SelectAllClicked(); });
    DeselectLabel = AddLink("DeselectLabel", QPoint(64, bottom + 3), app.Text("Buttons", "DeselectAll", "Deselect all"),
                            Qt::white, [this] { DeselectAllClicked(); });
    DeselectLabel->move(SelectLabel->x() + SelectLabel->width() + 10, bottom + 3);
    ProgressLabel = AddLabel("ProgressLabel", QRect(210, bottom - 2, 440, 16), "", PixelFont("Arial", 11), Qt::white,
                             Qt::AlignCenter);
    CurrentFileLabel = AddLabel("CurrentFileLabel", QRect(210, bottom + 15, 440, 16), "", PixelFont("Arial", 11),
                                Qt::white, Qt::AlignCenter);
    ProgressLabel->hide();
    CurrentFileLabel->hide();
    CountsLabel = AddLabel("CountsLabel", QRect(210, bottom + 6, 440, 18), "", PixelFont("Arial", 12), Qt::white,
                           Qt::AlignCenter);
    connect(Files, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
        if (roles.contains(Qt::CheckStateRole)) ShowListedCounts();
    });
    progressTimer_.setInterval(200);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { ShowRestoreProgress(); });
    AddButton("RestoreButton", QRect(kWindowWidth - 235, bottom, 106, 30), app.Text("Buttons", "Restore", "Restore"),
              [this] { RestoreClicked(); });
    AddButton("CloseButton", QRect(kWindowWidth - 121, bottom, 106, 30), app.Text("Buttons", "Close", "Close"),
              [this] { close(); });
    for (const char* button : {"RestoreButton", "CloseButton"}) Anchor(*FindButton(button), kFollowRight | kFollowBottom);
    for (QWidget* w : std::initializer_list<QWidget*>{SelectLabel, DeselectLabel}) Anchor(w, kFollowBottom);
    for (QWidget* w : std::initializer_list<QWidget*>{ProgressLabel, CurrentFileLabel, CountsLabel})
        Anchor(w, kFollowBottom | kFollowMiddle);
}

// The row of filters above the lists: each list and the box as wide as its
// longest text in this language, the search field the rest, its hint cut
// short (whole in its tip) where the field is too narrow for it.
void ResultsWindow::LayOutFilterRow() {
    constexpr int kLeft = 29, kRight = kWindowWidth - 29, kGap = 10, kArrow = 32, kTick = 26;
    auto widest = [](const QComboBox* box) {
        const QFontMetrics metrics(box->font());
        int w = 0;
        for (int i = 0; i < box->count(); ++i) w = std::max(w, metrics.horizontalAdvance(box->itemText(i)));
        return w + kArrow;
    };
    const int deleted = std::max(120, widest(DeletedBox));
    const int check = QFontMetrics(RecoverableCheck->font()).horizontalAdvance(RecoverableCheck->text()) + kTick;
    const int type = std::max(140, widest(TypeBox));
    const int search = kRight - kLeft - deleted - check - type - 3 * kGap;
    SearchEdit->setGeometry(kLeft, 40, search, 24);
    DeletedBox->setGeometry(kLeft + search + kGap, 40, deleted, 24);
    RecoverableCheck->setGeometry(DeletedBox->geometry().right() + 1 + kGap, 40, check, 24);
    TypeBox->setGeometry(kRight - type, 40, type, 24);
    const QString hint = SearchEdit->placeholderText();
    // The room the field leaves beside its clear button.
    const QString shown = QFontMetrics(SearchEdit->font()).elidedText(hint, Qt::ElideRight, search - 34);
    SearchEdit->setPlaceholderText(shown);
    if (shown != hint) SearchEdit->setToolTip(hint);
}

// The "All found files" node stands first in the tree but is no folder of the results, so it is
// passed over. Null when the tree holds no other node.
QTreeWidgetItem* ResultsWindow::DriveNode() const {
    for (int i = 0; i < FolderView->topLevelItemCount(); ++i)
        if (FolderView->topLevelItem(i) != AllFilesNode) return FolderView->topLevelItem(i);
    return nullptr;
}

bool ResultsWindow::InDragStrip(const QPoint& client) const {
    return client.y() < 30 && client.x() < FindButtonConst("OptionsButton")->A->x();
}

void ResultsWindow::ShowResults() {
    ListedFolder.clear();
    // Cleared before the window opens, since FolderSelected and the other handlers do nothing
    // while it is set.
    app_.ResultsBusy = false;
    if (QTreeWidgetItem* drive = DriveNode(); drive && drive->childCount() > 0) drive->setExpanded(true);
    FolderView->setFocus();
    CentreOver(nullptr);
    exec();
}

void ResultsWindow::FolderSelected() {
    QTreeWidgetItem* node = FolderView->currentItem();
    // A change of the current node is also signalled when there is no node left, as when the tree
    // is emptied.
    if (app_.ResultsBusy || FolderView->topLevelItemCount() == 0 || !node) return;
    ListedFolder.clear();
    allFolders_ = node == AllFilesNode;
    // kNoFolder needs allFolders_ beside it: with allFolders_ true ShowListing lists every folder,
    // with it false it lists nothing.
    listedFolder_ = ScanResults::kNoFolder;
    if (!allFolders_) {
        // The path is built from the node upwards, each name put in front: for Old in Docs on C:
        // it grows from "Old\" to "Docs\Old\" to "C:\Docs\Old\". It always ends in a backslash.
        for (QTreeWidgetItem* n = node; n; n = n->parent()) ListedFolder = n->text(0) + "\\" + ListedFolder;
        bool ok = false;
        listedFolder_ = node->data(0, kFolderRole).toULongLong(&ok);
        // A node without a usable number, or with one past the end of the results, falls back to
        // kNoFolder, so the list stays empty instead of reading outside the results.
        if (!ok || listedFolder_ >= app_.session->Found().Results.FolderCount()) listedFolder_ = ScanResults::kNoFolder;
    }
    ShowListing();
}

void ResultsWindow::ApplyFilters() {
    searchPause_.stop();
    if (app_.ResultsBusy || FolderView->topLevelItemCount() == 0) return;
    // A search looks through every folder: the file that matters may lie anywhere.
    if (!SearchEdit->text().isEmpty() && !allFolders_ && AllFilesNode) {
        // Changing the node makes FolderSelected run and list with the new search text. Without
        // the return the same listing would be made twice.
        FolderView->setCurrentItem(AllFilesNode);  // lists through FolderSelected
        return;
    }
    ShowListing();
}

// Lists the selected folder's files, or every folder's, through the search
// text and the quick filters.
void ResultsWindow::ShowListing() {
    std::string why;
    std::optional<ResultFilter> filter =
        ResultFilter::FromText(SearchEdit->text().trimmed().toStdString(), "", "", "", RecoverableCheck->isChecked(), &why);
    // A search text that is no valid mask lists nothing, and says so on the field.
    SearchEdit->setStyleSheet(filter ? QString() : skin::TextSheet("QLineEdit", QColor(204, 0, 0)));
    FileView->setColumnHidden(kFolderColumn, !allFolders_);
    if (!filter || (!allFolders_ && listedFolder_ == ScanResults::kNoFolder)) {
        Files->ListNothing();
    } else {
        filter->SetDeletedOnly(DeletedBox->currentIndex() == 1);
        filter->SetTypeGroup(kTypeGroups[std::clamp(TypeBox->currentIndex(), 0, 6)]);
        Files->List(allFolders_ ? ScanResults::kNoFolder : listedFolder_, *filter);
        if (sortColumn_ >= 0) Files->Sort(sortColumn_, sortOrder_);  // the order the arrow shows
    }
    ShowFolderCounts(filter && filter->FiltersAnything() ? &*filter : nullptr);
    ShowListedCounts();
    FitColumnsToTexts();
    if (Files->rowCount() > 0) FileView->setCurrentIndex(Files->index(0, kNameColumn));
    else Preview->Preview(nullptr);
}

void ResultsWindow::CurrentFileChanged() {
    if (app_.ResultsBusy) return;
    const QModelIndex current = FileView->currentIndex();
    const FoundFile* file = current.isValid() ? Files->FileAt(current.row()) : nullptr;
    if (file != Preview->ShownFile() || !file) Preview->Preview(file);
}

QString ResultsWindow::ListedText(int row, int column) const {
    return Files->data(Files->index(row, column), Qt::DisplayRole).toString();
}

// A column's first click sorts by it ascending, the next descending, and so
// on; the header's arrow shows which way.
void ResultsWindow::SortByColumn(int column) {
    if (app_.ResultsBusy || column < 0 || column >= kFileColumns) return;
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    FileView->header()->setSortIndicator(column, sortOrder_);
    FileView->header()->setSortIndicatorShown(true);
    Files->Sort(column, sortOrder_);
}

// Refused during a restore, whose items were planned from the ticks at its start.
void ResultsWindow::TickAll(bool ticked) {
    if (app_.ResultsBusy || Files->rowCount() == 0) return;
    Files->TickListed(ticked);
}

// Accepts a tree from 170 pixels up to the window's width less 400: at a width of 900, 500 is
// taken and 501 refused. Only an accepted width is remembered, which gives the splitter something
// to go back to.
bool ResultsWindow::ResizeSplitter(int newTreeWidth) {
    if (newTreeWidth < 170 || newTreeWidth > width() - 400) return false;
    lastTreeWidth_ = newTreeWidth;
    return true;
}

// The columns after the name as wide as their texts, no wider: the system's
// date and time formats differ in length (a four-digit year, AM or PM), and
// the name keeps the rest. The first rows stand for all (a million rows are
// never measured one by one).
void ResultsWindow::FitColumnsToTexts() {
    const QFontMetrics metrics(FileView->font());
    const int measured = std::min(Files->rowCount(), 200);
    // This relies on the column numbers running without a gap from kFolderColumn to
    // kRecoverableColumn, with the name outside that range.
    for (int c = kFolderColumn; c <= kRecoverableColumn; ++c) {
        int widest = metrics.horizontalAdvance(Files->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int row = 0; row < measured; ++row) widest = std::max(widest, metrics.horizontalAdvance(ListedText(row, c)));
        // 12 pixels are added to the widest text, then the bounds apply: 20 becomes 32 and is
        // raised to 40, while 230 becomes 242 and is cut to 220 for the folder column or 160 for
        // the others.
        FileView->setColumnWidth(c, std::clamp(widest + 12, 40, c == kFolderColumn ? 220 : 160));
    }
}

void ResultsWindow::OptionsClicked() {
    if (app_.ResultsBusy) return;
    OptionsWindow options(app_, this);
    options.CentreOver(this);
    if (options.exec() == QDialog::Accepted && !options.LanguageNote.isEmpty())
        information_.ShowMessage(options.LanguageNote);
}

void ResultsWindow::MinimiseClicked() {
    // The window this one belongs to goes down as well, so it is not left standing on the screen
    // alone.
    if (parentWidget()) parentWidget()->showMinimized();
    showMinimized();
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    if (app_.ResultsBusy) {
        // Refused while restoring: says why, and offers to stop.
        event->ignore();
        QTimer::singleShot(0, this, [this] {
            if (app_.ResultsBusy)
                AskToStopRestore(app_.Text("General", "CloseWhileRestoring",
                                           "Vantrel cannot close this window while it restores files. Stop operation?"));
        });
        return;
    }
    Clear();
    app_.session->Found().Results.Clear();
    SkinnedWindow::closeEvent(event);
}

// --- The folder tree ---

void ResultsWindow::ShowFolders(bool deepScanned) {
    Clear();
    const ScanResults& results = app_.session->Found().Results;
    // A folder comes after the folder it lies in: each node's parent is made first.
    std::vector<QTreeWidgetItem*> items(results.FolderCount(), nullptr);
    std::vector<QString> relative(results.FolderCount());
    for (size_t f = 0; f < results.FolderCount(); ++f) {
        const FoundFolder& folder = results.Folder(f);
        QString caption = QString::fromStdString(folder.Name);
        if (folder.Key.Kind == FolderKind::LostFiles) caption = app_.Text("General", "LostFiles", "Lost files");
        if (folder.Key.Kind == FolderKind::WithoutRecord && folder.Key.Reference == 0)
            caption = app_.Text("General", "WithoutRecord", "Files without a record");
        if (folder.Key.Kind == FolderKind::EarlierFileSystem)  // numbered from the second on
            caption = app_.Text("Drive", "EarlierFileSystem", "Earlier file system") +
                      (folder.Key.Reference > 1 ? " " + QString::number(folder.Key.Reference) : QString());
        QTreeWidgetItem* item = folder.Parent == ScanResults::kNoFolder
                                    ? new QTreeWidgetItem(FolderView, QStringList(caption))
                                    : new QTreeWidgetItem(items[folder.Parent], QStringList(caption));
        item->setData(0, kFolderRole, QVariant::fromValue(static_cast<qulonglong>(f)));
        // A long name the tree may cut short is said whole in its tip.
        if (caption.size() > 20) item->setToolTip(0, caption);
        items[f] = item;
        // The open folder picture marks a folder that exists as a directory
        // relative to the current one (its path from the drive down).
        relative[f] = (folder.Parent == ScanResults::kNoFolder ? QString() : relative[folder.Parent]) + caption + "/";
        const bool open = folder.Parent == ScanResults::kNoFolder || platform::FolderExists(relative[f].toStdString());
        item->setIcon(0, FolderPicture(open ? 0 : 1));
    }
    folderItems_ = std::move(items);
    if (results.FolderCount() > 0) {  // first, where a search looks
        AllFilesNode = new QTreeWidgetItem(QStringList(app_.Text("Drive", "AllFoundFiles", "All found files")));
        FolderView->insertTopLevelItem(0, AllFilesNode);
        AllFilesNode->setIcon(0, QIcon(skin::Folder(true)));
    }
    ShowFolderCounts(nullptr);
    FoundLabel->setText(FoundSummary(deepScanned));
    FoundLabel->setToolTip(FoundLabel->text());
}

// "380 deleted files in 42 folders; 2,500 more in an earlier file system;
// 12 without a record": the files of the volume as it is, of the earlier
// file systems a deep scan found, and those carved, told apart.
QString ResultsWindow::FoundSummary(bool deepScanned) const {
    const ScanResults& results = app_.session->Found().Results;
    enum Area { kVolume, kEarlier, kCarved };
    std::vector<Area> area(results.FolderCount(), kVolume);  // a folder's parent comes before it
    uint64_t deleted = 0, folders = 0, earlier = 0, carved = 0;
    for (size_t f = 0; f < results.FolderCount(); ++f) {
        const FoundFolder& folder = results.Folder(f);
        area[f] = folder.Key.Kind == FolderKind::EarlierFileSystem ? kEarlier
                  : folder.Key.Kind == FolderKind::WithoutRecord   ? kCarved
                  : folder.Parent != ScanResults::kNoFolder         ? area[folder.Parent]
                                                                     : kVolume;
        uint64_t inFolder = 0;
        for (const FoundFile& file : folder.Files) inFolder += area[f] == kVolume ? file.Deleted : 1;
        if (area[f] == kVolume) deleted += inFolder, folders += inFolder > 0;
        else (area[f] == kEarlier ? earlier : carved) += inFolder;
    }
    const QLocale locale;
    auto number = [&](uint64_t n) { return locale.toString(static_cast<qulonglong>(n)); };
    QString text = app_.Text("Drive", "FoundSummary", "%1 deleted files in %2 folders").arg(number(deleted), number(folders));
    if (earlier > 0) text += "; " + app_.Text("Drive", "FoundEarlier", "%1 more in an earlier file system").arg(number(earlier));
    else if (deepScanned) text += "; " + app_.Text("Drive", "NoEarlierFound", "the deep scan found no earlier file system");
    if (carved > 0) text += "; " + app_.Text("Drive", "FoundCarved", "%1 without a record").arg(number(carved));
    return text;
}

void ResultsWindow::ShowFolderCounts(const ResultFilter* filter) {
    const ScanResults& results = app_.session->Found().Results;
    if (folderItems_.size() != results.FolderCount()) return;
    // Counted from the end: a folder's sum is whole, its subfolders' added,
    // before it is added into its parent's.
    std::vector<uint64_t> counts(results.FolderCount(), 0);
    uint64_t all = 0;
    for (size_t f = results.FolderCount(); f-- > 0;) {
        for (const FoundFile& file : results.Folder(f).Files) counts[f] += filter ? filter->Matches(file) : file.Deleted;
        if (results.Folder(f).Parent != ScanResults::kNoFolder) counts[results.Folder(f).Parent] += counts[f];
        else all += counts[f];
    }
    const QColor countColour(128, 128, 128);
    auto show = [&](QTreeWidgetItem* item, uint64_t n) {
        item->setText(1, QString::number(n));
        item->setForeground(1, countColour);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    };
    for (size_t f = 0; f < results.FolderCount(); ++f) show(folderItems_[f], counts[f]);
    if (AllFilesNode) show(AllFilesNode, all);
}

// "12 files listed; 3 ticked, 2.4 MB".
void ResultsWindow::ShowListedCounts() {
    if (app_.ResultsBusy) return;
    const QLocale locale;
    uint64_t bytes = 0;
    const std::vector<ListedFile> ticked = Files->TickedFiles();
    for (const ListedFile& t : ticked)
        bytes += static_cast<uint64_t>(std::max<int64_t>(app_.session->Found().Results.Folder(t.Folder).Files[t.File].Size, 0));
    QString text = app_.Text("Drive", "ListedCount", "%1 files listed").arg(locale.toString(Files->rowCount()));
    if (!ticked.empty())
        text += "; " + app_.Text("Drive", "TickedCount", "%1 ticked, %2")
                           .arg(locale.toString(static_cast<qulonglong>(ticked.size())), Files->SizeText(static_cast<int64_t>(bytes)));
    CountsLabel->setText(text);
}

void ResultsWindow::Clear() {
    Preview->Preview(nullptr);
    FolderView->clear();
    AllFilesNode = nullptr;
    Files->Forget();
    ListedFolder.clear();
    listedFolder_ = ScanResults::kNoFolder;
    allFolders_ = false;
    SearchEdit->clear();
    folderItems_.clear();
    FoundLabel->clear();
    CountsLabel->clear();
    sortColumn_ = -1;  // new results list in the order found
    FileView->header()->setSortIndicatorShown(false);
}

// --- Restore ---

// The busy state of a restore: the progress lines show, Restore reads Stop,
// Close is disabled; leaving it puts everything back.
void ResultsWindow::SetRestoreBusy(bool busy) {
    ProgressLabel->clear();
    CurrentFileLabel->clear();
    ProgressLabel->setVisible(busy);
    CurrentFileLabel->setVisible(busy);
    CountsLabel->setVisible(!busy);  // the restore's progress takes its place
    SetCaption("RestoreButton", busy ? app_.Text("Buttons", "Stop", "Stop")
                                               : app_.Text("Buttons", "Restore", "Restore"));
    PictureButton* close = FindButton("CloseButton");
    for (QLabel* l : {close->A, close->B, close->Label}) l->setEnabled(!busy);
    for (QWidget* w : std::initializer_list<QWidget*>{SearchEdit, DeletedBox, RecoverableCheck, TypeBox}) w->setEnabled(!busy);
    app_.ResultsBusy = busy;
    if (!busy) ShowListedCounts();
}

// The progress of a restore, from the restore's thread: counts the window
// reads on its own thread, and Stop ends the run.
class ResultsWindow::WindowRestoreProgress final : public RestoreProgress {
public:
    explicit WindowRestoreProgress(ResultsWindow& window) : hook_(window.RestoreFileHook) {}
    bool KeepGoing() override {
        gate_.Pass();
        return !stop_.load(std::memory_order_relaxed);
    }
    // While the stop question is open, the restore waits.
    PauseGate& Gate() { return gate_; }
    void FileStarted(size_t k, size_t) override {
        file_.store(k, std::memory_order_relaxed);
        if (hook_) hook_(k);
    }
    void BytesWritten(uint64_t bytes) override { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    size_t File() const { return file_.load(std::memory_order_relaxed); }
    uint64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }

private:
    const std::function<void(size_t)> hook_;
    PauseGate gate_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> file_{0};
    std::atomic<uint64_t> bytes_{0};
};

ResultsWindow::~ResultsWindow() {
    if (restoreThread_.joinable()) {
        restoreProgress_->Stop();
        restoreProgress_->Gate().Resume();
        restoreThread_.join();
    }
}

void ResultsWindow::ShowRestoreProgress() {
    if (!restoreProgress_) return;
    const size_t k = restoreProgress_->File();
    // The total bytes and the number of names were fixed before the thread started; from the
    // running restore just the two counters are read. The clock gives milliseconds, turned into
    // seconds here.
    ProgressLabel->setText(QString::fromStdString(RestoreProgressText(
        app_.texts, SizeUnitsOf(app_.texts, QLocale().decimalPoint().toStdString()), k, restoringNames_.size(),
        restoreProgress_->Bytes(), restoringBytes_, static_cast<double>(restoreClock_.elapsed()) / 1000.0)));
    // File numbers start at 1 and the names at 0: file 3 shows restoringNames_[2]. Before the
    // first file the line stays empty.
    const QString name = k >= 1 && k <= restoringNames_.size() ? QString::fromStdString(restoringNames_[k - 1]) : QString();
    // A long name loses its middle, so its beginning and its extension stay readable.
    CurrentFileLabel->setText(CurrentFileLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, CurrentFileLabel->width()));
}

// The ticked files to restore. Ticked files of one folder go straight into
// the restore folder; ticked files of several folders each into its folder's
// path under it, so that files of one name in two folders both come back.
std::vector<RestoreItem> ResultsWindow::TickedItems() const {
    std::vector<ChosenFile> chosen;
    // The ticks come from the model and not from the rows on view, so the plan is made from what
    // the model reports as ticked.
    for (const ListedFile& t : Files->TickedFiles()) chosen.push_back(ChosenFile{t.Folder, t.File});
    return PlanRestore(app_.session->Found().Results, chosen, RestoreLayout::FlatWhenOneFolder);
}

void ResultsWindow::RestoreClicked() {
    if (app_.ResultsBusy) {
        AskToStopRestore(app_.Text("General", "Stop", "Stop operation?"));
        return;
    }
    if (FolderView->topLevelItemCount() == 0) return;
    if (Files->TickedCount() == 0) {
        information_.ShowMessage(app_.Text("Drive", "Message1", "No files selected!"));
        return;
    }
    if (app_.settings.ShowNote) {
        NoteWindow note(app_, this);
        note.CentreOver(nullptr);
        note.exec();
    }
    std::vector<RestoreItem> items = TickedItems();
    if (!KeepPartlyFoundFiles(items)) return;
    restoringNames_.clear();
    restoringBytes_ = 0;
    for (const RestoreItem& item : items) {
        restoringNames_.push_back(item.File->Name);
        restoringBytes_ += static_cast<uint64_t>(std::max<int64_t>(item.File->Size, 0));
    }
    const auto overwritten = static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const RestoreItem& item) {
        return item.File->Deleted && item.File->RecoverablePercent < 100;
    }));
    if (!ConfirmRestore(items.size(), restoringBytes_, overwritten)) return;
    const std::string folder = app_.folders.RestoreFolder;
    // Writing onto the partition being recovered could overwrite the very
    // clusters still to be read: never where it does, and only when the user
    // says so where it cannot be told.
    const DestinationCheck destination = app_.session->CheckRestoreFolder(folder);
    if (destination.Verdict == DestinationVerdict::OnSource || QString::fromStdString(folder) == ListedFolder) {
        information_.ShowMessage(app_.Text("Drive", "Message3", "Select another folder to save restored files!"));
        return;
    }
    const bool trustFolder = destination.Verdict == DestinationVerdict::Unknown;
    if (trustFolder &&
        !confirmation_.Ask(app_.Text("Drive", "UnknownPlace",
                                     "Vantrel cannot tell whether the restore folder lies on the partition being read. "
                                     "Restored files could overwrite the files still to be recovered. Choose a folder on "
                                     "another drive, unless you are sure. Restore there anyway?") +
                           "\n\n" + QString::fromStdString(destination.Reason)))
        return;
    if (!platform::FolderExists(folder) && !platform::CreateFolders(folder)) {
        information_.ShowMessage(app_.Text("Drive", "Message2", "Folder to save restored files does not exist!"));
        return;
    }

    Preview->StopReading();  // the restore reads the same disks
    SetRestoreBusy(true);
    restoreProgress_ = std::make_unique<WindowRestoreProgress>(*this);
    restoreClock_.start();
    ShowRestoreProgress();
    progressTimer_.start();
    restoreThread_ = std::thread([this, items = std::move(items), folder, trustFolder] {
        const RestoreTally tally =
            app_.session->Restore(RestoreRequest{folder, trustFolder}, items, *restoreProgress_);
        QMetaObject::invokeMethod(this, [this, tally, folder] { RestoreFinished(tally, folder); }, Qt::QueuedConnection);
    });
}

// Files found without a record whose check failed (listed with "?") are
// restored only when the user says so; false when nothing is left to restore.
bool ResultsWindow::KeepPartlyFoundFiles(std::vector<RestoreItem>& items) {
    const ScanSession& found = app_.session->Found();
    auto partial = [&found](const RestoreItem& item) {
        const CarvedFile* carved = found.CarvedOf(*item.File);
        return carved && !carved->Complete;
    };
    const auto count = static_cast<size_t>(std::count_if(items.begin(), items.end(), partial));
    if (count == 0) return true;
    const bool keep = confirmation_.Ask(
        app_.Text("Drive", "CarvedPartialAsk",
                  "%1 of the ticked files were found without a record and did not pass the check of their format "
                  "(\"?\" in Recoverable): they may come back damaged. Restore them too?")
            .arg(QLocale().toString(static_cast<qulonglong>(count))));
    if (!keep) items.erase(std::remove_if(items.begin(), items.end(), partial), items.end());
    if (!items.empty()) return true;
    information_.ShowMessage(app_.Text("Drive", "Message1", "No files selected!"));
    return false;
}

// The restore waits while the question is open; Yes stops it.
void ResultsWindow::AskToStopRestore(const QString& question) {
    if (!restoreProgress_) return;
    restoreProgress_->Gate().Pause();
    const bool stop = confirmation_.Ask(question);
    if (!restoreProgress_) return;
    if (stop) restoreProgress_->Stop();
    restoreProgress_->Gate().Resume();
}

// Where the files go, how many and how much, before anything is written;
// "Change folder…" picks another folder, kept as the options window keeps it.
bool ResultsWindow::ConfirmRestore(size_t files, uint64_t bytes, size_t overwritten) {
    auto question = [this, files, bytes, overwritten] {
        QString text = app_.Text("Drive", "RestoreWhere", "Restore %1 file(s), %2, into this folder?")
                           .arg(QLocale().toString(static_cast<qulonglong>(files)), Files->SizeText(static_cast<int64_t>(bytes))) +
                       "\n" + QString::fromStdString(app_.folders.RestoreFolder);
        // In the preview's words: what other files took comes back as theirs.
        if (overwritten > 0)
            text += "\n" + app_.Text("Drive", "RestoreOverwritten",
                                     "%1 of them other files have taken in part or whole since: they come back with "
                                     "those files' bytes in their place, as the preview shows them.")
                               .arg(QLocale().toString(static_cast<qulonglong>(overwritten)));
        return text;
    };
    return confirmation_.Ask(question(), app_.Text("Drive", "ChangeFolder", "Change folder…"), [this, question] {
        const QString chosen =
            app_.ChooseFolder ? app_.ChooseFolder(this, app_.Text("Drive", "ChangeFolder", "Change folder…"),
                                                  QString::fromStdString(app_.folders.RestoreFolder))
                              : QString();
        if (chosen.isEmpty()) return QString();
        KeepRestoreFolder(app_, chosen.toStdString());
        return question();
    });
}

// Back on the window's thread once the restore has ended.
void ResultsWindow::RestoreFinished(const RestoreTally& tally, const std::string& folder) {
    confirmation_.Withdraw();  // a stop question the restore ended under
    if (restoreThread_.joinable()) restoreThread_.join();
    progressTimer_.stop();
    damagedFiles = tally.Damaged;
    SetRestoreBusy(false);
    if (tally.Refused) {
        information_.ShowMessage(app_.Text("Drive", "Message3", "Select another folder to save restored files!") +
                                 "\n\n" + QString::fromStdString(tally.RefusedReason));
        emit RestoreEnded();
        return;
    }
    if (tally.Left == 0) Files->UntickAll();  // ticks stay for files the restore did not reach
    // The summary offers to open the folder the files went into.
    if (app_.Open && tally.Restored > 0)
        information_.ShowMessage(RestoreSummaryText(tally), app_.Text("Drive", "OpenFolder", "Open folder"),
                                 [this, folder] { app_.Open(QString::fromStdString(folder)); });
    else
        information_.ShowMessage(RestoreSummaryText(tally));
    emit RestoreEnded();
}

// Every outcome of a restore, a line each that applies: never "N files
// restored" alone when fewer than were ticked came back whole.
QString ResultsWindow::RestoreSummaryText(const RestoreTally& tally) const {
    QString summary = QString::number(tally.Restored) + " " + app_.Text("Drive", "Message5", "file(s) restored!");
    // Adds a line for a count above zero and stays silent otherwise: 3 restored, 1 damaged and 2
    // left give three lines, without any for renamed or skipped files.
    auto line = [&](int count, const char* key, const char* english) {
        if (count > 0) summary += "\n" + QString::number(count) + " " + app_.Text("Drive", key, english);
    };
    line(damagedFiles, "Damaged",
         "file(s) are damaged: parts unreadable, lost, taken by other files, or discarded by the disk (read as zeros).");
    line(tally.Renamed, "RenamedFiles", "file(s) restored under another name: the name was taken, too long, or not allowed on Windows.");
    line(tally.NotRestored, "NotRestored", "file(s) not restored: their file or folder could not be made.");
    line(tally.Skipped, "SkippedFiles", "file(s) skipped: no data of them is left.");
    line(tally.Left, "LeftFiles", "file(s) left: the restore ended before them.");
    // A failed write is told apart from the counts, in a paragraph of its own with the path and
    // the error.
    if (tally.WriteFailed)
        summary += "\n\n" + QString::fromStdString(tally.Failure.WrittenPath + ": " + tally.Failure.Error);
    return summary;
}

}  // namespace vantrel::gui
