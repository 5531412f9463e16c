// What the window tests share: one application on the offscreen platform, mouse events with
// buttons held, and a fixed-size image to draw.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

namespace brasken_test {

// The application object, made on first use (offscreen unless a platform is chosen).
void ensureApp();

// A mouse event sent straight to the widget, with the buttons held during it.
void sendMouse(QWidget* widget, int type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void press(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton);
void moveHeld(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void release(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton);

QImage solidImage(int w, int h, QColor color);

} // namespace brasken_test
