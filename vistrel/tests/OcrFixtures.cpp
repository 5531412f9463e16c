/*
 * Makes scanned test pages and reads back what was written over them. scan builds a one-page PDF
 * with text, renders it and turns or skews the pixels; scanImage, addScanPage and imageOnlyPdf
 * wrap such pixels as PDF pages without text of their own. On the other side, textLayer and
 * strokes open a finished PDF and list its text items and straight lines, and layerText and
 * charRecall reduce these to a score against the expected text. Input that can't be opened or
 * rendered yields an empty result rather than an error, so tests should check for emptiness.
 */
#include "OcrFixtures.h"

#include <map>
#include <sstream>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditPathItem.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "qxrender/PDFDocument.h"
#include "testsupport/PdfBuilder.h"

// Fontconfig keeps part of the configuration it parses to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace ocrtest {

using QXCommonNS::QXPtr;

// Builds the page, renders it and then applies the quarter turns and the skew in that order, as a
// page lying crooked on a scanner would be.
QXOCRNS::OcrImage scan(const ScannedPage& page) {
    testsupport::PdfBuilder pdf;
    std::string show;
    // Centres the line roughly: a height of 90 and a font size of 24 give 45 - 8 = 37 points from
    // the bottom.
    const double baseline = page.height / 2 - page.fontSize / 3;
    if (page.script == Script::Latin) {
        pdf.addFont("F1", testsupport::TrueTypeFont{});
        show = "BT /F1 " + std::to_string(page.fontSize) + " Tf 18 " + std::to_string(baseline) + " Td " +
               testsupport::pdfLiteral(page.text) + " Tj ET";
    } else {
        // Japanese text is written as codes of the font file, so the widths and the ToUnicode map
        // of the same encoding have to go with it.
        const auto encoded = testsupport::encodeIdentity(testsupport::japaneseFontPath(), page.text);
        const bool vertical = page.script == Script::JapaneseVertical;
        testsupport::CidFont font;
        font.encoding = vertical ? "Identity-V" : "Identity-H";
        font.widths = encoded.widths;
        font.toUnicode = encoded.toUnicode;
        pdf.addFont("F1", font);
        // A column starts in the middle of the width, 18 points below the top, and runs down; a
        // line starts 18 points from the left.
        const std::string at = vertical ? std::to_string(page.width / 2) + " " + std::to_string(page.height - 18)
                                        : "18 " + std::to_string(baseline);
        show = "BT /F1 " + std::to_string(page.fontSize) + " Tf " + at + " Td " + encoded.pdf() + " Tj ET";
    }
    pdf.addPage({.mediaBox = testsupport::Rect{0, 0, page.width, page.height}, .contents = {show + " " + page.drawing}});
    auto image = scan(pdf.bytes(), page.dpi);
    // A failed rendering is returned as it is, before any turning.
    if (image.empty()) return image;
    if (page.quarterTurns) image = image.rotatedQuarters(page.quarterTurns);
    if (page.skew != 0) image = image.rotated(page.skew);
    // Set last, so that the result carries the scan's resolution whether or not it was turned.
    image.setResolution(page.dpi);
    return image;
}

// Renders page 1 alone; a failure to open or render gives an empty image.
QXOCRNS::OcrImage scan(const std::string& pdf, int dpi) {
    std::istringstream in(pdf);
    QXRenderNS::PDFDocument renderer;
    QXRenderNS::RasterImage raster;
    if (!renderer.openDocument(in) || !renderer.renderPage(1, dpi, "", nullptr, raster)) return {};
    return QXOCRNS::OcrImage::fromArgb32(raster.pixels.data(), raster.width, raster.height, raster.stride, dpi);
}

// Writes one byte per pixel, row by row from the top and without padding, which is the layout of
// an 8-bit grey image.
testsupport::Ref scanImage(testsupport::PdfBuilder& pdf, const QXOCRNS::OcrImage& s) {
    std::string samples;
    samples.reserve(static_cast<size_t>(s.width()) * s.height());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) samples += static_cast<char>(s.pixel(x, y));
    testsupport::Image image{.width = s.width(), .height = s.height(), .colorSpace = testsupport::ColorSpace::DeviceGray, .samples = samples};
    return pdf.image(image);
}

