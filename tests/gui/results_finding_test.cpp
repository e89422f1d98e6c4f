// Finding the file that matters in the results window, and seeing it before
// restoring it: the search field, the quick filters, "All found files", the
// folder tree's counts, and the preview of a picture, a text and a program,
// on real NTFS volumes made by the sample maker.
#include <QDirIterator>
#include <QTest>

#include "app/file_preview_pane.h"
#include "gui_test_support.h"
#include "results/file_type_groups.h"
#include "program_windows.h"
#include "support/sample_volume.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

platform::DriveMap OneDrive(const std::string& image) {
    platform::DriveMap map;
    map.Assign(0, image);
    return map;
}

std::string GeometryVolume(const char* name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name + ".img"; }

QStringList Column(const ResultsWindow& results, int column) {
    QStringList out;
    for (int i = 0; i < results.ListedCount(); ++i) out << results.ListedText(i, column);
    return out;
}

// Scans the drive, runs act on the results window, and closes it.
void ScanAndLook(TestContext& context, const std::function<void(Program&)>& act) {
    Program p(context);
    ModalScript script({{"ResultsWindow", [&](QWidget*) {
                             act(p);
                             p.results.ClickButton("CloseButton");
                         }}});
    p.Start();
    QVERIFY(script.Done());
}

}  // namespace

class ResultsFindingTest : public QObject {
    Q_OBJECT
private slots:
    void SearchFieldFiltersAndAllFoundFiles() {
        TestContext context(OneDrive(vantrel::test::SampleVolumePath()));
        context.app->settings.ShowAllFiles = true;
        ScanAndLook(context, [&](Program& p) {
            ResultsWindow& results = p.results;
            const ScanResults& found = context.app->session->Found().Results;
            size_t deleted = 0;
            for (size_t f : found.FoldersWithFiles())
                for (const FoundFile& file : found.Folder(f).Files) deleted += file.Deleted;
            // "All found files" comes first, with every deleted file counted;
            // each folder counts the deleted files under it.
            QCOMPARE(results.FolderView->topLevelItem(0), results.AllFilesNode);
            QCOMPARE(results.AllFilesNode->text(1), QString::number(deleted));
            QCOMPARE(FindNode(results.FolderView, "Old Stuff")->text(1), QString("5"));
            QVERIFY(results.DriveNode()->text(1).toULongLong() == deleted);

            // Typing searches every folder once typing pauses: a part of the
            // name, letter case aside, or a mask.
            results.FolderView->setCurrentItem(FindNode(results.FolderView, "Music"));
            QTest::keyClicks(results.SearchEdit, "OLD ");
            QTRY_VERIFY(results.ShowsAllFolders());
            QCOMPARE(results.ListedCount(), 5);
            QVERIFY(!results.FileView->isColumnHidden(kFolderColumn));
            for (const QString& folder : Column(results, kFolderColumn)) QCOMPARE(folder, QString("0\\Old Stuff\\"));
            results.SearchEdit->setText("*.JPG");
            QTest::keyClick(results.SearchEdit, Qt::Key_Return);
            QVERIFY(results.ListedCount() > 5);
            for (const QString& name : Column(results, kNameColumn)) QVERIFY2(name.endsWith(".jpg", Qt::CaseInsensitive), qPrintable(name));
            QVERIFY(Column(results, kFolderColumn).removeDuplicates() > 0);  // from several folders
            // Sorted by folder: the folders' paths in order.
            results.SortByColumn(kFolderColumn);
            QTRY_VERIFY(!results.Files->Sorting());
            QStringList folders = Column(results, kFolderColumn), sorted = folders;
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            QCOMPARE(folders, sorted);
            // A text that is no mask lists nothing, and says so in red.
            results.SearchEdit->setText("[abc");
            results.ApplyFilters();
            QCOMPARE(results.ListedCount(), 0);
            QVERIFY(results.SearchEdit->styleSheet().contains("204, 0, 0"));

            // The quick filters, alone and together.
            results.SearchEdit->clear();
            results.ApplyFilters();
            const int everything = results.ListedCount();
            QCOMPARE(size_t(everything), found.FileCount());
            results.DeletedBox->setCurrentIndex(1);
            results.ApplyFilters();
            QCOMPARE(size_t(results.ListedCount()), deleted);
            QVERIFY(!Column(results, kRecoverableColumn).contains("exists"));
            results.TypeBox->setCurrentIndex(1);  // pictures
            results.ApplyFilters();
            QVERIFY(results.ListedCount() > 0);
            for (int i = 0; i < results.ListedCount(); ++i)
                QCOMPARE(TypeGroupOf(results.Files->FileAt(i)->Name), FileTypeGroup::Pictures);
            results.RecoverableCheck->setChecked(true);  // lists at once
            for (const QString& share : Column(results, kRecoverableColumn)) QCOMPARE(share, QString("100 %"));
            // A folder lists through the same filters.
            results.FolderView->setCurrentItem(FindNode(results.FolderView, "Old Stuff"));
            QVERIFY(results.FileView->isColumnHidden(kFolderColumn));
            QCOMPARE(results.ListedCount(), 0);  // .doc files are no pictures
            results.TypeBox->setCurrentIndex(0);
            results.ApplyFilters();
            QCOMPARE(results.ListedCount(), 5);
        });
    }

