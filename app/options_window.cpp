#include "app/options_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

OptionsWindow::OptionsWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), QColor(87, 131, 201), 30}, "OptionsWindow"), app_(app) {
    SetTitleText(app.Text("General", "Options", "Options"));
    ShowAllFilesCheck = MakeSkinnedCheckBox(this, QPoint(16, 38));
    CheckLabel = AddLabel("CheckLabel", QRect(37, 39, 260, 16), app.Text("General", "ShowAll", "Show all files"),
                          PixelFont("Arial", 12), QColor(158, 205, 255));
    RestoreFolderLabel = AddLabel("RestoreFolderLabel", QRect(16, 62, 250, 32),
                         app.Text("Drive", "Message6", "Select folder to save restored files"),
                         PixelFont("Arial", 12), QColor(158, 205, 255), Qt::AlignLeft | Qt::AlignBottom);
    RestoreFolderLabel->setWordWrap(true);
    RestoreFolderEdit = new QLineEdit(this);
    RestoreFolderEdit->setObjectName("RestoreFolderEdit");
    RestoreFolderEdit->setGeometry(16, 104, 251, 22);
    RestoreFolderEdit->setReadOnly(true);
    RestoreFolderEdit->setEnabled(false);
    CloseOnEscape({ShowAllFilesCheck, RestoreFolderEdit});
    ToggleOnClick(CheckLabel, ShowAllFilesCheck);
    AddButton("BrowseButton", QRect(271, 103, 31, 25), QString(), [this] { BrowseClicked(); },
              ButtonKind::Standard, skin::Symbol::Browse);
    AddButton("ApplyButton", QRect(58, 138, 93, 30), app.Text("Buttons", "Apply", "Apply"),
              [this] { ApplyClicked(); });
    AddButton("CloseButton", QRect(170, 138, 93, 30), app.Text("Buttons", "Close", "Close"),
              [this] { CloseClicked(); });
}

void OptionsWindow::showEvent(QShowEvent* event) {
    ShowAllFilesCheck->setChecked(app_.settings.ShowAllFiles);
    RestoreFolderEdit->setText(QString::fromStdString(app_.folders.RestoreFolder));
    SkinnedWindow::showEvent(event);
}

void OptionsWindow::BrowseClicked() {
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
    accept();
}

}  // namespace vantrel::gui
