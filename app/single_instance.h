#pragma once
// One instance per user. A second start hands over to the first, which comes
// to the front (restored if minimised), and ends within about half a second.
// Windows: the main window is found by its title " Vantrel" and sent the
// registered message "VantrelRestore" with 1152. Linux: a local socket named
// after the user.
#include <QObject>
#include <functional>
#include <memory>

namespace vantrel::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // True when another instance runs and was asked to come to the front.
    static bool HandOverToRunningInstance();

    // Listens for later starts; wake runs in the first instance when one comes.
    explicit SingleInstance(std::function<void()> wake);
    ~SingleInstance() override;

private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
};

}  // namespace vantrel::gui
