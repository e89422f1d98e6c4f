/*
 * Assembles the one AppContext the windows share and gives it its links to the desktop: an opener
 * and two choosers, kept as std::function members so that a caller can replace them. The caller
 * owns the result, and the windows hold references to it, so it must outlive them.
 */
#include "app/app_context.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "platform/drive_opener.h"
#include "platform/paths.h"

namespace vantrel::gui {

QString AppContext::Text(const char* section, const char* key, const char* fallback) const {
    return QString::fromStdString(texts.LangText(section, key, fallback));
}

std::unique_ptr<AppContext> MakeAppContext(platform::DriveMap drives) {
    auto app = std::make_unique<AppContext>();
    app->folders = InitFolders();
    app->settings = LoadSettings();
    // Needs both steps above: the resource folder says where to look, the Language setting what to
    // look for.
    app->texts = LanguageFile::ForLanguage(app->folders.ResourceFolder, app->settings.Language);
    app->session = std::make_unique<RecoverySession>(std::move(drives));
    app->DriveOpener = platform::DriveOpenerCommand();
    app->driveList =
        std::make_unique<DriveListFile>(platform::JoinPath(app->folders.WritableFolder, kDriveListFileName));
    app->Open = [](const QString& target) {
        // "mailto:" has no "//", so it is tested by itself. Anything else is taken as a path:
        // parsed as a URL, the "C:" of "C:\Files" would pass for a scheme.
        QUrl url = target.contains("://") || target.startsWith("mailto:") ? QUrl(target) : QUrl::fromLocalFile(target);
        QDesktopServices::openUrl(url);
    };
    app->ChooseFolder = [](QWidget* parent, const QString& title, const QString& initial) {
        return QFileDialog::getExistingDirectory(parent, title, initial);
    };
    app->ChooseFile = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    return app;
}

}  // namespace vantrel::gui
