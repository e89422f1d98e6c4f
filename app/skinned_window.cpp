#include "app/skinned_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>
#ifdef Q_OS_WIN
#include <windows.h>
#include <windowsx.h>
#endif

namespace vantrel::gui {

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

SkinnedWindow::SkinnedWindow(QWidget* parent, const skin::BackgroundStyle& style, const QString& objectName)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), style_(style), madeSize_(style.size) {
    setObjectName(objectName);
    setFixedSize(style.size);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, style.form);
    setPalette(pal);
    setAutoFillBackground(true);

    // Made before the other labels, because later siblings are stacked above earlier ones; the
    // picture would otherwise cover them.
    BackgroundImage = new QLabel(this);
    BackgroundImage->setObjectName("BackgroundImage");
    BackgroundImage->setGeometry(0, 0, style.size.width(), style.size.height());
    BackgroundImage->setPixmap(skin::Background(style));
    BackgroundImage->setMouseTracking(true);
    BackgroundImage->installEventFilter(this);

    TitleLabel = AddLabel("TitleLabel", QRect(16, 5, style.size.width() - 140, 20), QString(),
                           PixelFont("Verdana", 13, true), Qt::yellow);
}

void SkinnedWindow::GrowToFit(QLabel* label) {
    // The made height is remembered once per window, so every call has to be for the same label.
    // If it was made 40 high and its text needs 64, extra is 24 and a window made 200 high becomes
    // 224. A later text needing 30 gives needed 40 and extra -24, and label, buttons and window go
    // back.
    if (labelMadeHeight_ < 0) labelMadeHeight_ = label->height();
    const int needed = std::max(labelMadeHeight_, label->heightForWidth(label->width()));
    const int extra = needed - label->height();
    if (extra == 0) return;
    // Taken before the resize, so that the buttons are judged against the old bottom edge and
    // those just under the label move too.
    const int labelBottom = label->geometry().bottom();
    label->resize(label->width(), needed);
    for (PictureButton& button : buttons_)
        for (QLabel* part : {button.A, button.B, button.Label})
            if (part && part->y() > labelBottom) part->move(part->x(), part->y() + extra);
    style_.size = QSize(madeSize_.width(), std::max(madeSize_.height(), height() + extra));
    setFixedSize(style_.size);
    BackgroundImage->setGeometry(0, 0, style_.size.width(), style_.size.height());
    BackgroundImage->setPixmap(skin::Background(style_));
}

void SkinnedWindow::AllowResizing() {
    resizable_ = true;
    setMinimumSize(madeSize_);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(false);
    auto* grip = new QSizeGrip(this);
    grip->setObjectName("SizeGrip");
    grip->resize(16, 16);
    grip_ = grip;
    grip_->move(width() - grip_->width(), height() - grip_->height());
}

void SkinnedWindow::Anchor(QWidget* control, unsigned how) {
    if (control) anchored_.push_back(Anchored{control, how, control->geometry()});
}

void SkinnedWindow::Anchor(const PictureButton& button, unsigned how) {
    for (QLabel* part : {button.A, button.B, button.Label}) Anchor(part, how);
}

void SkinnedWindow::ToggleMaximised() {
    if (!resizable_) return;
    if (isMaximized()) showNormal();
    else showMaximized();
}

void SkinnedWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!resizable_ || size() == style_.size) return;
    style_.size = size();
    BackgroundImage->setGeometry(0, 0, width(), height());
    BackgroundImage->setPixmap(skin::Background(style_));
    const int dx = width() - madeSize_.width(), dy = height() - madeSize_.height();
    for (const Anchored& a : anchored_) {
        QRect place = a.made;
        if (a.how & kFollowRight) place.translate(dx, 0);
        if (a.how & kFollowMiddle) place.translate(dx / 2, 0);
        if (a.how & kFollowBottom) place.translate(0, dy);
        if (a.how & kWiden) place.setWidth(place.width() + dx);
        if (a.how & kHeighten) place.setHeight(place.height() + dy);
        a.control->setGeometry(place);
    }
    if (grip_) {
        grip_->move(width() - grip_->width(), height() - grip_->height());
        grip_->raise();
    }
    Resized();
}

void SkinnedWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && InDragStrip(event->position().toPoint())) ToggleMaximised();
    QDialog::mouseDoubleClickEvent(event);
}

void SkinnedWindow::SetTitleText(const QString& text) {
    TitleLabel->setText(text);
    TitleLabel->adjustSize();
}

QLabel* SkinnedWindow::AddLabel(const QString& name, const QRect& place, const QString& text, const QFont& font,
                                const QColor& colour, Qt::Alignment align) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(font);
    label->setAlignment(align);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    return label;
}

