/*
 * Creates the Qt application and the window application, runs the event loop only if start-up
 * succeeds, and returns the result of ExitInstance either way.
 */
#include "corvane_window/WindowEntry.h"

#include <memory>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "corvane_core/CTesseractOcrEngine.h"
#include "corvane_window/CWindowApp.h"

extern "C" int corvane_run_window(int argc, char** argv, QStringList* arguments) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));
    // Declared after qapp, so it is destroyed first, while the QApplication still exists.
    CWindowApp app;
    app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
    const bool run = app.InitInstance(*arguments);
    for (QString& argument : *arguments) argument.fill(QChar(u'\0'));
    arguments->clear();
    if (run) QApplication::exec();
    return app.ExitInstance();
}
