// What the page view's tests share: the application on the offscreen platform, a host over a
// generated two-page PDF with its own undo list and view history, and a view in a window.
#pragma once

#include <memory>
#include <mutex>

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "corvane_frame/CThumbnailLists.h"
#include "gleaner/CGleanerTemplate.h"
#include "gleaner/CUndoHistory.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "qxrender/PDFDocument.h"
#include "testsupport/TempDir.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"

namespace view_test {

void ensureApp();

// A character of the page's text, display units.
struct TestChar {
    QChar ch;
    Tallowin::GleanerRect rect;
};

class TestHost : public CViewHost {
public:
    TestHost();
    ~TestHost() override;

    // Opens the generated document: two A4 pages, the first with a title, a paragraph and a
    // ruled box; areas none.
    void OpenDocument();
    // Opens a PDF file with one page record per page; false when the renderer refuses it.
    bool OpenFile(const QString& path);

    bool IsDocumentOpen() const override { return open; }
    int GetPageCount() const override { return int(active->pages.size()); }
    int GetCurrentPageIndex() const override { return open ? currentPage : -1; }
    Tallowin::CGleanerPage& GetCurrentPage() override;
    Tallowin::CGleanerOption& GetOptions() override { return active->option; }
    Tallowin::COLORREF GetAreaTypeColor(int index) override { return active->color.GetColor(index); }
    Tallowin::CGleanerPage* GetPage(int index) override;
    void SetModified(bool m) override { modified = m; }
    int GetScreenDpi() const override { return screenDpi; }
    int GetZoom() const override { return zoom; }
    void SetZoom(int z, bool record) override;
    int GetFitMode() const override { return fitMode; }
    void SetFitMode(int mode, bool record) override;
    int GetToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    bool IsSpaceHeld() const override { return spaceHeld; }
    Tallowin::CDataDiff* AddUndoRecord() override { return undo.AddUndoRecord(); }
    bool CanUndo() const override { return undo.CanUndo(); }
    bool CanRedo() const override { return undo.CanRedo(); }
    bool Undo() override { return undo.Undo(GetCurrentPage(), *active); }
    bool Redo() override { return undo.Redo(GetCurrentPage(), *active); }
    void AddViewHistory() override;
    bool CanGoBack() const override { return history.CanGoBack(); }
    bool CanGoForward() const override { return history.CanGoForward(); }
    void GoBack() override;
    void GoForward() override;
    bool RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) override;
    bool GetAreaText(const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes) override;
    bool ExtractAreaText(int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes) override;
    bool GetCheckText(const Tallowin::CGleanerArea& area, QString& text) override;
    bool SaveAreaImage(const Tallowin::CGleanerArea& area, const QString& path) override;
    QString GetTempFilePath(const QString& suffix) override;
    void ClearPageCache() override { ++pageCacheClears; }
    void ShowSortThumbnails(bool show) override;
    bool RunIndexSelect(QWidget*, int last, int current, int& chosen) override;
    bool RunTableSettings(QWidget*, Tallowin::CGleanerArea& area) override;
    bool RunCheckArea(QWidget*, const QString& text, QString& edited, int& mode) override;

    Tallowin::CGleanerTemplate tmpl;
    // The template the view works on: tmpl, or an open document's.
    Tallowin::CGleanerTemplate* active = &tmpl;
    Tallowin::CUndoList undo;
    Tallowin::CViewHistory history;
    bool open = false;
    int currentPage = 0;
    int screenDpi = 96;
    int zoom = 100;
    int fitMode = 0;
    int toolMode = 2;
    bool spaceHeld = false;
    bool modified = false;
    int pageCacheClears = 0;
    int renderCalls = 0;
    // Every drawing of a page fails.
    bool failRender = false;
    // The characters of the first page; view pixels come from the view's scale.
    QList<TestChar> chars;
    CorvaneView::CCorvaneView* view = nullptr;
    // Answers of the dialogs: the number chosen (0: cancel), table grids, the text check.
    int indexAnswer = 0;
    QList<float> tableColumns;
    QString checkedText;
    QString editedAnswer;
    int modeAnswer = -1;
    // The area pane of manual output order, when a test sets one, and how often it was shown
    // and hidden.
    CKTSortThumbWnd* sortPane = nullptr;
    std::unique_ptr<CThumbnailLists> sortLists;
    int sortShown = 0;
    int sortHidden = 0;

private:
    CSharedRenderer m_renderer{true};
    testsupport::TempDir m_dir;
};

// How long a test waits for the view's background drawing. Generous, because a loaded machine
// under the sanitizers can take seconds for a large page; a test that passes never waits it out.
inline constexpr int kDrawingWaitMs = 60000;

// A view of 800 × 600 pixels in a shown window over a host with the generated document open.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Waits until the current page's image is drawn.
    bool waitForPage();
    // An area of a type; addAreas numbers it unless the test does.
    Tallowin::CGleanerArea makeArea(int type, Tallowin::GleanerRect rect);
    // Adds areas to the current page (ids and output orders after those there) and rebuilds
    // the trackers.
    void addAreas(const QList<Tallowin::CGleanerArea>& areas);
    // Client point of a display-unit point.
    QPoint clientOf(int x, int y) const;
    Tallowin::CGleanerPage& page() { return host->GetCurrentPage(); }
    QWidget* viewport() const { return view->viewport(); }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<QWidget> window;
    CorvaneView::CCorvaneView* view = nullptr;
};

} // namespace view_test
