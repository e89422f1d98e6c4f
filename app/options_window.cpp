#include "app/options_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

TForm1c::TForm1c(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), QColor(87, 131, 201), 30}, "TForm1c"), app_(app) {
    SetActionTitle(app.Text("General", "Options", "Options"));
    Check1 = MakeSkinnedCheckBox(this, QPoint(16, 38));
    CheckLabel = AddLabel("CheckLabel", QRect(37, 39, 260, 16), app.Text("General", "ShowAll", "Show all files"),
                          PixelFont("Arial", 12), QColor(158, 205, 255));
    EditLabel = AddLabel("EditLabel", QRect(16, 62, 250, 32),
                         app.Text("Drive", "Message6", "Select folder to save restored files"),
                         PixelFont("Arial", 12), QColor(158, 205, 255), Qt::AlignLeft | Qt::AlignBottom);
    EditLabel->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(16, 104, 251, 22);
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);
    CloseOnEscape({Check1, Edit1});
    ToggleOnClick(CheckLabel, Check1);
    AddButton("Button1", QRect(271, 103, 31, 25), QString(), std::nullopt, [this] { Button1Click(); },
              ButtonKind::Standard, skin::Symbol::Browse);
    AddButton("Button2", QRect(58, 138, 93, 30), app.Text("Buttons", "Apply", "Apply"), QRect(68, 146, 70, 14),
              [this] { Button2Click(); });
    AddButton("Button3", QRect(170, 138, 93, 30), app.Text("Buttons", "Close", "Close"), QRect(180, 146, 70, 14),
              [this] { Button3Click(); });
}

void TForm1c::showEvent(QShowEvent* event) {
    Check1->setChecked(app_.settings.ShowAllFiles);
    Edit1->setText(QString::fromStdString(app_.folders.RestoreFolder));
    SkinnedWindow::showEvent(event);
}

void TForm1c::Button1Click() {
    QString chosen = app_.ChooseFolder ? app_.ChooseFolder(this, EditLabel->text(), Edit1->text()) : QString();
    if (!chosen.isEmpty()) Edit1->setText(chosen);
}

void TForm1c::Button2Click() {
    app_.settings.ShowAllFiles = Check1->isChecked();
    app_.folders.RestoreFolder = Edit1->text().toStdString();
    WriteRegString(platform::RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", app_.folders.RestoreFolder);
    WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowAllFiles", app_.settings.ShowAllFiles);
    accept();
}

}  // namespace vantrel::gui
