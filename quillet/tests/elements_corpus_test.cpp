// The element operations over real pages: every element measured (boxes, quadrilaterals, glyph
// boxes of every text item), every text item of two glyphs or more split in the middle, and the
// page written back and read again with the same text.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditText.h"
#include "ElementsFixture.h"
#include "testsupport/CorpusManifest.h"

using namespace QXPDFEditNS;
using namespace elements_test;

namespace {

// Keeps the run short: only the first two pages of each file are measured.
constexpr int kPagesPerFile = 2;

// Files of the corpus that open without a password.
std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const testsupport::CorpusFile& f : testsupport::ReadCorpusManifest())
        if (!f.hasFeature("encrypted-user")) files.push_back(f.path);
    return files;
}

// Visits every element, descending into containers and forms.
void visit(QXPDFEditContent& content, const std::function<void(QXPDFEditElement&)>& f, int depth = 0) {
    // The page is depth 0, so nine levels are visited. The limit also ends the walk when a form
    // draws itself, directly or through another form.
    if (depth > 8) return;
    for (int i = 0; i < content.getElementCount(); ++i) {
        auto e = content.getElement(i);
        // Runs before the descent, so a container or form is seen ahead of its content. The count
        // is read again on each pass of the loop.
        f(*e);
        if (e->getType() == QXPDFEditObject::MCContainer) {
            // The cast is valid only because the type was checked first. A container or form whose
            // content comes back null is still visited itself, just not entered.
            if (auto nested = static_cast<QXPDFEditMCContainer*>(e.get())->getContent()) visit(*nested, f, depth + 1);
        } else if (e->getType() == QXPDFEditObject::Form) {
            if (auto nested = static_cast<QXPDFEditForm*>(e.get())->getContent(0xFFFFFFFFu)) visit(*nested, f, depth + 1);
        }
    }
}

icu::UnicodeString pageText(QXPDFEditContent& content) {
    icu::UnicodeString all;
    visit(content, [&](QXPDFEditElement& e) {
        if (e.getType() != QXPDFEditObject::Text) return;
        auto& text = static_cast<QXPDFEditText&>(e);
        // Joined in visiting order with no separator between items. Splitting an item therefore
        // leaves the string unchanged, which is what allows a comparison before and after.
        for (int i = 0; i < text.getItemCount(); ++i) all += text.getItem(i)->getText();
    });
    return all;
}

// Where every glyph of every text item with a font stands on the page.
std::vector<QXCommonNS::QXTransMatrix> glyphPlaces(QXPDFEditContent& content) {
    // Glyphs are known only by their position in this list, so two lists can be compared only if
    // both walks meet the glyphs in the same order.
    std::vector<QXCommonNS::QXTransMatrix> out;
    visit(content, [&](QXPDFEditElement& e) {
        if (e.getType() != QXPDFEditObject::Text) return;
        auto& text = static_cast<QXPDFEditText&>(e);
        for (int i = 0; i < text.getItemCount(); ++i) {
            auto item = text.getItem(i);
            if (!item->getFont()) continue;
            for (int c = 0; c < item->getNumChars(); ++c) out.push_back(item->getTextMatrixAtChar(c, true));
        }
    });
    return out;
}

} // namespace

TEST(ElementsCorpus, MeasuredSplitAndWrittenBack) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int pages = 0, items = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // Declared before doc and so destroyed after it; beginMemory is given just a pointer and a
        // length.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
        // A file that does not open is passed over quietly. The totals at the end catch a run in
        // which too many were.
        if (doc->beginMemory(bytes.data(), bytes.size()) != 0) continue;
        for (int n = 1; n <= std::min(kPagesPerFile, doc->getPageCount()); ++n) {
            SCOPED_TRACE(file.string() + " page " + std::to_string(n));
            QXPtr<QXPDFEditPage> edit(new QXPDFEditPage(doc, doc->getPage(n)));
            auto content = edit->getContent(0xFFFFFFFFu);
            if (!content) continue;
            ++pages;
            // Both snapshots must be taken before the visit below, which splits items in place.
            const icu::UnicodeString before = pageText(*content);
            const auto placesBefore = glyphPlaces(*content);
            visit(*content, [&](QXPDFEditElement& e) {
                const auto box = e.getBBox(true);
                EXPECT_FALSE(std::isnan(box.x0) || std::isnan(box.y1));
                // The result is dropped: this and the other bare calls below only show that
                // measuring real content runs through.
                e.getQuadPoint(false);
                if (e.getType() != QXPDFEditObject::Text) return;
                auto& text = static_cast<QXPDFEditText&>(e);
                for (int i = 0; i < text.getItemCount(); ++i) {
                    auto item = text.getItem(i);
                    const int chars = item->getNumChars();
                    if (!item->getTextState() || !item->getFont()) continue;
                    // Long items are measured for their first 64 glyphs only, to bound the time.
                    for (int c = 0; c < chars && c < 64; ++c) item->getQuadPointAtChar(c, true);
                    item->getQuadPoint(true);
                    item->getFontSize();
                    // Five glyphs split at 2 become items of 2 and 3. The extra ++i steps over the
                    // new second half, which would otherwise be halved again. The items total
                    // counts successful splits, not items.
                    if (chars >= 2 && item->split(chars / 2)) ++i, ++items;
                }
            });
            edit->setContent(content.get());
            auto again = edit->getContent(0xFFFFFFFFu);
            // A failed ASSERT leaves the whole test, so the remaining files are not tried.
            ASSERT_TRUE(again);
            EXPECT_EQ(pageText(*again), before);
            const auto placesAfter = glyphPlaces(*again);
            // The loop below indexes both lists with one counter, so unequal sizes must stop here.
            ASSERT_EQ(placesAfter.size(), placesBefore.size());
            int moved = 0;
            for (size_t g = 0; g < placesBefore.size(); ++g) {
                // The tolerance is 0.001 up to an x of 100 and then grows with it, for example
                // 0.005 at x = 500. The same value serves for y.
                const double tolerance = 1e-3 * std::max(1.0, std::abs(double(placesBefore[g].e)) / 100);
                // Only the positions e and f are compared; a change in scale or rotation alone
                // would not be counted.
                if (std::abs(placesAfter[g].e - placesBefore[g].e) > tolerance ||
                    std::abs(placesAfter[g].f - placesBefore[g].f) > tolerance)
                    ++moved;
            }
            // Counting first gives one failure per page instead of one per glyph.
            EXPECT_EQ(moved, 0);
        }
    }
    // Guards against passing on an almost empty run. At two pages per file, more than 20 pages
    // takes at least 11 readable files.
    EXPECT_GT(pages, 20);
    EXPECT_GT(items, 100);
}
