// The options, About and promotion windows.
#include <QTest>

#include <QBuffer>
#include <filesystem>
#include <map>

#include "app/about_window.h"
#include "app/file_type_icons.h"
#include "app/skin_painter.h"
#include "app/preview_picture.h"
#include "app/options_window.h"
#include "app/promotion_window.h"
#include "gui_test_support.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {
// Reads a value straight from the registry instead of from the app's settings, so a test sees what
// a window really wrote. Integers come back as decimal text, which lets one string comparison
// serve both types: a stored number 1 gives "1".
std::string Stored(const char* name) {
    auto key = platform::SettingsKey::Open(platform::RegistryRoot::CurrentUser, kSettingsKey, false);
    // A key that does not exist and a key without this value give the same answer, so a test can
    // ask before anything has been written.
    if (!key || !key->TypeOf(name)) return "<missing>";
    return key->TypeOf(name) == platform::RegistryValueType::Integer ? std::to_string(key->ReadInteger(name))
                                                                      : key->ReadString(name);
}
}  // namespace

// Qt Test runs each private slot as a test of its own. Every test that opens a window declares its
// TestContext first: locals are destroyed in reverse order, so the window goes before the app
// object it was built from. A failed QCOMPARE or QVERIFY returns from the slot, and these
// destructors still run.
class SmallWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void OptionsShowTheSettings() {
        TestContext context;
        // Set before the window is built, because the box is checked against the settings without
        // any further call. A fresh context has this setting on.
        context.app->settings.ShowAllFiles = false;
        OptionsWindow options(*context.app, nullptr);
        options.show();
        QVERIFY(!options.ShowAllFilesCheck->isChecked());
        QCOMPARE(options.RestoreFolderEdit->text(), QString::fromStdString(context.app->folders.RestoreFolder));
        QVERIFY(options.RestoreFolderEdit->isReadOnly());
        QTest::mouseClick(options.CheckLabel, Qt::LeftButton);  // the text toggles the box
        QVERIFY(options.ShowAllFilesCheck->isChecked());
    }

    void ApplyWritesBothValuesEvenUnchanged() {
        TestContext context;
        OptionsWindow options(*context.app, nullptr);
        options.show();
        // Nothing is stored at the start, so the values found below can come only from the click
        // on Apply.
        QCOMPARE(Stored("SaveDir"), std::string("<missing>"));
        options.ClickButton("ApplyButton");
        QCOMPARE(Stored("SaveDir"), context.app->folders.RestoreFolder);
        QCOMPARE(Stored("ShowAllFiles"), std::string("1"));
    }

    void CloseAndEscChangeNothing() {
        TestContext context;
        const std::string before = context.app->folders.RestoreFolder;
        context.chosenFolder = "/somewhere/else";
        // Round 0 leaves by the Close button, round 1 by Escape. Each round builds a new window
        // but shares the context, so anything leaked by the first would also show in the second.
        for (int way = 0; way < 2; ++way) {
            OptionsWindow options(*context.app, nullptr);
            options.show();
            options.ClickButton("BrowseButton");  // the folder chooser answers /somewhere/else
            QCOMPARE(options.RestoreFolderEdit->text(), QString("/somewhere/else"));
            // Together with the folder chosen above, both settings now differ from the app's, so
            // each has an edit to lose.
            options.ShowAllFilesCheck->setChecked(false);
            if (way == 0) options.ClickButton("CloseButton");
            else QTest::keyClick(&options, Qt::Key_Escape);
            // The edits must reach neither the app's folders and settings in memory nor the
            // registry.
            QCOMPARE(context.app->folders.RestoreFolder, before);
            QVERIFY(context.app->settings.ShowAllFiles);
            QCOMPARE(Stored("SaveDir"), std::string("<missing>"));
        }
    }

    void ChosenFolderIsAppliedAndCancelKeepsTheField() {
        TestContext context;
        OptionsWindow options(*context.app, nullptr);
        options.show();
        context.chosenFolder = "";  // cancelled
        options.ClickButton("BrowseButton");
        QCOMPARE(options.RestoreFolderEdit->text(), QString::fromStdString(context.app->folders.RestoreFolder));
        // The same window is used again, so a cancelled choice must not stop a later one from
        // being taken.
        context.chosenFolder = "/data/rescued";
        options.ClickButton("BrowseButton");
        options.ClickButton("ApplyButton");
        QCOMPARE(context.app->folders.RestoreFolder, std::string("/data/rescued"));
        QCOMPARE(Stored("SaveDir"), std::string("/data/rescued"));
    }

    // The language is chosen by its own name; applied, it is kept for the
    // next start, and the window says so in the language chosen.
    void LanguageIsChosenForTheNextStart() {
        TestContext context;
        // copy_file throws if the source is missing or the target already exists. The copy is in
        // place before either window is built.
        std::filesystem::copy_file(std::string(VANTREL_LANGUAGE_FOLDER) + "/German.ini", context.File("German.ini"));
        context.app->folders.ResourceFolder = context.File("");
        {
            OptionsWindow options(*context.app, nullptr);
            options.show();
            QCOMPARE(options.LanguageBox->count(), 5);
            QCOMPARE(options.LanguageBox->currentText(), QString("English"));
            options.ClickButton("ApplyButton");
            QVERIFY(options.LanguageNote.isEmpty());  // unchanged: nothing to say
        }
        OptionsWindow options(*context.app, nullptr);
        options.show();
        // The row in the box is not the language number: row 1, Deutsch, is stored as 2, the same
        // number the promotion test passes to UseLanguage for German.
        options.LanguageBox->setCurrentIndex(1);
        QCOMPARE(options.LanguageBox->currentText(), QString("Deutsch"));
        options.ClickButton("ApplyButton");
        QCOMPARE(Stored("Language"), std::string("2"));
        QCOMPARE(context.app->settings.Language, 2);
        QCOMPARE(options.LanguageNote, QString("Die gewählte Sprache gilt ab dem nächsten Start von Vantrel."));
        // LoadSettings is given nothing from this context, so it shows that a fresh load finds the
        // new language as well.
        QCOMPARE(LoadSettings().Language, 2);
    }

    // Each kind of file has an icon of its own, from the icon theme by its
    // type (one installed is taken where the desktop names none), or a page
    // in the colour of its kind.
    void FileTypesHaveIconsOfTheirOwn() {
        TestContext context;
        std::map<QString, QString> seen;  // picture bytes -> extension
        for (const char* extension : {".jpg", ".pdf", ".zip", ".mp3", ".avi"}) {
            const QIcon icon = FileTypeIcon(extension, context.app->folders);
            QVERIFY2(!icon.isNull(), extension);
            // One fixed format makes the bytes comparable between icons. At 4 bytes a pixel the
            // rows have no padding, so equal bytes mean equal pixels; a full 16 x 16 picture has
            // 1024 of them.
            const QImage picture = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            const QString bytes = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                                                  static_cast<int>(picture.sizeInBytes())).toBase64());
            QVERIFY2(!seen.count(bytes), qPrintable(QString(extension) + " looks like " + seen[bytes]));
            seen[bytes] = extension;
        }
        // Painted where nothing else is: by kind, each its own.
        QVERIFY(skin::KindPage(FileTypeGroup::Pictures).toImage() != skin::KindPage(FileTypeGroup::Audio).toImage());
    }

    void AboutOpensItsLinks() {
        TestContext context;
        AboutWindow about(*context.app, nullptr);
        QCOMPARE(about.VersionLabel->text(), QString("Version 2.5"));
        // The handlers are called directly, and the context records each target in order: the mail
        // is opened[0], the home page opened[1].
        about.SupportMailClicked();
        about.HomePageClicked();
        QCOMPARE(context.opened.size(), size_t{2});
        QVERIFY(context.opened[0].endsWith("?subject=Feedback - Vantrel v2.5"));
        QCOMPARE(context.opened[1], QString::fromStdString(context.app->links.HomePageLink));
        // A target without a question mark comes back as it was, with no subject added.
        QCOMPARE(SupportMailTarget("mailto:nobody"), QString("mailto:nobody"));
        // The strip ends just above the version label: with the label at y 40, 39 would be inside
        // and 40 outside.
        QVERIFY(about.InDragStrip(QPoint(5, about.VersionLabel->y() - 1)));
        QVERIFY(!about.InDragStrip(QPoint(5, about.VersionLabel->y())));
    }

    void PromotionPlacesTheLinkAfterTry() {
        TestContext context;
        // The file is written before the language is switched and the window built. Its long text
        // makes the label's width matter.
        vantrel::test::WriteWholeFile(context.File("German.ini"), "[Hollin]\nTry=Probieren Sie es doch einmal\n");
        context.UseLanguage(2);
        PromotionWindow promotion(*context.app, nullptr);
        QCOMPARE(promotion.TryLabel->x(), 240);
        // The link follows the measured width, which depends on the font: a label 180 wide would
        // put it at 240 + 180 + 8 = 428.
        QCOMPARE(promotion.ProductLink->x(), 240 + promotion.TryLabel->width() + 8);
        context.UseLanguage(4);
        PromotionWindow spanish(*context.app, nullptr);
        QCOMPARE(spanish.DontShowAgainCheck->x(), 156);
        QCOMPARE(spanish.CheckLabel->x(), 156 + 16 + 8);
    }

    void PromotionCheckBoxWritesOnlyOnClose() {
        TestContext context;
        {
            PromotionWindow promotion(*context.app, nullptr);
            promotion.show();
            promotion.DontShowAgainCheck->setChecked(true);
            QTest::keyClick(&promotion, Qt::Key_Escape);
            // The box was ticked, yet Escape leaves the stored value at 1.
            QCOMPARE(Stored("ShowLastWindow1"), std::string("1"));
        }
        {
            PromotionWindow promotion(*context.app, nullptr);
            promotion.show();
            // A click toggles the box, so finding it checked also proves that this window opened
            // with it clear, without the tick from the window before.
            QTest::mouseClick(promotion.CheckLabel, Qt::LeftButton);
            QVERIFY(promotion.DontShowAgainCheck->isChecked());
            promotion.ClickButton("CloseButton");
            // The box says the opposite of the setting: ticked is stored as 0.
            QCOMPARE(Stored("ShowLastWindow1"), std::string("0"));
            QVERIFY(context.app->settings.ShowLastWindow1);  // the program ends right after
        }
    }

    // The preview decodes a picture by its bytes' format alone, whatever its
    // name, and refuses one whose header asks for more memory than its limit.
    void PreviewDecodesOnlyNamedFormatsWithinTheLimit() {
        // The sides differ so that a swapped width and height would be noticed.
        QImage small(20, 10, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file name to take it from.
        QVERIFY(small.save(&out, "PNG"));
        const std::vector<unsigned char> pngBytes(png.begin(), png.end());
        const QImage decoded = DecodePreviewPicture(pngBytes);
        QCOMPARE(decoded.size(), QSize(20, 10));

        // XPM is a picture Qt would guess from its text; the preview does not decode it.
        const std::string xpm = "/* XPM */\nstatic const char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
        // Qt itself can read this sample, so the null picture below is the preview's own refusal
        // and not a broken text.
        QVERIFY(!QImage::fromData(QByteArray::fromStdString(xpm)).isNull());
        QVERIFY(DecodePreviewPicture(std::vector<unsigned char>(xpm.begin(), xpm.end())).isNull());

        // A BMP whose header says 60000 x 60000 pixels of 32 bits: 13 GiB, refused at once.
        std::vector<unsigned char> bmp(54 + 16, 0);
        // BMP fields are little-endian, so the low byte goes first: 60000 is 0xEA60 and is written
        // as 60 EA 00 00.
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        bmp[0] = 'B', bmp[1] = 'M';
        put32(2, static_cast<uint32_t>(bmp.size()));
        // The pixels start after the 14-byte file header and the 40-byte info header, 54 bytes in.
        put32(10, 54);
        put32(14, 40);
        put32(18, 60000);
        put32(22, 60000);
        // One plane and 32 bits a pixel. Both are 16-bit fields whose high bytes are already zero.
        bmp[26] = 1, bmp[28] = 32;
        // The data is just 70 bytes long, so the huge size can be known from the header alone:
        // 60000 x 60000 x 4 is 14.4 billion bytes.
        QVERIFY(DecodePreviewPicture(bmp).isNull());
    }

};

// Supplies main with the application object that widgets need before they are built. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SmallWindowsTest)
#include "small_windows_test.moc"
