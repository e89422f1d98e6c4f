#pragma once
// A gate the work's thread passes between units of work: closed while the
// window asks the user whether to skip or stop, so that nothing moves on
// (nor ends) while the question waits for its answer.
#include <condition_variable>
#include <mutex>

namespace vantrel::gui {

class PauseGate {
public:
    void Pause() {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = true;
    }
    void Resume() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            paused_ = false;
        }
        opened_.notify_all();
    }
    // On the work's thread: returns at once when open, else when opened.
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return !paused_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool paused_ = false;
};

}  // namespace vantrel::gui
