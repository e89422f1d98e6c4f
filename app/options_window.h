#pragma once
// OptionsWindow: "Show all files", the restore folder, and the language of
// the windows (taken at the next start: the windows keep the words they were
// made with, and the window says so).
#include <QCheckBox>
#include <QComboBox>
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
    QLabel* LanguageLabel;
    QComboBox* LanguageBox;  // the five languages, in the order of the "Language" setting, each by its own name
    void BrowseClicked();  // browse
    void ApplyClicked();  // Apply
    void CloseClicked() { reject(); }
    // After Apply with another language chosen: what to tell the user, in that language.
    QString LanguageNote;

protected:
    void showEvent(QShowEvent* event) override;  // fills the controls from the settings

private:
    AppContext& app_;
};

// Makes folder the restore folder, and keeps it in the settings for the next start.
void KeepRestoreFolder(AppContext& app, const std::string& folder);

}  // namespace vantrel::gui
