// Every PDF of the shared corpus opens (with its password when it has one) and every operator
// of every page and form is read with fonts and text, or the file is refused with an error code.
#include <gtest/gtest.h>

#include <fstream>

#include "qxpdf/QXPDFLib.h"
#include "testsupport/CorpusManifest.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

// Totals for the whole corpus. One instance goes by reference through each page and each nested
// form, so shown counts show-text operators inside forms too, not glyphs.
struct Walk {
    long operators = 0;
    long shown = 0;
    long forms = 0;
    long images = 0;
};

// Reads a content to its end and throws the results away; reading them without a crash is the
// test. It keeps no depth count of its own: a branch stops where getForm or beginContent gives
// null, or when the operators run out.
void walk(QXPDFPage& page, QXPDFContent& content, Walk& w) {
    while (auto op = content.nextOperator(OC_All)) {
        ++w.operators;
        (void)content.getGraphicState()->getFillColor()->getRGB();
        (void)content.getTextState().getTextMatrix();
        // The conversion gives null when the operator is of another kind, which is what lets this
        // chain pick the branch.
        if (auto show = QXPtr<QXPDFOperatorShowText>(op)) {
            icu::UnicodeString text;
            std::vector<int> counts;
            show->getUnicodeString(text, &counts);
            (void)show->getGlyphPositions();
            if (show->getFont()) {
                auto d = show->getFont()->getDescriptor();
                (void)show->getFont()->isVertical();
            }
            ++w.shown;
        } else if (auto form = QXPtr<QXPDFOperatorXObjectForm>(op)) {
            ++w.forms;
            auto f = form->getForm();
            if (f) {
                // The form gets a content of its own with the enclosing one as parent, so the
                // outer loop carries on where it stood. f stays in scope and keeps the form alive
                // during the inner walk.
                auto inner = page.beginContent(f.get(), &content);
                if (inner) walk(page, *inner, w);
            }
        } else if (auto image = QXPtr<QXPDFOperatorXObjectImage>(op)) {
            ++w.images;
            // The result of the read is not checked, so an image whose data cannot be had does not
            // fail the test.
            QXPDFBuffer data;
            image->getResultStream(data);
        } else if (auto inlineData = QXPtr<QXPDFOperatorInlineImageData>(op)) {
            QXPDFBuffer data;
            inlineData->getResultStream(data);
        }
    }
}

} // namespace

TEST(QXPDFCorpus, EveryFileOpensOrFailsCleanlyAndAllContentReads) {
    const auto corpus = testsupport::ReadCorpusManifest();
    if (corpus.empty()) GTEST_SKIP() << "no corpus at " << testsupport::CorpusFolder();
    int files = 0, opened = 0;
    Walk total;
    for (const testsupport::CorpusFile& f : corpus) {
        ++files;
        // Declared before the document and so destroyed after it, which keeps the stream alive for
        // any later read.
        std::ifstream in(f.path, std::ios::binary);
        QXPtr<QXPDF> pdf(new QXPDF());
        int r = pdf->begin(in);
        // The password is tried only when the manifest marks the file as encrypted. An unmarked
        // file that asks for one keeps this code and counts as refused.
        if (r == QXPDF_ERR_PASSWORD_NEEDED && f.encrypted) r = pdf->setPassword(icu::UnicodeString::fromUTF8(f.userPassword));
        if (r != QXPDF_OK) {
            EXPECT_NE(r, QXPDF_ERR_INTERNAL) << f.path;
            continue;
        }
        ++opened;
        (void)pdf->getPDFVersion();
        (void)pdf->getDocumentInfo();
        // Follows first children only, from the root down one branch; siblings are not visited.
        for (auto item = pdf->getDocumentOutline(); item; item = item->getFirstChild()) (void)item->getTitle();
        for (int n = 1; n <= pdf->getPageCount(); ++n) {
            auto page = pdf->getPage(n);
            ASSERT_TRUE(page);
            QXPDFRect box;
            page->getCropBox(box);
            auto content = page->beginContent();
            walk(*page, *content, total);
        }
    }
    EXPECT_GT(files, 0);
    // Integer division: with 9 files the bound is 4, so at least 5 must open. This and the next
    // check keep the test from passing when nearly everything is refused or no text is found.
    EXPECT_GT(opened, files / 2);
    EXPECT_GT(total.shown, 1000);
    std::printf("corpus: %d files, %d opened, %ld operators, %ld shown, %ld forms, %ld images\n", files, opened,
                total.operators, total.shown, total.forms, total.images);
}
