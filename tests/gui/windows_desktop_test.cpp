// The desktop program's Windows-only paths, built for Windows and run under
// Wine on its "windows" platform (an X display from Xvfb): the title-bar drag
// answered through WM_NCHITTEST, the native folder chooser cancelled, the
// file-type icons found through the registry, a second vantrel.exe handing
// over to the first, the options kept in the registry, and a whole scan and
// restore through the windows.
// GoogleTest, not Qt Test: the static Qt for mingw-w64 has no Qt Test.
#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <thread>

#include "app/confirmation_box.h"
#include "app/file_type_icons.h"
#include "app/main_window.h"
#include "app/options_window.h"
#include "app/results_window.h"
#include "app/single_instance.h"
#include "gui_test_support.h"
#include "settings/settings.h"
#include "support/sample_volume.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

// Runs events for up to ms milliseconds, or until done() holds.
bool RunEventsUntil(const std::function<bool()>& done, int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (!done()) {
        if (GetTickCount() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Sleep(5);
    }
    return true;
}

// The point of the window's client area where the system has the window
// (Qt's idea of the window's place may lag behind under Wine).
LRESULT HitTest(QWidget& window, QPoint client) {
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    POINT screen{client.x(), client.y()};
    ClientToScreen(hwnd, &screen);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

TEST(WindowsDesktop, TitleBandDragsTheWindowButItsButtonsDoNot) {
    TestContext context;
    MainWindow main(*context.app);
    main.show();
    // Up once the system maps the window where it is: the panels answer then.
    ASSERT_TRUE(RunEventsUntil([&] { return HitTest(main, QPoint(120, 200)) == HTCLIENT; }, 10000));
    EXPECT_EQ(HitTest(main, QPoint(120, 12)), HTCAPTION);   // the title band
    EXPECT_EQ(HitTest(main, QPoint(120, 200)), HTCLIENT);   // the panels
    EXPECT_EQ(HitTest(main, QPoint(470, 12)), HTCLIENT);    // the title band's close button
}

// Cancels the first standard dialog box (the folder chooser) the process shows.
void CancelDialogWhenItComes(std::atomic<bool>& cancelled) {
    const DWORD process = GetCurrentProcessId();
    for (int tries = 0; tries < 600 && !cancelled; ++tries) {
        Sleep(50);
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != process || !IsWindowVisible(w)) continue;
            PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            cancelled = true;
            break;
        }
    }
}

TEST(WindowsDesktop, FolderChooserCancelledKeepsTheFolder) {
    auto app = MakeAppContext(platform::DriveMap{});
    app->folders.RestoreFolder = "C:\\Restored Files";
    OptionsWindow options(*app, nullptr);
    options.show();
    std::atomic<bool> cancelled{false};
    std::thread closer(CancelDialogWhenItComes, std::ref(cancelled));
    options.BrowseClicked();  // the native chooser, until the closer cancels it
    closer.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(options.RestoreFolderEdit->text(), QString("C:\\Restored Files"));
}

// The options window keeps its choices in the registry, where the next start
// of the program finds them.
TEST(WindowsDesktop, OptionsAppliedGoToTheRegistry) {
    auto app = MakeAppContext(platform::DriveMap{});
    OptionsWindow options(*app, nullptr);
    options.show();
    options.ShowAllFilesCheck->setChecked(false);
    options.RestoreFolderEdit->setText("C:\\Recovered Here");
    options.ClickButton("ApplyButton");
    const Settings next = LoadSettings();
    EXPECT_FALSE(next.ShowAllFiles);
    EXPECT_EQ(ReadRegString(platform::RegistryRoot::CurrentUser, kSettingsKey, "SaveDir"), "C:\\RECOVERED HERE");
    options.show();
    options.ShowAllFilesCheck->setChecked(true);
    options.ClickButton("ApplyButton");
    EXPECT_TRUE(LoadSettings().ShowAllFiles);
}

