// Filled rectangles drawn behind paragraphs or texts become their shading.
#include <algorithm>
#include <vector>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// The cheap tests come first, so GetSubpathBoxes runs only for a fill that is not near white and
// has at most 10 path operations, but not exactly 3.
bool IsBackgroundFill(const CKOLT_Graphic& g, const KOLT_Box& reference) {
    const size_t ops = g.path.path.size();
    return KOLT_IsFillPaint(g.path.paintType) && ops <= 10 && ops != 3 && !KOLT_IsNearWhite(g.path.state.fillColor) &&
           g.GetSubpathBoxes(reference);
}

// Overwrites whatever shading was there: when several rectangles fit the same paragraph or text,
// the last one visited wins.
void Shade(CKOLT_Mesh& mesh, const QXCommonNS::QXColor& color) {
    mesh.type = 1;
    mesh.depth = 100;
    mesh.color = color;
    mesh.backColor = color;
}

} // namespace

void CKOLT_Page::ApplyTextBackgrounds() {
    if (graphics.empty() || paraPositions.empty())
        return;
    // The paragraphs in position order with their boxes, up to the first one missing: looked
    // up once, not again for every filled rectangle.
    struct Placed {
        // Borrowed from paragraphs, which this function neither adds to nor removes from, so the
        // pointer holds for the whole run.
        CKOLT_Para* para;
        KOLT_Box box;
    };
    std::vector<Placed> placed;
    placed.reserve(paraPositions.size());
    for (const auto& entry : paraPositions) {
        auto found = paragraphs.find(entry.second.paraId);
        if (found == paragraphs.end() || !found->second)
            break;
        placed.push_back(Placed{found->second.get(), KOLT_NormalizedBox(found->second->GetBox())});
    }
    for (auto& [graphicId, owned] : graphics) {
        if (!owned)
            continue;
        CKOLT_Graphic& G = *owned;
        const KOLT_Box R = KOLT_NormalizedBox(G.GetBox());
        if (!IsBackgroundFill(G, R))
            continue;
        const bool pattern = G.path.state.fillIsPattern;
        const QXCommonNS::QXColor& fill = G.path.state.fillColor;
        const double rw = R.x1 - R.x0, rh = R.y1 - R.y0;

        for (const Placed& p : placed) {
            CKOLT_Para& Q = *p.para;
            if (Q.HasFlag(KOLT_PARA_PLACED_ELSEWHERE))
                continue;
            const KOLT_Box& B = p.box;
            // The rectangle must not be much larger than the paragraph. For one 200 wide and 20
            // high on a page 800 high, it must be under 300 wide and under 80 high: the 60 from
            // three heights is exceeded, but a tenth of the page still allows it.
            if (KOLT_BoxWithin(B, R, 3.6) && rw < 1.5 * (B.x1 - B.x0) && (rh < 3 * (B.y1 - B.y0) || rh < 0.1 * height)) {
                if (!pattern) {
                    Shade(Q.shading, fill);
                    // The flag is not tested in this loop, so one rectangle can shade several
                    // paragraphs.
                    G.flags |= KOLT_FLAG_TAKEN;
                }
                // Leaves even for a pattern fill, which shades nothing. A rectangle that matches
                // the paragraph both ways therefore colours the paragraph and not its texts as
                // well.
                continue;
            }
            if (!KOLT_BoxWithin(R, B, 3.6))
                continue;
            // A rectangle inside the paragraph shades the texts it covers.
            for (int lineId : Q.lineIds) {
                auto line = lines.find(lineId);
                if (line == lines.end() || !line->second)
                    continue;
                for (int textId : line->second->textIds) {
                    auto text = texts.find(textId);
                    if (text == texts.end() || !text->second)
                        continue;
                    CKOLT_Text& t = *text->second;
                    if (KOLT_BoxWithin(t.GetBox(), R, 3.6) && !pattern) {
                        Shade(t.shading.Edit(), fill);
                        G.flags |= KOLT_FLAG_TAKEN;
                    }
                }
            }
        }
    }
}

} // namespace KOLT_ANALYZER
