#pragma once
// Helpers for the window tests: a context of the program over a temporary
// settings folder and chosen drives, and a way to answer the modal boxes
// that a handler opens. They need no Qt Test.
#include <QApplication>
#include <QImage>
#include <cmath>
#include <map>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>

#include <QEventLoop>

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/skinned_window.h"
#include "support/temp_dir.h"

namespace vantrel::gui::test {

// A program context whose settings live in a temporary folder.
class TestContext {
public:
    explicit TestContext(platform::DriveMap drives = {}) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.File("config")));
        app = std::make_unique<AppContext>();
        app->folders = InitFolders();
        app->folders.WritableFolder = dir_.Path().string();
        app->folders.RestoreFolder = dir_.File("Restored Files");
        app->settings = LoadSettings();
        app->session = std::make_unique<RecoverySession>(std::move(drives));
        app->driveList = std::make_unique<DriveListFile>(dir_.File("Drives.txt"));
        app->Open = [this](const QString& target) { opened.push_back(target); };
        app->ChooseFolder = [this](QWidget*, const QString&, const QString&) { return chosenFolder; };
    }
    // Language files are taken from this test's own folder.
    void UseLanguage(int language) {
        app->settings.Language = language;
        app->texts = LanguageFile::ForLanguage(dir_.Path().string(), language);
    }
    std::string File(const std::string& name) const { return dir_.File(name); }

    std::unique_ptr<AppContext> app;
    std::vector<QString> opened;
    QString chosenFolder;

private:
    vantrel::test::TempDir dir_;
};

// Runs each action, in order, on the modal window that is up when it is its
// turn; an action that finds no modal window waits for one.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;
    // An action for the next modal window; with a class name, only for a window of that class.
    struct Step {
        template <class F, class = std::enable_if_t<std::is_invocable_v<F, QWidget*>>>
        Step(F a) : action(std::move(a)) {}
        template <class F>
        Step(const char* w, F a) : window(w), action(std::move(a)) {}
        QString window;
        Action action;
    };
    explicit ModalScript(std::deque<Step> actions) : actions_(std::move(actions)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    bool Done() const { return actions_.empty(); }
    std::vector<QString> seen;  // objectName of each window acted on

private:
    void Tick() {
        if (actions_.empty()) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_) return;
        if (!actions_.front().window.isEmpty() && actions_.front().window != modal->objectName()) return;
        last_ = modal;
        seen.push_back(modal->objectName());
        Action action = std::move(actions_.front().action);
        actions_.pop_front();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QObject::connect(dialog, &QDialog::finished, this, [this, modal] {
                if (last_ == modal) last_ = nullptr;
            });
        // Run outside this tick: the action may open a modal window of its own.
        QTimer::singleShot(0, modal, [action, modal] { action(modal); });
    }
    std::deque<Step> actions_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// A hook for a worker thread (a scan's poll, a restore's file) that, the
// first time ready(value) holds, runs act on the window's thread and holds
// the worker until act has returned: what a user does at that moment
// happens before the worker goes on.
template <class T>
std::function<void(T)> ActOnWindowWhen(QObject* window, std::function<bool(T)> ready, std::function<void()> act) {
    auto state = std::make_shared<std::atomic<int>>(0);  // 0 not yet, 1 acting, 2 done
    return [=](T value) {
        if (state->load() != 0 || !ready(value)) return;
        state->store(1);
        QMetaObject::invokeMethod(window, [=] { act(); state->store(2); }, Qt::QueuedConnection);
        while (state->load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
}

// Start, as the button does; when a scan begins, waits until it has ended
// and the windows it opened are closed.
inline void StartAndWait(MainWindow& main, const AppContext& app) {
    QEventLoop ended;
    QObject::connect(&main, &MainWindow::ScanEnded, &ended, &QEventLoop::quit);
    main.StartClicked();
    if (app.ScanRunning) ended.exec();
}

inline ModalScript::Action Press(const QString& button) {
    return [button](QWidget* w) { static_cast<SkinnedWindow*>(w)->ClickButton(button); };
}

// A key pressed and released on the window, as a person types it. (No Qt
// Test here: the Windows build's Qt has none, and its desktop tests use these
// helpers too.)
inline ModalScript::Action Key(Qt::Key key) {
    return [key](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    };
}

// The captions of the window's buttons that do not fit them: "window/button: text".
inline QStringList CaptionsTooWide(const QWidget& window) {
    QStringList out;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->objectName().endsWith("ButtonLabel") || label->text().isEmpty()) continue;
        const QFontMetrics metrics(label->font());
        if (metrics.horizontalAdvance(label->text()) > label->width() || metrics.height() > label->height())
            out << window.objectName() + "/" + label->objectName() + ": " + label->text();
    }
    return out;
}

