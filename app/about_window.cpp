/*
 * Shows the version and two links, and hands a clicked link to the system. The constructor lays
 * the window out at fixed places, with captions from app.Text and link texts from app.links. A
 * click runs the matching handler, which passes the stored link, not the text on show, to
 * app_.Open; the mail link first goes through SupportMailTarget.
 */
#include "app/about_window.h"

#include <QKeyEvent>

namespace vantrel::gui {

QString SupportMailTarget(const std::string& supportMailLink) {
    QString link = QString::fromStdString(supportMailLink);
    // Only a link that holds an @ gets the subject; a web page given as the support link comes
    // back unchanged.
    return link.contains('@') ? link + "?subject=Feedback - Vantrel v2.5" : link;
}

AboutWindow::AboutWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(400, 230), skin::kPanelColour, 30}, "AboutWindow"), app_(app) {
    SetTitleText("Vantrel");
    const QColor light = skin::kCaptionColour;
    MakerLabel = AddLabel("MakerLabel", QRect(24, 30, 352, 18), kMakerNotice, PixelFont("Arial", 11), Qt::white);
    VersionLabel = AddLabel("VersionLabel", QRect(24, 52, 352, 20), app.Text("About", "Version", "Version") + " 2.5",
                            PixelFont("Arial", 12, true), light);
    AddLabel("HomePageCaption", QRect(24, 92, 90, 18), app.Text("About", "Internet", "Internet") + ":",
             PixelFont("Arial", 12), light);
    QString home = QString::fromStdString(app.links.HomePageLink);
    HomePageLink = AddLink("HomePageLink", QPoint(120, 92), home, Qt::yellow, [this] { HomePageClicked(); });
    AddLabel("SupportMailCaption", QRect(24, 120, 90, 18), app.Text("About", "E-mail", "E-mail") + ":", PixelFont("Arial", 12),
             light);
    // Only the text on show loses its scheme: the click reads the stored link again, which needs
    // "mailto:" to reach a mail program.
    QString mail = QString::fromStdString(app.links.SupportMailLink).remove("mailto:");
    SupportMailLink = AddLink("SupportMailLink", QPoint(120, 120), mail, Qt::yellow, [this] { SupportMailClicked(); });
    AddButton("CloseButton", QRect(147, 180, 106, 30), app.Text("Buttons", "Close", "Close"),
              [this] { accept(); });
}

void AboutWindow::HomePageClicked() {
    // Calling an empty std::function throws, so without an opener the click does nothing.
    if (app_.Open) app_.Open(QString::fromStdString(app_.links.HomePageLink));
}

void AboutWindow::SupportMailClicked() {
    if (app_.Open) app_.Open(SupportMailTarget(app_.links.SupportMailLink));
}

}  // namespace vantrel::gui
