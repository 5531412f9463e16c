// Opens the program's dialogs with sample values: with --screenshots DIR each is shown, saved
// as DIR/NAME.png and closed; without it they open one after another.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "frame/CAboutDlg.h"
#include "frame/CAnalyzePageDlg.h"
#include "frame/CCheckOverlapTextAreaDlg.h"
#include "frame/CDlgCheckArea.h"
#include "frame/CDlgIndexSelect.h"
#include "frame/CDlgInput.h"
#include "frame/CDlgOutputText.h"
#include "frame/CExpPagenoDlg.h"
#include "frame/CFrameHost.h"
#include "frame/CProgressDialog.h"
#include "frame/CSelectTableDlg.h"
#include "frame/CSettingCopyDlg.h"
#include "frame/MainRibbon.h"
#include "frame/QtTranslations.h"

namespace {

// A sample page: a heading bar, lines of text and a ruled table.
QImage samplePage(const CRVThumbRequest& r) {
    QImage image(r.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const double w = image.width();
    const double h = image.height();
    p.fillRect(QRectF(w * 0.1, h * 0.08, w * 0.8, h * 0.07), QColor(0x1F, 0x49, 0x7D));
    p.setPen(QColor(0x90, 0x90, 0x90));
    for (int i = 0; i < 6; ++i) p.drawLine(QPointF(w * 0.1, h * (0.22 + i * 0.05)), QPointF(w * (i == 5 ? 0.6 : 0.9), h * (0.22 + i * 0.05)));
    p.setPen(QColor(0x4F, 0x81, 0xBD));
    const QRectF table(w * 0.1, h * 0.58, w * 0.8, h * 0.3);
    p.drawRect(table);
    for (int k = 1; k < 3; ++k) p.drawLine(QPointF(table.left(), table.top() + k * table.height() / 3), QPointF(table.right(), table.top() + k * table.height() / 3));
    p.drawLine(QPointF(table.center().x(), table.top()), QPointF(table.center().x(), table.bottom()));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, w, h * 0.08), Qt::AlignCenter, QString::number(r.page));
    return image;
}

QList<CPageThumbInfo> samplePages(int n) {
    QList<CPageThumbInfo> pages;
    for (int i = 0; i < n; ++i) pages.append({i == 3 ? QSize(100, 70) : QSize(70, 100), 0, 0});
    return pages;
}

struct Shot {
    const char* name;
    std::function<QWidget*()> make;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    QString folder;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--screenshots")));
    if (at >= 0 && at + 1 < args.size()) folder = args.at(at + 1);
    CFrameHost& host = PlainFrameHost();
    Tallowin::CGleanerOption options;
    options.exp_pageno_mode = 2;
    options.exp_pageno_top = 3;
    options.exp_pageno_end = 7;
    Tallowin::CGleanerArea table;
    table.rect = Tallowin::GleanerRect(100, 100, 400, 300);
    table.table.y = {60, 120};
    table.table.x = {100};

    const Shot shots[] = {
        {"main-ribbon",
         [] {
             auto* window = new QMainWindow;
             auto* ribbon = new CRVRibbonBar(window);
             Corvane::CreateRibbon(*ribbon, 96)->setCurrentIndex(3);
             window->setMenuWidget(ribbon);
             auto* status = new CRVStatusBar(window);
             Corvane::CreateStatusBar(*status);
             window->setStatusBar(status);
             window->setCentralWidget(new QWidget(window));
             window->resize(1280, 260);
             return window;
         }},
        {"about", [&] { return new CAboutDlg(host); }},
        {"progress",
         [] {
             auto* dlg = new CProgressDialog(nullptr);
             dlg->SetMessage(QStringLiteral("12 ページを解析して認識"));
             dlg->SetProgress(40);
             return dlg;
         }},
        {"password",
         [] {
             return new CDlgInput(nullptr, QStringLiteral("Corvane"),
                                  QStringLiteral("「報告書2026.pdf」は保護されています。パスワードを入力してください。"),
                                  QStringLiteral("パスワード："), QStringLiteral("secret"));
         }},
        {"area-text",
         [&] {
             return new CDlgCheckArea(host,
                                      QStringLiteral("第1章 はじめに\n本書は PDF 文書から本文、見出し、表、画像を抽出する方法を説明します。"),
                                      QString(), 0);
         }},
        {"area-number", [&] { return new CDlgIndexSelect(host, nullptr, 12, 4, 4); }},
        {"table-settings",
         [&] {
             auto* dlg = new CSelectTableDlg(host);
             dlg->SetArea(table);
             return dlg;
         }},
        {"page-range", [&] { return new CExpPagenoDlg(host, options, 24); }},
        {"text-export",
         [] {
             // A folder of its own with a few files, so the list shows what a user sees.
             static QTemporaryDir dir;
             for (const char* name : {"議事録.txt", "仕様書.txt", "報告書.pdf"}) QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
             auto* dlg = new CDlgOutputText(false, QStringLiteral("*.txt"), dir.filePath(QStringLiteral("報告書.txt")),
                                            QStringLiteral("プレーンテキスト(*.txt)|*.txt||"));
             dlg->m_nEncoding = 2;
             dlg->m_nApplyCsv = 1;
             dlg->resize(820, 480);
             return dlg;
         }},
        {"overlap",
         [&] { return new CCheckOverlapTextAreaDlg(options, OverlapDetailText(3, 2, 5)); }},
        {"analyze-pages",
         [&] {
             auto* dlg = new CAnalyzePageDlg(host, samplePages(14), samplePage);
             dlg->MarkOdd();
             dlg->resize(640, 560);
             return dlg;
         }},
        {"copy-to-pages",
         [&] {
             auto* dlg = new CSettingCopyDlg(host, samplePages(14), 1, samplePage);
             dlg->MarkAll();
             dlg->resize(700, 600);
             return dlg;
         }},
    };

    if (!folder.isEmpty()) QDir().mkpath(folder);
    for (const Shot& shot : shots) {
        QWidget* w = shot.make();
        if (auto* file = qobject_cast<CDlgOutputText*>(w)) {
            // The encoding fields take their values when the dialog runs.
            QTimer::singleShot(folder.isEmpty() ? 0 : 800, file, [file, folder, name = shot.name] {
                if (!folder.isEmpty()) {
                    file->grab().save(QDir(folder).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
                    file->reject();
                }
            });
            file->exec();
            delete w;
            continue;
        }
        w->show();
        if (folder.isEmpty()) {
            while (w->isVisible()) app.processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // Time for the thumbnail workers and the first paint.
            QEventLoop wait;
            QTimer::singleShot(800, &wait, &QEventLoop::quit);
            wait.exec();
            w->grab().save(QDir(folder).filePath(QString::fromUtf8(shot.name) + QStringLiteral(".png")));
        }
        delete w;
    }
    return 0;
}
