// The page's elements: their texts, cells and the marks on their graphics' operators (an operator
// that serves as a ruled line or border, or as the underline or strike-through of a text, is no
// figure content).
#include "kolt_page_elements.h"

#include <algorithm>
#include <cmath>

namespace KOLT_ANALYZER {

namespace {

// The operator (graphicId, operatorIndex) and its graphic, or nulls.
std::pair<CKOLT_Graphic*, CQXPW_Operator*> FindOperator(KOLT_OwnedMap<CKOLT_Graphic>& graphics, int graphicId,
                                                        int operatorIndex) {
    if (graphicId < 0 || operatorIndex < 0)
        return {nullptr, nullptr};
    auto it = graphics.find(graphicId);
    if (it == graphics.end() || !it->second)
        return {nullptr, nullptr};
    CKOLT_Graphic& g = *it->second;
    if (static_cast<size_t>(operatorIndex) >= g.path.path.size())
        return {nullptr, nullptr};
    return {&g, &g.path.path[static_cast<size_t>(operatorIndex)]};
}

} // namespace

bool KOLT_PageElements::MarkSegmentUsed(int graphicId, int operatorIndex) {
    auto [g, op] = FindOperator(graphics, graphicId, operatorIndex);
    if (!op)
        return false;
    op->pointCount |= KOLT_OP_USED_AS_RULE;
    return true;
}

bool KOLT_PageElements::MarkSegmentDecoration(int graphicId, int operatorIndex) {
    auto [g, op] = FindOperator(graphics, graphicId, operatorIndex);
    if (!op)
        return false;
    if (op->kind == QXPW_OpRectangle) {
        if (std::fabs(op->x2) > 8 && std::fabs(op->y2) > 8)
            return false; // a box, not a line under or through a text
        g->flags |= KOLT_FLAG_TAKEN;
    }
    op->pointCount |= KOLT_OP_DECORATION;
    return true;
}

bool KOLT_PageElements::ReleaseSegment(int graphicId, int operatorIndex) {
    auto [g, op] = FindOperator(graphics, graphicId, operatorIndex);
    if (!op)
        return false;
    if (op->pointCount & KOLT_OP_DECORATION) {
        op->pointCount &= ~KOLT_OP_USED_AS_RULE;
        return true;
    }
    if (op->pointCount & KOLT_OP_USED_AS_RULE)
        op->pointCount &= 0xFF;
    g->flags &= ~KOLT_FLAG_TAKEN;
    return true;
}

CKOLT_Text* KOLT_PageElements::GetLiveText(int textId) const {
    auto it = texts.find(textId);
    if (it == texts.end() || it->second->HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED))
        return nullptr;
    return it->second.get();
}

int KOLT_PageElements::NextTextId() const {
    if (texts.empty())
        return 0;
    return std::max(static_cast<int>(texts.size()), texts.rbegin()->first + 1);
}

void KOLT_PageElements::RegisterText(std::unique_ptr<CKOLT_Text> text, const KOLT_Box& grow) {
    CKOLT_Text* t = text.get();
    auto [it, inserted] = texts.emplace(t->id, std::move(text));
    if (!inserted)
        return; // an id is never given twice; a clash leaves the page as it was
    serialIndex.emplace(t->serial, t);
    KOLT_ExtendBoxWithin(contentBox, grow, pageBox);
    textPositions.insert(KOLT_Position{t->RefY(), t->RefX(), 0, t->id});
}

CKOLT_Cell* KOLT_PageElements::FindCell(int cellId) const {
    auto key = cellKeys.find(cellId);
    if (key == cellKeys.end())
        return nullptr;
    auto it = cells.find(key->second);
    return it == cells.end() ? nullptr : it->second.get();
}

} // namespace KOLT_ANALYZER
