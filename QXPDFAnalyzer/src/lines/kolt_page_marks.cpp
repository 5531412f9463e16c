// Marks on the operators of the page's graphics: an operator that serves as a ruled line or
// border, or as the underline or strike-through of a text, is no figure content.
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// The operator (graphicId, operatorIndex) and its graphic, or nulls.
std::pair<CKOLT_Graphic*, CQXPW_Operator*> FindOperator(KOLT_OwnedMap<CKOLT_Graphic>& graphics, int graphicId,
                                                        int operatorIndex)
{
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

bool CKOLT_Page::MarkSegmentUsed(int graphicId, int operatorIndex)
{
    auto [g, op] = FindOperator(graphics, graphicId, operatorIndex);
    if (!op)
        return false;
    op->pointCount |= KOLT_OP_USED_AS_RULE;
    return true;
}

bool CKOLT_Page::MarkSegmentDecoration(int graphicId, int operatorIndex)
{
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

bool CKOLT_Page::ReleaseSegment(int graphicId, int operatorIndex)
{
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

} // namespace KOLT_ANALYZER
