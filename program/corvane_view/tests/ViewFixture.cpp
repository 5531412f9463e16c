#include "ViewFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include "gleaner/GleanerGeometry.h"
#include "testsupport/PdfBuilder.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace view_test {

// Does nothing when an application exists. The platform variable has to be set before QApplication
// is constructed, and a value from the environment wins over offscreen.
void ensureApp() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static and not locals of the call.
    static int argc = 1;
    static char name[] = "corvane_view_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: tests come and go, the application stays.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

TestHost::TestHost() { ensureApp(); }

// The lists were built on m_renderer, which is declared after them and would therefore be
// destroyed first. Resetting them here ends them while the renderer still exists.
TestHost::~TestHost() { sortLists.reset(); }

void TestHost::OpenDocument() {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.contents = {"BT /F1 36 Tf 144 680 Td (Corvane) Tj ET "
                              "BT /F1 12 Tf 72 600 Td (A paragraph of body text on the first page.) Tj ET "
                              "0 0 1 RG 2 w 72 200 450 300 re S 72 350 m 522 350 l S 297 200 m 297 500 l S"}});
    pdf.addPage({.contents = {"BT /F1 24 Tf 72 700 Td (Second page) Tj ET"}});
    const auto path = pdf.write(m_dir, "view.pdf");
    ASSERT_TRUE(OpenFile(QString::fromStdString(path.string())));
    // "Corvane" in 36 pt Helvetica, one box per letter, in display units at 400 DPI.
    const QString word = QStringLiteral("Corvane");
    // Seven boxes of 120 units side by side: C spans 800 to 920, o 920 to 1040, the last letter
    // ends at 1640. The text start of 144 pt is 2 inches, so 800 units.
    for (int i = 0; i < word.size(); ++i)
        chars.append({word[i], GleanerRect(800 + i * 120, 800, 800 + (i + 1) * 120, 1000)});
}

// Replaces the pages of tmpl, even when active points elsewhere. If the renderer refuses the file,
// it returns before the page records, open and currentPage change.
bool TestHost::OpenFile(const QString& path) {
    const CSharedRenderer::Drawing renderer = m_renderer.Draw();
    if (!renderer->openDocument(path.toStdString())) return false;
    tmpl.pages.clear();
    for (int i = 0; i < renderer->getPageCount(); ++i) {
        Tallowin::CGleanerPage page;
        // The renderer counts pages from 1, the page list from 0.
        const QXRenderNS::TwipSize size = renderer->getPageSize(i + 1);
        // Twips to whole millimetres, rounded: 11906 twips are 210.009 mm, which gives 210.
        page.page_width_mm = int(size.cx / 1440.0 * 25.4 + 0.5);
        page.page_height_mm = int(size.cy / 1440.0 * 25.4 + 0.5);
        page.SetDisplayDpi(tmpl.option.text_dpi, false);
        tmpl.pages.append(page);
    }
    open = true;
    currentPage = 0;
    return true;
}

// Falls back to the template's default page when the index is out of range, so the reference is
// valid even before a document is open.
Tallowin::CGleanerPage& TestHost::GetCurrentPage() {
    if (currentPage >= 0 && currentPage < active->pages.size()) return active->pages[currentPage];
    return active->default_page;
}

Tallowin::CGleanerPage* TestHost::GetPage(int index) {
    return index >= 0 && index < active->pages.size() ? &active->pages[index] : nullptr;
}

// The history entry is made before the change, so it holds the zoom being left.
void TestHost::SetZoom(int z, bool record) {
    if (record) AddViewHistory();
    zoom = z;
}

void TestHost::SetFitMode(int mode, bool record) {
    if (record) AddViewHistory();
    fitMode = mode;
}

void TestHost::AddViewHistory() { history.AddViewHistory(Tallowin::CViewData(currentPage, zoom, fitMode)); }

// Assigns the fields directly instead of calling SetZoom and SetFitMode, so going back adds no
// history entry of its own.
void TestHost::GoBack() {
    const Tallowin::CViewData state = history.GoBack(Tallowin::CViewData(currentPage, zoom, fitMode));
    currentPage = state.page;
    zoom = state.zoom;
    fitMode = state.fit_mode;
}

void TestHost::GoForward() {
    const Tallowin::CViewData state = history.GoForward();
    currentPage = state.page;
    zoom = state.zoom;
    fitMode = state.fit_mode;
}

// Counts failed drawings too, so a test can see that the view asked even when failRender is set.
bool TestHost::RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) {
    const CSharedRenderer::Drawing renderer = m_renderer.Draw();
    ++renderCalls;
    return !failRender && CorvaneView::RenderPageImage(*renderer, pageIndex, degrees, dpi, clip, image);
}

