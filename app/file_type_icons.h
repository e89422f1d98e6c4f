#pragma once
// The 16 x 16 icon of a file type, by the extension of a file name: a blank
// document for a name ending in a dot, a folder for ".Dir", and otherwise the
// icon of the program that opens the type (Windows: the registry's open
// command; Linux: the MIME database and the icon theme), or an application
// icon when nothing is known.
#include <QIcon>
#include <QString>

#include "settings/settings.h"

namespace vantrel::gui {

// The extension of a name: from its last dot to the end, or "" without a dot.
QString ExtensionOf(const QString& name);
QIcon FileTypeIcon(const QString& extension, const Folders& folders);

}  // namespace vantrel::gui
