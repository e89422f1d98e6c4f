#pragma once
// Renders every window of the program to PNG files (for the README and for
// review), without a display: the main window with the first partition
// selected, the results of a scan of it, and each small window.
#include <QString>

#include "app/app_context.h"

namespace vantrel::gui {

class MainWindow;
class ResultsWindow;
class ConfirmationBox;

// Writes the pictures into folder; false when a file could not be written.
bool RenderScreenshots(const QString& folder, AppContext& app, MainWindow& main, ResultsWindow& results,
                       ConfirmationBox& confirmation);

}  // namespace vantrel::gui
