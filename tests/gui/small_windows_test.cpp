// The options, About and promotion windows.
#include <QTest>

#include "app/about_window.h"
#include "app/options_window.h"
#include "app/promotion_window.h"
#include "gui_test_support.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {
std::string Stored(const char* name) {
    auto key = platform::SettingsKey::Open(platform::RegistryRoot::CurrentUser, kSettingsKey, false);
    if (!key || !key->TypeOf(name)) return "<missing>";
    return key->TypeOf(name) == platform::RegistryValueType::Integer ? std::to_string(key->ReadInteger(name))
                                                                      : key->ReadString(name);
}
}  // namespace

class SmallWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void OptionsShowTheSettings() {
        TestContext context;
        context.app->settings.ShowAllFiles = false;
        TForm1c options(*context.app, nullptr);
        options.show();
        QVERIFY(!options.Check1->isChecked());
        QCOMPARE(options.Edit1->text(), QString::fromStdString(context.app->folders.RestoreFolder));
        QVERIFY(options.Edit1->isReadOnly());
        QTest::mouseClick(options.CheckLabel, Qt::LeftButton);  // the text toggles the box
        QVERIFY(options.Check1->isChecked());
    }

    void ApplyWritesBothValuesEvenUnchanged() {
        TestContext context;
        TForm1c options(*context.app, nullptr);
        options.show();
        QCOMPARE(Stored("SaveDir"), std::string("<missing>"));
        options.ClickButton("Button2");
        QCOMPARE(Stored("SaveDir"), context.app->folders.RestoreFolder);
        QCOMPARE(Stored("ShowAllFiles"), std::string("1"));
    }

    void CloseAndEscChangeNothing() {
        TestContext context;
        const std::string before = context.app->folders.RestoreFolder;
        context.chosenFolder = "/somewhere/else";
        for (int way = 0; way < 2; ++way) {
            TForm1c options(*context.app, nullptr);
            options.show();
            options.ClickButton("Button1");  // the folder chooser answers /somewhere/else
            QCOMPARE(options.Edit1->text(), QString("/somewhere/else"));
            options.Check1->setChecked(false);
            if (way == 0) options.ClickButton("Button3");
            else QTest::keyClick(&options, Qt::Key_Escape);
            QCOMPARE(context.app->folders.RestoreFolder, before);
            QVERIFY(context.app->settings.ShowAllFiles);
            QCOMPARE(Stored("SaveDir"), std::string("<missing>"));
        }
    }

    void ChosenFolderIsAppliedAndCancelKeepsTheField() {
        TestContext context;
        TForm1c options(*context.app, nullptr);
        options.show();
        context.chosenFolder = "";  // cancelled
        options.ClickButton("Button1");
        QCOMPARE(options.Edit1->text(), QString::fromStdString(context.app->folders.RestoreFolder));
        context.chosenFolder = "/data/rescued";
        options.ClickButton("Button1");
        options.ClickButton("Button2");
        QCOMPARE(context.app->folders.RestoreFolder, std::string("/data/rescued"));
        QCOMPARE(Stored("SaveDir"), std::string("/data/rescued"));
    }

    void AboutOpensItsLinks() {
        TestContext context;
        TForm2a about(*context.app, nullptr);
        QCOMPARE(about.VersionLabel->text(), QString("Version 2.5"));
        about.MailLabel2Click();
        about.InternetLabel2Click();
        QCOMPARE(context.opened.size(), size_t{2});
        QVERIFY(context.opened[0].endsWith("?subject=Feedback - Vantrel v2.5"));
        QCOMPARE(context.opened[1], QString::fromStdString(context.app->links.HomePageLink));
        QCOMPARE(SupportMailTarget("mailto:nobody"), QString("mailto:nobody"));
        QVERIFY(about.InDragStrip(QPoint(5, about.VersionLabel->y() - 1)));
        QVERIFY(!about.InDragStrip(QPoint(5, about.VersionLabel->y())));
    }

    void PromotionPlacesTheLinkAfterTry() {
        TestContext context;
        vantrel::test::WriteWholeFile(context.File("German.ini"), "[Hollin]\nTry=Probieren Sie es doch einmal\n");
        context.UseLanguage(2);
        TForm4 promotion(*context.app, nullptr);
        QCOMPARE(promotion.Label02->x(), 240);
        QCOMPARE(promotion.Label03->x(), 240 + promotion.Label02->width() + 8);
        context.UseLanguage(4);
        TForm4 spanish(*context.app, nullptr);
        QCOMPARE(spanish.Check1->x(), 156);
        QCOMPARE(spanish.CheckLabel->x(), 156 + 16 + 8);
    }

    void PromotionCheckBoxWritesOnlyOnClose() {
        TestContext context;
        {
            TForm4 promotion(*context.app, nullptr);
            promotion.show();
            promotion.Check1->setChecked(true);
            QTest::keyClick(&promotion, Qt::Key_Escape);
            QCOMPARE(Stored("ShowLastWindow1"), std::string("1"));
        }
        {
            TForm4 promotion(*context.app, nullptr);
            promotion.show();
            QTest::mouseClick(promotion.CheckLabel, Qt::LeftButton);
            QVERIFY(promotion.Check1->isChecked());
            promotion.ClickButton("Button1");
            QCOMPARE(Stored("ShowLastWindow1"), std::string("0"));
            QVERIFY(context.app->settings.ShowLastWindow1);  // the program ends right after
        }
    }
};

QTEST_MAIN(SmallWindowsTest)
#include "small_windows_test.moc"
