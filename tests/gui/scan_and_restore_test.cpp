// The whole job in the desktop program, on the real NTFS test volume: Start,
// Skip and Stop, the results window, Restore, and the boot sector questions.
#include <QTest>
#include <fstream>
#include <unistd.h>
#include <QDir>

#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/note_window.h"
#include "gui_test_support.h"
#include "platform/date_time.h"
#include "app/results_window.h"
#include "platform/paths.h"
#include "support/sample_volume.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

struct Program {
    explicit Program(TestContext& context)
        : main(*context.app), confirmation(*context.app),
          results(*context.app, *main.InformationBox(), confirmation, &main) {
        main.SetWindows(&results, &confirmation);
        main.SetPumpInterval(0);
        main.show();
        for (QTreeWidgetItemIterator it(main.DriveList); *it; ++it)
            if ((*it)->childCount() == 0) {
                main.DriveList->setCurrentItem(*it);
                break;
            }
    }
    TForm1a main;
    TForm3b confirmation;
    TForm1b results;
};

platform::DriveMap Volume() {
    platform::DriveMap map;
    map.Assign(0, vantrel::test::SampleVolumePath());
    return map;
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption) return *it;
    return nullptr;
}

// Runs check on the main window's next pump at which ready() holds.
void WhenScanning(std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

}  // namespace

class ScanAndRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void WholeRunRestoresTheOriginalContent() {
        TestContext context(Volume());
        Program p(context);
        auto manifest = vantrel::test::ReadManifest(vantrel::test::SampleVolumePath() + ".manifest.tsv");
        ModalScript script({
            {"TForm1b", [&](QWidget*) {
                p.results.DList->setCurrentItem(FindNode(p.results.DList, "Old Stuff"));
                QCOMPARE(p.results.ListedFolder, QString("0\\Old Stuff\\"));
                QCOMPARE(p.results.FList->topLevelItemCount(), 5);
                p.results.FList->topLevelItem(1)->setCheckState(0, Qt::Checked);
                p.results.FList->topLevelItem(3)->setCheckState(0, Qt::Checked);
                p.results.ClickButton("Button1");
            }},
            {"TForm3c", Press("Button1")},  // the note: Continue
            {"TForm3b", Press("Button1")},  // Restore selected files? Yes
            {"TForm3a", [](QWidget* summary) {
                QCOMPARE(InfoText(summary), QString("2 file(s) restored!"));
                QTest::keyClick(summary, Qt::Key_Return);
            }},
            {"TForm1b", [&](QWidget*) {
                for (int i = 0; i < 5; ++i) QCOMPARE(p.results.FList->topLevelItem(i)->checkState(0), Qt::Unchecked);
                p.results.ClickButton("Button2");
            }},
        });
        p.main.Button1Click();
        QVERIFY(script.Done());
        QCOMPARE(script.seen, (std::vector<QString>{"TForm1b", "TForm3c", "TForm3b", "TForm3a", "TForm1b"}));
        QCOMPARE(context.opened.back(), QString::fromStdString(context.app->folders.RestoreFolder));
        int checked = 0;
        for (const auto& e : manifest) {
            if (e.path != "Old Stuff/old 2.doc" && e.path != "Old Stuff/old 4.doc") continue;
            auto bytes = vantrel::test::ReadWholeFile(context.app->folders.RestoreFolder + "/" + e.path.substr(10));
            QCOMPARE(bytes.size(), size_t(e.size));
            QCOMPARE(vantrel::test::Fnv1a64(bytes), e.fnv);
            ++checked;
        }
        QCOMPARE(checked, 2);
        QCOMPARE(p.results.DList->topLevelItemCount(), 0);  // closing discards the results
        QCOMPARE(context.app->session.Results.FileCount(), size_t{0});
    }

    void StopAnsweredNoThenYes() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        {
            WhenScanning([&] { return context.app->flags.ScanRunning; }, [&] { p.main.Button2Click(); });
            ModalScript script({{"TForm3b", Press("Button2")}, {"TForm1b", Press("Button2")}});  // No; then close
            p.main.Button1Click();
            QVERIFY(script.Done());
            QCOMPARE(script.seen, (std::vector<QString>{"TForm3b", "TForm1b"}));
        }
        {
            WhenScanning([&] { return context.app->flags.ScanRunning; }, [&] { p.main.Button2Click(); });
            ModalScript script({{"TForm3b", Press("Button1")}, {"TForm3a", [](QWidget* box) {
                                    QCOMPARE(InfoText(box), QString("Found 0 deleted files on this drive!"));
                                    QTest::keyClick(box, Qt::Key_Escape);
                                }}});
            p.main.Button1Click();
            QVERIFY(script.Done());
        }
        QVERIFY(!context.app->flags.ScanRunning);
        QVERIFY(p.main.DriveList->isEnabled());
        QCOMPARE(p.main.FindButton("Button1")->Label->text(), QString("Start"));
        QCOMPARE(p.main.Box2Label3->text(), QString());
    }

    void SkipInStepThreeGivesFolderSections() {
        TestContext context(Volume());
        context.app->settings.ShowAllFiles = false;
        Program p(context);
        WhenScanning([&] { return p.main.InfoLabel->text() == "Find folders"; }, [&] { p.main.Button1Click(); });
        ModalScript script({{"TForm3b", Press("Button1")}, {"TForm1b", [&](QWidget*) {
                                QTreeWidgetItem* root = p.results.DList->topLevelItem(0);
                                QVERIFY(root->childCount() > 10);
                                for (int i = 0; i < root->childCount(); ++i)
                                    QVERIFY(root->child(i)->text(0).startsWith("Folder "));
                                p.results.ClickButton("Button2");
                            }}});
        p.main.Button1Click();
        QVERIFY(script.Done());
        QCOMPARE(script.seen, (std::vector<QString>{"TForm3b", "TForm1b"}));
    }

    void ScanThatFindsNothing() {
        TestContext context;
        std::vector<unsigned char> mbr(512, 0);
        mbr[446 + 4] = 0x07;
        mbr[446 + 8 + 1] = 0x08;                  // start 2048
        mbr[446 + 12 + 3] = 0x01;                 // 16 Mi sectors: 8 GiB
        vantrel::test::SparseImage image(context.File("blank.img"), 9ull << 30);
        image.Write(0, mbr.data(), 512);
        platform::DriveMap map;
        map.Assign(0, image.Path());
        context.app->disks = std::make_unique<SectorAccess>(std::move(map));
        Program p(context);
        ModalScript script({[](QWidget* box) {
            QCOMPARE(InfoText(box), QString("Found 0 deleted files on this drive!"));
            QTest::keyClick(box, Qt::Key_Return);
        }});
        p.main.Button1Click();
        QVERIFY(script.Done());
    }

    void BootSectorCopyOfferedRefusedAndApplied() {
        TestContext context;
        std::vector<unsigned char> mbr(512, 0), copy(512, 0x33);
        mbr[446 + 4] = 0x07;
        mbr[446 + 8 + 1] = 0x08;
        mbr[446 + 12 + 3] = 0x01;
        copy[0] = 0xEB, copy[510] = 0x55, copy[511] = 0xAA;
        vantrel::test::SparseImage image(context.File("boot.img"), 9ull << 30);
        image.Write(0, mbr.data(), 512);
        image.Write((2048 + 6) * 512, copy.data(), 512);  // the first sector stays zero
        platform::DriveMap map;
        map.Assign(0, image.Path());
        context.app->disks = std::make_unique<SectorAccess>(std::move(map));
        Program p(context);
        auto firstSector = [&] {
            std::ifstream in(image.Path(), std::ios::binary);
            in.seekg(2048 * 512);
            std::vector<unsigned char> sector(512);
            in.read(reinterpret_cast<char*>(sector.data()), 512);
            return sector;
        };
        {
            ModalScript script({[](QWidget* box) {
                                    QCOMPARE(InfoText(box), QString("Boot sector copy found. Rewrite it?"));
                                    static_cast<TForm3b*>(box)->ClickButton("Button2");
                                },
                                Key(Qt::Key_Escape)});  // nothing found
            p.main.Button1Click();
            QVERIFY(script.Done());
            QCOMPARE(firstSector(), std::vector<unsigned char>(512, 0));
        }
        {
            ModalScript script({Press("Button1"), Press("Button1"), [](QWidget* box) {
                                    QCOMPARE(InfoText(box), QString("Boot image applyed!"));
                                    QTest::keyClick(box, Qt::Key_Return);
                                },
                                Key(Qt::Key_Escape)});
            p.main.Button1Click();
            QVERIFY(script.Done());
            QCOMPARE(firstSector(), copy);
        }
    }

    void ListOrderSortingAndSelection() {
        TestContext context;
        Program p(context);
        auto& results = context.app->session.Results;
        struct Row {
            const char* name;
            int day;
            int64_t size;
        } rows[] = {{"b.txt", 3, 3000000000LL}, {"A.doc", 1, 2147483647LL}, {"c.", 2, 5}, {"d.Dir", 4, 0}};
        for (const auto& r : rows)
            results.Add("0\\Docs\\", FoundFile{r.name, 0, r.size, {132000000000000000LL + r.day * 864000000000LL}});
        p.results.Clear();
        p.results.AddTopLevel("0");
        AddFolderPath(p.results, "0\\Docs\\", ScanResults());
        auto names = [&] {
            QStringList out;
            for (int i = 0; i < p.results.FList->topLevelItemCount(); ++i) out << p.results.FList->topLevelItem(i)->text(0);
            return out;
        };
        ModalScript script({[&](QWidget*) {
            p.results.DList->setCurrentItem(FindNode(p.results.DList, "Docs"));
            QCOMPARE(names(), QStringList({"b.txt", "A.doc", "c.", "d.Dir"}));  // stored order
            p.results.FListColumnClick(0);
            QCOMPARE(names(), QStringList({"A.doc", "b.txt", "c.", "d.Dir"}));
            p.results.FListColumnClick(3);
            QCOMPARE(names(), QStringList({"d.Dir", "c.", "A.doc", "b.txt"}));
            p.results.FListColumnClick(3);  // the same order again
            QCOMPARE(names(), QStringList({"d.Dir", "c.", "A.doc", "b.txt"}));
            p.results.FListColumnClick(1);
            QCOMPARE(names(), QStringList({"A.doc", "c.", "b.txt", "d.Dir"}));
            p.results.FListColumnClick(2);  // same time of day: stable
            QCOMPARE(p.results.FList->topLevelItemCount(), 4);
            // Restore with nothing ticked.
            p.results.ClickButton("Button1");
        },
                            [](QWidget* box) {
                                QCOMPARE(InfoText(box), QString("No files selected!"));
                                QTest::keyClick(box, Qt::Key_Escape);
                            },
                            [&](QWidget*) {
                                p.results.SelectLabelClick();
                                for (int i = 0; i < 4; ++i)
                                    QCOMPARE(p.results.FList->topLevelItem(i)->checkState(0), Qt::Checked);
                                p.results.DeselectLabelClick();
                                QCOMPARE(p.results.FList->topLevelItem(0)->checkState(0), Qt::Unchecked);
                                // Splitter limits.
                                QVERIFY(!p.results.ResizeSplitter(169));
                                QVERIFY(p.results.ResizeSplitter(170));
                                QVERIFY(p.results.ResizeSplitter(305));
                                QVERIFY(!p.results.ResizeSplitter(306));
                                // Closing is refused while busy.
                                context.app->ResultsBusy = true;
                                p.results.ClickButton("Button2");
                                QVERIFY(p.results.isVisible());
                                context.app->ResultsBusy = false;
                                // A restore folder that cannot be made.
                                vantrel::test::WriteWholeFile(context.File("plain"), "x");
                                context.app->folders.RestoreFolder = context.File("plain") + "/sub";
                                context.app->settings.ShowNote = false;
                                p.results.FList->topLevelItem(0)->setCheckState(0, Qt::Checked);
                                p.results.ClickButton("Button1");
                            },
                            [](QWidget* box) {
                                QCOMPARE(InfoText(box), QString("Folder to save restored files does not exist!"));
                                QTest::keyClick(box, Qt::Key_Escape);
                            },
                            [&](QWidget*) {
                                p.results.FList->clear();
                                p.results.SelectLabelClick();  // empty list: nothing, and not busy
                                QVERIFY(!context.app->ResultsBusy);
                                p.results.ClickButton("Button2");
                            }});
        p.results.ShowResults();
        QVERIFY(script.Done());
        QCOMPARE(p.results.FList->topLevelItemCount(), 0);
    }

    void StopDuringTheSecondOfThreeFiles() {
        TestContext context(Volume());
        context.app->settings.ShowNote = false;
        Program p(context);
        ModalScript script({
            {"TForm1b", [&](QWidget*) {
                p.results.DList->setCurrentItem(FindNode(p.results.DList, "Old Stuff"));
                for (int i : {0, 2, 4}) p.results.FList->topLevelItem(i)->setCheckState(0, Qt::Checked);
                WhenScanning([&] { return p.results.ProgressLabel->text() == "File 2 of 3"; },
                             [&] { p.results.Button1Click(); });
                p.results.ClickButton("Button1");
            }},
            {"TForm3b", Press("Button1")},  // Restore selected files? Yes
            {"TForm3b", Press("Button1")},  // Stop operation? Yes
            {"TForm3a", [](QWidget* summary) {
                QCOMPARE(InfoText(summary), QString("2 file(s) restored!"));
                QTest::keyClick(summary, Qt::Key_Escape);
            }},
            {"TForm1b", Press("Button2")},
        });
        p.main.Button1Click();
        QVERIFY(script.Done());
        std::string folder = context.app->folders.RestoreFolder;
        QVERIFY(platform::FileExists(folder + "/old 1.doc"));
        QVERIFY(platform::FileExists(folder + "/old 3.doc"));
        QVERIFY(!platform::FileExists(folder + "/old 5.doc"));
    }

    // A restore folder on a file system too small for the file: the error is
    // shown in the system's words and the window is idle again.
    void FailedWriteReturnsTheWindowToIdle() {
        if (geteuid() != 0) QSKIP("needs root to mount a small file system");
        TestContext context(Volume());
        context.app->settings.ShowNote = false;
        std::string image = context.File("small.img"), mountPoint = context.File("small");
        QDir().mkpath(QString::fromStdString(mountPoint));
        if (std::system(("truncate -s 4M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1 && mount -o loop '" +
                         image + "' '" + mountPoint + "' 2>/dev/null").c_str()) != 0)
            QSKIP("cannot mount a file system here");
        context.app->folders.RestoreFolder = mountPoint + "/out";
        Program p(context);
        QString error;
        ModalScript script({
            {"TForm1b", [&](QWidget*) {
                p.results.DList->setCurrentItem(FindNode(p.results.DList, "Music"));
                for (int i = 0; i < p.results.FList->topLevelItemCount(); ++i)
                    if (p.results.FList->topLevelItem(i)->text(0) == "large video.mp4")
                        p.results.FList->topLevelItem(i)->setCheckState(0, Qt::Checked);
                p.results.ClickButton("Button1");
            }},
            {"TForm3b", Press("Button1")},
            {"TForm3a", [&](QWidget* box) {
                error = InfoText(box);
                QTest::keyClick(box, Qt::Key_Escape);
            }},
            {"TForm1b", [&](QWidget*) {
                QVERIFY(!context.app->ResultsBusy);
                QCOMPARE(p.results.FindButton("Button1")->Label->text(), QString("Restore"));
                QVERIFY(p.results.FindButton("Button2")->A->isEnabled());
                QVERIFY(!p.results.ProgressLabel->isVisible());
                p.results.ClickButton("Button2");
            }},
        });
        p.main.Button1Click();
        std::system(("umount '" + mountPoint + "'").c_str());
        QVERIFY(script.Done());
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QVERIFY(context.opened.empty());  // no summary, the folder is not opened
    }
};

QTEST_MAIN(ScanAndRestoreTest)
#include "scan_and_restore_test.moc"
