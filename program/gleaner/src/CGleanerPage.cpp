/*
 * Gives uniform access to the five area lists of a page, by index or by area type, and builds
 * counting and comparison on it. Loops run from 0 to areaListCount and dereference the result of
 * AreaLists directly, so that constant must not exceed the cases handled there.
 */
#include "gleaner/CGleanerPage.h"

namespace Tallowin {

QList<CGleanerArea>* CGleanerPage::AreaLists(int index) {
    // The cast to const selects the other overload; without it this function would call itself
    // without end.
    return const_cast<QList<CGleanerArea>*>(static_cast<const CGleanerPage*>(this)->AreaLists(index));
}

const QList<CGleanerArea>* CGleanerPage::AreaLists(int index) const {
    switch (index) {
    case 0: return &text_areas;
    case 1: return &image_areas;
    case 2: return &break_areas;
    case 3: return &range_areas;
    case 4: return &exclude_areas;
    default: return nullptr;
    }
}

QList<CGleanerArea>& CGleanerPage::ListForType(int areaType) {
    // Several types share the text list, so they are tested first. A type with no case of its own
    // lands in the range list.
    if (IsTextAreaType(areaType)) return text_areas;
    switch (areaType) {
    case GleanerAreaImage: return image_areas;
    case GleanerAreaBreak: return break_areas;
    case GleanerAreaExclude: return exclude_areas;
    default: return range_areas;
    }
}

int CGleanerPage::AreaCount() const {
    int count = 0;
    for (int i = 0; i < areaListCount; ++i) count += int(AreaLists(i)->size());
    return count;
}

bool CGleanerPage::SameStoredData(const CGleanerPage& o) const {
    if (page_width_mm != o.page_width_mm || page_height_mm != o.page_height_mm || page_width != o.page_width ||
        page_height != o.page_height || page_org_rotate != o.page_org_rotate || page_rotate != o.page_rotate ||
        tate != o.tate || page_offset_x != o.page_offset_x || page_offset_y != o.page_offset_y)
        return false;
    for (int i = 0; i < areaListCount; ++i) {
        // Areas are compared by position, so the same areas in another order count as different.
        // The size test must come first to keep b[k] in range.
        const auto& a = *AreaLists(i);
        const auto& b = *o.AreaLists(i);
        if (a.size() != b.size()) return false;
        for (qsizetype k = 0; k < a.size(); ++k)
            if (!a[k].SameStoredData(b[k])) return false;
    }
    return true;
}

} // namespace Tallowin
