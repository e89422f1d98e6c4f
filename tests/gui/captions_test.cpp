// Every caption and text of every window fits its control, in each of the
// five languages the program ships: no button reads "Jbernehmer" for
// "Übernehmen", no field or list is cut off. Each window's picture is kept in
// the build's test-screenshots folder, by language.
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <filesystem>

#include "app/about_window.h"
#include "app/bitlocker_window.h"
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/main_window.h"
#include "app/note_window.h"
#include "app/options_window.h"
#include "app/promotion_window.h"
#include "app/results_window.h"
#include "gui_test_support.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

namespace {

// Builds the program's windows once for each language, with that language's file and number format
// in force, and collects the button captions that do not fit. Some captions change while work
// runs, so those are set and measured in a second round on the same windows. A language's failures
// are joined into one message, then size texts and the Apply button's font are checked. Languages
// are numbered from 1 and the arrays from 0, so language 2 reads entry 1, "German".
const char* const kLanguages[] = {"English", "German", "French", "Spanish", "Italian"};

// The windows of a scan and its restore, as the program makes them.
struct ScanWindows {
    explicit ScanWindows(AppContext& app)
        : main(app), confirmation(app), information(app), results(app, information, confirmation, &main),
          options(app, &main) {}
    MainWindow main;
    ConfirmationBox confirmation;
    InformationBox information;
    ResultsWindow results;
    OptionsWindow options;
};

}  // namespace

class CaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void EveryCaptionFitsInEveryLanguage() {
        for (int language = 1; language <= 5; ++language) {
            TestContext context;
            const std::string name = std::string(kLanguages[language - 1]) + ".ini";
            std::filesystem::copy_file(std::string(VANTREL_LANGUAGE_FOLDER) + "/" + name, context.File(name));
            context.UseLanguage(language);
            // Sizes in the language's words, with the locale's decimal point.
            const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                       QLocale(QLocale::French), QLocale(QLocale::Spanish), QLocale(QLocale::Italian)};
            QLocale::setDefault(locales[language - 1]);
            AppContext& app = *context.app;
            ScanWindows windowsOfAScan(app);
            auto& [main, confirmation, information, results, options] = windowsOfAScan;
            AboutWindow about(app, &main);
            NoteWindow note(app, &main);
            PromotionWindow promotion(app, &main);
            BitLockerWindow bitLocker(app, "AES-XTS 128; key protectors: password, recovery password", &main);
            QStringList tooWide, clipped;
            const std::initializer_list<QWidget*> windows{&main,  &confirmation, &information, &results, &options,
                                                          &about, &note,         &promotion,   &bitLocker};
            for (QWidget* w : windows) {
                tooWide << CaptionsTooWide(*w);
                clipped << TextsClipped(*w);
                // A picture of each, as the user sees it, for a look of one's own.
                const QString shots = QString::fromStdString(std::string(VANTREL_SCREENSHOT_FOLDER) + "/" +
                                                             kLanguages[language - 1]);
                QDir().mkpath(shots);
                w->show();
                QVERIFY(w->grab().save(shots + "/" + w->objectName() + ".png"));
                w->hide();
            }
            QVERIFY2(clipped.isEmpty(), qPrintable(QString(kLanguages[language - 1]) + ": " + clipped.join("; ")));
            // Each text stands out from what it lies on, as WCAG AA asks: 4.5 to 1 at least.
            QStringList faint;
            for (QWidget* w : windows) {
                w->show();
                faint << TextsOfLowContrast(*w);
                w->hide();
            }
            QVERIFY2(faint.isEmpty(), qPrintable(QString(kLanguages[language - 1]) + ": " + faint.join("; ")));
            // The captions the buttons take while a scan or a restore runs.
            main.SetCaption("StartButton", app.Text("Buttons", "Skip", "Skip"));
            main.SetCaption("CloseButton", app.Text("Buttons", "Stop", "Stop"));
            results.SetCaption("RestoreButton", app.Text("Buttons", "Stop", "Stop"));
            tooWide << CaptionsTooWide(main) << CaptionsTooWide(results);
            QVERIFY2(tooWide.isEmpty(), qPrintable(QString(kLanguages[language - 1]) + ": " + tooWide.join("; ")));
            const char* const megabytes[] = {"1.4 MB", "1,4 MB", "1,4 Mo", "1,4 MB", "1,4 MB"};
            const char* const bytes[] = {"312 bytes", "312 Bytes", "312 octets", "312 bytes", "312 byte"};
            QCOMPARE(results.Files->SizeText(1468006), QString(megabytes[language - 1]));
            QCOMPARE(results.Files->SizeText(312), QString(bytes[language - 1]));
            QLocale::setDefault(QLocale::c());
            // Longer words shrink; the usual ones keep the usual size.
            const QLabel* apply = options.findChild<QLabel*>("ApplyButtonLabel");
            QVERIFY(apply && apply->text() == app.Text("Buttons", "Apply", "Apply"));
            if (language == 1) QCOMPARE(apply->font().pixelSize(), 11);
        }
    }

    // The tips of the controls whose own text is coloured by a style sheet
    // are black on their pale yellow, not in the control's colours; a ticked
    // box shows its tick, and an empty one its square, against the panel.
    void TipsAndTicksStandOut() {
        TestContext context;
        ScanWindows windowsOfAScan(*context.app);
        auto& [main, confirmation, information, results, options] = windowsOfAScan;
        QStringList faint;
        int measured = 0;
        for (QWidget* window : std::initializer_list<QWidget*>{&main, &results, &options}) {
            window->show();
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (w->toolTip().isEmpty() || !w->isVisible()) continue;
                QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), w->toolTip(), w);
                QCoreApplication::processEvents();
                QWidget* tip = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (QString(top->metaObject()->className()) == "QTipLabel" && top->isVisible()) tip = top;
                if (!tip) continue;
                const double found = ContrastIn(tip->grab().toImage(), tip->rect().adjusted(2, 2, -2, -2));
                ++measured;
                if (found < 4.5) faint << w->objectName() + " (" + QString::number(found, 'f', 2) + ")";
                QToolTip::hideText();
            }
            window->hide();
        }
        QVERIFY2(faint.isEmpty(), qPrintable("tips: " + faint.join("; ")));
        QVERIFY(measured >= 5);
        options.show();
        QCheckBox* box = options.ShowAllFilesCheck;
        for (const bool ticked : {false, true}) {
            box->setChecked(ticked);
            const QImage picture = options.grab().toImage();
            const QRect place(box->mapTo(&options, QPoint(0, 0)), box->size());
            // The tick against the yellow (or the empty square's frame against the panel around it).
            const double found = ContrastIn(picture, ticked ? place.adjusted(2, 2, -2, -2) : place.adjusted(-3, -3, 3, 3));
            QVERIFY2(found >= 3.0, qPrintable(QString(ticked ? "tick" : "box") + " " + QString::number(found)));
        }
    }
};

QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
