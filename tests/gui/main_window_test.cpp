// The main window: the drive tree, the details, the mask list, Start's checks
// and the title-strip buttons.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <filesystem>

#include "app/bitlocker_window.h"
#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "gui_test_support.h"
#include "support/sample_volume.h"
#include "platform/paths.h"
#include "util/ini_file.h"
#include "app/results_window.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

// A drive image with primary partitions of the given sizes (GiB), one after another.
std::string Disk(TestContext& context, const std::string& name, std::initializer_list<uint32_t> sizes) {
    std::vector<unsigned char> mbr(512, 0);
    uint32_t start = 2048;
    int k = 0;
    for (uint32_t gib : sizes) {
        unsigned char* e = mbr.data() + 446 + 16 * k++;
        e[4] = 0x07;
        uint32_t count = gib * 2097152u;
        for (int i = 0; i < 4; ++i) e[8 + i] = static_cast<unsigned char>(start >> (8 * i)), e[12 + i] = static_cast<unsigned char>(count >> (8 * i));
        start += count;
    }
    vantrel::test::SparseImage image(context.File(name), 1 << 20);
    image.Write(0, mbr.data(), 512);
    return image.Path();
}

struct Windows {
    explicit Windows(TestContext& context)
        : main(*context.app), confirmation(*context.app), results(*context.app, *main.Information(), confirmation, &main) {
        main.SetWindows(&results, &confirmation);
    }
    MainWindow main;
    ConfirmationBox confirmation;
    ResultsWindow results;
};

// The BitLocker volume of that name (unpacked from the volumes beside the
// repository) as the context's only drive.
bool UseBitLockerVolume(TestContext& context, const std::string& name) {
    const std::string folder = context.File("bitlocker");
    std::filesystem::create_directories(folder);
    if (std::system(("tar -xJf '" + std::string(VANTREL_BITLOCKER_IMAGES) + "' -C '" + folder + "'").c_str()) != 0) return false;
    platform::DriveMap map;
    map.Assign(0, folder + "/bitlocker-images/" + name + ".img");
    context.app->session = std::make_unique<RecoverySession>(std::move(map));
    return true;
}

