#include "app/options_window.h"

#include <QKeyEvent>
#include <algorithm>

#include "app/check_box.h"

namespace vantrel::gui {

OptionsWindow::OptionsWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 222), skin::kPanelColour, 30}, "OptionsWindow"), app_(app) {
    SetTitleText(app.Text("General", "Options", "Options"));
    ShowAllFilesCheck = MakeSkinnedCheckBox(this, QPoint(16, 38));
    CheckLabel = AddLabel("CheckLabel", QRect(37, 39, 260, 16), app.Text("General", "ShowAll", "Show all files"),
                          PixelFont("Arial", 12), skin::kCaptionColour);
    RestoreFolderLabel = AddLabel("RestoreFolderLabel", QRect(16, 62, 250, 32),
                         app.Text("Drive", "Message6", "Select folder to save restored files"),
                         PixelFont("Arial", 12), skin::kCaptionColour, Qt::AlignLeft | Qt::AlignBottom);
    RestoreFolderLabel->setWordWrap(true);
    RestoreFolderEdit = new QLineEdit(this);
    RestoreFolderEdit->setObjectName("RestoreFolderEdit");
    RestoreFolderEdit->setGeometry(16, 104, 251, 22);
    RestoreFolderEdit->setReadOnly(true);
    RestoreFolderEdit->setEnabled(false);
    LanguageLabel = AddLabel("LanguageLabel", QRect(16, 136, 110, 22), app.Text("General", "Language", "Language"),
                             PixelFont("Arial", 12), skin::kCaptionColour);
    LanguageBox = new QComboBox(this);
    LanguageBox->setObjectName("LanguageBox");
    LanguageBox->setGeometry(130, 136, 172, 22);
    for (const char* name : {"English", "Deutsch", "Français", "Español", "Italiano"}) LanguageBox->addItem(QString::fromUtf8(name));
    CloseOnEscape({ShowAllFilesCheck, RestoreFolderEdit, LanguageBox});
    ToggleOnClick(CheckLabel, ShowAllFilesCheck);
    AddButton("BrowseButton", QRect(271, 103, 31, 25), QString(), [this] { BrowseClicked(); },
              ButtonKind::Standard, skin::Symbol::Browse);
    AddButton("ApplyButton", QRect(58, 172, 93, 30), app.Text("Buttons", "Apply", "Apply"),
              [this] { ApplyClicked(); });
    AddButton("CloseButton", QRect(170, 172, 93, 30), app.Text("Buttons", "Close", "Close"),
              [this] { CloseClicked(); });
}

void OptionsWindow::showEvent(QShowEvent* event) {
    ShowAllFilesCheck->setChecked(app_.settings.ShowAllFiles);
    RestoreFolderEdit->setText(QString::fromStdString(app_.folders.RestoreFolder));
    LanguageBox->setCurrentIndex(std::clamp(app_.settings.Language, 1, 5) - 1);
    SkinnedWindow::showEvent(event);
}

void OptionsWindow::BrowseClicked() {
    // ChooseFolder is a replaceable function and may be unset. That case and an empty answer both
    // leave the field as it was.
    QString chosen = app_.ChooseFolder ? app_.ChooseFolder(this, RestoreFolderLabel->text(), RestoreFolderEdit->text()) : QString();
    if (!chosen.isEmpty()) RestoreFolderEdit->setText(chosen);
}

void KeepRestoreFolder(AppContext& app, const std::string& folder) {
    app.folders.RestoreFolder = folder;
    WriteRegString(platform::RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", folder);
}

void OptionsWindow::ApplyClicked() {
    app_.settings.ShowAllFiles = ShowAllFilesCheck->isChecked();
    KeepRestoreFolder(app_, RestoreFolderEdit->text().toStdString());
    WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowAllFiles", app_.settings.ShowAllFiles);
    const int language = LanguageBox->currentIndex() + 1;
    if (language != std::clamp(app_.settings.Language, 1, 5)) {
        WriteRegInt(platform::RegistryRoot::CurrentUser, kSettingsKey, "Language", language);
        app_.settings.Language = language;
        // Said in the language chosen: its words take over at the next start.
        const LanguageFile chosen = LanguageFile::ForLanguage(app_.folders.ResourceFolder, language);
        LanguageNote = QString::fromStdString(chosen.LangText(
            "General", "LanguageNextStart", "The language chosen takes effect the next time Vantrel starts."));
    }
    accept();
}

}  // namespace vantrel::gui
