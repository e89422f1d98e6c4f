#pragma once
// OptionsWindow: "Show all files" and the restore folder.
#include <QCheckBox>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class OptionsWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    OptionsWindow(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < ShowAllFilesCheck->y(); }

    QCheckBox* ShowAllFilesCheck;
    QLabel* CheckLabel;
    QLabel* RestoreFolderLabel;
    QLineEdit* RestoreFolderEdit;
    void BrowseClicked();  // browse
    void ApplyClicked();  // Apply
    void CloseClicked() { reject(); }

protected:
    void showEvent(QShowEvent* event) override;  // fills the controls from the settings

private:
    AppContext& app_;
};

// Makes folder the restore folder, and keeps it in the settings for the next start.
void KeepRestoreFolder(AppContext& app, const std::string& folder);

}  // namespace vantrel::gui
