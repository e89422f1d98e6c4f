#pragma once
// One instance per user. A second start hands over to the first, which comes
// to the front (restored if minimised) and takes the disk images the second
// was given, and ends within about half a second. Windows: the main window is
// found by its title " Vantrel", sent the images' paths (WM_COPYDATA, marked
// 1152) and the registered message "VantrelRestore" with 1152. Linux: a local
// socket in the user's runtime folder, "1152" and a path a line.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // True when another instance runs and was asked to come to the front
    // and to add the images (absolute paths).
    static bool HandOverToRunningInstance(const QStringList& images = {});

    // Listens for later starts; wake runs in the first instance when one
    // comes, with the images it was given.
    explicit SingleInstance(std::function<void(const QStringList& images)> wake);
    ~SingleInstance() override;

private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
};

}  // namespace vantrel::gui
