// The whole job in the desktop program, on the real NTFS test volume: Start,
// Skip and Stop, the results window, Restore, and the boot sector questions.
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <QDir>
#include <QHeaderView>

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/note_window.h"
#include "gui_test_support.h"
#include "program_windows.h"
#include "platform/date_time.h"
#include "app/results_window.h"
#include "platform/paths.h"
#include "support/sample_volume.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

// The sample volume sits at index 0 of the map, which is why the folder paths compared below begin
// with "0\", as in "0\Old Stuff\".
platform::DriveMap Volume() {
    platform::DriveMap map;
    map.Assign(0, vantrel::test::SampleVolumePath());
    return map;
}

// Stop, pressed at the scan's first poll in Step 2 (the question comes
// before the scan reads on).
std::function<void(ScanStep)> StopAsked(Program& p) {
    // The action runs while the scan is under way, so the hook has to be set before Start. It
    // captures p by reference and must not be called once that Program is gone.
    return ActOnWindowWhen<ScanStep>(&p.main, [](ScanStep step) { return step == ScanStep::ReadMft; },
                                     [&p] { p.main.CloseClicked(); });
}

}  // namespace

// Each private slot is one test with its own context and Program. Where modal windows open, a
// ModalScript names the expected answers in order and is made before Start, because the windows
// open and are answered while Start waits. Steps hand values out through locals captured by
// reference, compared after Start returns. A failed QCOMPARE or QVERIFY inside a step returns from
// that lambda, not from the test, so the checks after Start still run.
class ScanAndRestoreTest : public QObject {
    Q_OBJECT
private slots:
    // A quick-formatted volume: the deep scan, asked for before Start, lists the
    // former file system's files under a folder of its own, and restores them.
    void DeepScanFindsTheFilesOfAFormattedVolume() {
        // The path is kept because the manifest lies beside the image: the same string with
        // ".manifest.tsv" added is read after the restore to learn the sizes and hashes the files
        // should have.
        const std::string volume = std::string(VANTREL_GEOMETRY_VOLUMES) + "/formatted.img";
        platform::DriveMap drives;
        drives.Assign(0, volume);
        TestContext context(std::move(drives));
        Program p(context);
        QVERIFY(p.main.DeepScanCheck->toolTip().contains(" s for this partition"));  // 64 MiB: seconds
        p.main.DeepScanCheck->setChecked(true);
        // Starts at a value no listing can give, so a script that never reaches the results window
        // fails the comparison with 5 instead of passing by chance.
        int listed = -1;
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                QTreeWidgetItem* earlier = FindNode(p.results.FolderView, "Earlier file system");
                QVERIFY(earlier);
                QCOMPARE(earlier->parent(), p.results.DriveNode());
                // FindNode is given a bare folder name, so the full path compared next is what
                // proves that the folder found is the one under "Earlier file system" and not one
                // directly under the drive.
                p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Old Stuff"));
                QCOMPARE(p.results.ListedFolder, QString("0\\Earlier file system\\Old Stuff\\"));
                listed = p.results.ListedCount();
                for (int i = 0; i < listed; ++i) p.results.Tick(i, true);
                p.results.ClickButton("RestoreButton");
            }},
            {"NoteWindow", Press("ContinueButton")},
            {"ConfirmationBox", Press("YesButton")},
            {"InformationBox", Key(Qt::Key_Return)},
            {"ResultsWindow", Press("CloseButton")},
        });
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(listed, 5);
        int whole = 0;
        for (const auto& e : vantrel::test::ReadManifest(volume + ".manifest.tsv")) {
            // rfind with start position 0 can match only at the very beginning, so this is a
            // prefix test: "Old Stuff/old 2.doc" gives 0 and is kept, a path in another folder
            // gives npos and is passed over. Directory entries have no content to compare.
            if (e.path.rfind("Old Stuff/", 0) != 0 || e.kind == "dir") continue;
            // "Old Stuff/" is 10 characters, so substr(10) leaves the bare file name. The ticked
            // files come from one folder and are written straight into the restore folder, without
            // a folder of their own.
            const auto bytes = vantrel::test::ReadWholeFile(context.app->folders.RestoreFolder + "/" + e.path.substr(10));
            QCOMPARE(bytes.size(), size_t(e.size));
            QCOMPARE(vantrel::test::Fnv1a64(bytes), e.fnv);
            ++whole;
        }
        // The comparisons sit inside a filtered loop, which would pass without comparing anything
        // if no manifest entry matched. The count rules that out.
        QCOMPARE(whole, 5);
    }

    // Walks the longest path through the windows: results, note, confirmation with a change of
    // folder, summary with its link, and results again. Two of five files are ticked so that both
    // the count in the texts and the choice of files are put to the test.
    void WholeRunRestoresTheOriginalContent() {
        TestContext context(Volume());
        Program p(context);
        auto manifest = vantrel::test::ReadManifest(vantrel::test::SampleVolumePath() + ".manifest.tsv");
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Old Stuff"));
                QCOMPARE(p.results.ListedFolder, QString("0\\Old Stuff\\"));
                QCOMPARE(p.results.ListedCount(), 5);
                // Rows count from 0 in stored order, so rows 1 and 3 are "old 2.doc" and "old
                // 4.doc", the two names looked up in the manifest at the end.
                p.results.Tick(1, true);
                p.results.Tick(3, true);
                p.results.ClickButton("RestoreButton");
            }},
            {"NoteWindow", Press("ContinueButton")},  // the note: Continue
            // Where the files go, how many and how much; "Change folder…" picks another.
            {"ConfirmationBox", [&](QWidget* box) {
                // The text is taken before the link is clicked, because the click rewrites it. Its
                // last line is the restore folder, hence the comparison of the end with a line
                // break and the path.
                const QString before = InfoText(box);
                QVERIFY2(before.startsWith("Restore 2 file(s), ") && before.endsWith("\n" + QString::fromStdString(
                                                                                          context.app->folders.RestoreFolder)),
                         qPrintable(before));
                // This is the folder the context gives back when the program asks for one, so it
                // must be set before the link is clicked.
                context.chosenFolder = QString::fromStdString(context.File("Chosen Folder"));
                auto* link = box->findChild<QLabel*>("LinkLabel");
                QVERIFY(link->isVisible());
                QCOMPARE(link->text(), QString("Change folder…"));
                QTest::mouseClick(link, Qt::LeftButton);
                // The box stays open after the choice and shows the new folder at once. The
                // setting has changed by then too, before Yes is pressed, so everything later that
                // reads RestoreFolder sees the chosen folder.
                QVERIFY(InfoText(box).endsWith("\n" + context.chosenFolder));
                QCOMPARE(QString::fromStdString(context.app->folders.RestoreFolder), context.chosenFolder);
                Press("YesButton")(box);
            }},
            // The summary offers the folder the files went into.
            {"InformationBox", [&](QWidget* summary) {
                QCOMPARE(InfoText(summary), QString("2 file(s) restored!"));
                auto* link = summary->findChild<QLabel*>("LinkLabel");
                QCOMPARE(link->text(), QString("Open folder"));
                // Nothing may be opened by the summary itself. With the list empty here, the one
                // entry found after the run must come from the click that follows.
                QVERIFY(context.opened.empty());
                QTest::mouseClick(link, Qt::LeftButton);
            }},
            {"ResultsWindow", [&](QWidget*) {
                // The restore has taken the ticks off again, so a second press of Restore would
                // not write the same files twice.
                for (int i = 0; i < 5; ++i) QCOMPARE(p.results.IsTicked(i), false);
                p.results.ClickButton("CloseButton");
            }},
        });
        p.Start();
        QVERIFY(script.Done());
        // Compares the whole sequence of modal windows, so an extra question or one in another
        // order fails here even if every answer happened to fit.
        QCOMPARE(script.seen, (std::vector<QString>{"ResultsWindow", "NoteWindow", "ConfirmationBox", "InformationBox", "ResultsWindow"}));
        QCOMPARE(context.opened, std::vector<QString>{context.chosenFolder});
        int checked = 0;
        for (const auto& e : manifest) {
            if (e.path != "Old Stuff/old 2.doc" && e.path != "Old Stuff/old 4.doc") continue;
            auto bytes = vantrel::test::ReadWholeFile(context.app->folders.RestoreFolder + "/" + e.path.substr(10));
            QCOMPARE(bytes.size(), size_t(e.size));
            QCOMPARE(vantrel::test::Fnv1a64(bytes), e.fnv);
            ++checked;
        }
        QCOMPARE(checked, 2);
        QCOMPARE(p.results.FolderView->topLevelItemCount(), 0);  // closing discards the results
        QCOMPARE(context.app->session->Found().Results.FileCount(), size_t{0});
    }

    // A file already in the restore folder, and a link there to a file
    // elsewhere, keep their bytes: the restored files take the next free
    // names, and the summary says they were renamed.
    void NothingInTheRestoreFolderIsWrittenOver() {
        TestContext context(Volume());
        context.app->settings.ShowNote = false;
        const std::string folder = context.app->folders.RestoreFolder;
        // The restore folder has to exist before the files that stand in the way can be put into
        // it.
        QDir().mkpath(QString::fromStdString(folder));
        // The two obstacles carry the names of the files in rows 1 and 3, so both restored files
        // meet a taken name. One is a plain file, the other is a link made below, and each has its
        // own short content to recognise afterwards.
        vantrel::test::WriteWholeFile(folder + "/old 2.doc", "mine");
        vantrel::test::WriteWholeFile(context.File("victim"), "keep");
        // The link has the name of a file to be restored but points outside the restore folder.
        // Opening it for writing would follow it and destroy "victim", so the content of the
        // target is checked as well as that of the plain file.
        std::filesystem::create_symlink(context.File("victim"), folder + "/old 4.doc");
        Program p(context);
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Old Stuff"));
                p.results.Tick(1, true);
                p.results.Tick(3, true);
                p.results.ClickButton("RestoreButton");
            }},
            {"ConfirmationBox", Press("YesButton")},
            {"InformationBox", [](QWidget* summary) {
                QCOMPARE(InfoText(summary), QString("2 file(s) restored!\n2 file(s) restored under another name: the "
                                                    "name was taken, too long, or not allowed on Windows."));
                // The box grows to show every line.
                auto* label = summary->findChild<QLabel*>("InfoLabel");
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width. A label lower than that would cut off the last lines of this longer
                // summary.
                QVERIFY(label->height() >= label->heightForWidth(label->width()));
                QTest::keyClick(summary, Qt::Key_Return);
            }},
            {"ResultsWindow", Press("CloseButton")},
        });
        p.Start();
        QVERIFY(script.Done());
        // Turns the bytes read into a string so that they compare directly with the short texts
        // written before the scan.
        auto text = [](const std::string& path) {
            auto bytes = vantrel::test::ReadWholeFile(path);
            return std::string(bytes.begin(), bytes.end());
        };
        QCOMPARE(text(folder + "/old 2.doc"), std::string("mine"));
        QCOMPARE(text(context.File("victim")), std::string("keep"));
        auto manifest = vantrel::test::ReadManifest(vantrel::test::SampleVolumePath() + ".manifest.tsv");
        int checked = 0;
        for (const auto& e : manifest) {
            // Maps a manifest path to the name its file should have received: the number goes
            // before the extension, so "old 2.doc" becomes "old 2 (2).doc". Other entries give an
            // empty string and are skipped on the next line.
            const std::string renamed = e.path == "Old Stuff/old 2.doc"   ? "/old 2 (2).doc"
                                        : e.path == "Old Stuff/old 4.doc" ? "/old 4 (2).doc"
                                                                           : "";
            if (renamed.empty()) continue;
            QCOMPARE(vantrel::test::Fnv1a64(vantrel::test::ReadWholeFile(folder + renamed)), e.fnv);
            ++checked;
        }
        QCOMPARE(checked, 2);
    }

    // Two scans run one after the other in the same window: No lets the first go on to its
    // results, Yes ends the second without a results window. The second run also shows that the
    // window can start again after a finished scan.
    void StopAnsweredNoThenYes() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        {
            p.main.ScanPollHook = StopAsked(p);
            ModalScript script({{"ConfirmationBox", Press("NoButton")}, {"ResultsWindow", Press("CloseButton")}});  // No; then close
            p.Start();
            QVERIFY(script.Done());
            QCOMPARE(script.seen, (std::vector<QString>{"ConfirmationBox", "ResultsWindow"}));
        }
        {
            // The hook is set again so that the second scan is interrupted at the same point as
            // the first.
            p.main.ScanPollHook = StopAsked(p);
            ModalScript script({{"ConfirmationBox", Press("YesButton")}, {"InformationBox", [](QWidget* box) {
                                    QCOMPARE(InfoText(box), QString("Found 0 deleted files on this drive!"));
                                    QTest::keyClick(box, Qt::Key_Escape);
                                }}});
            p.Start();
            QVERIFY(script.Done());
        }
        // After a stop the window must be ready for another scan: not running, the drive list
        // usable, the button back from "Skip" to "Start" and the sector line empty.
        QVERIFY(!context.app->ScanRunning);
        QVERIFY(p.main.DriveList->isEnabled());
        QCOMPARE(p.main.FindButton("StartButton")->Label->text(), QString("Start"));
        QCOMPARE(p.main.StartSectorLine->text(), QString());
    }

    // While the Skip question is open the scan waits: it reads no further
    // record until the answer; No lets it go on to its results.
    void TheScanWaitsWhileItsQuestionIsOpen() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        // The hook runs on the scan's thread while the script step reads and sets the same values
        // on the window's thread, so all three must be atomic.
        std::atomic<int> polls{0};
        std::atomic<bool> asked{false}, shown{false};
        p.main.ScanPollHook = [&](ScanStep step) {
            ++polls;
            // exchange sets the flag and returns its old value, so the first poll in this step
            // goes on and later ones leave. The step is tested first: polls in other steps return
            // before they reach exchange and do not use up the one question.
            if (step != ScanStep::ReadMft || asked.exchange(true)) return;
            // Queued, the call runs on the window's thread, where widgets may be used; the scan's
            // thread must not call it directly. The loop that follows holds the scan until the box
            // is open, otherwise it could read on or even finish before the question appeared.
            QMetaObject::invokeMethod(&p.main, [&p] { p.main.StartClicked(); }, Qt::QueuedConnection);
            while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Starts at -1 because 0 is the value hoped for: if the step never measured anything, the
        // comparison after the run must fail.
        int pollsWhileOpen = -1;
        ModalScript script({{"ConfirmationBox", [&](QWidget* box) {
                                 QCOMPARE(InfoText(box), QString("Skip current step?"));
                                 shown = true;
                                 // Setting shown releases the hook, and the scan may still be
                                 // leaving that poll. The short wait lets it settle before the
                                 // first count is taken. qWait keeps the event loop running, so
                                 // the window is not frozen meanwhile.
                                 QTest::qWait(50);
                                 const int before = polls;
                                 QTest::qWait(300);
                                 // Polls stand for progress: if the count is the same after 300 ms
                                 // with the box open, the scan has not moved on.
                                 pollsWhileOpen = polls - before;
                                 QVERIFY(context.app->ScanRunning);
                                 static_cast<SkinnedWindow*>(box)->ClickButton("NoButton");
                             }},
                            {"ResultsWindow", Press("CloseButton")}});
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(pollsWhileOpen, 0);
        QVERIFY(polls > 10);  // and went on after No
        QVERIFY(!context.app->ScanRunning);
    }

    // The title bar's close during a scan is refused with the reason, and
    // offers to stop: Yes stops the scan, and the window stays.
    void ARefusedCloseSaysWhy() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        // close() returns false when the window refuses its close event, which is what is checked
        // here. The question it raises is then answered by the script.
        p.main.ScanPollHook = ActOnWindowWhen<ScanStep>(
            &p.main, [](ScanStep step) { return step == ScanStep::ReadMft; }, [&p] { QVERIFY(!p.main.close()); });
        ModalScript script({{"ConfirmationBox", [](QWidget* box) {
                                 QCOMPARE(InfoText(box), QString("Vantrel cannot close while it works. Stop operation?"));
                                 static_cast<SkinnedWindow*>(box)->ClickButton("YesButton");
                             }},
                            {"InformationBox", Key(Qt::Key_Escape)}});
        p.Start();
        QVERIFY(script.Done());
        QVERIFY(!context.app->ScanRunning);
        // Yes in this box answers the stop and does not carry out the close that was refused, so
        // the window is still there after the scan has ended.
        QVERIFY(p.main.isVisible());
    }

    // The scan runs on a thread of its own: in the middle of a step the
    // window runs its timers, shows the scan's state, and Stop ends it.
    void WindowAnswersWhileAStepRuns() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        // A plain int is enough: the timer's function and the check that reads the count both run
        // on the window's thread.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        bool answered = false;
        p.main.ScanPollHook = ActOnWindowWhen<ScanStep>(
            &p.main, [](ScanStep step) { return step == ScanStep::ReadMft; }, [&] {
                // The timer is started in the middle of the scan's step, so each tick counted is
                // one the window handled while the scan was running.
                ticker.start();
                // QTRY_VERIFY keeps handling events until the condition holds or its time is up.
                // With a 1 ms interval, four ticks come quickly unless the event loop is blocked.
                QTRY_VERIFY(ticks > 3);
                QVERIFY(context.app->ScanRunning);
                QVERIFY(!p.main.DriveList->isEnabled());
                // During a scan the Start button reads "Skip", which is why other tests call
                // StartClicked to skip a step.
                QCOMPARE(p.main.FindButton("StartButton")->Label->text(), QString("Skip"));
                // Set after the checks: a check that fails returns from the lambda early and
                // leaves this false, so the test after Start reports it too.
                answered = true;
                p.main.CloseClicked();
            });
        ModalScript script({{"ConfirmationBox", Press("YesButton")}, {"InformationBox", Key(Qt::Key_Escape)}});
        p.Start();
        QVERIFY(answered);
        QVERIFY(script.Done());
        QVERIFY(!context.app->ScanRunning);
        // A stopped scan leaves no part of its findings in the session.
        QCOMPARE(context.app->session->Found().Results.FileCount(), size_t{0});
    }

    // Skipping the step that finds the folders leaves the files without their real folder names,
    // so they are shown in sections whose names begin with "Folder ".
    void SkipInStepThreeGivesFolderSections() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        p.main.ScanPollHook = ActOnWindowWhen<ScanStep>(
            &p.main, [](ScanStep step) { return step == ScanStep::FindFolders; }, [&] { p.main.StartClicked(); });
        ModalScript script({{"ConfirmationBox", Press("YesButton")}, {"ResultsWindow", [&](QWidget*) {
                                QTreeWidgetItem* root = p.results.DriveNode();
                                // The loop below would pass over a drive without children. Asking
                                // for more than ten sections makes sure there is something to
                                // check.
                                QVERIFY(root->childCount() > 10);
                                for (int i = 0; i < root->childCount(); ++i)
                                    QVERIFY(root->child(i)->text(0).startsWith("Folder "));
                                p.results.ClickButton("CloseButton");
                            }}});
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(script.seen, (std::vector<QString>{"ConfirmationBox", "ResultsWindow"}));
    }

    void ScanThatFindsNothing() {
        TestContext context;
        // Builds a disk with one partition and nothing in it. The partition table starts at byte
        // 446, and the offsets added are the entry's type at 4, its first sector at 8 and its
        // sector count at 12.
        std::vector<unsigned char> mbr(512, 0);
        mbr[446 + 4] = 0x07;
        // The number is stored lowest byte first, so 0x08 in the second byte means 8 x 256 = 2048.
        mbr[446 + 8 + 1] = 0x08;                  // start 2048
        // 0x01 in the fourth byte is 2^24 = 16777216 sectors, and 512 bytes each make 8 GiB. With
        // its start at 1 MiB the partition ends inside the 9 GiB image.
        mbr[446 + 12 + 3] = 0x01;                 // 16 Mi sectors: 8 GiB
        // The suffix makes the shift a 64-bit one, since 9 << 30 does not fit in an int. The file
        // is sparse, so its 9 GiB take hardly any room and read as zeros wherever nothing is
        // written.
        vantrel::test::SparseImage image(context.File("blank.img"), 9ull << 30);
        image.Write(0, mbr.data(), 512);
        platform::DriveMap map;
        map.Assign(0, image.Path());
        // The context was made without this image because the image needs the context's folder for
        // its path. The session is replaced before Program is made, since Program's constructor
        // selects a partition in the drive tree.
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Program p(context);
        // An empty result says what to try next: the searches not done.
        ModalScript script({[](QWidget* box) {
                                // In the first run neither extra search was ticked, so the text
                                // suggests both.
                                QVERIFY(InfoText(box).startsWith("Found 0 deleted files on this drive!\n\nTick Deep scan"));
                                QVERIFY(InfoText(box).contains("Tick Look for files without a record"));
                                QTest::keyClick(box, Qt::Key_Return);
                            },
                            [](QWidget* box) {
                                // In the second run the deep scan has been done, so its hint must
                                // be gone while the other one stays.
                                QVERIFY(!InfoText(box).contains("Deep scan"));
                                QVERIFY(InfoText(box).contains("Tick Look for files without a record"));
                                QTest::keyClick(box, Qt::Key_Return);
                            }});
        p.Start();
        // One script serves both runs: its first step answers the first scan's box and its second
        // step the box of the scan started after this tick.
        p.main.DeepScanCheck->setChecked(true);
        p.Start();
        QVERIFY(script.Done());
    }

    // Above the lists, what the scan found; beside the folders and below the
    // list, counts that follow the search and the filters, and the ticked
    // files with their size.
    void FoundLineAndCountsFollowTheFilters() {
        TestContext context;
        Program p(context);
        // No scan runs here. Files are put straight into the session's results, which gives exact
        // counts and sizes to compare.
        auto& results = context.app->session->Found().Results;
        for (const auto& [path, name, size, deleted] :
             std::vector<std::tuple<const char*, const char*, int64_t, bool>>{{"0\\Docs\\", "a.doc", 2097152, true},
                                                                             {"0\\Docs\\", "b.txt", 10, true},
                                                                             {"0\\Docs\\Old\\", "c.doc", 3145728, true},
                                                                             {"0\\Pics\\", "d.jpg", 5, false}}) {
            FoundFile file{name, 0, size, {}};
            file.Deleted = deleted;
            results.Add(path, std::move(file));
        }
        p.results.ShowFolders(true);
        // The folder count covers "Docs" and "Docs\Old", which hold deleted files. "Pics" has just
        // an existing one and is not counted.
        QCOMPARE(p.results.FoundLabel->text(),
                 QString("3 deleted files in 2 folders; the deep scan found no earlier file system"));
        QTreeWidgetItem* docs = FindNode(p.results.FolderView, "Docs");
        // A folder counts what lies below it as well: a.doc and b.txt of its own and c.doc from
        // "Old" make 3.
        QCOMPARE(docs->text(1), QString("3"));
        QCOMPARE(p.results.AllFilesNode->text(1), QString("3"));
        p.results.FolderView->setCurrentItem(p.results.AllFilesNode);
        // The list and the tree count different things while no filter is set: four files are
        // listed, d.jpg among them, but the tree's 3 leaves it out because it was not deleted.
        QCOMPARE(p.results.CountsLabel->text(), QString("4 files listed"));
        p.results.SearchEdit->setText("*.doc");
        p.results.ApplyFilters();
        // With a search set, the tree counts the files that match it: a.doc and c.doc. "Docs"
        // shows both, one of them from its subfolder, and "Pics" falls to 0 but keeps its node.
        QCOMPARE(p.results.AllFilesNode->text(1), QString("2"));
        QCOMPARE(docs->text(1), QString("2"));
        QCOMPARE(FindNode(p.results.FolderView, "Pics")->text(1), QString("0"));
        QCOMPARE(p.results.CountsLabel->text(), QString("2 files listed"));
        p.results.SelectAllClicked();
        // Select all ticks the listed files, here the two that match the mask. Their sizes add up
        // to 2097152 + 3145728 = 5242880 bytes, which is exactly 5 x 1048576 and so 5 MB.
        QCOMPARE(p.results.CountsLabel->text(), QString("2 files listed; 2 ticked, 5 MB"));
        p.results.SearchEdit->clear();
        p.results.ApplyFilters();
        QCOMPARE(p.results.AllFilesNode->text(1), QString("3"));  // no filter: the deleted files again
        // The ticks and their total outlast the search that was used to make them, though the list
        // has grown to four files again.
        QCOMPARE(p.results.CountsLabel->text(), QString("4 files listed; 2 ticked, 5 MB"));
    }

    void BootSectorCopyOfferedRefusedAndApplied() {
        TestContext context;
        // The copy is filled with a value other than zero so that it can be told from the empty
        // first sector over its whole length.
        std::vector<unsigned char> mbr(512, 0), copy(512, 0x33);
        mbr[446 + 4] = 0x07;
        mbr[446 + 8 + 1] = 0x08;
        mbr[446 + 12 + 3] = 0x01;
        // The copy gets a jump instruction's first byte at its start and the 0x55 0xAA signature
        // in its last two bytes, the marks of a boot sector.
        copy[0] = 0xEB, copy[510] = 0x55, copy[511] = 0xAA;
        vantrel::test::SparseImage image(context.File("boot.img"), 9ull << 30);
        image.Write(0, mbr.data(), 512);
        // Sector 2054 of the disk is the sixth after the partition's first, at byte 2054 x 512 =
        // 1051648.
        image.Write((2048 + 6) * 512, copy.data(), 512);  // the first sector stays zero
        platform::DriveMap map;
        map.Assign(0, image.Path());
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Program p(context);
        // Opens the image anew at each call, so it reads what the program has written by then. The
        // partition begins at 2048 x 512 = 1048576.
        auto firstSector = [&] {
            std::ifstream in(image.Path(), std::ios::binary);
            in.seekg(2048 * 512);
            std::vector<unsigned char> sector(512);
            in.read(reinterpret_cast<char*>(sector.data()), 512);
            return sector;
        };
        {
            ModalScript script({[](QWidget* box) {
                                    // Answering No must leave the disk as it was, so the first
                                    // sector is compared with 512 zeros after this run. The second
                                    // scan therefore meets the same disk and makes the same offer.
                                    QCOMPARE(InfoText(box), QString("Boot sector copy found. Rewrite it?"));
                                    static_cast<ConfirmationBox*>(box)->ClickButton("NoButton");
                                },
                                Key(Qt::Key_Escape)});  // nothing found
            p.Start();
            QVERIFY(script.Done());
            QCOMPARE(firstSector(), std::vector<unsigned char>(512, 0));
        }
        {
            // Writing to the disk takes two questions, each answered with Yes. After the message
            // that follows, the scan goes on and ends with one more box.
            ModalScript script({Press("YesButton"), Press("YesButton"), [](QWidget* box) {
                                    QCOMPARE(InfoText(box), QString("Boot image applyed!"));
                                    QTest::keyClick(box, Qt::Key_Return);
                                },
                                Key(Qt::Key_Escape)});
            p.Start();
            QVERIFY(script.Done());
            // All 512 bytes must equal the copy, so a sector written in part or at another place
            // fails.
            QCOMPARE(firstSector(), copy);
        }
    }

    void OpenFolderPictureWhereTheFolderExistsBesideTheProgram() {
        // The tree shows a folder with the open picture when a folder of the
        // same path exists relative to the current folder.
        TestContext context;
        Program p(context);
        // The current folder belongs to the whole process, so it is remembered here and put back
        // before any of the checks on the tree, where a failure would leave the test early.
        const QString old = QDir::currentPath();
        const QString here = QString::fromStdString(context.File("cwd"));
        // Tree paths are looked up relative to the current folder, so the drive's index becomes a
        // folder named "0". "Sub" is left out on purpose to have a node without a counterpart.
        QVERIFY(QDir(here).mkpath("0/Docs"));
        QDir::setCurrent(here);
        context.app->session->Found().Results.Add("0\\Docs\\Sub\\", FoundFile{"f", 0, 1, {}});
        // The pictures are chosen while the tree is built, so this call has to come between the
        // two changes of the current folder.
        p.results.ShowFolders();
        QDir::setCurrent(old);
        // QIcon has no comparison of its own, so both icons are drawn at 16 x 16 and their images
        // compared.
        auto picture = [](QTreeWidgetItem* node) { return node->icon(0).pixmap(QSize(16, 16)).toImage(); };
        QTreeWidgetItem* docs = FindNode(p.results.FolderView, "Docs");
        QTreeWidgetItem* sub = FindNode(p.results.FolderView, "Sub");
        QVERIFY(docs && sub);
        QCOMPARE(picture(docs), QIcon(skin::Folder(true)).pixmap(QSize(16, 16)).toImage());
        QCOMPARE(picture(sub), QIcon(skin::Folder(false)).pixmap(QSize(16, 16)).toImage());
    }

    void ListOrderSortingAndSelection() {
        TestContext context;
        Program p(context);
        auto& results = context.app->session->Found().Results;
        // The values are chosen so that ascending sorts by name, size, created, modified and
        // recoverable each give a different order; a sort by the wrong column cannot pass. The two
        // large sizes lie on either side of the signed 32-bit limit: cut to 32 bits, 3000000000
        // would turn negative and sort before 0.
        struct Row {
            const char* name;
            int day;  // created
            int modifiedDay;
            int64_t size;
            bool deleted;
            int recoverable;
        } rows[] = {{"b.txt", 3, 2, 3000000000LL, true, 40},
                    {"A.doc", 1, 4, 2147483647LL, true, 100},
                    {"c.", 2, 1, 5, false, 100},
                    {"d.Dir", 4, 3, 0, true, kUnknownRecoverable}};
        for (const auto& r : rows) {
            // Times count units of 100 ns, so 864000000000 is one day. The base falls in April
            // 2019, and adding one to four days keeps every date in that year, which the checks on
            // "2019" rely on. The first time is the created one, the second the modified one.
            FoundFile file{r.name, 0, r.size,
                           {132000000000000000LL + r.day * 864000000000LL, 132000000000000000LL + r.modifiedDay * 864000000000LL}};
            file.Deleted = r.deleted;
            file.RecoverablePercent = r.recoverable;
            results.Add("0\\Docs\\", std::move(file));
        }
        p.results.ShowFolders();
        auto names = [&] {
            QStringList out;
            for (int i = 0; i < p.results.ListedCount(); ++i) out << p.results.ListedText(i, 0);
            return out;
        };
        ModalScript script({{"ResultsWindow", [&](QWidget*) {
            p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Docs"));
            QCOMPARE(names(), QStringList({"b.txt", "A.doc", "c.", "d.Dir"}));  // stored order
            // A column's first click sorts ascending, the next descending, the arrow showing which.
            QHeaderView* header = p.results.FileView->header();
            // Before the first click no column is sorted and the header must not claim one.
            QVERIFY(!header->isSortIndicatorShown());
            p.results.SortByColumn(kNameColumn);
            QCOMPARE(names(), QStringList({"A.doc", "b.txt", "c.", "d.Dir"}));
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), int(kNameColumn));
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            p.results.SortByColumn(kNameColumn);
            QCOMPARE(names(), QStringList({"d.Dir", "c.", "b.txt", "A.doc"}));
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
            // The name column was left descending. Another column starts ascending again instead
            // of taking over that direction.
            p.results.SortByColumn(kSizeColumn);
            QCOMPARE(names(), QStringList({"d.Dir", "c.", "A.doc", "b.txt"}));
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            p.results.SortByColumn(kSizeColumn);
            QCOMPARE(names(), QStringList({"b.txt", "A.doc", "c.", "d.Dir"}));
            // Sizes as people read them, the exact bytes on the tooltip.
            QCOMPARE(p.results.ListedText(3, kSizeColumn), QString("0 bytes"));
            // The list is now sorted by size, largest first, so row 1 is A.doc. 2147483647 /
            // 1073741824 is just under 2 and rounds to "2 GB" without a decimal; 3000000000 gives
            // 2.79 and so "2.8 GB".
            QCOMPARE(p.results.ListedText(1, kSizeColumn), QString("2 GB"));
            QCOMPARE(p.results.ListedText(0, kSizeColumn), QString("2.8 GB"));
            QCOMPARE(p.results.Files->data(p.results.Files->index(0, kSizeColumn), Qt::ToolTipRole).toString(),
                     QLocale().toString(3000000000LL) + " bytes");
            // Modified and Created apart, each with the year's four digits.
            p.results.SortByColumn(kCreatedColumn);
            QCOMPARE(names(), QStringList({"A.doc", "c.", "b.txt", "d.Dir"}));
            p.results.SortByColumn(kModifiedColumn);
            QCOMPARE(names(), QStringList({"c.", "b.txt", "d.Dir", "A.doc"}));
            QVERIFY(p.results.ListedText(0, kModifiedColumn).contains("2019"));
            QVERIFY(p.results.ListedText(3, kCreatedColumn).contains("2019"));
            // Row 0 is "c.", modified on day 1 and created on day 2, so equal texts would mean
            // that both columns show the same time.
            QVERIFY(p.results.ListedText(0, kModifiedColumn) != p.results.ListedText(0, kCreatedColumn));
            QCOMPARE(p.results.Files->headerData(kModifiedColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString("Modified"));
            // The preview follows the current file through a sort.
            p.results.FileView->setCurrentIndex(p.results.Files->index(1, kNameColumn));
            // The pointer serves as the file's identity across the sort, so sorting may rearrange
            // rows but must not move the FoundFile objects themselves.
            const FoundFile* current = p.results.Files->FileAt(1);
            QCOMPARE(p.results.Preview->ShownFile(), current);
            // A second sort by the same column turns it round to descending, and b.txt goes from
            // row 1 to row 2. The current index has to follow the file and not stay on its row.
            p.results.SortByColumn(kModifiedColumn);
            QCOMPARE(p.results.Files->FileAt(p.results.FileView->currentIndex().row()), current);
            QCOMPARE(p.results.Preview->ShownFile(), current);
            QCOMPARE(p.results.ListedCount(), 4);
            // How much of each file is left, in words a person reads at a glance;
            // the existing file is told apart, and sorts after every deleted one.
            p.results.SortByColumn(kRecoverableColumn);
            // Unknown sorts below any percentage, so d.Dir comes first. A.doc and "c." both hold
            // 100, yet "c." comes last because it still exists.
            QCOMPARE(names(), QStringList({"d.Dir", "b.txt", "A.doc", "c."}));
            auto recoverable = [&](int row) { return p.results.ListedText(row, kRecoverableColumn); };
            QCOMPARE(recoverable(0), QString("?"));
            QCOMPARE(recoverable(1), QString("40 %"));
            QCOMPARE(recoverable(2), QString("100 %"));
            QCOMPARE(recoverable(3), QString("exists"));
            auto colour = [&](int row) {
                return p.results.Files->data(p.results.Files->index(row, kRecoverableColumn), Qt::ForegroundRole).value<QColor>();
            };
            // 40 % and 100 % are told apart by colour as well as by number.
            QVERIFY(colour(1) != colour(2));
            QCOMPARE(p.results.Files->headerData(kRecoverableColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString("Recoverable"));
            // Restore with nothing ticked.
            p.results.ClickButton("RestoreButton");
        }},
                            {"InformationBox", [](QWidget* box) {
                                QCOMPARE(InfoText(box), QString("No files selected!"));
                                QTest::keyClick(box, Qt::Key_Escape);
                            }},
                            {"ResultsWindow", [&](QWidget*) {
                                p.results.SelectAllClicked();
                                for (int i = 0; i < 4; ++i)
                                    QCOMPARE(p.results.IsTicked(i), true);
                                p.results.DeselectAllClicked();
                                QCOMPARE(p.results.IsTicked(0), false);
                                // Splitter limits.
                                QVERIFY(!p.results.ResizeSplitter(169));
                                QVERIFY(p.results.ResizeSplitter(170));
                                QVERIFY(p.results.ResizeSplitter(p.results.width() - 400));
                                QVERIFY(!p.results.ResizeSplitter(p.results.width() - 399));
                                // Closing is refused while busy.
                                context.app->ResultsBusy = true;
                                p.results.ClickButton("CloseButton");
                                QVERIFY(p.results.isVisible());
                                context.app->ResultsBusy = false;
                                // A restore folder that cannot be made.
                                vantrel::test::WriteWholeFile(context.File("plain"), "x");
                                // "plain" is a regular file, so no folder can be made below it and
                                // creating the restore folder must fail. The note is switched off
                                // because the script has no step for it here.
                                context.app->folders.RestoreFolder = context.File("plain") + "/sub";
                                context.app->settings.ShowNote = false;
                                p.results.Tick(0, true);
                                p.results.ClickButton("RestoreButton");
                            }},
                            {"ConfirmationBox", Press("YesButton")},  // Restore 1 file(s) … into this folder? Yes
                            // Results made by hand come from no drive: where the
                            // folder lies cannot be told, and the user is asked.
                            {"ConfirmationBox", [](QWidget* box) {
                                QVERIFY2(InfoText(box).contains("cannot tell whether the restore folder lies on the "
                                                                "partition being read"),
                                         qPrintable(InfoText(box)));
                                Press("YesButton")(box);
                            }},
                            // Named: between the two boxes the results window is
                            // the modal one for a moment.
                            {"InformationBox", [](QWidget* box) {
                                QCOMPARE(InfoText(box), QString("Folder to save restored files does not exist!"));
                                QTest::keyClick(box, Qt::Key_Escape);
                            }},
                            {"ResultsWindow", [&](QWidget*) {
                                // Empties the list while the window is open, to try Select all
                                // with no rows.
                                p.results.Files->Forget();
                                p.results.SelectAllClicked();  // empty list: nothing, and not busy
                                QVERIFY(!context.app->ResultsBusy);
                                p.results.ClickButton("CloseButton");
                            }}});
        // Opens the results window directly, without a scan, and returns when the script has
        // closed it.
        p.results.ShowResults();
        QVERIFY(script.Done());
        QCOMPARE(p.results.ListedCount(), 0);
    }

    // A file from the Recycle Bin says on its name where the bin kept it,
    // when it was deleted, and where it lived.
    void RecycledFileSaysWhereTheBinKeptIt() {
        TestContext context;
        Program p(context);
        FoundFile file{"Budget.xlsx", 0, 3, {}};
        // The mark is made by hand: the name in the bin, the time of deletion, the path the file
        // came from, and a flag. It is shared and constant, so copies of the file refer to the
        // same mark.
        file.Recycled = std::make_shared<const RecycleBinMark>(
            RecycleBinMark{"$RKX81QZ.xlsx", 133500000000000000, "C:\\Users\\Budget.xlsx", true});
        context.app->session->Found().Results.Add("0\\Users\\", file);
        p.results.ShowFolders();
        p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Users"));
        QCOMPARE(p.results.ListedCount(), 1);
        // The hint is compared in parts. The date after "deleted " is left out of the comparison,
        // since its form depends on the locale.
        const QString hint = p.results.Files->data(p.results.Files->index(0, kNameColumn), Qt::ToolTipRole).toString();
        QVERIFY2(hint.contains("Kept in the Recycle Bin as $RKX81QZ.xlsx, deleted "), qPrintable(hint));
        QVERIFY2(hint.contains("its index gave another size"), qPrintable(hint));
        QVERIFY2(hint.contains("C:\\Users\\Budget.xlsx"), qPrintable(hint));
    }

    // A deleted file on sectors that a rescue map beside the image calls never rescued: its Recoverable column
    // says how much is unreadable, and its tip names each lost stretch of the file.
    void AFileOnUnrescuedSectorsTellsItsLostBytes() {
        const std::string source = std::string(VANTREL_GEOMETRY_VOLUMES) + "/small.img";
        const vantrel::test::ChosenFile file = vantrel::test::DeletedFileWithExtentOf(source, 3);
        const vantrel::test::ManifestEntry& chosen = file.entry;
        const uint64_t lcn = file.lcn;
        // The place of the damage is computed from this cluster number, so it is checked before it
        // is used.
        QVERIFY(lcn > 0);
        TestContext context;
        const std::string image = context.File("disk.img");
        // The rescue map must lie beside its image, so the image is copied into the context's
        // folder and the shared volume gets no map that other tests would find. Holes stay holes
        // in the copy, and the quotes keep paths with spaces together.
        QCOMPARE(std::system(("cp --sparse=always '" + source + "' '" + image + "'").c_str()), 0);
        // Places the loss 4608 bytes into the file: the partition's start, the file's clusters of
        // 4096 bytes, then one cluster and one sector more. With cluster 100 that is 1048576 +
        // 409600 + 4608 = 1462784. The tip must turn this disk position back into 4608.
        const uint64_t size = std::filesystem::file_size(image), lost = 2048 * 512 + lcn * 4096 + 4096 + 512;
        // Three stretches cover the image without a gap: read up to the loss, 0x400 = 1024 bytes
        // not read, and read again to the end. std::hex affects the numbers, while "0x" is written
        // as text. The stream is a temporary, so the file is closed and complete when this
        // statement ends, before the session opens the image.
        std::ofstream(image + ".map") << std::hex << "0x0 +\n0x0 0x" << lost << " +\n0x" << lost << " 0x400 -\n0x"
                                      << lost + 0x400 << " 0x" << size - lost - 0x400 << " +\n";
        platform::DriveMap drives;
        drives.Assign(0, image);
        context.app->session = std::make_unique<RecoverySession>(std::move(drives));
        Program p(context);
        const QString name = QString::fromStdString(chosen.path.substr(chosen.path.rfind('/') + 1));
        const QString folder = QString::fromStdString(chosen.path.substr(0, chosen.path.rfind('/')));
        QString shown, tip;
        ModalScript script({{"ResultsWindow", [&](QWidget*) {
                                 // The tree is searched by a folder's own name, so the part after
                                 // the last slash is taken. For a folder without a slash
                                 // lastIndexOf gives -1, and mid(0) is the whole name.
                                 p.results.FolderView->setCurrentItem(
                                     FindNode(p.results.FolderView, folder.mid(folder.lastIndexOf('/') + 1)));
                                 // Looks the file up by name, as its row depends on the volume. If
                                 // it is not listed, both texts stay empty and the checks after
                                 // the run fail.
                                 for (int row = 0; row < p.results.ListedCount(); ++row)
                                     if (p.results.Files->data(p.results.Files->index(row, kNameColumn), Qt::DisplayRole).toString() == name) {
                                         const QModelIndex cell = p.results.Files->index(row, kRecoverableColumn);
                                         shown = p.results.Files->data(cell, Qt::DisplayRole).toString();
                                         tip = p.results.Files->data(cell, Qt::ToolTipRole).toString();
                                     }
                                 p.results.ClickButton("CloseButton");
                             }}});
        p.Start();
        QVERIFY(script.Done());
        QVERIFY2(shown.endsWith("%, 1.0 KiB unreadable"), qPrintable(shown));
        QVERIFY2(tip.endsWith("could not be read:\n1024 byte(s) at 4608"), qPrintable(tip));
    }

    // Asked for before Start, the look for files without a record lists them
    // by kind under a folder of their own, named where the disk remembers.
    void FilesWithoutARecordAreListedByKind() {
        platform::DriveMap drives;
        drives.Assign(0, std::string(VANTREL_GEOMETRY_VOLUMES) + "/carve.img");
        TestContext context(std::move(drives));
        Program p(context);
        // This search is off unless asked for, so the test has to tick it before Start.
        QVERIFY(!p.main.CarveCheck->isChecked());
        p.main.CarveCheck->setChecked(true);
        // Reading a missing key from the map gives 0, so a kind with no folder fails its
        // comparison below with a plain count.
        std::map<QString, int> listed;
        QStringList photos;
        QString recoverable;
        ModalScript script({{"ResultsWindow", [&](QWidget*) {
                                 QTreeWidgetItem* top = FindNode(p.results.FolderView, "Files without a record");
                                 QVERIFY(top);
                                 QCOMPARE(top->parent(), p.results.DriveNode());
                                 for (int i = 0; i < top->childCount(); ++i) {
                                     // Making a folder current lists its files, so the count read
                                     // next belongs to this kind.
                                     p.results.FolderView->setCurrentItem(top->child(i));
                                     listed[top->child(i)->text(0)] = p.results.ListedCount();
                                     if (top->child(i)->text(0) != "jpg") continue;
                                     for (int row = 0; row < p.results.ListedCount(); ++row)
                                         photos << p.results.Files->data(p.results.Files->index(row, kNameColumn),
                                                                         Qt::DisplayRole).toString();
                                 }
                                 p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "png"));
                                 recoverable = p.results.Files->data(p.results.Files->index(0, kRecoverableColumn),
                                                                     Qt::DisplayRole).toString();
                                 p.results.ClickButton("CloseButton");
                             }}});
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(listed["jpg"], 4);
        // Named as the folder's index kept them, or by their EXIF.
        QVERIFY2(photos.contains("photo plain.jpg"), qPrintable(photos.join(", ")));
        QVERIFY2(photos.contains("2024-05-17 14.03.22 NIKON D750.jpg"), qPrintable(photos.join(", ")));
        QCOMPARE(listed["png"], 2);
        QCOMPARE(listed["docx"], 1);
        QCOMPARE(listed["sqlite"], 1);
        QCOMPARE(recoverable, QString("100 %"));
    }

    // A file found without a record whose check failed (the GZIP the 512-byte
    // volume splits too far for the join) is restored only when asked: No
    // leaves it out, Yes restores it.
    void PartlyFoundFilesAreRestoredOnlyWhenAsked() {
        platform::DriveMap drives;
        drives.Assign(0, std::string(VANTREL_GEOMETRY_VOLUMES) + "/carve-c512.img");
        TestContext context(std::move(drives));
        context.app->settings.ShowNote = false;
        Program p(context);
        p.main.CarveCheck->setChecked(true);
        // Both visits to the results window need the same steps, so the script uses this twice.
        // The "?" shows that nothing is promised about how much of the file is intact.
        auto restoreTheGzip = [&](QWidget*) {
            p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "gz"));
            QCOMPARE(p.results.ListedCount(), 1);
            QCOMPARE(p.results.Files->data(p.results.Files->index(0, kRecoverableColumn), Qt::DisplayRole).toString(),
                     QString("?"));
            p.results.Tick(0, true);
            p.results.ClickButton("RestoreButton");
        };
        QString asked;
        // On the first visit No takes out the one ticked file, nothing is left to restore, and the
        // folder question does not come. On the second visit Yes keeps it, and the usual question
        // about the folder follows.
        ModalScript script({
            {"ResultsWindow", restoreTheGzip},
            {"ConfirmationBox", [&](QWidget* box) {
                asked = InfoText(box);
                Press("NoButton")(box);
            }},
            {"InformationBox", [](QWidget* box) {
                QCOMPARE(InfoText(box), QString("No files selected!"));
                Key(Qt::Key_Return)(box);
            }},
            {"ResultsWindow", restoreTheGzip},
            {"ConfirmationBox", Press("YesButton")},  // restore it too
            {"ConfirmationBox", Press("YesButton")},  // Restore 1 file(s) … into this folder?
            {"InformationBox", [](QWidget* box) {
                QVERIFY2(InfoText(box).startsWith("1 file(s) restored!"), qPrintable(InfoText(box)));
                Key(Qt::Key_Return)(box);
            }},
            {"ResultsWindow", Press("CloseButton")},
        });
        p.Start();
        QVERIFY(script.Done());
        QVERIFY2(asked.startsWith("1 of the ticked files were found without a record and did not pass the check"),
                 qPrintable(asked));
        // Checked before the walk below, because the iterator throws when its folder does not
        // exist.
        QVERIFY(std::filesystem::exists(context.app->folders.RestoreFolder));
        size_t restored = 0;
        // The walk goes into subfolders and adds 1 for a regular file and 0 for a folder, so the
        // count does not depend on where the file was put.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(context.app->folders.RestoreFolder))
            restored += entry.is_regular_file();
        QCOMPARE(restored, size_t{1});
    }

    // Deleted files whose clusters files deleted later took say so, and name them.
    void OverwrittenAndContestedFilesNameTheirRivals() {
        TestContext context;
        platform::DriveMap drives;
        drives.Assign(0, std::string(VANTREL_GEOMETRY_VOLUMES) + "/rewritten.img");
        context.app->session = std::make_unique<RecoverySession>(std::move(drives));
        Program p(context);
        std::map<QString, std::pair<QString, QString>> cells;  // name -> shown, tip
        ModalScript script({{"ResultsWindow", [&](QWidget*) {
                                 p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Rewritten"));
                                 for (int row = 0; row < p.results.ListedCount(); ++row) {
                                     const QString name =
                                         p.results.Files->data(p.results.Files->index(row, kNameColumn), Qt::DisplayRole).toString();
                                     const QModelIndex cell = p.results.Files->index(row, kRecoverableColumn);
                                     // Text and tip are kept by file name, so the checks after the
                                     // run do not depend on the order of the rows.
                                     cells[name] = {p.results.Files->data(cell, Qt::DisplayRole).toString(),
                                                    p.results.Files->data(cell, Qt::ToolTipRole).toString()};
                                 }
                                 p.results.ClickButton("CloseButton");
                             }}});
        p.Start();
        QVERIFY(script.Done());
        QCOMPARE(cells["old 000.doc"].first, QString("0 %"));
        QCOMPARE(cells["old 000.doc"].second, QString("Overwritten by new 000.doc, deleted later"));
        // A file can have several rivals, and the tip names them in order.
        QCOMPARE(cells["chain 1.doc"].second, QString("Overwritten by chain 2.doc, chain 3.doc, deleted later"));
        QCOMPARE(cells["partly old.doc"].first, QString("50 %"));
        // Where two deleted files claim the same clusters and their order cannot be told, the
        // column shows a word in place of a percentage, which would claim more than is known.
        QCOMPARE(cells["tied old.doc"].first, QString("contested"));
        QCOMPARE(cells["tied old.doc"].second,
                 QString("Shares clusters with tied new.doc: nothing tells which file was written last"));
        QCOMPARE(cells["new 000.doc"].first, QString("100 %"));
        // The last file written to the clusters has lost nothing, so it has no tip. In Qt a null
        // and an empty string compare equal, so either one passes.
        QCOMPARE(cells["new 000.doc"].second, QString());
    }

    void StopDuringTheSecondOfThreeFiles() {
        TestContext context(Volume());
        context.app->settings.ShowNote = false;
        Program p(context);
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Old Stuff"));
                // Rows 0, 2 and 4 are "old 1.doc", "old 3.doc" and "old 5.doc". Leaving rows
                // between them shows that the restore goes by ticks and not by position.
                for (int i : {0, 2, 4}) p.results.Tick(i, true);
                const int64_t first = p.results.Files->FileAt(0)->Size;
                const int64_t all = first + p.results.Files->FileAt(2)->Size + p.results.Files->FileAt(4)->Size;
                // The hook's number counts from 1 among the ticked files, so 2 is "old 3.doc". The
                // two sums are captured by value because they are locals of this step, which may
                // have returned when the hook's action runs.
                p.results.RestoreFileHook = ActOnWindowWhen<size_t>(
                    &p.results, [](size_t file) { return file == 2; }, [&, first, all] {
                        // Files and bytes done out of the total, and the file being restored.
                        p.results.ShowRestoreProgress();
                        // While the second file is being restored one file is done, so the bytes
                        // done are the first file's size out of the three together.
                        QCOMPARE(p.results.ProgressLabel->text(), "File 2 of 3, " + p.results.Files->SizeText(first) +
                                                                      " of " + p.results.Files->SizeText(all));
                        QCOMPARE(p.results.CurrentFileLabel->text(), QString("old 3.doc"));
                        QVERIFY(p.results.ProgressLabel->isVisible());
                        // During a restore the same button stops it, after a question that the
                        // script answers with Yes.
                        p.results.RestoreClicked();
                    });
                p.results.ClickButton("RestoreButton");
            }},
            {"ConfirmationBox", Press("YesButton")},  // Restore selected files? Yes
            {"ConfirmationBox", Press("YesButton")},  // Stop operation? Yes
            {"InformationBox", [](QWidget* summary) {
                // The file being written when Stop came is cut short, the third is left.
                QCOMPARE(InfoText(summary),
                         QString("2 file(s) restored!\n1 file(s) are damaged: parts unreadable, lost, taken by other "
                                 "files, or discarded by the disk (read as zeros).\n1 file(s) left: the restore ended "
                                 "before them."));
                QTest::keyClick(summary, Qt::Key_Escape);
            }},
            {"ResultsWindow", Press("CloseButton")},
        });
        p.Start();
        QVERIFY(script.Done());
        std::string folder = context.app->folders.RestoreFolder;
        QVERIFY(platform::FileExists(folder + "/old 1.doc"));
        // The file that was being written when the stop came stays on the disk, cut short. It is
        // counted both as restored and as damaged, and the third file is not created.
        QVERIFY(platform::FileExists(folder + "/old 3.doc"));
        QVERIFY(!platform::FileExists(folder + "/old 5.doc"));
    }

    // A restore folder on a file system too small for the file: the error is
    // shown in the system's words and the window is idle again.
    void FailedWriteReturnsTheWindowToIdle() {
        // Mounting needs root, so the test is skipped for other users and not failed.
        if (geteuid() != 0) QSKIP("needs root to mount a small file system");
        TestContext context(Volume());
        context.app->settings.ShowNote = false;
        std::string image = context.File("small.img"), mountPoint = context.File("small");
        QDir().mkpath(QString::fromStdString(mountPoint));
        // The commands are joined with &&, so a failure in making, formatting or mounting the 4
        // MiB image gives a result other than 0 and the test is skipped.
        if (std::system(("truncate -s 4M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1 && mount -o loop '" +
                         image + "' '" + mountPoint + "' 2>/dev/null").c_str()) != 0)
            QSKIP("cannot mount a file system here");
        // The folder lies inside the small file system and does not exist yet, so the restore can
        // still create it and fails later, when the file's data no longer fits.
        context.app->folders.RestoreFolder = mountPoint + "/out";
        Program p(context);
        QString error;
        ModalScript script({
            {"ResultsWindow", [&](QWidget*) {
                p.results.FolderView->setCurrentItem(FindNode(p.results.FolderView, "Music"));
                for (int i = 0; i < p.results.ListedCount(); ++i)
                    if (p.results.ListedText(i, 0) == "large video.mp4")
                        p.results.Tick(i, true);
                p.results.ClickButton("RestoreButton");
            }},
            {"ConfirmationBox", Press("YesButton")},
            {"InformationBox", [&](QWidget* box) {
                error = InfoText(box);
                QTest::keyClick(box, Qt::Key_Escape);
            }},
            {"ResultsWindow", [&](QWidget*) {
                // After the error the window must be usable again: not busy, the button back to
                // "Restore", Close enabled and the progress line hidden. The step then closes the
                // window through that same button.
                QVERIFY(!context.app->ResultsBusy);
                QCOMPARE(p.results.FindButton("RestoreButton")->Label->text(), QString("Restore"));
                QVERIFY(p.results.FindButton("CloseButton")->A->isEnabled());
                QVERIFY(!p.results.ProgressLabel->isVisible());
                p.results.ClickButton("CloseButton");
            }},
        });
        p.Start();
        // Comes before the checks, because a failed one leaves the test at once and the file
        // system would stay mounted.
        std::system(("umount '" + mountPoint + "'").c_str());
        QVERIFY(script.Done());
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QVERIFY(context.opened.empty());  // no summary, the folder is not opened
    }
};

// Makes the main function, which sets up the application and runs the test slots. The include
// below it brings in the code moc generates, needed because a class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(ScanAndRestoreTest)
#include "scan_and_restore_test.moc"