// With Windows' own fonts too, every caption fits its button in every
// language, and the drive tree speaks the language.
TEST(WindowsDesktop, CaptionsFitAndTheDriveTreeSpeaksEveryLanguage) {
    const QString languages = qEnvironmentVariable("VANTREL_LANGUAGE_FOLDER");
    const std::string volume = vantrel::test::SampleVolumePath();
    if (languages.isEmpty() || volume.empty()) GTEST_SKIP() << "VANTREL_LANGUAGE_FOLDER and VANTREL_TEST_VOLUME";
    const char* const names[] = {"English", "German", "French", "Spanish", "Italian"};
    // The volume's partition in each language's words and units (the drive itself is named by its file).
    const char* const partitions[] = {"Drive 1 (NTFS, 6 GB) Sample", "Laufwerk 1 (NTFS, 6 GB) Sample",
                                      "Lecteur 1 (NTFS, 6 Go) Sample", "Unidad 1 (NTFS, 6 GB) Sample",
                                      "Unità 1 (NTFS, 6 GB) Sample"};
    for (int language = 1; language <= 5; ++language) {
        platform::DriveMap drives;
        drives.Assign(0, volume);
        TestContext context(std::move(drives));
        const std::string file = std::string(names[language - 1]) + ".ini";
        ASSERT_TRUE(QFile::copy(languages + "/" + QString::fromStdString(file), QString::fromStdString(context.File(file))));
        context.UseLanguage(language);
        AppContext& app = *context.app;
        MainWindow main(app);
        ConfirmationBox confirmation(app);
        ResultsWindow results(app, *main.Information(), confirmation, &main);
        OptionsWindow options(app, &main);
        main.show();
        QStringList tooWide = CaptionsTooWide(main) + CaptionsTooWide(confirmation) + CaptionsTooWide(results) +
                              CaptionsTooWide(options) + CaptionsTooWide(*main.Information());
        main.SetCaption("StartButton", app.Text("Buttons", "Skip", "Skip"));
        results.SetCaption("RestoreButton", app.Text("Buttons", "Stop", "Stop"));
        tooWide << CaptionsTooWide(main) << CaptionsTooWide(results);
        EXPECT_TRUE(tooWide.isEmpty()) << names[language - 1] << ": " << tooWide.join("; ").toStdString();
        ASSERT_GT(main.DriveList->topLevelItemCount(), 0);
        ASSERT_GT(main.DriveList->topLevelItem(0)->childCount(), 0);
        EXPECT_EQ(main.DriveList->topLevelItem(0)->child(0)->text(0), QString::fromUtf8(partitions[language - 1]))
            << names[language - 1];
    }
}

TEST(WindowsDesktop, FileTypeIconsComeFromTheRegisteredProgram) {
    using platform::RegistryRoot;
    // Under the machine's classes: Wine's HKEY_CLASSES_ROOT shows those (Windows
    // merges the user's classes in too).
    WriteRegString(RegistryRoot::LocalMachine, "Software\\Classes\\.vantreltest", "", "VantrelTest.File");
    WriteRegString(RegistryRoot::LocalMachine, "Software\\Classes\\VantrelTest.File\\shell\\open\\command", "",
                   "\"%SystemRoot%\\notepad.exe\" \"%1\"");
    const Folders folders = InitFolders();
    const QImage registered = FileTypeIcon(".vantreltest", folders).pixmap(16, 16).toImage();
    const QImage unknown = FileTypeIcon(".nosuchtype", folders).pixmap(16, 16).toImage();
    ASSERT_FALSE(registered.isNull());
    EXPECT_NE(registered, unknown);  // the program's own icon, not the generic one
}

