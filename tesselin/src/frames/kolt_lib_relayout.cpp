// The second layout pass: when the column analysis took running text out of the flow, the
// page's text structure is rebuilt from its texts and laid out as one column.
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

namespace {

constexpr uint32_t kGraphicInFigure = 0x4; // grouped into a figure by the figure pass

} // namespace

bool CKOLT_Lib::NeedsRelayout() {
    CKOLT_Page& page = m_page;
    for (const auto& [sectionId, section] : page.sections) {
        if (!section || section->columns.size() < 2)
            continue;
        // A real multi-column layout stays as it is.
        const float extent = m_verticalPageSeen ? static_cast<float>(section->x1 - section->x0)
                                                : static_cast<float>(section->y1 - section->y0);
        const float limit = static_cast<float>((m_verticalPageSeen ? page.width : page.height) / 10);
        if (extent > limit)
            return false;
    }
    if (m_relayout || (m_options & KOLT_OPT_ONE_SECTION) || page.pageObjects.empty())
        return false;

    int sum = 0;   // characters of vertical text taken out of the flow
    int total = 0; // characters of marked lines taken out of it
    bool allSmall = true;
    for (const auto& [key, object] : page.pageObjects) {
        if (object.kind == KOLT_PO_TEXTBOX_PARAS) {
            for (int paraId : object.memberIds) {
                auto it = page.paragraphs.find(paraId);
                if (it == page.paragraphs.end() || !it->second)
                    continue;
                const CKOLT_Para& para = *it->second;
                if (para.vertical)
                    sum += para.charCount;
                else if (para.charCount >= 3)
                    allSmall = false;
            }
        } else if (object.kind == KOLT_PO_TEXTBOX_LINE) {
            const auto* line = dynamic_cast<const CKOLT_TextLine*>(object.element);
            if (!line)
                continue;
            // A turned line (a caption set sideways) floats by design.
            if (line->rotation != 0)
                total += line->charCount;
            else if (line->vertical)
                sum += line->charCount;
            else if (line->charCount > 2)
                allSmall = false;
        }
    }
    const bool refused = allSmall && ((sum > 0 && sum > page.directionTally / 10) || (total > 0 && sum == 0));
    return !refused;
}

void CKOLT_Lib::Relayout() {
    CKOLT_Page& page = m_page;
    // Objects of the first layout go: they name its paragraphs, lines, frames and tables. The
    // textbox-area objects name lines too; the frame pass makes them again from the new lines.
    for (auto it = page.pageObjects.begin(); it != page.pageObjects.end();) {
        const int kind = it->second.kind;
        if (kind >= KOLT_PO_TEXTBOX_PARAS && kind <= KOLT_PO_TABLE)
            it = page.pageObjects.erase(it);
        else
            ++it;
    }
    for (auto& [tableId, table] : page.tables)
        if (table)
            table->flags &= ~(KOLT_FLAG_FLOATING | KOLT_TABLE_NESTED);

    static constexpr uint32_t sideFlags[KOLT_PB_COUNT] = {KOLT_PARA_BORDER_LEFT, KOLT_PARA_BORDER_RIGHT,
                                                          KOLT_PARA_BORDER_TOP, KOLT_PARA_BORDER_BOTTOM};
    for (auto& [paraId, para] : page.paragraphs) {
        if (!para)
            continue;
        for (int side = 0; side < KOLT_PB_COUNT; ++side)
            if (para->HasFlag(sideFlags[side]) && para->borderRefs[side].IsSet())
                page.ReleaseSegment(para->borderRefs[side]);
    }
    page.paragraphs.clear();
    page.paraPositions.clear();
    page.excludedLines.clear();
    page.textboxAreaLines.clear();
    page.headerLineIds.clear();
    page.footerLineIds.clear();
    page.lines.clear();
    page.lineState.Clear();
    for (auto& [key, cell] : page.cells)
        if (cell)
            cell->Clear();
    page.sections.clear();
    page.frames.clear();
    page.framePositions.clear();
    page.setAsideFrames.clear();
    page.regions.clear();
    for (auto& [graphicId, graphic] : page.graphics)
        if (graphic)
            graphic->flags &= ~kGraphicInFigure;
    constexpr uint32_t keptAndTaken = KOLT_TEXT_KEEP | KOLT_FLAG_TAKEN;
    for (auto& [textId, text] : page.texts)
        if (text && (text->flags & keptAndTaken) == keptAndTaken)
            text->flags &= ~keptAndTaken;

    if (!page.texts.empty()) {
        page.OrderTexts(true);
        if (!(m_options & (KOLT_OPT_TEXT_ONLY | KOLT_OPT_NO_TEXT_IN_FIGURES))) {
            BeginStage(KOLT_PageStage::MarkTextInRegions);
            page.ClearFigureRegions();
            page.MarkTextInRegions();
        }
        BeginStage(KOLT_PageStage::AssignTextsToCells);
        page.AssignTextsToCells();
    }
    page.BuildCellParagraphs();
    // The figures are grouped again from nothing.
    BeginStage(KOLT_PageStage::GroupFigures);
    page.ClearFigureRegions();
    page.GroupFigures();
    BuildLinesParagraphsAndFrames();
    page.BuildSectionsFromBlocks();
}

} // namespace KOLT_ANALYZER