// Ignores the extraction settings and compares the rectangle with the fixed letter boxes. On other
// pages than the first, or without a view, it succeeds with empty results.
bool TestHost::ExtractAreaText(int, int, int, int, int, const GleanerRect& rect, QString& text,
                               QList<GleanerRect>& boxes) {
    text.clear();
    boxes.clear();
    if (currentPage != 0 || !view) return true;
    const double s = view->GetDisplayScale();
    const Tallowin::CGleanerPage& page = GetCurrentPage();
    for (const TestChar& c : chars) {
        const GleanerRect& r = c.rect;
        // A character counts when it overlaps the rectangle.
        if (r.right <= rect.left || r.left >= rect.right || r.bottom <= rect.top || r.top >= rect.bottom) continue;
        text += c.ch;
        GleanerRect moved = r;
        // The page offset goes into the returned boxes only, after the overlap test, which
        // compares unshifted display units. Scaling comes last and yields view pixels.
        moved.OffsetRect(page.page_offset_x, page.page_offset_y);
        boxes.append(CorvaneView::ScaleRect(moved, s, 1.0));
    }
    return true;
}

bool TestHost::GetAreaText(const CGleanerArea& area, QString& text, QList<GleanerRect>& boxes) {
    return ExtractAreaText(0, 0, 0, 0, 0, area.rect, text, boxes);
}

bool TestHost::GetCheckText(const CGleanerArea& area, QString& text) {
    QList<GleanerRect> boxes;
    return GetAreaText(area, text, boxes);
}

// Writes a yellow bitmap at a tenth of the area's size. A 1000 by 400 area gives 101 by 41 pixels,
// and the added pixel keeps an empty area from giving a null image.
bool TestHost::SaveAreaImage(const CGleanerArea& area, const QString& path) {
    QImage image(area.rect.Width() / 10 + 1, area.rect.Height() / 10 + 1, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return image.save(path, "BMP");
}

QString TestHost::GetTempFilePath(const QString& suffix) {
    // Shared by every host in the process, so names do not repeat even across tests.
    static int counter = 0;
    return QString::fromStdString(m_dir.path().string()) + QStringLiteral("/tmp%1").arg(++counter) + suffix;
}

namespace {
class PlainLabels : public CAreaTextSource {
public:
    QString GetAreaText(int, const CGleanerArea& area) override { return QStringLiteral("area %1").arg(area.id); }
};
} // namespace

void TestHost::ShowSortThumbnails(bool show) {
    // Counted before the pane is checked, so tests without a pane can still verify the calls.
    ++(show ? sortShown : sortHidden);
    if (!sortPane) return;
    if (!sortLists) sortLists = std::make_unique<CThumbnailLists>(m_renderer);
    // Static, so the labels outlive this call for whatever the started lists still do with them.
    static PlainLabels labels;
    if (show)
        sortLists->StartSortThumbThread(*sortPane, currentPage, GetCurrentPage(), active->option.text_dpi, labels);
    else
        sortLists->StopSortThumbThread();
}

// Zero or less plays a cancelled dialog and leaves chosen untouched.
bool TestHost::RunIndexSelect(QWidget*, int, int, int& chosen) {
    if (indexAnswer <= 0) return false;
    chosen = indexAnswer;
    return true;
}

bool TestHost::RunTableSettings(QWidget*, CGleanerArea& area) {
    if (tableColumns.isEmpty()) return false;
    area.table.x = tableColumns;
    return true;
}

bool TestHost::RunCheckArea(QWidget*, const QString& text, QString& edited, int& mode) {
    // Stored before the cancel check, so a test can read the offered text even when the dialog is
    // cancelled.
    checkedText = text;
    if (modeAnswer < 0) return false;
    mode = modeAnswer;
    edited = editedAnswer;
    return true;
}

void ViewTest::SetUp() {
    host = std::make_unique<TestHost>();
    host->OpenDocument();
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    view = new CorvaneView::CCorvaneView(*host, window.get());
    view->setGeometry(0, 0, 800, 600);
    host->view = view;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->RefreshPage();
    QCoreApplication::processEvents();
}

// The view is a child of the window and works on a reference to the host, so the window has to go
// first.
void ViewTest::TearDown() {
    window.reset();
    host.reset();
}

bool ViewTest::waitForPage() {
    return QTest::qWaitFor([this] { return view->IsPageImageReady(); }, kDrawingWaitMs);
}

CGleanerArea ViewTest::makeArea(int type, GleanerRect rect) {
    CGleanerArea area;
    area.area_type = type;
    area.rect = rect;
    return area;
}

void ViewTest::addAreas(const QList<CGleanerArea>& areas) {
    // Iterates over copies, so the numbers given here do not reach the caller's list.
    for (CGleanerArea area : areas) {
        QList<CGleanerArea>& list = page().ListForType(area.area_type);
        // Numbered after those of the page unless the test numbers them itself.
        if (area.id == -1) area.id = int(list.size()) + 1;
        // Text and image areas share one output sequence: after three text areas the first image
        // gets id 1 but output order 4. Other types keep -1.
        if (area.output_order == -1 && (Tallowin::IsTextAreaType(area.area_type) || area.area_type == Tallowin::GleanerAreaImage))
            area.output_order = int(page().text_areas.size() + page().image_areas.size()) + 1;
        list.append(area);
    }
    view->BuildAreaTrackers();
}

QPoint ViewTest::clientOf(int x, int y) const {
    const GleanerRect r = view->Transform().ToClient(GleanerRect(x, y, x, y));
    return QPoint(r.left, r.top);
}

} // namespace view_test

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
