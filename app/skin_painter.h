#pragma once
// The skin of every window, painted from code so that it is reproducible and
// needs no image files: window backgrounds (frame, title band, panel), the
// normal and highlighted pictures of each kind of button, the title-strip
// symbols, the logo and the folder pictures of the results tree.
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "results/file_type_groups.h"

namespace vantrel::skin {

enum class Symbol { None, Options, Help, About, Minimise, Maximise, Close, Browse };

// The colours texts lie on and are written in, chosen so that every text
// stands out from the panel it lies on by WCAG's 4.5 to 1 at least: the
// panel of the small windows and of the results window (a gradient a little
// lighter at the top, a little darker at the bottom), and the light blue of
// captions on them (white and yellow stand out more).
inline const QColor kPanelColour(38, 70, 146);
inline const QColor kResultsPanelColour(30, 62, 146);
inline const QColor kCaptionColour(196, 224, 255);
// A style sheet that colours a control's text is taken up by its tip too:
// each such sheet ends with this rule, black on the tips' pale yellow.
inline const char* const kToolTipRule =
    " QToolTip { color: black; background-color: rgb(255, 255, 220); border: 1px solid rgb(118, 118, 118); }";
// The style sheet that writes a control's text in colour, its tip ruled as above:
// TextSheet("QLabel", Qt::white).
QString TextSheet(const char* control, const QColor& colour);

struct BackgroundStyle {
    QSize size;
    QColor form;          // the window's colour under the picture
    int titleBand = 30;   // height of the title band
    bool productBox = false;  // the promotion window's product box at the left
};

QPixmap Background(const BackgroundStyle& style);
// A captioned (or symbol) button of the given size; lit = the highlighted picture.
QPixmap Button(QSize size, bool lit, Symbol symbol = Symbol::None);
// A title-strip button: a small symbol on the title band.
QPixmap TitleButton(QSize size, bool lit, Symbol symbol);
QPixmap Logo(QSize size);
// The program's icon: the logo's platter and arrow, size x size.
QPixmap ProgramIcon(int size);
// 16 x 16 folder pictures: yellow (0) and grey (1).
QPixmap Folder(bool yellow);
// A 16 x 16 page with a corner turned, in the colour of a kind of file
// (pictures green, documents blue, archives brown, audio purple, video red).
QPixmap KindPage(FileTypeGroup group);

}  // namespace vantrel::skin
