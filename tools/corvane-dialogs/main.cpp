// Opens the program's dialogs with sample values: with --screenshots DIR each is shown, saved
// as DIR/NAME.png and closed; without it they open one after another. With --pdf FILE a window
// shows the page and area thumbnail panes on that document (areas on its first page).
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_frame/CAboutDlg.h"
#include "corvane_frame/CAnalyzePageDlg.h"
#include "corvane_frame/CBorderProperty.h"
#include "corvane_frame/CColorGallery.h"
#include "corvane_frame/CCheckOverlapTextAreaDlg.h"
#include "corvane_frame/CDlgCheckArea.h"
#include "corvane_frame/CDlgIndexSelect.h"
#include "corvane_frame/CDlgInput.h"
#include "corvane_frame/CDlgOutputText.h"
#include "corvane_frame/CExpPagenoDlg.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CProgressDialog.h"
#include "corvane_frame/CPropertySheet.h"
#include "corvane_frame/CSelectTableDlg.h"
#include "corvane_frame/CPageThumbPane.h"
#include "corvane_frame/CSettingCopyDlg.h"
#include "corvane_frame/CSortThumbPane.h"
#include "corvane_frame/CThumbnailLists.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/MainRibbon.h"
#include "corvane_frame/OptionsSheet.h"
#include "corvane_frame/QtTranslations.h"
#include "gleaner/CGleanerPage.h"
#include "qxrender/PDFDocument.h"
#include "qxtoolkit/PtlPDFDocument.h"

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

// Labels of the sample areas (the window has no text extraction of its own).
class SampleTexts : public CAreaTextSource {
public:
    QString GetAreaText(int, const Tallowin::CGleanerArea& area) override {
        static const char* const labels[] = {"見出し", "本文の段落（左の段）", "本文の段落（右の段）", "脚注"};
        return area.id >= 1 && area.id <= 4 ? QString::fromUtf8(labels[area.id - 1]) : QString();
    }
};

// The main window's two panes on a document: every page in the page pane, four text areas and
// one image area of page 1 in the area pane, the image area moved to second place.
class PanesWindow : public QMainWindow {
public:
    explicit PanesWindow(const QString& path) : m_lists(&m_renderer, m_lock) {
        auto* view = new QWidget(this);
        view->setAutoFillBackground(true);
        view->setBackgroundRole(QPalette::Dark);
        setCentralWidget(view);
        m_pages = new CPageThumbPane(this);
        m_areas = new CSortThumbPane(this);
        addDockWidget(Qt::LeftDockWidgetArea, m_pages);
        addDockWidget(Qt::RightDockWidgetArea, m_areas);
        resizeDocks({m_pages, m_areas}, {280, 170}, Qt::Horizontal);
        resize(1100, 760);
        try {
            QXToolkitNS::PtlParamInput input{QXToolkitNS::PtlParamString(path.toStdU16String())};
            m_toolkit.load(input);
        } catch (const std::exception&) {
            return;
        }
        if (!m_renderer.openDocument(path.toStdString())) return;
        m_lists.SetupPageThumbnails(*m_pages->GetPageThumbWnd(), m_toolkit, {});
        m_pages->GetPageThumbWnd()->SelectThumb(0);

        const QXToolkitNS::PtlSize size = m_toolkit.getPages().get(0).getSize();
        Tallowin::CGleanerPage page;
        page.page_width = int(size.width / 25.4 * 400);
        page.page_height = int(size.height / 25.4 * 400);
        const int w = page.page_width;
        const int h = page.page_height;
        auto area = [](int id, int order, int type, int l, int t, int r, int b) {
            Tallowin::CGleanerArea a;
            a.id = id;
            a.output_order = order;
            a.area_type = type;
            a.rect = Tallowin::GleanerRect(l, t, r, b);
            return a;
        };
        page.text_areas = {area(1, 1, 1, w / 10, h / 10, w * 9 / 10, h / 6), area(2, 3, 0, w / 10, h / 5, w / 2, h / 2),
                           area(3, 4, 0, w / 2, h / 5, w * 9 / 10, h / 2), area(4, 5, 0, w / 10, h * 9 / 10, w * 9 / 10, h * 19 / 20)};
        page.image_areas = {area(1, 2, 7, w / 10, h / 2, w * 9 / 10, h * 17 / 20)};
        m_lists.StartSortThumbThread(*m_areas->GetSortThumbWnd(), 0, page, 400, m_texts);
        m_areas->GetSortThumbWnd()->SelectThumb(1);
    }

