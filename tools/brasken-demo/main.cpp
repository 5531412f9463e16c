// brasken-demo [--tab N] [--keytips] [--screenshot FILE]
#include <QApplication>
#include <QTimer>

#include "DemoWindow.h"
#include "brasken/CRVVistaTheme.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(new CRVVistaTheme);
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    QApplication::setFont(font);
    DemoWindow window;
    window.resize(1280, 800);
    window.show();
    const QStringList args = app.arguments();
    const int tab = int(args.indexOf(QStringLiteral("--tab")));
    window.ShowTab(tab >= 0 && tab + 1 < args.size() ? args.at(tab + 1).toInt() : 0, args.contains(QStringLiteral("--keytips")));
    const int at = int(args.indexOf(QStringLiteral("--screenshot")));
    if (at >= 0 && at + 1 < args.size()) {
        const QString path = args.at(at + 1);
        // Long enough for the worker to draw the pages in view.
        QTimer::singleShot(1500, &window, [&window, path] {
            const bool ok = window.grab().save(path);
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
