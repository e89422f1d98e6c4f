#include "app/bitlocker_window.h"

namespace vantrel::gui {

BitLockerWindow::BitLockerWindow(AppContext& app, const QString& facts, QWidget* parent)
    : SkinnedWindow(parent, {QSize(350, 230), QColor(87, 131, 201), 30}, "BitLockerWindow"), app_(app) {
    SetTitleText("BitLocker");
    InfoLabel = AddLabel("InfoLabel", QRect(16, 36, 318, 84),
                         app.Text("Drive", "BitLockerAsk",
                                  "This partition is encrypted with BitLocker. Give its recovery password, its "
                                  "password or its startup key file: Vantrel then reads it, and never writes to it.") +
                             (facts.isEmpty() ? QString() : "\n(" + facts + ")"),
                         PixelFont("Arial", 11, true), Qt::white, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    KindBox = new QComboBox(this);
    KindBox->setObjectName("KindBox");
    KindBox->setGeometry(24, 128, 302, 22);
    KindBox->addItem(app.Text("Drive", "RecoveryPasswordKind", "Recovery password (48 digits)"));
    KindBox->addItem(app.Text("Drive", "PasswordKind", "Password"));
    KindBox->addItem(app.Text("Drive", "StartupKeyKind", "Startup key file (.BEK): its path"));
    KeyEdit = new QLineEdit(this);
    KeyEdit->setObjectName("KeyEdit");
    KeyEdit->setGeometry(24, 156, 302, 22);
    // A password is not shown; a recovery password and a file's path are.
    connect(KindBox, &QComboBox::currentIndexChanged, this,
            [this](int kind) { KeyEdit->setEchoMode(kind == 1 ? QLineEdit::Password : QLineEdit::Normal); });
    CloseOnEscape({KindBox, KeyEdit});
    connect(KeyEdit, &QLineEdit::returnPressed, this, [this] { UnlockClicked(); });
    AddButton("UnlockButton", QRect(122, 190, 106, 30), app.Text("Buttons", "Unlock", "Unlock"), [this] { UnlockClicked(); });
}

void BitLockerWindow::UnlockClicked() {
    if (!KeyEdit->text().isEmpty()) accept();
}

bitlocker::BitLockerKey BitLockerWindow::TakeKey() {
    bitlocker::BitLockerKey key;
    const int kind = KindBox->currentIndex();
    key.How = kind == 0   ? bitlocker::BitLockerKey::Kind::RecoveryPassword
              : kind == 1 ? bitlocker::BitLockerKey::Kind::Password
                          : bitlocker::BitLockerKey::Kind::StartupKey;
    QByteArray typed = KeyEdit->text().toUtf8();
    key.Secret = platform::SecretText(std::string_view(typed.constData(), static_cast<size_t>(typed.size())));
    platform::WipeBytes(typed.data(), static_cast<size_t>(typed.size()));
    // The field keeps no copy: what it shows is overwritten, then cleared.
    KeyEdit->setText(QString(KeyEdit->text().size(), QChar('*')));
    KeyEdit->clear();
    return key;
}

}  // namespace vantrel::gui