QLabel* SkinnedWindow::AddLink(const QString& name, const QPoint& at, const QString& text, const QColor& colour,
                               std::function<void()> open) {
    QFont font = PixelFont("Arial", 12);
    font.setUnderline(true);
    QLabel* link = AddLabel(name, QRect(at, QSize(10, 16)), text, font, colour);
    link->adjustSize();
    link->setCursor(Qt::PointingHandCursor);
    links_.emplace_back(link, std::move(open));
    return link;
}

void SkinnedWindow::ShowWithLink(QLabel* label, const QString& text, QLabel* link, const QString& linkText) {
    label->setText(linkText.isEmpty() ? text : text + "\n ");
    GrowToFit(label);
    link->setVisible(!linkText.isEmpty());
    if (linkText.isEmpty()) return;
    link->setText(linkText);
    link->adjustSize();
    // The label centres its text: the empty last line is the link's.
    const int textHeight = label->heightForWidth(label->width());
    const int lastLine = label->y() + (label->height() + textHeight) / 2 - label->fontMetrics().lineSpacing();
    link->move(label->x() + (label->width() - link->width()) / 2, lastLine);
    link->raise();
}

// The returned reference points into buttons_, so it holds only until the next AddButton, which
// may move the vector's elements.
PictureButton& SkinnedWindow::AddButton(const QString& name, const QRect& pictures, const QString& caption,
                                        std::function<void()> click, ButtonKind kind, skin::Symbol symbol) {
    PictureButton b;
    b.name = name;
    b.click = std::move(click);
    for (bool lit : {false, true}) {
        auto* picture = new QLabel(this);
        picture->setObjectName(name + (lit ? "B" : "A"));
        picture->setGeometry(pictures);
        picture->setPixmap(kind == ButtonKind::Title ? skin::TitleButton(pictures.size(), lit, symbol)
                                                     : skin::Button(pictures.size(), lit, symbol));
        picture->setCursor(Qt::PointingHandCursor);
        picture->setMouseTracking(true);
        picture->installEventFilter(this);
        picture->setVisible(!lit);
        (lit ? b.B : b.A) = picture;
    }
    if (kind == ButtonKind::Standard && symbol == skin::Symbol::None) {
        // The caption spans the button's picture but for a margin at each
        // side, centred: a longer translation keeps its first and last
        // letters and its accents.
        const QRect place = pictures.adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
        // Created after both pictures, so it lies above them. A picture 100 wide leaves 92 for the
        // text.
        b.Label = AddLabel(name + "Label", place, caption, PixelFont("Verdana", 11, true), Qt::white, Qt::AlignCenter);
        b.Label->setCursor(Qt::PointingHandCursor);
        FitCaption(b);
    }
    buttons_.push_back(b);
    return buttons_.back();
}

// Smaller and smaller, then no longer bold, until the caption fits.
void SkinnedWindow::FitCaption(const PictureButton& button) {
    QLabel& label = *button.Label;
    // Starts from CaptionPixels every time, not from the current font, so a shorter caption gets
    // its full size back. From 11, an overlong text tries 10, 9 and 8 in bold, then 8 in regular
    // weight, which stays even if the text is still too wide.
    QFont font = PixelFont("Verdana", button.CaptionPixels, true);
    auto fits = [&label](const QFont& f) { return QFontMetrics(f).horizontalAdvance(label.text()) <= label.width(); };
    while (!fits(font) && font.pixelSize() > kSmallestCaptionPixels) font.setPixelSize(font.pixelSize() - 1);
    if (!fits(font)) font.setBold(false);
    label.setFont(font);
}

void SkinnedWindow::SetCaptionPixels(const QString& button, int pixels) {
    PictureButton* b = FindButton(button);
    if (!b || !b->Label) return;
    b->CaptionPixels = pixels;
    FitCaption(*b);
}

void SkinnedWindow::SetCaption(const QString& button, const QString& caption) {
    PictureButton* b = FindButton(button);
    if (!b || !b->Label) return;
    b->Label->setText(caption);
    FitCaption(*b);
}

