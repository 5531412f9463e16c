#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace brasken_test {

void ensureApp() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "brasken_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: gtest tests come and go, the application stays.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

void sendMouse(QWidget* widget, int type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::Type(type), QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void moveHeld(QWidget* widget, QPoint pos, Qt::MouseButton button) {
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, button);
}

void release(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

QImage solidImage(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace brasken_test

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {
// CTest runs each test in a process of its own: the application must exist before a test
// builds its widgets.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { brasken_test::ensureApp(); }
};
[[maybe_unused]] ::testing::Environment* const g_application =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
} // namespace
