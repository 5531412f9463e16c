// Opens the input as a PDF and reads everything a page walker would: every operator of every
// page and form, with the text of shown strings, glyph positions, colours and image data.
#include <cstddef>
#include <cstdint>

#include "qxpdf/QXPDFLib.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

// The budget is passed by reference, so the operators of nested forms count against the same total
// as the page's. The fetch that finds the end costs one too: a stream of 10 operators takes 11.
// Once it runs out, it drops below zero and every enclosing call stops at its next test.
void walk(QXPDFPage& page, QXPDFContent& content, long& budget) {
    while (budget-- > 0) {
        auto op = content.nextOperator(OC_All);
        if (!op) break;
        (void)op->serialize();
        // Converting to a narrower operator pointer gives null for another kind of operator, so
        // the chain takes at most one branch.
        if (auto show = QXPtr<QXPDFOperatorShowText>(op)) {
            icu::UnicodeString text;
            std::vector<int> counts;
            show->getUnicodeString(text, &counts);
            (void)show->getGlyphPositions();
            if (auto font = show->getFont()) {
                std::string bytes;
                font->makeObjectString(text, bytes);
                float w1, vx, vy;
                font->getVerticalMetrics(0, w1, vx, vy);
            }
        } else if (auto form = QXPtr<QXPDFOperatorXObjectForm>(op)) {
            if (auto f = form->getForm()) {
                // The form's content is begun with the current content as its parent, and a null
                // result skips the form.
                if (auto inner = page.beginContent(f.get(), &content)) walk(page, *inner, budget);
            }
        } else if (auto image = QXPtr<QXPDFOperatorXObjectImage>(op)) {
            QXPDFBuffer data;
            image->getResultStream(data);
        } else if (auto inlineData = QXPtr<QXPDFOperatorInlineImageData>(op)) {
            QXPDFBuffer data;
            inlineData->getResultStream(data);
        }
        (void)content.getGraphicState()->getFillColor()->getRGB();
        (void)content.getPath().size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXPtr<QXPDF> pdf(new QXPDF());
    if (pdf->beginMemory(data, size) != QXPDF_OK) return 0;
    (void)pdf->getPDFVersion();
    (void)pdf->isContentCopyingAllowed();
    int items = 0;
    // Goes down through first children and, at each level, along the following siblings, whose own
    // children are not visited. Both loops share the count, so links that form a cycle still end
    // at 1000.
    for (auto item = pdf->getDocumentOutline(); item && items < 1000; item = item->getFirstChild(), ++items) {
        (void)item->getTitle();
        for (auto next = item->getNext(); next && items < 1000; next = next->getNext(), ++items) (void)next->getTitle();
    }
    if (auto files = pdf->getNameTree(QXPDFName(QXPDFNameEnum::EmbeddedFiles))) (void)files->getCount();
    long budget = 200000; // operators per input, to keep each run short
    // Pages draw on one budget: if page 1 uses 150000, the remaining pages share 50000.
    for (int n = 1; n <= pdf->getPageCount() && n <= 50 && budget > 0; ++n) {
        auto page = pdf->getPage(n);
        QXPDFRect box;
        page->getCropBox(box);
        page->getArtBox(box);
        auto content = page->beginContent();
        walk(*page, *content, budget);
    }
    return 0;
}