    // The thumbnails in view have their pictures.
    bool IsDrawn() const {
        for (CRVThumbnailCtrl* ctrl : {static_cast<CRVThumbnailCtrl*>(m_pages->GetPageThumbWnd()),
                                       static_cast<CRVThumbnailCtrl*>(m_areas->GetSortThumbWnd())}) {
            const CRVThumbDataLst* list = ctrl->GetThumbDataLst();
            if (!list) continue;
            int first = 0, last = 0;
            ctrl->GetShowThumb(first, last);
            for (int i = first; i <= last && i < list->size(); ++i) {
                const auto* area = dynamic_cast<const CRVSortThumbData*>(list->at(i));
                if (!list->at(i)->HasBitmap() && !(area && area->nTextFlag == 1)) return false;
            }
        }
        return true;
    }

private:
    std::mutex m_lock;
    QXToolkitNS::PtlPDFDocument m_toolkit;
    QXRenderNS::PDFDocument m_renderer;
    SampleTexts m_texts;
    CPageThumbPane* m_pages;
    CSortThumbPane* m_areas;
    CThumbnailLists m_lists;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    QString folder;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--screenshots")));
    if (at >= 0 && at + 1 < args.size()) folder = args.at(at + 1);
    const int pdfAt = int(args.indexOf(QStringLiteral("--pdf")));
    const QString pdf = pdfAt >= 0 && pdfAt + 1 < args.size() ? args.at(pdfAt + 1) : QString();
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
             ribbon->SetQuickAccessCommands({Corvane::ID_FILE_OPEN_DOCUMENT, Corvane::ID_FILE_SAVE_INFO,
                                             Corvane::ID_EDIT_UNDO, Corvane::ID_EDIT_REDO});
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

    // The options sheet works on a ribbon's quick-access toolbar.
    CRVRibbonBar optionsRibbon;
    Corvane::CreateRibbon(optionsRibbon, 96);
    optionsRibbon.SetQuickAccessCommands({Corvane::ID_FILE_OPEN_DOCUMENT, Corvane::ID_FILE_SAVE_INFO, Corvane::ID_SAVE_HTML});
    Tallowin::CGleanerOption sheetOptions;
    const Shot sheets[] = {
        {"options-general",
         [&] { return Corvane::CreateOptionsSheet(host, sheetOptions, optionsRibbon, false, QString(), nullptr); }},
        {"options-quick-access",
         [&] {
             CPropertySheet* sheet = Corvane::CreateOptionsSheet(host, sheetOptions, optionsRibbon, true, QString(), nullptr);
             sheet->SetActivePage(1);
             return sheet;
         }},
        {"area-properties",
         [&] {
             static Tallowin::CGleanerArea area;
             area.one_exclude_text = 1;
             area.one_text_point = 20;
             auto* sheet = new CCustomizePropertySheet(host, QStringLiteral("プロパティ"), nullptr, 0);
             sheet->AddPage(new CBorderProperty(host, area));
             return sheet;
         }},
        {"color-gallery",
         [] {
             // The gallery as its popup shows it, the current colour checked.
             auto* gallery = new CColorGallery(Corvane::ID_COLOR_BODY);
             gallery->SetCheckedColor(Corvane::StandardColors().at(7).GetColor());
             return gallery;
         }},
    };

    std::vector<Shot> list(std::begin(shots), std::end(shots));
    list.insert(list.end(), std::begin(sheets), std::end(sheets));
    if (!pdf.isEmpty()) list.push_back({"thumbnail-panes", [&] { return new PanesWindow(pdf); }});

    if (!folder.isEmpty()) QDir().mkpath(folder);
    for (const Shot& shot : list) {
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
            if (auto* panes = dynamic_cast<PanesWindow*>(w)) {
                QElapsedTimer waited;
                waited.start();
                while (!panes->IsDrawn() && waited.elapsed() < 60000) app.processEvents(QEventLoop::AllEvents, 50);
                QEventLoop settle;
                QTimer::singleShot(300, &settle, &QEventLoop::quit);
                settle.exec();
            }
            w->grab().save(QDir(folder).filePath(QString::fromUtf8(shot.name) + QStringLiteral(".png")));
        }
        delete w;
    }
    return 0;
}
