#include "app/note_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

NoteWindow::NoteWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(350, 210), skin::kPanelColour, 30}, "NoteWindow"), app_(app) {
    SetTitleText(app.Text("Messages", "Important", "Important!"));
    InfoLabel = AddLabel("InfoLabel", QRect(16, 36, 318, 100),
                         app.Text("Messages", "Message2",
                                  "Some files may be damaged or rewritten. Their restoration may be impossible for "
                                  "technical reasons. There is no 100 per cent guarantee for the restoration of data. "
                                  "Thank you for your understanding!"),
                         PixelFont("Arial", 11, true), Qt::white, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    DontShowAgainCheck = MakeSkinnedCheckBox(this, QPoint(80, 142));
    CloseOnEscape({DontShowAgainCheck});
    if (app.settings.Language == 4) DontShowAgainCheck->move(156, 142);
    if (app.settings.Language == 5) DontShowAgainCheck->move(120, 142);
    CheckLabel = AddLabel("CheckLabel", QRect(DontShowAgainCheck->x() + DontShowAgainCheck->width() + 8, 141, 230, 18),
                          app.Text("Hollin", "Message4", "Do not show this window again"), PixelFont("Arial", 12),
                          skin::kCaptionColour);
    AddButton("ContinueButton", QRect(122, 170, 106, 30), app.Text("Buttons", "Continue", "Continue"),
              [this] { ContinueClicked(); });
}

void NoteWindow::ContinueClicked() {
    if (DontShowAgainCheck->isChecked()) {
        // The setting in memory stops the note for the rest of this run, the registry value keeps
        // the choice beyond it.
        app_.settings.ShowNote = false;
        WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowNote", false);
    }
    accept();
}

}  // namespace vantrel::gui