PictureButton* SkinnedWindow::FindButton(const QString& name) {
    for (auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

const PictureButton* SkinnedWindow::FindButtonConst(const QString& name) const {
    for (const auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

void SkinnedWindow::BackgroundMouseMove() {
    for (auto& b : buttons_) {
        // isVisibleTo asks whether the picture would show if the window did, so this also works
        // before the window is shown, when isVisible would be false.
        if (b.B->isVisibleTo(this)) {
            b.A->setVisible(true);
            b.B->setVisible(false);
        }
    }
}

void SkinnedWindow::ButtonMouseMove(PictureButton& button) {
    if (button.B->isVisibleTo(this)) return;
    // Puts out whichever other button is lit, so that one at most stays lit. The early return
    // above spares repeated moves over a lit button the swap.
    BackgroundMouseMove();
    button.B->setVisible(true);
    button.A->setVisible(false);
    if (button.Label) button.Label->raise();
}

void SkinnedWindow::ClickButton(const QString& name) {
    if (PictureButton* b = FindButton(name); b && b->click && b->A->isEnabled()) b->click();
}

void SkinnedWindow::CloseOnEscape(std::initializer_list<QWidget*> controls) {
    for (QWidget* c : controls) {
        // The filter sees Esc before the control does, so a control that would use the key itself
        // cannot swallow it.
        c->installEventFilter(this);
        escapeControls_.push_back(c);
    }
}

// Installs no event filter of its own, so the label has to come from AddLabel. The box must live
// as long as the label can be clicked, as the lambda keeps a bare pointer.
void SkinnedWindow::ToggleOnClick(QLabel* label, QAbstractButton* box) {
    label->setCursor(Qt::PointingHandCursor);
    links_.emplace_back(label, [box] { box->toggle(); });
}

void SkinnedWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler is not called: it would close on Esc even with escapeCloses_ false,
    // and press the default button on Enter.
    if (escapeCloses_ && event->key() == Qt::Key_Escape) reject();
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        std::find(escapeControls_.begin(), escapeControls_.end(), watched) != escapeControls_.end()) {
        reject();
        return true;
    }
    // Moves over other labels, such as the title, match nothing here and leave a lit button lit.
    if (event->type() == QEvent::MouseMove) {
        if (watched == BackgroundImage) {
            BackgroundMouseMove();
            return false;
        }
        for (auto& b : buttons_)
            if (watched == b.A || watched == b.B || watched == b.Label) {
                ButtonMouseMove(b);
                return false;
            }
    } else if (event->type() == QEvent::MouseButtonPress && widget) {
        auto* press = static_cast<QMouseEvent*>(event);
        QPoint client = widget->mapTo(this, press->position().toPoint());
        bool onButton = false;
        for (auto& b : buttons_) onButton = onButton || watched == b.A || watched == b.B || watched == b.Label;
        for (auto& [link, open] : links_) onButton = onButton || watched == link;
        if (!onButton && press->button() == Qt::LeftButton && InDragStrip(client)) {
            StartDrag(client);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && widget) {
        auto* release = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, wherever the mouse is by then,
        // so a press dragged off a button or link does not count as a click.
        if (release->button() != Qt::LeftButton || !widget->rect().contains(release->position().toPoint()))
            return false;
        for (auto& b : buttons_)
            if ((watched == b.A || watched == b.B || watched == b.Label) && b.A->isEnabled()) {
                if (b.click) b.click();
                return true;
            }
        for (auto& [link, open] : links_)
            if (watched == link) {
                open();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void SkinnedWindow::mousePressEvent(QMouseEvent* event) {
    // Neither this handler nor nativeEvent looks for buttons, so InDragStrip itself must leave out
    // those that lie in the strip.
    if (event->button() == Qt::LeftButton && InDragStrip(event->position().toPoint())) StartDrag(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void SkinnedWindow::StartDrag(const QPoint&) {
#ifndef Q_OS_WIN
    if (QWindow* w = windowHandle()) w->startSystemMove();
#endif
}

#ifdef Q_OS_WIN
bool SkinnedWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    MSG* msg = static_cast<MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_NCHITTEST) {
        *result = DefWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        // The point in the window as the system places the window (the same
        // place DefWindowProc judged by), in device pixels, then in the
        // window's own units.
        POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        ScreenToClient(msg->hwnd, &point);
        const qreal ratio = devicePixelRatioF();
        const QPoint client(qRound(point.x / ratio), qRound(point.y / ratio));
        if (*result == HTCLIENT && InDragStrip(client)) *result = HTCAPTION;
        if (*result == HTCLIENT && resizable_ && !isMaximized() && client.x() >= width() - 16 && client.y() >= height() - 16)
            *result = HTBOTTOMRIGHT;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

void SkinnedWindow::CentreOver(QWidget* over) {
    QRect area = over ? over->frameGeometry()
                      : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768));
    // A window 400 wide in an area 1920 wide starting at 0 lands at x 760. The widget passed in
    // should be a top-level window, since a child's frameGeometry is relative to its parent, not
    // to the screen.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

}  // namespace vantrel::gui