TEST(WindowsDesktop, SecondVantrelHandsOverToTheFirst) {
    const QString exe = qEnvironmentVariable("VANTREL_EXE");
    if (exe.isEmpty()) GTEST_SKIP() << "VANTREL_EXE names the vantrel.exe to start";
    TestContext context;
    MainWindow main(*context.app);  // titled " Vantrel", as the running program's window
    main.show();
    ASSERT_TRUE(RunEventsUntil([] { return FindWindowW(nullptr, L" Vantrel") != nullptr; }, 10000));
    bool woken = false;
    QStringList handed;
    SingleInstance instance([&](const QStringList& images) {
        woken = true;
        handed = images;
    });
    QProcess second;
    // Given an image, the second start hands it over with the wake-up.
    const QString image = qEnvironmentVariable("VANTREL_TEST_VOLUME");
    second.start(exe, image.isEmpty() ? QStringList() : QStringList{image});
    ASSERT_TRUE(RunEventsUntil([&] { return second.state() == QProcess::NotRunning || woken; }, 30000));
    ASSERT_TRUE(RunEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_TRUE(woken);
    EXPECT_EQ(second.exitCode(), 0);
    if (!image.isEmpty()) {
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(QFileInfo(handed[0]).canonicalFilePath(), QFileInfo(image).canonicalFilePath());
    }
}

// The windows of a scan over one drive, shown, with the drive's last partition selected.
struct ScanWindows {
    explicit ScanWindows(const std::string& volume)
        : context(OneDrive(volume)), main(*context.app), confirmation(*context.app),
          results(*context.app, *main.Information(), confirmation, &main) {
        main.SetWindows(&results, &confirmation);
        main.show();
        for (QTreeWidgetItemIterator it(main.DriveList); *it; ++it)
            if ((*it)->childCount() == 0) main.DriveList->setCurrentItem(*it);
    }
    static platform::DriveMap OneDrive(const std::string& volume) {
        platform::DriveMap drives;
        drives.Assign(0, volume);
        return drives;
    }
    TestContext context;
    MainWindow main;
    ConfirmationBox confirmation;
    ResultsWindow results;
};

TEST(WindowsDesktop, WholeScanAndRestoreThroughTheWindows) {
    const std::string volume = vantrel::test::SampleVolumePath();
    if (volume.empty()) GTEST_SKIP() << "VANTREL_TEST_VOLUME names the test volume";
    ScanWindows w(volume);
    TestContext& context = w.context;
    MainWindow& main = w.main;
    ResultsWindow& results = w.results;
    int listed = -1;
    QStringList recoverable;
    ModalScript script({
        {"ResultsWindow", [&](QWidget*) {
            results.FolderView->setCurrentItem(FindNode(results.FolderView, "Old Stuff"));
            listed = results.ListedCount();
            for (int i = 0; i < listed; ++i) {
                results.Tick(i, true);
                recoverable << results.ListedText(i, kRecoverableColumn);
            }
            results.ClickButton("RestoreButton");
        }},
        {"NoteWindow", Press("ContinueButton")},
        {"ConfirmationBox", Press("YesButton")},
        {"InformationBox", Key(Qt::Key_Return)},
        {"ResultsWindow", Press("CloseButton")},
    });
    StartAndWait(main, *context.app);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(listed, 5);
    EXPECT_EQ(recoverable, QStringList(5, "100 %"));  // nothing has taken their clusters
    int whole = 0;
    for (const auto& e : vantrel::test::ReadManifest(volume + ".manifest.tsv")) {
        if (e.path.rfind("Old Stuff/", 0) != 0 || e.kind == "dir") continue;
        const auto bytes = vantrel::test::ReadWholeFile(context.app->folders.RestoreFolder + "\\" + e.path.substr(10));
        EXPECT_EQ(bytes.size(), e.size) << e.path;
        EXPECT_EQ(vantrel::test::Fnv1a64(bytes), e.fnv) << e.path;
        ++whole;
    }
    EXPECT_EQ(whole, 5);
}

// Names in every script reach the windows whole (as UTF-16 in the widgets),
// and a file ticked there is restored under its own name.
TEST(WindowsDesktop, NamesInEveryScriptAreShownAndRestoredAsTheyAre) {
    // Copied at once: setting the environment later may move what getenv pointed at.
    const char* given = std::getenv("VANTREL_SCRIPTS_VOLUME");
    if (!given) GTEST_SKIP() << "VANTREL_SCRIPTS_VOLUME names the volume of names in many scripts";
    const std::string volume = given;
    ScanWindows w(volume);
    TestContext& context = w.context;
    MainWindow& main = w.main;
    ResultsWindow& results = w.results;
    const std::u16string song = u"Привет мир.mp3";
    QStringList folders, names;
    ModalScript script({
        {"ResultsWindow", [&](QWidget*) {
            for (QTreeWidgetItemIterator it(results.FolderView); *it; ++it) folders << (*it)->text(0);
            results.FolderView->setCurrentItem(FindNode(results.FolderView, QString::fromStdU16String(u"Фото")));
            for (int i = 0; i < results.ListedCount(); ++i) {
                names << results.ListedText(i, kNameColumn);
                if (results.ListedText(i, kNameColumn).toStdU16String() == song) results.Tick(i, true);
            }
            results.ClickButton("RestoreButton");
        }},
        {"NoteWindow", Press("ContinueButton")},
        {"ConfirmationBox", Press("YesButton")},
        {"InformationBox", Key(Qt::Key_Return)},
        {"ResultsWindow", Press("CloseButton")},
    });
    StartAndWait(main, *context.app);
    EXPECT_TRUE(script.Done());
    for (const char16_t* folder : {u"Zoë", u"Übersicht", u"Фото", u"資料", u"Ελληνικά", u"عربي"})
        EXPECT_TRUE(folders.contains(QString::fromStdU16String(folder))) << folders.join("|").toStdString();
    EXPECT_TRUE(names.contains(QString::fromStdU16String(song))) << names.join("|").toStdString();
    // Written through the wide calls under its own name; the manifest knows its bytes.
    int checked = 0;
    for (const auto& e : vantrel::test::ReadManifest(volume + ".manifest.tsv")) {
        if (e.path != "Scripts/Фото/Привет мир.mp3") continue;
        const auto bytes = vantrel::test::ReadWholeFile(context.app->folders.RestoreFolder + "\\Привет мир.mp3");
        EXPECT_EQ(bytes.size(), e.size);
        EXPECT_EQ(vantrel::test::Fnv1a64(bytes), e.fnv);
        ++checked;
    }
    EXPECT_EQ(checked, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
