// The one-section page: under the one-section-per-page option the page body becomes a single
// section and every frame floats; and the spacing of the paragraphs of a section's columns.
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

// The body section spans the area inside the margins, and its one column has no members, because
// all frames found through FrameOrder are floated.
bool CKOLT_Page::BuildShapePageSection() {
    std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(width, height);
    contentBox = KOLT_Box{leftMargin, topMargin, width - rightMargin, height - bottomMargin};
    section->SetBox(contentBox);
    section->columnCount = 1;
    section->AddColumn(0, CKOLT_SectionColumn{contentBox, {}});
    EnterSection(std::move(section));
    for (const KOLT_FrameRef& ref : FrameOrder())
        if (CKOLT_TextFrame* frame = FindFrame(ref.id))
            MakeFloating(frame);
    return true;
}

// Changes paragraphs of the page although the section itself is const. The box grows over the
// columns and is handed on through previous, so sections must be measured in order, with the
// counter starting at 1.
void CKOLT_Section::MeasureParagraphSpacing(CKOLT_Page& page, int& counter, KOLT_Box& box, KOLT_Box& previous) const {
    const bool oneSection = page.Options() & KOLT_OPT_ONE_SECTION;
    const bool vertical = page.IsVertical();
    const KOLT_Box s = KOLT_NormalizedBox(GetBox());
    for (const auto& [index, column] : columns) {
        KOLT_ExtendBoxWithin(box, column.box, page.contentBox);
        int taken = 0;
        for (int blockId : column.memberIds) {
            const CKOLT_TextFrame* frame = page.FindFrame(blockId);
            if (!frame || frame->kind == KOLT_FRAME_TABLE)
                continue;
            CKOLT_Para* before = nullptr; // spacing runs within one frame only
            for (int paraId : frame->memberIds) {
                auto it = page.paragraphs.find(paraId);
                if (it == page.paragraphs.end() || !it->second || it->second->HasFlag(KOLT_FLAG_FLOATING))
                    continue;
                CKOLT_Para& A = *it->second;
                const KOLT_Box a = KOLT_NormalizedBox(A.GetBox());
                ++taken;
                // The count restarts with each column, so each column's first paragraph is
                // measured: from the section's top in the first section (top 72, paragraph at 90,
                // space 18), from the previous box in later ones.
                if (taken == 1) {
                    if (oneSection) {
                        A.spaceBefore = 0;
                    } else if (counter == 1) {
                        if (!vertical && a.y0 > s.y0)
                            A.spaceBefore = a.y0 - s.y0;
                        else if (vertical && a.x1 < s.x1)
                            A.spaceBefore = s.x1 - a.x1;
                        A.spaceBefore = std::max(A.spaceBefore, 0.0);
                    } else {
                        A.spaceBefore = vertical ? previous.x0 - a.x1 : a.y0 - previous.y1;
                    }
                } else if (before) {
                    const KOLT_Box o = KOLT_NormalizedBox(before->GetBox());
                    // The gap belongs to the earlier paragraph: one ending at 110 before one
                    // starting at 122 gets 12, and overlapping ones get 0. A frame's last
                    // paragraph keeps the value it had.
                    before->spaceAfter = std::max(vertical ? o.x0 - a.x1 : a.y0 - o.y1, 0.0);
                }
                before = &A;
            }
        }
    }
    previous = box;
    ++counter;
}

} // namespace KOLT_ANALYZER
