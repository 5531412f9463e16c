/*
 * Looks through the text areas on the pages to be output, either for two that overlap or for any
 * area at all. Both checks take their pages from ExistingPages, whose clamping keeps the index
 * pageNo - 1 inside model.pages.
 */
#include "corvane_export/ExportChecks.h"

#include <algorithm>

#include "PageAreas.h"
#include "corvane_res/AppTexts.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace {

GleanerRect Normalized(const GleanerRect& r) {
    return GleanerRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
}

// The one-based pages of the output range that the document has.
PageRange ExistingPages(const Tallowin::CGleanerTemplate& model, int currentPage) {
    const int pageCount = int(model.pages.size());
    PageRange range = ExportPageRange(model.option, pageCount, currentPage);
    range.start = std::max(range.start, 1);
    // On a document of three pages a range of 0 to 9 becomes 1 to 3. Without pages, end is at most
    // 0 and start at least 1, so the callers' loops do not run.
    range.end = std::min(range.end, pageCount);
    return range;
}

} // namespace

namespace ExportChecks {

bool CheckOverlappingAreas(const Tallowin::CGleanerTemplate& model, int currentPage, QString& description) {
    const PageRange range = ExistingPages(model, currentPage);
    for (int pageNo = range.start; pageNo <= range.end; ++pageNo) {
        const QList<CGleanerArea>& areas = model.pages[pageNo - 1].text_areas;
        for (const CGleanerArea& a : areas) {
            for (const CGleanerArea& b : areas) {
                // Areas are told apart by id, which also keeps an area from being compared with
                // itself. Tables may overlap anything.
                if (a.is_table || b.is_table || a.id == b.id) continue;
                if (IntersectRects(Normalized(a.rect), Normalized(b.rect)).IsRectEmpty()) continue;
                description = QString::fromUtf8(CorvaneText::kOverlapDescription).arg(pageNo).arg(a.id).arg(b.id);
                return true;
            }
        }
    }
    return false;
}

// Table areas count here too, unlike in the overlap check.
bool HasTextAreasInOutputRange(const Tallowin::CGleanerTemplate& model, int currentPage) {
    const PageRange range = ExistingPages(model, currentPage);
    for (int pageNo = range.start; pageNo <= range.end; ++pageNo)
        if (!model.pages[pageNo - 1].text_areas.isEmpty()) return true;
    return false;
}

} // namespace ExportChecks
