#pragma once
// What every window of the desktop program shares: no border, a fixed size
// (or, for a window that allows it, the size it was made as the least), a
// background picture that draws the whole window, buttons made of a normal
// and a highlighted picture with a caption over them, a title at the top
// left, a strip along the top by which the window is dragged, and buttons that
// light up under the mouse until the mouse moves over the background or
// another button.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <optional>
#include <vector>

#include "app/skin_painter.h"

namespace vantrel::gui {

struct PictureButton {
    QString name;     // "StartButton", "HelpButton", ...
    QLabel* A = nullptr;      // normal picture, shown at start
    QLabel* B = nullptr;      // highlighted picture, hidden at start
    QLabel* Label = nullptr;  // caption, or nullptr
    int CaptionPixels = 11;   // the caption's font size when it fits
    std::function<void()> click;
    bool Lit() const { return B->isVisible(); }
};

enum class ButtonKind { Standard, Title };

class SkinnedWindow : public QDialog {
    Q_OBJECT
public:
    // Whether a point (client coordinates) lies in the strip that drags the window.
    virtual bool InDragStrip(const QPoint& client) const = 0;

    PictureButton* FindButton(const QString& name);
    const PictureButton* FindButtonConst(const QString& name) const;
    // The highlighting handlers, as the mouse moves over a button or the background.
    void ButtonMouseMove(PictureButton& button);
    void BackgroundMouseMove();
    // Clicks a button as the user would.
    void ClickButton(const QString& name);
    // Sets a button's caption, in a font small enough for it to fit the button.
    void SetCaption(const QString& button, const QString& caption);
    // The size of a button's caption font when the caption fits at that size.
    void SetCaptionPixels(const QString& button, int pixels);
    // Centres the window over another widget, or over the desktop's work area.
    void CentreOver(QWidget* over);

    QLabel* BackgroundImage = nullptr;
    QLabel* TitleLabel = nullptr;

protected:
    SkinnedWindow(QWidget* parent, const skin::BackgroundStyle& style, const QString& objectName);

    // A button of two pictures (normal and lit) at pictures; a standard
    // button without a symbol has a caption across it, in a font that fits.
    PictureButton& AddButton(const QString& name, const QRect& pictures, const QString& caption,
                             std::function<void()> click, ButtonKind kind = ButtonKind::Standard,
                             skin::Symbol symbol = skin::Symbol::None);
    // The smallest size a long caption's font shrinks to.
    static constexpr int kSmallestCaptionPixels = 8;
    static constexpr int kCaptionMargin = 4;  // between a caption and its button's edges
    static void FitCaption(const PictureButton& button);
    // A plain label at a place, with a font and a colour.
    QLabel* AddLabel(const QString& name, const QRect& place, const QString& text, const QFont& font,
                     const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    // An underlined link that runs open() when clicked.
    QLabel* AddLink(const QString& name, const QPoint& at, const QString& text, const QColor& colour,
                    std::function<void()> open);
    void SetTitleText(const QString& text);
    // Makes the window taller, when a word-wrapped label's text needs more
    // room than the label has, by what it lacks: the label grows, and the
    // buttons below it move down. Never smaller than the window was made.
    void GrowToFit(QLabel* label);
    // Shows text (a message ending in an empty line) in label, and link,
    // centred in that last line; an empty link hides it.
    void ShowWithLink(QLabel* label, const QString& text, QLabel* link, const QString& linkText);
    // Esc closes the window without acting, on the window and on these controls too.
    void CloseOnEscape(std::initializer_list<QWidget*> controls);
    // A click on the label toggles the box.
    void ToggleOnClick(QLabel* label, QAbstractButton* box);

    // The window may be made larger than it was made, by the grip at its
    // bottom right corner (the system's on Windows) and by maximising; each
    // control anchored (below) keeps its place to the edges it is anchored to.
    void AllowResizing();
    enum Anchor : unsigned {
        kStayTopLeft = 0,
        kFollowRight = 1,   // moves with the right edge
        kFollowBottom = 2,  // moves with the bottom edge
        kWiden = 4,         // grows with the width
        kHeighten = 8,      // grows with the height
        kFollowMiddle = 16  // moves by half of what the width grows
    };
    void Anchor(QWidget* control, unsigned how);
    void Anchor(const PictureButton& button, unsigned how);
    // Maximised, or back to the size before.
    void ToggleMaximised();
    void resizeEvent(QResizeEvent* event) override;
    // Runs after the anchored controls took their places for a new size.
    virtual void Resized() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;  // on the drag strip: maximised, or back
    void keyPressEvent(QKeyEvent* event) override;  // Esc closes, where the window allows

    bool escapeCloses_ = true;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

    std::vector<PictureButton> buttons_;

private:
    skin::BackgroundStyle style_;
    QSize madeSize_;
    bool resizable_ = false;
    QWidget* grip_ = nullptr;
    struct Anchored {
        QWidget* control;
        unsigned how;
        QRect made;  // its place at the size the window was made
    };
    std::vector<Anchored> anchored_;
    int labelMadeHeight_ = -1;
    void StartDrag(const QPoint& client);
    std::vector<std::pair<QLabel*, std::function<void()>>> links_;
    std::vector<QWidget*> escapeControls_;
};

QFont PixelFont(const QString& family, int pixels, bool bold = false);

}  // namespace vantrel::gui
