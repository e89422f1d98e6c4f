/*
 * Asks for one of three kinds of key and holds the typing until TakeKey moves it out. KindChosen
 * fits the field to the kind, BrowseClicked can fill it from a file chooser, and UnlockClicked
 * decides whether the window may close. A recovery password that fails its check keeps the window
 * open with the bad group selected; the other kinds need only be non-empty here. TakeKey reads the
 * kind and the text from the widgets and empties the field, so it gives the key once.
 */
#include "app/bitlocker_window.h"

#include "bitlocker/recovery_password.h"

namespace vantrel::gui {
namespace {

// These are the indexes of KindBox's items, so they must follow the order of the addItem calls in
// the constructor.
constexpr int kRecoveryPassword = 0, kPassword = 1, kStartupKey = 2;

// Where group g (from 1) of the recovery password lies in what was typed: its first character and its length.
std::pair<int, int> GroupSpan(const QString& typed, int group) {
    int digits = 0, from = -1;
    for (int i = 0; i < typed.size(); ++i) {
        if (!typed[i].isDigit()) continue;
        if (digits == (group - 1) * 6) from = i;
        if (++digits == group * 6) return {from, i + 1 - from};
    }
    return {0, 0};
}

}  // namespace

QString AsSentence(const QString& text) {
    QString sentence = text.trimmed();
    // Text of blanks only ends here, as the next step needs a first character.
    if (sentence.isEmpty()) return sentence;
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith('.') && !sentence.endsWith('!') && !sentence.endsWith('?')) sentence += '.';
    return sentence;
}

BitLockerWindow::BitLockerWindow(AppContext& app, const QString& facts, QWidget* parent)
    : SkinnedWindow(parent, {QSize(350, 230), skin::kPanelColour, 30}, "BitLockerWindow"), app_(app) {
    SetTitleText("BitLocker");
    // Kept as a member because a failed check replaces the label's text, and UnlockClicked puts
    // this one back.
    ask_ = app.Text("Drive", "BitLockerAsk",
                    "This partition is encrypted with BitLocker. Give its recovery password, its password or its startup "
                    "key file: Vantrel then reads it, and never writes to it.") +
           (facts.isEmpty() ? QString() : "\n(" + facts + ")");
    InfoLabel = AddLabel("InfoLabel", QRect(16, 36, 318, 84), ask_, PixelFont("Arial", 11, true), Qt::white, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    KindBox = new QComboBox(this);
    KindBox->setObjectName("KindBox");
    KindBox->setGeometry(24, 128, 302, 22);
    KindBox->addItem(app.Text("Drive", "RecoveryPasswordKind", "Recovery password (48 digits)"));
    KindBox->addItem(app.Text("Drive", "PasswordKind", "Password"));
    KindBox->addItem(app.Text("Drive", "StartupKeyKind", "Startup key file (.BEK)"));
    KeyEdit = new QLineEdit(this);
    KeyEdit->setObjectName("KeyEdit");
    KeyEdit->setGeometry(24, 156, 302, 22);
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this](int kind) { KindChosen(kind); });
    CloseOnEscape({KindBox, KeyEdit});
    connect(KeyEdit, &QLineEdit::returnPressed, this, [this] { UnlockClicked(); });
    AddButton("UnlockButton", QRect(62, 190, 106, 30), app.Text("Buttons", "Unlock", "Unlock"), [this] { UnlockClicked(); });
    AddButton("CancelButton", QRect(182, 190, 106, 30), app.Text("Buttons", "Cancel", "Cancel"), [this] { reject(); });
    // The startup key's file chooser, beside the field while that kind is chosen.
    AddButton("BrowseButton", QRect(260, 154, 66, 26), app.Text("Buttons", "Browse", "Browse…"), [this] { BrowseClicked(); });
    // The first item became current before the signal was connected, so the first state is set by
    // hand. It comes after AddButton because BrowseButton has to exist to be hidden.
    KindChosen(kRecoveryPassword);
}

void BitLockerWindow::KindChosen(int kind) {
    // A password is not shown; a recovery password and a file's path are.
    KeyEdit->setEchoMode(kind == kPassword ? QLineEdit::Password : QLineEdit::Normal);
    const bool file = kind == kStartupKey;
    // At 230 wide the field ends at x 254, clear of the Browse button at 260; at 302 it ends at
    // 326, level with that button's right edge.
    KeyEdit->setGeometry(24, 156, file ? 230 : 302, 22);
    if (PictureButton* browse = FindButton("BrowseButton")) {
        browse->A->setVisible(file);
        browse->B->setVisible(false);
        browse->Label->setVisible(file);
    }
}

void BitLockerWindow::BrowseClicked() {
    if (!app_.ChooseFile) return;
    const QString chosen = app_.ChooseFile(this, app_.Text("Drive", "StartupKeyKind", "Startup key file (.BEK)"),
                                           app_.Text("Drive", "StartupKeyFilter", "Startup keys (*.BEK *.bek);;All files (*)"));
    // An empty answer means the chooser was cancelled: what was typed before stays.
    if (!chosen.isEmpty()) KeyEdit->setText(chosen);
}

void BitLockerWindow::UnlockClicked() {
    // Nothing typed is no answer: the window stays open and says nothing new.
    if (KeyEdit->text().isEmpty()) return;
    if (KindBox->currentIndex() == kRecoveryPassword) {
        // Checked here, group by group: a mistyped group is marked, and what was typed stays to be mended.
        std::string why;
        // Stays 0 unless the check names a group; GroupSpan then finds no span and nothing is
        // selected.
        int group = 0;
        QByteArray typed = KeyEdit->text().toUtf8();
        const bool sound = bitlocker::CheckRecoveryPassword(std::string_view(typed.constData(), static_cast<size_t>(typed.size())),
                                                            &why, &group)
                               .has_value();
        // Wiped before the result is looked at, so that the UTF-8 copy is overwritten whether the
        // check passed or failed.
        platform::WipeBytes(typed.data(), static_cast<size_t>(typed.size()));
        if (!sound) {
            InfoLabel->setText(AsSentence(QString::fromStdString(why)));
            KeyEdit->setFocus();
            // Measured on the field's QString, since setSelection counts its characters and not
            // the bytes of the UTF-8 copy.
            const auto [from, length] = GroupSpan(KeyEdit->text(), group);
            if (length > 0) KeyEdit->setSelection(from, length);
            return;
        }
    }
    InfoLabel->setText(ask_);
    accept();
}

// Meant for after the window was accepted, as it checks nothing itself. A second call finds the
// field empty and returns a key with an empty Secret.
bitlocker::BitLockerKey BitLockerWindow::TakeKey() {
    bitlocker::BitLockerKey key;
    const int kind = KindBox->currentIndex();
    key.How = kind == kRecoveryPassword ? bitlocker::BitLockerKey::Kind::RecoveryPassword
              : kind == kPassword        ? bitlocker::BitLockerKey::Kind::Password
                                         : bitlocker::BitLockerKey::Kind::StartupKey;
    // For a startup key this text is the path of the file; its contents are not read here.
    QByteArray typed = KeyEdit->text().toUtf8();
    key.Secret = platform::SecretText(std::string_view(typed.constData(), static_cast<size_t>(typed.size())));
    platform::WipeBytes(typed.data(), static_cast<size_t>(typed.size()));
    // The field keeps no copy: what it shows is overwritten, then cleared.
    KeyEdit->setText(QString(KeyEdit->text().size(), QChar('*')));
    KeyEdit->clear();
    return key;
}

}  // namespace vantrel::gui
