/*
 * Answers questions about one area: whether its type is text, which text point applies, and
 * whether two areas hold equal stored data.
 */
#include "gleaner/CGleanerArea.h"

#include "gleaner/CGleanerOption.h"

namespace Tallowin {

bool IsTextAreaType(int areaType) { return areaType >= GleanerAreaNormal && areaType <= GleanerAreaHeader6; }

int CGleanerArea::GetTextPoint(const CGleanerOption& option) const {
    // With one_exclude_text 0, all_exclude_text on and all_text_point 8, the result is 8; with
    // one_exclude_text 2 it is 0.
    switch (one_exclude_text) {
    case 0: return option.all_exclude_text ? option.all_text_point : 0;
    case 1: return one_text_point;
    default: return 0;
    }
}

// A newly stored field must be added here, or areas differing only in it count as equal.
bool CGleanerArea::SameStoredData(const CGleanerArea& o) const {
    return id == o.id && output_order == o.output_order && area_type == o.area_type &&
           image_type == o.image_type && save_text == o.save_text && rect == o.rect &&
           one_exclude_text == o.one_exclude_text && one_text_point == o.one_text_point &&
           same_text_omit_ratio == o.same_text_omit_ratio && text_overlap_ratio == o.text_overlap_ratio &&
           text_exclude_ratio == o.text_exclude_ratio && tate == o.tate && runs == o.runs &&
           table == o.table && text_ocr == o.text_ocr && is_table == o.is_table && is_break == o.is_break &&
           use_edited_text == o.use_edited_text && edited_text == o.edited_text;
}

} // namespace Tallowin