    // Ticks stay with their files while the listing changes; files ticked in
    // several folders come back each under its folder's path, so files of one
    // name in two folders are both restored.
    // The results window grows by its corner and is maximised by its title
    // button: the lists take the room, the buttons keep to their corner, and
    // it is never made smaller than it was made.
    void TheWindowGrowsAndTheListsWithIt() {
        TestContext context(OneDrive(vantrel::test::SampleVolumePath()));
        ScanAndLook(context, [&](Program& p) {
            ResultsWindow& results = p.results;
            const QSize made = results.size();
            const QRect lists = results.ListSplitter->geometry();
            const QPoint restore = results.FindButton("RestoreButton")->A->pos();
            QCOMPARE(results.minimumSize(), made);
            results.resize(made + QSize(300, 200));
            QCOMPARE(results.ListSplitter->geometry(), lists.adjusted(0, 0, 300, 200));
            QCOMPARE(results.FindButton("RestoreButton")->A->pos(), restore + QPoint(300, 200));
            QCOMPARE(results.BackgroundImage->size(), made + QSize(300, 200));
            QVERIFY(results.SearchEdit->width() > 300);
            results.resize(made - QSize(100, 100));
            QCOMPARE(results.size(), made);
            results.ClickButton("MaximiseButton");
            QVERIFY(results.isMaximized());
            results.ClickButton("MaximiseButton");
            QVERIFY(!results.isMaximized());
        });
    }

