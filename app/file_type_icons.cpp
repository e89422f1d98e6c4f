/*
 * Finds an icon for a file extension by trying one source after another. FileTypeIcon answers two
 * special extensions from the style's stock pictures, then asks ProgramIcon, which has one body
 * for Windows, built on the registry, and one for other systems, built on MIME types and icon
 * themes. A null icon from ProgramIcon means nothing was found, and the choice then falls to a
 * page for the type's group or the application icon.
 */
#include "app/file_type_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

#include "app/skin_painter.h"
#include "results/file_type_groups.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>

#include "platform/paths.h"
#include "app/command_program_path.h"
#endif

namespace vantrel::gui {

// The dot stays in the result: "a.tar.gz" gives ".gz", and "notes." gives ".", the value
// FileTypeIcon tests for a blank document.
QString ExtensionOf(const QString& name) {
    int dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

namespace {

QIcon Stock(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }

QIcon ApplicationIcon() { return QIcon::fromTheme("application-x-executable", Stock(QStyle::SP_DesktopIcon)); }

#ifdef Q_OS_WIN
QIcon ProgramIcon(const QString& extension, const Folders& folders) {
    using platform::RegistryRoot;
    // Two lookups in a row: the extension's key gives the type, and the type's key gives the open
    // command.
    std::string type = ReadRegString(RegistryRoot::ClassesRoot, extension.toStdString(), "");
    if (type.empty()) return {};
    std::string command = ReadRegString(RegistryRoot::ClassesRoot, type + "\\shell\\open\\command", "");
    if (command.empty()) return {};
    std::string program = CommandProgramPath(command, folders);
    if (!platform::FileExists(program)) return {};
    HICON small = nullptr;
    const QString wideProgram = QString::fromStdString(program);
    if (ExtractIconExW(reinterpret_cast<LPCWSTR>(wideProgram.utf16()), 0, nullptr, &small, 1) == 0 || !small)
        return {};
    QIcon icon(QPixmap::fromImage(QImage::fromHICON(small)));
    // fromHICON copied the pixels, so the handle can go; ExtractIconExW leaves destroying it to
    // the caller.
    DestroyIcon(small);
    return icon;
}
#else
// Where the desktop names no icon theme (a bare X server, a window manager
// alone), the first one installed of those most desktops ship.
void UseAnInstalledThemeOnce() {
    static const bool once = [] {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") {
            for (const char* theme : {"Adwaita", "breeze", "oxygen", "gnome", "Papirus", "Tango"})
                for (const QString& folder : QIcon::themeSearchPaths())
                    if (QIcon::themeName().isEmpty() && QFileInfo::exists(folder + "/" + theme + "/index.theme"))
                        QIcon::setThemeName(theme);
        }
        if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("hicolor");
        return true;
    }();
    (void)once;
}

QIcon ProgramIcon(const QString& extension, const Folders&) {
    if (extension.isEmpty()) return {};
    UseAnInstalledThemeOnce();
    static QMimeDatabase mimes;
    // Matching goes by name alone, so no such file has to exist; the "x" turns ".txt" into the
    // file name "x.txt".
    QMimeType type = mimes.mimeTypeForFile("x" + extension, QMimeDatabase::MatchExtension);
    // The default type, application/octet-stream, stands for an unknown extension, so it counts as
    // nothing found and lets FileTypeIcon fall back.
    if (!type.isValid() || type.isDefault()) return {};
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}
#endif

}  // namespace

QIcon FileTypeIcon(const QString& extension, const Folders& folders) {
    if (extension == ".") return Stock(QStyle::SP_FileIcon);
    if (extension == ".Dir") return Stock(QStyle::SP_DirClosedIcon);
    QIcon icon = ProgramIcon(extension, folders);
    if (!icon.isNull()) return icon;
    // Nothing of the system's for it: a page of the colour of its kind.
    const FileTypeGroup group = TypeGroupOf(("x" + extension).toStdString());
    return group == FileTypeGroup::Other ? ApplicationIcon() : QIcon(skin::KindPage(group));
}

}  // namespace vantrel::gui
