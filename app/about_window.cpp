#include "app/about_window.h"

#include <QKeyEvent>

namespace vantrel::gui {

QString SupportMailTarget(const std::string& supportMailLink) {
    QString link = QString::fromStdString(supportMailLink);
    return link.contains('@') ? link + "?subject=Feedback - Vantrel v2.5" : link;
}

TForm2a::TForm2a(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(400, 230), QColor(87, 131, 201), 30}, "TForm2a"), app_(app) {
    SetActionTitle("Vantrel");
    const QColor light(158, 205, 255);
    ProduceLabel = AddLabel("ProduceLabel", QRect(24, 30, 352, 18), kMakerNotice, PixelFont("Arial", 11), Qt::white);
    VersionLabel = AddLabel("VersionLabel", QRect(24, 52, 352, 20), app.Text("About", "Version", "Version") + " 2.5",
                            PixelFont("Arial", 12, true), light);
    AddLabel("InternetLabel1", QRect(24, 92, 90, 18), app.Text("About", "Internet", "Internet") + ":",
             PixelFont("Arial", 12), light);
    QString home = QString::fromStdString(app.links.HomePageLink);
    InternetLabel2 = AddLink("InternetLabel2", QPoint(120, 92), home, Qt::yellow, [this] { InternetLabel2Click(); });
    AddLabel("MailLabel1", QRect(24, 120, 90, 18), app.Text("About", "E-mail", "E-mail") + ":", PixelFont("Arial", 12),
             light);
    QString mail = QString::fromStdString(app.links.SupportMailLink).remove("mailto:");
    MailLabel2 = AddLink("MailLabel2", QPoint(120, 120), mail, Qt::yellow, [this] { MailLabel2Click(); });
    AddButton("Button1", QRect(147, 180, 106, 30), app.Text("Buttons", "Close", "Close"), QRect(157, 188, 85, 14),
              [this] { accept(); });
}

void TForm2a::InternetLabel2Click() {
    if (app_.Open) app_.Open(QString::fromStdString(app_.links.HomePageLink));
}

void TForm2a::MailLabel2Click() {
    if (app_.Open) app_.Open(SupportMailTarget(app_.links.SupportMailLink));
}

}  // namespace vantrel::gui
