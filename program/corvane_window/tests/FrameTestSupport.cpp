/*
 * Gives the window tests one QApplication, a timer that handles modal dialogs, and a host that
 * records messages. Call withModal before the code that opens the dialog, since that call blocks
 * and the timer fires inside its event loop.
 */
#include "FrameTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

namespace frame_test {

void ensureApp() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "corvane_window_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: tests come and go, the application stays.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

void withModal(std::function<void(QDialog*)> with) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Polls every 5 ms; after 3 seconds without a dialog it gives up and with is not called.
        if (!dialog && clock->elapsed() < 3000) return;
        // Stopped before with runs, as another timeout would use the deleted clock.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog) with(dialog);
    });
    timer->start(5);
}

RecordingHost::RecordingHost() { ensureApp(); }

RecordingHost::~RecordingHost() = default;

int RecordingHost::MessageBoxText(QWidget*, const QString& text, int style) {
    messages.append(text);
    styles.append(style);
    return answers.isEmpty() ? Corvane::IDOK : answers.takeFirst();
}

} // namespace frame_test

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