// Every text of a window that its control cannot show whole: a label's
// (on its lines, when it wraps), a check box's, each entry of a drop-down
// list (beside its arrow), a field's placeholder, a group box's title. A text
// cut short on purpose ("…") with the whole of it in its tip is not.
inline QStringList TextsClipped(const QWidget& window) {
    QStringList out;
    auto clipped = [&](const QWidget* w, const QString& text, int room, const QFont& font) {
        if (text.isEmpty() || !w->isVisibleTo(&window)) return;
        if (text.endsWith(QChar(0x2026)) && w->toolTip().size() > text.size()) return;
        if (QFontMetrics(font).horizontalAdvance(text) > room)
            out << window.objectName() + "/" + w->objectName() + ": " + text;
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&window) || label->textFormat() == Qt::RichText ||
            label->text().contains('<'))
            continue;
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 100000),
                                                      Qt::TextWordWrap | label->alignment(), label->text());
            if (needed.height() > label->height() + 1 || needed.width() > label->width())
                out << window.objectName() + "/" + label->objectName() + " (" + QString::number(needed.height()) + " > " +
                           QString::number(label->height()) + "): " + label->text();
            continue;
        }
        for (const QString& line : label->text().split('\n')) clipped(label, line, label->width(), label->font());
    }
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        clipped(box, box->text(), box->width() - 22, box->font());
    // A drop-down list but for its arrow (the main window's masks) shows no entry in itself.
    for (const QComboBox* box : window.findChildren<QComboBox*>())
        for (int i = 0; i < box->count() && box->width() > 40; ++i)
            clipped(box, box->itemText(i), box->width() - 28, box->font());
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        clipped(edit, edit->placeholderText(), edit->width() - (edit->isClearButtonEnabled() ? 30 : 10), edit->font());
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        clipped(group, group->title(), group->width() - 16, group->font());
    return out;
}

// WCAG's contrast of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
inline double ContrastRatio(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far the text drawn in a place of a picture stands out from what it
// lies on: the colour most of the place's pixels have is the ground, the
// pixel farthest from it the text's.
inline double ContrastIn(const QImage& picture, QRect place) {
    place = place.intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) ++counts[picture.pixel(x, y) & 0xF0F0F0];
    if (counts.empty()) return 21;
    QRgb ground = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, ground = colour;
    const QColor groundColour(ground | 0x080808);
    double best = 1;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            best = std::max(best, ContrastRatio(groundColour, QColor(picture.pixel(x, y))));
    return best;
}

// Every text of a window, as it is drawn, that stands out less than contrast
// from what it lies on.
inline QStringList TextsOfLowContrast(QWidget& window, double contrast = 4.5) {
    const QImage picture = window.grab().toImage();
    QStringList out;
    auto judge = [&](QWidget* w, const QString& text, QRect place) {
        if (text.trimmed().isEmpty() || !w->isVisibleTo(&window)) return;
        const double found = ContrastIn(picture, QRect(w->mapTo(&window, place.topLeft()), place.size()));
        if (found < contrast)
            out << window.objectName() + "/" + w->objectName() + " (" + QString::number(found, 'f', 2) + "): " + text;
    };
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->pixmap().isNull()) judge(label, label->text(), label->contentsRect());
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) judge(box, box->text(), box->rect().adjusted(20, 0, 0, 0));
    return out;
}

// The first node of the tree with this caption.
inline QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption) return *it;
    return nullptr;
}

// A box's message, without the empty last line it keeps for a link.
inline QString InfoText(QWidget* w) {
    const QString text = w->findChild<QLabel*>("InfoLabel")->text();
    return text.endsWith("\n ") ? text.chopped(2) : text;
}

}  // namespace vantrel::gui::test