void addScanPage(testsupport::PdfBuilder& pdf, const QXOCRNS::OcrImage& s, int dpi, std::optional<long long> rotate) {
    // Numbered by the page about to be added: the first page draws Im1, the second Im2.
    const std::string name = "Im" + std::to_string(pdf.pageCount() + 1);
    const testsupport::Ref ref = scanImage(pdf, s);
    // Pixels to points: 750 pixels at 150 dpi make 360 points. The same two numbers are the page
    // box and the image's scale, so the image covers the page exactly.
    const double w = s.width() * 72.0 / dpi, h = s.height() * 72.0 / dpi;
    testsupport::Resources resources;
    resources.xobject(name, ref);
    pdf.addPage({.mediaBox = testsupport::Rect{0, 0, w, h},
                 .rotate = rotate,
                 .contents = {"q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " 0 0 cm /" + name + " Do Q"},
                 .resources = resources});
}

std::string imageOnlyPdf(const std::vector<QXOCRNS::OcrImage>& scans, int dpi, const std::vector<int>& rotations) {
    testsupport::PdfBuilder pdf;
    for (size_t i = 0; i < scans.size(); ++i) {
        std::optional<long long> rotate;
        // Pages past the end of the list get no /Rotate at all, which is not the same as a /Rotate
        // of 0.
        if (i < rotations.size()) rotate = rotations[i];
        addScanPage(pdf, scans[i], dpi, rotate);
    }
    return pdf.bytes();
}

// Lists the items of the text elements directly in the page's content; it doesn't descend into
// other elements such as forms. An unreadable PDF and a page without text both give an empty list.
std::vector<LayerWord> textLayer(const std::string& bytes, int page) {
    std::vector<LayerWord> words;
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    if (doc->beginMemory(bytes.data(), bytes.size()) != 0) return words;
    QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(page)));
    QXPtr<QXPDFEditNS::QXPDFEditContent> content = edit->getContent(0xFFFFFFFFu);
    if (!content) return words;
    for (int i = 0; i < content->getElementCount(); ++i) {
        auto e = content->getElement(i);
        if (!e || e->getType() != QXPDFEditNS::QXPDFEditObject::Text) continue;
        auto& text = static_cast<QXPDFEditNS::QXPDFEditText&>(*e);
        for (int j = 0; j < text.getItemCount(); ++j) {
            auto item = text.getItem(j);
            if (!item) continue;
            LayerWord w;
            w.text = item->getText();
            w.box = item->getBBox(false);
            // Puts the corners in order, so that callers can compare x0 with x1 whichever way the
            // text's matrix runs.
            w.box.normalize();
            words.push_back(w);
        }
    }
    return words;
}

std::vector<Stroke> strokes(const std::string& bytes, int page) {
    std::vector<Stroke> out;
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    if (doc->beginMemory(bytes.data(), bytes.size()) != 0) return out;
    QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(page)));
    QXPtr<QXPDFEditNS::QXPDFEditContent> content = edit->getContent(0xFFFFFFFFu);
    if (!content) return out;
    for (int i = 0; i < content->getElementCount(); ++i) {
        auto e = content->getElement(i);
        if (!e || e->getType() != QXPDFEditNS::QXPDFEditObject::Path) continue;
        auto& path = static_cast<QXPDFEditNS::QXPDFEditPath&>(*e);
        // Rectangles, longer paths and filled ones are passed over, so a table rule counts here
        // when it is drawn as a single stroked segment.
        if (path.getItemCount() != 2 || path.getPaintOp() != QXPDFEditNS::PaintStroke) continue;
        auto from = path.getItem(0), to = path.getItem(1);
        if (!from || !to || from->getType() != QXPDFEditNS::MoveTo || to->getType() != QXPDFEditNS::LineTo) continue;
        const auto a = from->getPoint(), b = to->getPoint();
        out.push_back(Stroke{a.x, a.y, b.x, b.y});
    }
    return out;
}

std::string layerText(const std::string& pdf, int page) {
    std::string all;
    // toUTF8String appends to its argument, so the words collect in content order.
    for (const auto& w : textLayer(pdf, page)) w.text.toUTF8String(all);
    return all;
}

// Compares how often each character occurs and ignores order: "aab" against "ba" finds 2 of 3,
// about 0.67. Extra characters in the result cost nothing.
double charRecall(const std::string& expected, const std::string& got) {
    const icu::UnicodeString e = icu::UnicodeString::fromUTF8(expected), g = icu::UnicodeString::fromUTF8(got);
    std::map<UChar32, int> have;
    // Steps by code points, so that a character outside the basic plane counts once.
    for (int32_t i = 0; i < g.length(); i = g.moveIndex32(i, 1)) ++have[g.char32At(i)];
    int total = 0, found = 0;
    for (int32_t i = 0; i < e.length(); i = e.moveIndex32(i, 1)) {
        const UChar32 c = e.char32At(i);
        if (c == ' ') continue;
        ++total;
        if (have[c] > 0) {
            // Each character found is used up, so one in the result can't answer for two expected.
            --have[c];
            ++found;
        }
    }
    // With nothing expected the share is 1, which also avoids dividing by zero.
    return total ? static_cast<double>(found) / total : 1.0;
}

} // namespace ocrtest
