// Every corpus file that opens renders its first page, as it is and with its text left out,
// and its page sizes are the same before and after the first drawing.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "qxrender/PDFDocument.h"
#include "testsupport/CorpusManifest.h"

using namespace QXRenderNS;

TEST(RenderCorpus, FirstPagesRenderWithAndWithoutText) {
    const auto files = testsupport::ReadCorpusManifest();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int rendered = 0;
    for (const testsupport::CorpusFile& f : files) {
        const std::string& name = f.name;
        SCOPED_TRACE(name);
        PDFDocument doc;
        if (!doc.openDocument(f.path.string(), std::u16string(f.userPassword.begin(), f.userPassword.end()))) {
            EXPECT_TRUE(name.rfind("bad-", 0) == 0);
            continue;
        }
        if (doc.getPageCount() < 1) continue;
        // Sizes are read from the file until the first drawing and from poppler's pages after
        // it: both must agree, or clips measured before would land elsewhere on the drawing.
        std::vector<TwipSize> before;
        for (int page = 1; page <= doc.getPageCount(); ++page) before.push_back(doc.getPageSize(page));
        const TwipSize size = doc.getPageSize(1);
        const TwipRect whole{0, 0, size.cx, size.cy};
        for (int mode = 0; mode < 2; ++mode) {
            doc.setHideText(mode == 1);
            std::ostringstream out;
            EXPECT_TRUE(doc.makePngPage(1, 24, "100%", 0, ColorGray, whole, out)) << mode;
        }
        for (int page = 1; page <= doc.getPageCount(); ++page) {
            const TwipSize drawn = doc.getPageSize(page);
            EXPECT_EQ(before[page - 1].cx, drawn.cx) << page;
            EXPECT_EQ(before[page - 1].cy, drawn.cy) << page;
        }
        ++rendered;
    }
    EXPECT_GT(rendered, 75);
}
