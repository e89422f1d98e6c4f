#pragma once
// FilePreviewPane, the look at a found file before it is restored: a picture
// scaled to fit, the start of a text, or a hex view of the first bytes of
// anything else. The file is read the way the restore reads it, into memory
// only, on a thread of its own; a picture is decoded on another that is never
// waited for (see DecodePreviewPicture); a file that other files have taken
// in part says so above what is shown.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "app/app_context.h"
#include "restore/file_preview_bytes.h"

namespace vantrel::gui {

class FilePreviewPane final : public QWidget {
    Q_OBJECT
public:
    enum class Showing { Nothing, Picture, Text, Hex, Unreadable };

    FilePreviewPane(AppContext& app, QWidget* parent = nullptr);
    ~FilePreviewPane() override;

    // Shows the file after a short pause (a quick walk through the list
    // reads nothing); nullptr empties the pane.
    void Preview(const FoundFile* file);
    const FoundFile* ShownFile() const { return file_; }  // the file previewed, or null
    // Stops a read under way and waits for its thread: before a restore,
    // which reads the same disks.
    void StopReading();

    Showing Shown() const { return shown_; }
    QLabel* Status;
    QLabel* Picture;
    QPlainTextEdit* Text;
    // Runs on the window's thread each time the pane has shown a file (tests wait for it).
    std::function<void()> PreviewShown;

    // The most of a text the pane shows, and of anything else in hex.
    static constexpr size_t kTextBytes = 64 * 1024;
    static constexpr size_t kHexBytes = 4 * 1024;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartReading();
    void Present(uint64_t request, const FilePreviewBytes& bytes, const QImage& image);
    void ShowPicture();

    AppContext& app_;
    QStackedWidget* stack_;
    QTimer pause_;
    const FoundFile* file_ = nullptr;
    uint64_t request_ = 0;  // counts previews asked for: an older read's bytes are dropped
    std::thread reader_;
    std::atomic<bool> stop_{false};
    QImage image_;
    Showing shown_ = Showing::Nothing;
};

}  // namespace vantrel::gui
