/*
 * Reads a chosen file in the background and shows it as a picture, text or hex. Preview clears the
 * pane and starts a short timer; StartReading then reads on reader_, and picture bytes go on to a
 * detached decoding thread. Both routes end in Present, queued to the window's thread, the only
 * one that touches the widgets. request_ ties a result to the choice it was read for, so a late
 * one is dropped. StopReading has to come before anything that ends or replaces a read.
 */
#include "app/file_preview_pane.h"
#include "app/skin_painter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QImage>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "app/preview_picture.h"
#include "frontend/preview_picture_format.h"
#include "frontend/preview_text.h"
#include "results/file_type_groups.h"

namespace vantrel::gui {
namespace {
// The line above the preview lies on the window's dark panel: white, and a
// warm yellow where it warns (each 4.5 to 1 on it at least).
const QString kPlainStatus = skin::TextSheet("QLabel", Qt::white);
const QString kWarningStatus = skin::TextSheet("QLabel", QColor(255, 214, 110));
}  // namespace
namespace {

QString DecodeText(const unsigned char* bytes, size_t count, TextEncoding encoding) {
    const QByteArrayView view(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    switch (encoding) {
        case TextEncoding::Utf8: return QStringDecoder(QStringDecoder::Utf8)(view);
        case TextEncoding::Utf16Le: return QStringDecoder(QStringDecoder::Utf16LE)(view);
        case TextEncoding::Utf16Be: return QStringDecoder(QStringDecoder::Utf16BE)(view);
        case TextEncoding::Ansi: {
#ifdef Q_OS_WIN
            return QStringDecoder(QStringDecoder::System)(view);  // the ANSI code page
#else
            QStringDecoder windows1252("windows-1252");
            // A Qt built without this codec falls back to Latin-1, which differs from it only in
            // the bytes 0x80 to 0x9F.
            return windows1252.isValid() ? QString(windows1252(view)) : QString::fromLatin1(view);
#endif
        }
        case TextEncoding::NotText: break;
    }
    return {};
}

}  // namespace

FilePreviewPane::FilePreviewPane(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("PreviewPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    Status = new QLabel(this);
    Status->setObjectName("PreviewStatus");
    Status->setWordWrap(true);
    // Names of found files can appear in this label; as plain text, a "<" in one is not taken for
    // markup.
    Status->setTextFormat(Qt::PlainText);
    Status->setStyleSheet(kPlainStatus);
    layout->addWidget(Status);
    stack_ = new QStackedWidget(this);
    Picture = new QLabel(stack_);
    Picture->setObjectName("PreviewPicture");
    Picture->setAlignment(Qt::AlignCenter);
    // A label's minimum size otherwise follows its pixmap, and the pane could not be made smaller
    // than the picture it shows.
    Picture->setMinimumSize(1, 1);
    Picture->setStyleSheet("QLabel { background: white; }");
    Text = new QPlainTextEdit(stack_);
    Text->setObjectName("PreviewText");
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    stack_->addWidget(Text);
    stack_->addWidget(Picture);
    layout->addWidget(stack_, 1);
    // Each Preview restarts the wait, so only a file that stays chosen for 150 ms is read.
    pause_.setSingleShot(true);
    pause_.setInterval(150);
    connect(&pause_, &QTimer::timeout, this, [this] { StartReading(); });
    Preview(nullptr);
}

// The reader uses this object, and destroying a std::thread that is still joinable ends the
// program.
FilePreviewPane::~FilePreviewPane() { StopReading(); }

// Works in a fixed order: the timer first, so that no new read starts; then the flag, which the
// read polls; then the wait. The flag is cleared only after the join, or the next read would stop
// at once. A detached decode is not stopped here; request_ deals with its result.
void FilePreviewPane::StopReading() {
    pause_.stop();
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    stop_ = false;
}

// The pane keeps the pointer and does not own the file: it must stay valid until another Preview
// replaces it, since the reader, Present and ShownFile all use it.
void FilePreviewPane::Preview(const FoundFile* file) {
    StopReading();
    // Raised for nullptr too, so that a decode still running cannot fill a pane that was emptied.
    ++request_;
    file_ = file;
    image_ = QImage();
    Picture->clear();
    Text->clear();
    stack_->setCurrentWidget(Text);
    shown_ = Showing::Nothing;
    if (!file) {
        Status->setText(app_.Text("Drive", "PreviewNone", "Select a file to see it here before restoring it."));
        Status->setStyleSheet(kPlainStatus);
        Status->show();
        return;
    }
    Status->setText(app_.Text("Drive", "PreviewReading", "Reading..."));
    Status->setStyleSheet(kPlainStatus);
    Status->show();
    pause_.start();
}

void FilePreviewPane::StartReading() {
    if (!file_ || app_.ResultsBusy) return;
    const FoundFile* file = file_;
    // Copied for the thread, which then never reads the members that the window's thread changes.
    const uint64_t request = request_;
    // A picture is read whole (up to the preview's limit); of anything else
    // the start is enough.
    const bool picture = TypeGroupOf(file->Name) == FileTypeGroup::Pictures;
    const uint64_t limit = picture ? kLargestPreviewBytes : kTextBytes;
    // Assigning to a joinable std::thread would end the program; reader_ is free here because
    // Preview joined the last one before it started the timer.
    reader_ = std::thread([this, file, request, picture, limit, pane = QPointer<FilePreviewPane>(this)] {
        // Shared, so that the bytes outlive this thread for as long as a decode or a queued call
        // still needs them, without being copied.
        auto bytes = std::make_shared<const FilePreviewBytes>(
            ReadFilePreview(app_.session->Found(), app_.session->Disks(), *file, limit, [this] { return !stop_.load(); }));
        if (stop_) return;
        // A file not named as a picture is decoded only when it was read whole, as with a small
        // image under a wrong extension: the cut start of a larger one would not make a full
        // picture.
        const bool decode = bytes->Found && !bytes->Stopped && (picture || bytes->Whole) &&
                            !PreviewPictureFormat(bytes->Bytes.data(), bytes->Bytes.size()).empty();
        if (!decode) {
            // The pane is the receiver here: its destructor joins this thread first, and Qt drops
            // calls still queued for a destroyed object.
            QMetaObject::invokeMethod(this, [this, request, bytes] { Present(request, *bytes, QImage()); }, Qt::QueuedConnection);
            return;
        }
        // A decode cannot be stopped: it runs on a thread nobody waits for,
        // and holds only the bytes; its picture is dropped when another file
        // was chosen meanwhile, or the pane is gone.
        std::thread([pane, request, bytes] {
            const QImage image = DecodePreviewPicture(bytes->Bytes);
            QMetaObject::invokeMethod(
                qApp, [pane, request, bytes, image] {
                    if (pane) pane->Present(request, *bytes, image);
                },
                Qt::QueuedConnection);
        }).detach();
    });
}

void FilePreviewPane::Present(uint64_t request, const FilePreviewBytes& bytes, const QImage& image) {
    // A read of an earlier preview has been joined already; the current one
    // has posted its bytes (or handed them to a decode) and ends.
    if (request != request_ || !file_) return;
    if (reader_.joinable()) reader_.join();
    const FoundFile& file = *file_;
    QString status;
    // The first case that fits gives the warning, the gravest loss first. Zero needs its own case
    // before the partial one, which would match it as well. With 70 % recoverable the next case
    // says that 30 % was taken; an unknown share falls through to the later cases.
    if (file.Deleted && file.RecoverablePercent == 0)
        status = app_.Text("Drive", "PreviewOverwrittenAll",
                           "Overwritten: other files have taken all of this file; what is shown is theirs.");
    else if (file.Deleted && file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100)
        status = app_.Text("Drive", "PreviewOverwritten", "Overwritten: other files have taken %1 % of this file; what is shown is partly theirs.")
                     .arg(100 - file.RecoverablePercent);
    else if (const ClusterContest* contest = app_.session->Found().Results.ContestOf(file); contest && contest->Contested())
        status = app_.Text("Drive", "PreviewContested", "Contested: these clusters may hold %1 instead of this file.")
                     .arg(QString::fromStdString(contest->ContestedWith.front().Name));
    else if (bytes.Damaged)
        status = app_.Text("Drive", "PreviewDamaged", "Parts of this file could not be read: they are shown as zeros.");
    Status->setStyleSheet(status.isEmpty() ? kPlainStatus : kWarningStatus);
    // Comes before the other views and drops any warning chosen above, since there is nothing on
    // show for it to describe.
    if (!bytes.Found) {
        shown_ = Showing::Unreadable;
        Status->setStyleSheet(kPlainStatus);
        Status->setText(app_.Text("Drive", "PreviewUnreadable", "Nothing of this file can be read."));
    } else if (!image.isNull()) {
        shown_ = Showing::Picture;
        image_ = image;
        stack_->setCurrentWidget(Picture);
        ShowPicture();
        // The picture's size is told only when there is no warning to give.
        Status->setText(status.isEmpty() ? QString::number(image.width()) + " x " + QString::number(image.height()) : status);
    } else {
        // A picture that failed to decode may have been read far beyond kTextBytes, so the limit
        // is applied again here.
        const size_t textBytes = std::min(bytes.Bytes.size(), kTextBytes);
        const TextEncoding encoding = GuessTextEncoding(bytes.Bytes.data(), textBytes);
        if (encoding != TextEncoding::NotText) {
            shown_ = Showing::Text;
            Text->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
            Text->setPlainText(DecodeText(bytes.Bytes.data(), textBytes, encoding));
        } else {
            shown_ = Showing::Hex;
            Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            Text->setPlainText(QString::fromStdString(HexView(bytes.Bytes.data(), bytes.Bytes.size(), kHexBytes)));
        }
        Status->setText(status);
    }
    // An empty line is hidden, which leaves its height to the preview.
    Status->setVisible(!Status->text().isEmpty());
    // Called last, so that the callback finds the status, the view and shown_ already set.
    if (PreviewShown) PreviewShown();
}

void FilePreviewPane::ShowPicture() {
    if (image_.isNull()) return;
    // In a 400 x 400 label a 4000 x 3000 picture gets room 400 x 400 and is drawn at 400 x 300;
    // one of 100 x 80 stays at 100 x 80.
    const QSize room = Picture->size().boundedTo(image_.size());  // never enlarged
    Picture->setPixmap(QPixmap::fromImage(image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void FilePreviewPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Scales from the full image_ each time, not from the last pixmap, so repeated resizing does
    // not blur the picture.
    ShowPicture();
}

}  // namespace vantrel::gui
