// The information, confirmation and note boxes, and the behaviour all skinned windows share.
#include <QCheckBox>
#include <QTest>

#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "app/note_window.h"
#include "gui_test_support.h"

using namespace vantrel;
using namespace vantrel::gui;
using namespace vantrel::gui::test;

// Drives the skinned boxes through simulated mouse and key events and checks their texts,
// highlights, answers and stored settings. Each slot starts with its own TestContext and builds
// its boxes from that context's app. Calls such as Ask, ShowMessage and exec return only once the
// box has closed, so the ModalScript or timer that will close it has to be set up before the call.
class MessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void TextsComeFromTheLanguageFileWithDefaults() {
        TestContext context;
        // The file has to be written before the language is chosen and the box built. "No=" is
        // there on purpose: a key with an empty value gives an empty label, while a missing file
        // gives the built-in text.
        vantrel::test::WriteWholeFile(context.File("German.ini"), "[buttons]\nYes=Ja\nNo=\n[Messages]\nConfirmation=Bestätigung\n");
        context.UseLanguage(2);
        ConfirmationBox german(*context.app);
        QCOMPARE(german.TitleLabel->text(), QString("Bestätigung"));
        QCOMPARE(german.FindButton("YesButton")->Label->text(), QString("Ja"));
        QCOMPARE(german.FindButton("NoButton")->Label->text(), QString(""));  // present but empty
        context.UseLanguage(3);  // no French.ini: the built-in English
        InformationBox english(*context.app);
        QCOMPARE(english.TitleLabel->text(), QString("Information"));
        QCOMPARE(english.FindButton("CloseButton")->Label->text(), QString("Close"));
    }

    void HighlightMovesFromYesToNo() {
        TestContext context;
        ConfirmationBox box(*context.app);
        box.show();
        PictureButton* yes = box.FindButton("YesButton");
        PictureButton* no = box.FindButton("NoButton");
        QVERIFY(!yes->Lit() && !no->Lit());
        QTest::mouseMove(yes->A, QPoint(5, 5));
        QVERIFY(yes->Lit());
        // The pointer goes straight from one button to the other, so lighting "No" must also turn
        // "Yes" off. The move is sent to a child widget of the button, which must light the whole
        // button.
        QTest::mouseMove(no->Label, QPoint(5, 5));
        QVERIFY(no->Lit());
        QVERIFY(!yes->Lit());
        QTest::mouseMove(box.BackgroundImage, QPoint(5, 150));
        QVERIFY(!no->Lit() && !yes->Lit());
    }

    // A question whose work has ended closes itself, answered "No"; one
    // answered "Yes" before is not taken as a Yes again.
    void AWithdrawnQuestionClosesAsNo() {
        TestContext context;
        ConfirmationBox box(*context.app);
        ModalScript yes({Press("YesButton")});
        QVERIFY(box.Ask("Stop operation?"));
        // Ask blocks, so the withdrawal is queued first and fires while the second question is
        // open. Answer still holds "Yes" from the first question at that point.
        QTimer::singleShot(20, &box, [&box] { box.Withdraw(); });
        QVERIFY(!box.Ask("Stop operation?"));
        QVERIFY(!box.isVisible());
        QCOMPARE(box.Answer, QString("No"));
        box.Withdraw();  // none open: nothing happens
        QVERIFY(!box.isVisible());
    }

    void DragStripOfASmallWindow() {
        TestContext context;
        InformationBox box(*context.app);
        // At x = 10 the strip covers y = 39 but not y = 40.
        QVERIFY(box.InDragStrip(QPoint(10, 39)));
        QVERIFY(!box.InDragStrip(QPoint(10, 40)));
        QVERIFY(box.InDragStrip(QPoint(310, 0)));
    }

    void InformationBoxClosesOnEnterAndEsc() {
        TestContext context;
        InformationBox box(*context.app);
        // The same box is used for both keys, so the second pass also proves that it can be shown
        // again after closing.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            ModalScript script({Key(key)});
            box.ShowMessage("hello");
            QVERIFY(script.Done());
            QVERIFY(!box.isVisible());
            QCOMPARE(box.InfoLabel->text(), QString("hello"));
        }
    }

    void ConfirmationAnswers() {
        TestContext context;
        ConfirmationBox box(*context.app);
        {
            ModalScript script({Press("YesButton")});
            QVERIFY(box.Ask("Go on?"));
            QCOMPARE(box.Answer, QString("Yes"));
        }
        {
            // Enter does nothing; Esc closes with "No", even after an earlier Yes.
            ModalScript script({[](QWidget* w) {
                QTest::keyClick(w, Qt::Key_Return);
                QVERIFY(w->isVisible());
                QTest::keyClick(w, Qt::Key_Escape);
            }});
            QVERIFY(!box.Ask("Go on?"));
            QCOMPARE(box.Answer, QString("No"));
        }
        {
            ModalScript script({Press("NoButton")});
            QVERIFY(!box.Ask("Go on?"));
        }
    }

    // The Esc case comes first because it expects ShowNote to be still true; the Continue case
    // then turns it off. Both the settings in memory and those read back by LoadSettings are
    // compared.
    void NoteWritesShowNoteOnlyOnContinue() {
        TestContext context;
        {
            NoteWindow note(*context.app);
            note.DontShowAgainCheck->setChecked(true);
            ModalScript script({Key(Qt::Key_Escape)});
            note.exec();
            QVERIFY(context.app->settings.ShowNote);
            QVERIFY(LoadSettings().ShowNote);
        }
        {
            NoteWindow note(*context.app);
            // A click on the text does not toggle the box in the note window.
            QTest::mouseClick(note.CheckLabel, Qt::LeftButton);
            QVERIFY(!note.DontShowAgainCheck->isChecked());
            note.DontShowAgainCheck->setChecked(true);
            ModalScript script({Press("ContinueButton")});
            note.exec();
            QVERIFY(!context.app->settings.ShowNote);
            QVERIFY(!LoadSettings().ShowNote);
        }
    }

    void NoteCheckBoxMovesWithTheLanguage() {
        TestContext context;
        // Pairs of language number and expected left edge. The label follows the box by 16 + 8, so
        // language 4 gives 156 and 180. Only the first element names std::pair; the others take
        // their type from it.
        for (auto [language, left] : {std::pair{1, 80}, {4, 156}, {5, 120}}) {
            // Set before the window is built, because the positions are checked straight after
            // construction.
            context.app->settings.Language = language;
            NoteWindow note(*context.app);
            QCOMPARE(note.DontShowAgainCheck->x(), left);
            QCOMPARE(note.CheckLabel->x(), left + 16 + 8);
        }
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// .moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