QStringList Tree(QTreeWidget* tree) {
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << ((*it)->parent() ? "  " : "") + (*it)->text(0);
    return out;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void DriveTreeInTheChosenLanguage() {
        TestContext context;
        std::filesystem::copy_file(std::string(VANTREL_LANGUAGE_FOLDER) + "/German.ini", context.File("German.ini"));
        context.UseLanguage(2);
        platform::DriveMap map;
        map.Assign(0, Disk(context, "a.img", {74}));
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        QCOMPARE(Tree(w.main.DriveList), QStringList({"a.img (1 MB)", "  Laufwerk 1 (NTFS, 74 GB)"}));
    }

    void DriveTreeOfOneDrive() {
        TestContext context;
        platform::DriveMap map;
        map.Assign(0, Disk(context, "a.img", {74}));
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        QCOMPARE(Tree(w.main.DriveList), QStringList({"a.img (1 MB)", "  Drive 1 (NTFS, 74 GB)"}));
        QVERIFY(w.main.DriveList->topLevelItem(0)->isExpanded());
        QVERIFY(vantrel::test::ReadWholeFile(context.File("Drives.txt")).size() > 20);  // the list went to the file
    }

    void DriveTreeNamesAWindowsVolumeByItsLetter() {
        TestContext context;
        Disk(context, "physical.img", {20});
        Disk(context, "\\\\.\\C:", {7});
        // The Windows volume path is also a valid relative file name on Linux.
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(context.File("physical.img")).parent_path());
        platform::DriveMap map;
        map.Assign(0, "physical.img");
        map.Assign(1, "\\\\.\\C:");
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        std::filesystem::current_path(before);
        QCOMPARE(Tree(w.main.DriveList),
                 QStringList({"physical.img (1 MB)", "  Drive 1 (NTFS, 20 GB)", "Volume C: (1 MB)", "  Drive 2 (NTFS, 7 GB)"}));
    }

    void DriveTreeOfTwoDrivesAndSelection() {
        TestContext context;
        platform::DriveMap map;
        map.Assign(0, Disk(context, "a.img", {20, 6}));
        map.Assign(1, Disk(context, "b.img", {7}));
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        QCOMPARE(Tree(w.main.DriveList),
                 QStringList({"a.img (1 MB)", "  Drive 1 (NTFS, 20 GB)", "  Drive 2 (NTFS, 6 GB)", "b.img (1 MB)", "  Drive 3 (NTFS, 7 GB)"}));
        QTreeWidgetItem* drive3 = w.main.DriveList->topLevelItem(1)->child(0);
        QCOMPARE(w.main.PartitionNumberOf(drive3), 3);
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(0)->child(1));
        QCOMPARE(context.app->selection.Drive, std::string("0"));
        QCOMPARE(w.main.TypeLine->text(), QString("Type: NTFS"));
        QCOMPARE(w.main.SizeLine->text(), QString("Size: 6 GB"));
        QCOMPARE(w.main.StartSectorLine->text(), QString("Start sector: %1").arg(2048 + 20 * 2097152));
        QCOMPARE(w.main.SectorsLine->text(), QString("Sectors: %1").arg(6 * 2097152 - 1));
        // A device node clears the details and keeps the selection.
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(1));
        QCOMPARE(w.main.TypeLine->text(), QString());
        QCOMPARE(context.app->selection.Geometry.FirstSector, uint64_t{2048 + 20 * 2097152});
        w.main.DriveList->setCurrentItem(drive3);
        QCOMPARE(context.app->selection.Drive, std::string("1"));
    }

    void MaskListAndDragStrip() {
        TestContext context;
        Windows w(context);
        QCOMPARE(w.main.MaskBox->count(), 12);
        QCOMPARE(w.main.MaskBox->itemText(0), QString("All files"));
        w.main.MaskChosen(8);
        QCOMPARE(w.main.MaskEdit->text(), QString("*.mpg"));
        QVERIFY(w.main.InDragStrip(QPoint(333, 67)));
        QVERIFY(!w.main.InDragStrip(QPoint(334, 10)));
        QVERIFY(!w.main.InDragStrip(QPoint(10, 68)));
    }

    // Start on a BitLocker partition asks for its key; a wrong one is said, the
    // right one adds the clear volume as a drive and selects its partition.
    void BitLockerPartitionAsksForItsKey() {
        TestContext context;
        QVERIFY2(std::filesystem::exists(VANTREL_BITLOCKER_IMAGES), VANTREL_BITLOCKER_IMAGES);
        QVERIFY(UseBitLockerVolume(context, "bitlk-aes-xts-128"));
        Windows w(context);
        w.main.show();
        QCOMPARE(Tree(w.main.DriveList), QStringList({"bitlk-aes-xts-128.img (100 MB)", "  Drive 1 (BitLocker, 100 MB)"}));
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(0)->child(0));
        auto typeKey = [](int kind, const char* key) {
            return [kind, key](QWidget* window) {
                auto* bitLocker = static_cast<BitLockerWindow*>(window);
                QVERIFY(bitLocker->InfoLabel->text().contains("key protectors: password, recovery password"));
                bitLocker->KindBox->setCurrentIndex(kind);
                QCOMPARE(bitLocker->KeyEdit->echoMode(), kind == 1 ? QLineEdit::Password : QLineEdit::Normal);
                bitLocker->KeyEdit->setText(key);
                bitLocker->ClickButton("UnlockButton");
            };
        };
        ModalScript wrong({{"BitLockerWindow", typeKey(1, "wrong")},
                           [](QWidget* box) {
                               QCOMPARE(InfoText(box), QString("The password does not open this volume."));
                               QTest::keyClick(box, Qt::Key_Return);
                           }});
        w.main.StartClicked();
        QVERIFY(wrong.Done());
        ModalScript right({{"BitLockerWindow", typeKey(0, "235818357951253979013365241120245575342914591910")}});
        std::vector<int> shown;  // the key's derivation, counted in the details box
        w.main.UnlockProgressHook = [&](int percent) {
            shown.push_back(percent);
            QVERIFY(w.main.InfoLabel->text().startsWith("Unlocking: deriving the key from what you typed"));
        };
        w.main.StartClicked();
        QVERIFY(right.Done());
        QVERIFY(!shown.empty());
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QCOMPARE(Tree(w.main.DriveList),
                 QStringList({"bitlk-aes-xts-128.img (100 MB)", "  Drive 1 (BitLocker, 100 MB)",
                              "Unlocked BitLocker drive 1 (100 MB)", "  Drive 2 (unlocked BitLocker drive 1)"}));
        QCOMPARE(w.main.DriveList->currentItem(), w.main.DriveList->topLevelItem(1)->child(0));
        QCOMPARE(context.app->selection.Drive, std::string("1"));
    }

    // The key's window: Cancel leaves the partition locked; a recovery
    // password with a mistyped group keeps what was typed, marks that group
    // and says so; the startup key's file is chosen by the file chooser.
    void BitLockerWindowKeepsAMistypedKeyAndCancels() {
        TestContext context;
        QVERIFY(UseBitLockerVolume(context, "bitlk-aes-xts-128"));
        Windows w(context);
        w.main.show();
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(0)->child(0));
        const QString mistyped = "235818-357951-253979-013365-241121-245575-342914-591910";  // group 5 is no multiple of 11
        QString said, marked, kept, chosenTitle;
        bool browseShownForPassword = true, browseShownForKey = false;
        context.app->ChooseFile = [&](QWidget*, const QString& title, const QString& filter) {
            chosenTitle = title;
            return filter.contains("*.BEK") ? QString("/keys/4381F759.BEK") : QString();
        };
        ModalScript script({{"BitLockerWindow", [&](QWidget* window) {
            auto* bitLocker = static_cast<BitLockerWindow*>(window);
            browseShownForPassword = bitLocker->FindButton("BrowseButton")->A->isVisible();
            bitLocker->KeyEdit->setText(mistyped);
            bitLocker->ClickButton("UnlockButton");
            QVERIFY(bitLocker->isVisible());  // not closed: the key is to be mended
            said = bitLocker->InfoLabel->text();
            marked = bitLocker->KeyEdit->selectedText();
            kept = bitLocker->KeyEdit->text();
            bitLocker->KindBox->setCurrentIndex(2);
            browseShownForKey = bitLocker->FindButton("BrowseButton")->A->isVisible();
            bitLocker->ClickButton("BrowseButton");
            QCOMPARE(bitLocker->KeyEdit->text(), QString("/keys/4381F759.BEK"));
            bitLocker->ClickButton("CancelButton");
        }}});
        w.main.StartClicked();
        QVERIFY(script.Done());
        QCOMPARE(said, QString("Group 5 of the recovery password is mistyped."));
        QCOMPARE(marked, QString("241121"));
        QCOMPARE(kept, mistyped);
        QVERIFY(!browseShownForPassword);
        QVERIFY(browseShownForKey);
        QVERIFY(chosenTitle.startsWith("Startup key file"));
        // Cancelled: nothing was unlocked, nothing more was asked.
        QCOMPARE(Tree(w.main.DriveList), QStringList({"bitlk-aes-xts-128.img (100 MB)", "  Drive 1 (BitLocker, 100 MB)"}));
        QCOMPARE(script.seen, (std::vector<QString>{"BitLockerWindow"}));
    }

    // A volume whose protection is suspended asks for nothing: its own clear
    // key opens it, and the window says so.
    void SuspendedBitLockerOpensWithoutAKey() {
        TestContext context;
        QVERIFY2(std::filesystem::exists(VANTREL_BITLOCKER_IMAGES), VANTREL_BITLOCKER_IMAGES);
        QVERIFY(UseBitLockerVolume(context, "bitlk-clearkey-aes-cbc-128"));
        Windows w(context);
        w.main.show();
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(0)->child(0));
        ModalScript script({[](QWidget* box) {
            QVERIFY(InfoText(box).startsWith("The protection of this BitLocker volume is suspended"));
            QTest::keyClick(box, Qt::Key_Return);
        }});
        w.main.StartClicked();
        QVERIFY(script.Done());
        QCOMPARE(script.seen, (std::vector<QString>{"InformationBox"}));
        QCOMPARE(Tree(w.main.DriveList),
                 QStringList({"bitlk-clearkey-aes-cbc-128.img (100 MB)", "  Drive 1 (BitLocker, 100 MB)",
                              "Unlocked BitLocker drive 1 (100 MB)", "  Drive 2 (unlocked BitLocker drive 1)"}));
        QCOMPARE(context.app->selection.Drive, std::string("1"));
    }

    void StartChecksDrivesAndSelection() {
        TestContext context;
        {
            Windows w(context);
            w.main.show();
            ModalScript script({[](QWidget* box) {
                QCOMPARE(InfoText(box), QString("Drives not found!"));
                QTest::keyClick(box, Qt::Key_Return);
            }});
            w.main.StartClicked();
            QVERIFY(script.Done());
        }
        platform::DriveMap map;
        map.Assign(0, Disk(context, "a.img", {74}));
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        w.main.DriveList->setCurrentItem(w.main.DriveList->topLevelItem(0));  // a device node only
        ModalScript script({[](QWidget* box) {
            QCOMPARE(InfoText(box), QString("Please select a drive!"));
            QTest::keyClick(box, Qt::Key_Escape);
        }});
        w.main.StartClicked();
        QVERIFY(script.Done());
    }

    // "Save an image of this drive…" from the tree's menu: the drive of the node chosen is imaged on a thread
    // of its own, with its map beside it, and the box that ends it says how much was rescued and where.
    void ADriveIsImagedFromTheTreesMenu() {
        TestContext context;
        const std::string source = std::string(VANTREL_GEOMETRY_VOLUMES) + "/small.img";
        platform::DriveMap map;
        map.Assign(0, source);
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        QAction* image = w.main.DriveList->findChild<QAction*>("SaveImageAction");
        QVERIFY(image);
        QCOMPARE(image->text(), QString("Save an image of this drive\u2026"));
        QTreeWidgetItem* device = w.main.DriveList->topLevelItem(0);
        QCOMPARE(w.main.DriveOf(device), 0);
        QCOMPARE(w.main.DriveOf(device->child(0)), 0);
        QCOMPARE(w.main.DriveOf(nullptr), -1);

        const std::string path = context.File("saved.img");
        QSignalSpy ended(&w.main, &MainWindow::ImagingEnded);
        QString said;
        ModalScript script({[&said](QWidget* box) {
            said = InfoText(box);
            QTest::keyClick(box, Qt::Key_Return);
        }});
        w.main.SaveDriveImage(0, QString::fromStdString(path), true);
        QVERIFY(w.main.Busy());
        QVERIFY(ended.wait(60000));
        QVERIFY(!w.main.Busy());
        QVERIFY2(said.startsWith("65.0 MiB of 65.0 MiB rescued into " + QString::fromStdString(path)), qPrintable(said));
        QVERIFY(said.contains("The map " + QString::fromStdString(path) + ".map beside it"));
        QCOMPARE(std::system(("cmp -s '" + source + "' '" + path + "'").c_str()), 0);

        // Again under the same name: the run goes on from its map, and has nothing left to read.
        ModalScript again({[&said](QWidget* box) {
            said = InfoText(box);
            QTest::keyClick(box, Qt::Key_Return);
        }});
        w.main.SaveDriveImage(0, QString::fromStdString(path), true);
        QVERIFY(ended.wait(60000));
        QVERIFY2(said.startsWith("65.0 MiB of 65.0 MiB rescued"), qPrintable(said));
        QCOMPARE(std::system(("cmp -s '" + source + "' '" + path + "'").c_str()), 0);
    }

    // A volume that no table lists: found without asking on a drive whose
    // table lists nothing, and by the search of the tree's menu on one whose
    // table lists something else; the tree and the drive list say "found".
    // The volume found takes the next free number, the others keep theirs;
    // the search says what it found, and the next session lists it again.
    void LostPartitionsAreFoundAndListed() {
        if (vantrel::test::SampleVolumePath().empty()) QSKIP("no test volume");
        TestContext context;
        const std::string quick = context.File("no-table.img"), asked = context.File("other-table.img"),
                          listed = context.File("listed.img");
        for (const std::string& image : {quick, asked, listed})
            QCOMPARE(std::system(("cp --sparse=always '" + vantrel::test::SampleVolumePath() + "' '" + image + "'").c_str()), 0);
        auto writeEntry = [](const std::string& image, const std::vector<char>& entry) {
            std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
            io.seekp(446);
            io.write(entry.data(), static_cast<std::streamsize>(entry.size()));
        };
        std::vector<char> entry(16, 0);
        writeEntry(quick, entry);  // the table's one entry gone
        entry[4] = 0x0B, entry[9] = '\xE1', entry[10] = '\xF5', entry[12] = 0x10;  // a FAT32 entry past the disk's end
        writeEntry(asked, entry);
        auto drives = [&] {
            platform::DriveMap map;
            map.Assign(0, quick);
            map.Assign(1, asked);
            map.Assign(2, listed);
            return map;
        };
        context.app->session = std::make_unique<RecoverySession>(drives());
        // The table's partition first, then what the quick search found; each volume's label ("Sample") after it.
        const QStringList before{"no-table.img (6 GB)", "  Drive 2 (NTFS (found), 6 GB) Sample", "other-table.img (6 GB)",
                                 "listed.img (6 GB)", "  Drive 1 (NTFS, 6 GB) Sample"};
        const QStringList after{"no-table.img (6 GB)", "  Drive 2 (NTFS (found), 6 GB) Sample", "other-table.img (6 GB)",
                                "  Drive 3 (NTFS (found), 6 GB) Sample", "listed.img (6 GB)", "  Drive 1 (NTFS, 6 GB) Sample"};
        {
            Windows w(context);
            w.main.show();
            QStringList shown = Tree(w.main.DriveList);
            shown.removeAll("other-table.img (6 GB)");
            QStringList expected = before;
            expected.removeAll("other-table.img (6 GB)");
            QCOMPARE(shown, expected);  // a drive with no partition listed has no node
            QSignalSpy ended(&w.main, &MainWindow::SearchEnded);
            QAction* search = w.main.DriveList->findChild<QAction*>("SearchLostAction");
            QVERIFY(search);
            QCOMPARE(search->text(), QString("Search for lost partitions"));
            QString said;
            ModalScript summary({{"InformationBox", [&](QWidget* box) {
                                      said = InfoText(box);
                                      QTest::keyClick(box, Qt::Key_Return);
                                  }}});
            search->trigger();
            QVERIFY(w.main.Busy());
            QVERIFY(ended.wait(60000));
            QVERIFY(!w.main.Busy());
            QCOMPARE(said, QString("1 lost volume(s) found: they are listed as NTFS (found)."));
            QCOMPARE(Tree(w.main.DriveList), after);
            const util::IniDocument list = util::IniDocument::Load(context.File("Drives.txt"));
            QCOMPARE(list.ReadString("3", "Type", ""), std::string("NTFS found"));
            QCOMPARE(list.ReadString("3", "Drive", ""), std::string("1"));
            QCOMPARE(list.ReadString("3", "Table", ""), std::string("none"));
            QCOMPARE(list.ReadString("3", "StartSector", ""), std::string("2048"));
            QCOMPARE(list.ReadString("1", "Drive", ""), std::string("2"));
            QCOMPARE(list.ReadString("1", "Label", ""), std::string("Sample"));
        }
        // The next start lists what the search found, without searching.
        context.app->session = std::make_unique<RecoverySession>(drives());
        Windows again(context);
        again.main.show();
        QCOMPARE(Tree(again.main.DriveList), after);
    }

    void TitleButtonsDuringAScan() {
        TestContext context;
        Windows w(context);
        w.main.show();
        context.app->ScanRunning = true;
        w.main.OptionsClicked();  // options: nothing
        w.main.AboutClicked();  // About: nothing
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Exit is refused, and says why.
        ModalScript refusal({{"ConfirmationBox", [](QWidget* box) {
            QCOMPARE(InfoText(box), QString("Vantrel cannot close while it works. Stop operation?"));
            Press("NoButton")(box);
        }}});
        w.main.TitleCloseClicked();
        QTRY_VERIFY(refusal.Done());
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(w.main.isVisible());
        // Help acts: the build puts the help beside the programs, a page the
        // desktop's browser opens where there is no viewer of the compiled help.
#ifdef _WIN32
        const std::string help = platform::JoinPath(context.app->folders.ResourceFolder, "Vantrel.chm");
        if (platform::FileExists(help)) {
#else
        const std::string help = platform::JoinPath(context.app->folders.ResourceFolder, "help/index.html");
        QVERIFY(platform::FileExists(help));
        {
#endif
            w.main.HelpClicked();
            QCOMPARE(context.opened.back(), QString::fromStdString(help));
        }
        w.main.MinimiseClicked();
        QVERIFY(w.main.isMinimized());
        context.app->ScanRunning = false;
    }

    void HelpFileMissingSaysSo() {
        TestContext context;
        context.app->folders.ResourceFolder = context.File("nowhere");
        Windows w(context);
        w.main.show();
        ModalScript script({[](QWidget* box) {
            QCOMPARE(InfoText(box), QString("Help file not found!"));
            QTest::keyClick(box, Qt::Key_Escape);
        }});
        QTest::keyClick(w.main.DriveList, Qt::Key_F1);  // F1 on the drive tree
        QVERIFY(script.Done());
        QTest::keyClick(w.main.MaskEdit, Qt::Key_F1);  // F1 in the mask field does nothing
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void ExitButtonWithAndWithoutPromotion() {
        TestContext context;
        {
            Windows w(context);
            w.main.show();
            ModalScript script({[&](QWidget* promotion) {
                QCOMPARE(promotion->objectName(), QString("PromotionWindow"));
                QVERIFY(context.app->ChildWindowOpen);
                QVERIFY(!w.main.close());  // refused while the promotion window is up
                QTest::keyClick(promotion, Qt::Key_Escape);
            }});
            w.main.TitleCloseClicked();
            QVERIFY(script.Done());
            QVERIFY(!context.app->ChildWindowOpen);
            QVERIFY(!w.main.isVisible());
        }
        context.app->settings.ShowLastWindow1 = false;
        Windows w(context);
        w.main.show();
        w.main.TitleCloseClicked();
        QVERIFY(!w.main.isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // The Close button of the actions box never shows the promotion window.
        context.app->settings.ShowLastWindow1 = true;
        Windows again(context);
        again.main.show();
        again.main.CloseClicked();
        QVERIFY(!again.main.isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void DroppedImagesBecomeTheNextDrives() {
        TestContext context;
        platform::DriveMap map;
        map.Assign(0, Disk(context, "a.img", {74}));
        context.app->session = std::make_unique<RecoverySession>(std::move(map));
        Windows w(context);
        w.main.show();
        auto drop = [&](const QString& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w.main, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w.main, &dropped);
        };
        drop(QString::fromStdString(Disk(context, "b.img", {7})));
        QCOMPARE(Tree(w.main.DriveList),
                 QStringList({"a.img (1 MB)", "  Drive 1 (NTFS, 74 GB)", "b.img (1 MB)", "  Drive 2 (NTFS, 7 GB)"}));
        // A folder is no disk image: it is said so, and nothing is added.
        ModalScript script({[](QWidget* box) {
            QVERIFY(InfoText(box).contains("folder"));
            QTest::keyClick(box, Qt::Key_Return);
        }});
        drop(QString::fromStdString(context.File("")));
        QVERIFY(script.Done());
        QCOMPARE(w.main.DriveList->topLevelItemCount(), 2);
    }

    void HelpNeedsNoDisplay() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(VANTREL_GUI_PATH, {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains("--drive") && out.contains("IMAGE") && out.contains("--version"), qPrintable(out));
        p.start(VANTREL_GUI_PATH, {"--version"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith("vantrel 2."));
    }

    void BadDriveArgumentsGetOneClearLine() {
        TestContext context;
        struct Case {
            QStringList args;
            QString says;
        } cases[] = {
            {{"--drive", QString::fromStdString("0=" + context.File("missing.img"))}, "no such file"},
            {{"--drive", QString::fromStdString("0=" + context.File(""))}, "folder"},
            {{"--drive", "64=/dev/null"}, "0 to 63"},
            {{"--drive=x"}, "N=PATH"},
            {{QString::fromStdString(context.File("no such image.vhd"))}, "no such file"},
        };
        for (const auto& c : cases) {
            QProcess p;
            p.start(VANTREL_GUI_PATH, c.args);
            QVERIFY(p.waitForFinished(10000));
            QCOMPARE(p.exitCode(), 2);
            QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.contains(c.says) && err.count('\n') == 1, qPrintable(err));
        }
    }

    void SecondInstanceHandsOverToTheFirst() {
        TestContext context;
        std::string image = Disk(context, "a.img", {74});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(context.File("config")));
        // The socket lives in the user's runtime folder, which only the user may enter.
        const QString runtime = QString::fromStdString(context.File("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        env.insert("XDG_RUNTIME_DIR", runtime);
        auto start = [&](QProcess& p) {
            p.setProcessEnvironment(env);
            p.start(VANTREL_GUI_PATH, {"--drive", QString::fromStdString("0=" + image)});
            QVERIFY(p.waitForStarted());
        };
        QProcess first, second;
        const QString socket = runtime + "/vantrel-restore";
        start(first);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket) && waited.elapsed() < 20000) QTest::qWait(50);  // until the first listens
        QVERIFY(QFile::exists(socket));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/VantrelRestore-" + QString::number(getuid())));
        QCOMPARE(first.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        // The second start is given an image: the first adds it as its next drive.
        const std::string other = Disk(context, "b.img", {7});
        second.setProcessEnvironment(env);
        second.start(VANTREL_GUI_PATH, {QString::fromStdString(other)});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(clock.elapsed() >= 450);  // it waits half a second after handing over
        QCOMPARE(first.state(), QProcess::Running);
        // The drive list beside the program lists it, as the first's tree does.
        const std::string list = QFileInfo(VANTREL_GUI_PATH).absolutePath().toStdString() + "/Drives.txt";
        bool added = false;
        QElapsedTimer listed;
        listed.start();
        while (!added && listed.elapsed() < 10000) {
            QTest::qWait(100);
            added = util::IniDocument::Load(list).ReadString("2", "Drive", "") == "1";
        }
        QVERIFY2(added, "the image the second start was given is not listed by the first");
        first.kill();
        first.waitForFinished();
        // Without a first instance, a start runs on.
        QProcess alone;
        start(alone);
        QVERIFY(!alone.waitForFinished(1500));
        alone.kill();
        alone.waitForFinished();
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
