// Helpers for walker tests: open a built PDF, walk a page, keep copies of the records.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <pathwen/QXPDFExplorer.h>
#include <testsupport/PdfBuilder.h>

namespace PathwenTest {

// Everything LoadContents handed out on one page, in order.
struct PageWalk {
    std::vector<int> results; // every LoadContents result, the final 0 included
    std::vector<CQXPW_Text> texts;
    std::vector<CQXPW_Graphic> graphics;
    std::vector<CQXPW_Image> images;
    std::vector<std::string> imageBytes;
};

// A document in a walker session of its own for the length of a test; closed at the end.
class OpenPdf {
public:
    explicit OpenPdf(const std::string& bytes) : m_in(bytes) { result = x.OpenPdfFile(m_in, flags, 0); }
    explicit OpenPdf(const testsupport::PdfBuilder& pdf) : OpenPdf(pdf.bytes()) {}
    ~OpenPdf() { x.ClosePdfFile(); }
    OpenPdf(const OpenPdf&) = delete;
    OpenPdf& operator=(const OpenPdf&) = delete;

    PageWalk walk(int page = 1, unsigned mask = QXPDFExplorer::DefaultContentMask, int box = QXPW_CropBox) {
        PageWalk w;
        x.SetTargetBoxType(box);
        EXPECT_EQ(x.BeginPage(page), 0);
        for (int guard = 0; guard < 100000; ++guard) {
            const int r = x.LoadContents(mask);
            w.results.push_back(r);
            if (r == QXPW_ContentEnd) break;
            if (r == QXPW_ContentText) w.texts.push_back(*x.GetText());
            if (r == QXPW_ContentGraphic) w.graphics.push_back(*x.GetGraphic());
            if (r == QXPW_ContentImage) {
                const CQXPW_Image& im = *x.GetImage();
                w.images.push_back(im);
                w.imageBytes.emplace_back(reinterpret_cast<const char*>(im.data), im.data ? im.dataSize : 0);
                w.images.back().data = nullptr;
            }
        }
        x.EndPage();
        return w;
    }

    QXPDFExplorerSession session;
    QXPDFExplorer x{session};
    int result = -1;
    int flags = 0;

private:
    std::istringstream m_in;
};

// A one-page A4 document with Helvetica as /F1 and the given content.
inline testsupport::PdfBuilder onePage(const std::string& content, testsupport::Page page = {}) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    page.contents = {content};
    pdf.addPage(std::move(page));
    return pdf;
}

inline std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace PathwenTest
