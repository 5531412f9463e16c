// Underlines and strike-throughs: a ruled segment under or through a text becomes the text's
// border and leaves the figure content.
#include <algorithm>
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

// Looks through the rules of the text's own direction, marks the segment that fits and sets a
// border type; a nearby table edge can cancel that type again. Width and colour then come from the
// marked path, and the box goes to decorationBoxes. rules, tables and graphics must be filled
// before the call.
void CKOLT_Page::DetectTextDecorations(CKOLT_Text& T) {
    if (!T.vertical && IsVertical())
        return;
    const double x1 = T.x0, y1 = T.y0, x2 = T.x1, y2 = T.y1;
    const double c = T.FontSize();
    const KOLT_RuleLine* taken = nullptr;
    double left = 0, right = 0, top = 0, bottom = 0; // the text's extent with its ends pulled in

    if (!T.vertical) {
        left = x1 + 0.15 * std::fabs(x2 - x1);
        // Measured from the left already moved: 100 to 200 becomes 115 to 187.25.
        right = x2 - 0.15 * std::fabs(x2 - left);
        top = y1;
        bottom = y2;
        for (const KOLT_RuleLine& line : rules.horizontal) {
            const double y = line.position;
            // Stopping here relies on the horizontal rules being in ascending position.
            if (y > y2 + c)
                break;
            // With c = 10 and a box from 100 to 110, y must lie between 102 and 113.5; a rule
            // taken above 106.5 strikes through, a lower one underlines. It may end just under 5
            // short of right.
            const bool under = y1 + 0.2 * c < y && y < y2 + 0.35 * c && line.start < left && right < line.end + 5;
            if (under && MarkSegmentDecoration(line.graphicId, line.operatorIndex)) {
                taken = &line;
                break;
            }
        }
        if (!taken)
            return;
        (taken->position < y2 - 0.35 * c ? T.strikeBorder : T.underlineBorder).Edit().type = KOLT_BORDER_SINGLE;
    } else {
        top = y1 + 0.15 * std::fabs(y2 - y1);
        bottom = y2 - 0.15 * std::fabs(top - y2);
        left = x1;
        right = x2;
        const bool narrow = T.charCount >= 1 && c > 0 && T.Width() / c / T.charCount < 0.5;
        bool anySet = false;
        for (const KOLT_RuleLine& line : rules.vertical) {
            const double x = line.position, s = line.start, e = line.end;
            // Along the text, the rule either covers nearly the whole extent or only has to start
            // within 3.6 of it, wherever it ends.
            const bool beside = x >= x1 && x <= x2 + 0.35 * c &&
                                ((s < top + 3.6 && bottom - e < 5) || (s > top - 3.6 && s < bottom + 3.6));
            if (!beside)
                continue;
            const double d = std::fabs(x - x2);
            if (d == 0.5 * c && !narrow) {
                if (!anySet)
                    continue; // neither side of the text: not a decoration of it
            } else {
                (d <= 0.5 * c ? T.underlineBorder : T.strikeBorder).Edit().type = KOLT_BORDER_SINGLE;
                anySet = true;
            }
            // The border type is set before this call, so it stays when the segment is refused and
            // the search goes on.
            if (MarkSegmentDecoration(line.graphicId, line.operatorIndex)) {
                taken = &line;
                break;
            }
        }
        if (!taken && !anySet)
            return;
    }

    // A line along a table's edge is the table's ruling, not the text's.
    for (const auto& [tableId, table] : tables) {
        if (!table)
            continue;
        if (table->x0 <= left && table->x1 >= right &&
            (std::fabs(table->y0 - bottom) < 6 || std::fabs(table->y1 - top) < 6)) {
            // With both types at none, the test further down returns before a box is recorded.
            for (CKOLT_Border* border : {T.strikeBorder.Held(), T.underlineBorder.Held()})
                if (border)
                    border->type = KOLT_BORDER_NONE;
            break;
        }
    }

    if (taken) {
        auto g = graphics.find(taken->graphicId);
        if (g != graphics.end() && g->second) {
            const CQXPW_Graphic& path = g->second->path;
            const double width = std::max(path.state.lineWidth, 1.0);
            const QXCommonNS::QXColor& color =
                KOLT_IsFillPaint(path.paintType) ? path.state.fillColor : path.state.strokeColor;
            // Both borders get the same width and colour; their types tell which one applies.
            for (CKOLT_Border* border : {&T.strikeBorder.Edit(), &T.underlineBorder.Edit()}) {
                border->width = width;
                border->color = color;
            }
        }
    }

    if (T.strikeBorder->type != KOLT_BORDER_SINGLE && T.underlineBorder->type != KOLT_BORDER_SINGLE)
        return;
    const KOLT_Box box{x1, y1, x2, y2 + 1.2 * c};
    if (!decorationBoxes.empty()) {
        KOLT_Box& last = decorationBoxes.back();
        // Only the newest box is compared, so a decoration is extended only when its texts come
        // one after another.
        if (std::fabs(last.y0 - box.y0) < 3.6 && std::fabs(last.y1 - box.y1) < 3.6 && std::fabs(last.x1 - box.x0) < 3.6) {
            last.x1 = x2; // the same decoration goes on along the line
            return;
        }
    }
    decorationBoxes.push_back(box);
}

} // namespace KOLT_ANALYZER
