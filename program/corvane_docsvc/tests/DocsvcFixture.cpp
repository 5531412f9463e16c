/*
 * Opens one PDF twice, in the toolkit and in the renderer, then rebuilds the model's page records
 * from the toolkit's pages, so tests see both sides of the same document.
 */
#include "DocsvcFixture.h"

#include <sstream>

#include "corvane_docsvc/PageRecord.h"

// fontconfig keeps a pattern of poppler's font lookup for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace docsvctest {

void DocumentTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
}

void DocumentTest::TearDown() {
    cache.Clear();
}

void DocumentTest::open(const std::string& pdf, int optRotate, const QString& password) {
    std::istringstream in(pdf);
    tool.SetPassword(password);
    tool.Load(in);
    // A fresh stream, as loading may have read the first to its end.
    std::istringstream again(pdf);
    // A failed assertion leaves only this function: the calling test goes on with the old page
    // records.
    ASSERT_TRUE(renderer.openDocument(again, password.toStdU16String()));
    Tallowin::CGleanerTemplate& t = model();
    t.pages.clear();
    for (int i = 0; i < tool.GetDocument().getPageCount(); ++i)
        t.pages.append(MakePageRecord(tool.GetDocument().getPages().get(i), optRotate));
    const int dpi = t.option.text_dpi;
    // The default page too (the index past the last).
    for (int i = 0; i <= int(t.pages.size()); ++i) pageData(i).SetDisplayDpi(dpi, true);
    host->currentPage = 0;
    host->GetGleanerAppData().doc_open = 1;
}

// Truncates toward zero: 100 points at 96 dpi is 133.3, giving 133.
int DocumentTest::disp(double points) { return int(points / 72.0 * options().text_dpi); }

testsupport::PdfBuilder helvetica() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    return b;
}

} // namespace docsvctest