    void TicksAcrossFoldersRestoreUnderTheirFolders() {
        TestContext context(OneDrive(vantrel::test::SampleVolumePath()));
        context.app->settings.ShowNote = false;
        Program p(context);
        QString summary;
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                 p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Old Stuff"));
                 p.results.Tick(0, true);  // old 1.doc
                 p.results.SearchEdit->setText("large video");
                 p.results.ApplyFilters();
                 QCOMPARE(p.results.ListedCount(), 1);
                 p.results.Tick(0, true);
                 p.results.SearchEdit->setText("old 1");
                 p.results.ApplyFilters();
                 QVERIFY(p.results.IsTicked(0));
                 QCOMPARE(p.results.Files->TickedCount(), size_t(2));
                 p.results.ClickButton("RestoreButton");
             }},
            {"ConfirmationBox", Press("YesButton")},
            {"InformationBox", [&](QWidget* box) {
                 summary = InfoText(box);
                 QTest::keyClick(box, Qt::Key_Escape);
             }},
            {"ResultsWindow", [&](QWidget*) {
                 QCOMPARE(p.results.Files->TickedCount(), size_t(0));  // a restore unticks what it restored
                 p.results.ClickButton("CloseButton");
             }},
        });
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(summary, QString("2 file(s) restored!"));
        QStringList written;
        const QString to = QString::fromStdString(context.app->folders.RestoreFolder);
        for (QDirIterator it(to, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            written << QDir(to).relativeFilePath(it.next());
        written.sort();
        QCOMPARE(written, QStringList({"0/Music/large video.mp4", "0/Old Stuff/old 1.doc"}));
    }

    void PreviewShowsAPictureATextAndAProgram() {
        TestContext context(OneDrive(GeometryVolume("preview")));
        ScanAndLook(context, [&](Program& p) {
            ResultsWindow& results = p.results;
            FilePreviewPane& preview = *results.Preview;
            results.FolderView->setCurrentItem(FindNode(results.FolderView, "Preview"));
            QCOMPARE(Column(results, kNameColumn), QStringList({"sunset.bmp", "letter.txt", "setup.exe"}));
            // The first file is selected with the listing; its picture comes when read.
            QTRY_COMPARE(preview.Shown(), FilePreviewPane::Showing::Picture);
            QVERIFY(!preview.Picture->pixmap().isNull());
            QCOMPARE(preview.Status->text(), QString("64 x 48"));

            results.FileView->setCurrentIndex(results.Files->index(1, kNameColumn));
            QTRY_COMPARE(preview.Shown(), FilePreviewPane::Showing::Text);
            const QString text = preview.Text->toPlainText();
            QCOMPARE(text.size(), qsizetype(FilePreviewPane::kTextBytes));  // of a file of 100000 bytes, the first 64 KiB
            QVERIFY(text.count('\n') == 1024 && text.at(63) == '\n');

            results.FileView->setCurrentIndex(results.Files->index(2, kNameColumn));
            QTRY_COMPARE(preview.Shown(), FilePreviewPane::Showing::Hex);
            const QStringList lines = preview.Text->toPlainText().split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), int(FilePreviewPane::kHexBytes / 16));
            QVERIFY2(lines.first().startsWith("00000000  d0 cf 11 e0 "), qPrintable(lines.first()));
            QVERIFY(preview.Status->text().isEmpty());
            // Nothing of it was written anywhere.
            QVERIFY(!QDir(QString::fromStdString(context.app->folders.RestoreFolder)).exists());
        });
    }

    // A file that other files have taken in part says so above what is shown.
    void PreviewSaysAFileIsOverwritten() {
        TestContext context(OneDrive(GeometryVolume("hard")));
        ScanAndLook(context, [&](Program& p) {
            ResultsWindow& results = p.results;
            results.SearchEdit->setText("partly overwritten.doc");
            results.ApplyFilters();
            QCOMPARE(results.ListedCount(), 1);
            QTRY_COMPARE(results.Preview->Shown(), FilePreviewPane::Showing::Hex);
            const int share = 100 - results.Files->FileAt(0)->RecoverablePercent;
            QVERIFY(share > 0);
            QCOMPARE(results.Preview->Status->text(),
                     QString("Overwritten: other files have taken %1 % of this file; what is shown is partly theirs.").arg(share));
        });
    }

    // A file other files have taken whole is said so, not "100 % … partly";
    // the question before its restore says it in the preview's words.
    void AFileTakenWholeIsSaidSoBeforeItsRestore() {
        TestContext context(OneDrive(GeometryVolume("rewritten")));
        context.app->settings.ShowNote = false;
        Program p(context);
        QString status, asked;
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                p.results.SearchEdit->setText("old 000.doc");
                p.results.ApplyFilters();
                QCOMPARE(p.results.ListedCount(), 1);
                QCOMPARE(p.results.Files->FileAt(0)->RecoverablePercent, 0);
                QTRY_VERIFY(p.results.Preview->Shown() != FilePreviewPane::Showing::Nothing);
                status = p.results.Preview->Status->text();
                p.results.Tick(0, true);
                p.results.ClickButton("RestoreButton");
            }},
            {"ConfirmationBox", [&](QWidget* box) {
                asked = InfoText(box);
                Press("NoButton")(box);
            }},
            {"ResultsWindow", Press("CloseButton")},
        });
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(status, QString("Overwritten: other files have taken all of this file; what is shown is theirs."));
        QVERIFY2(asked.endsWith("1 of them other files have taken in part or whole since: they come back with those "
                                "files' bytes in their place, as the preview shows them."),
                 qPrintable(asked));
    }
};

QTEST_MAIN(ResultsFindingTest)
#include "results_finding_test.moc"
