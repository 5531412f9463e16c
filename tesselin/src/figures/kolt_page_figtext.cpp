// Texts that belong to a figure (labels of a chart, words inside a drawing) are marked so
// that line and paragraph building leave them to the figure.
#include <algorithm>
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

constexpr double kLargestFigureText = 25; // pt: larger texts are headings, never figure labels

// Whether text T directly continues text P on its line (P not yet in a figure): a word that
// runs on from a text outside the region is not the region's.
bool Continues(const CKOLT_Text& T, const CKOLT_Text* P) {
    if (!P || P->HasFlag(KOLT_TEXT_KEEP))
        return false;
    const KOLT_Box t = KOLT_NormalizedBox(T.GetBox());
    const KOLT_Box p = KOLT_NormalizedBox(P->GetBox());
    if (P->vertical)
        return std::fabs(t.y0 - p.y1) < 3.6 && std::fabs(t.x1 - p.x1) < 3.6;
    return std::fabs(t.x0 - p.x1) < 3.6 && std::fabs(t.y1 - p.y1) < 3.6;
}

// Whether the object drawn just before or after a text is a figure graphic inside the region
// while the text lies within the region widened by 20 pt.
bool NearFigureGraphic(const CKOLT_Obj* neighbour, const KOLT_Box& text, const CKOLT_FigureRegion& R) {
    if (!neighbour || neighbour->kind != KOLT_KIND_GRAPHIC || !neighbour->HasFlag(KOLT_GRAPHIC_IN_FIGURE) ||
        !KOLT_BoxWithin(KOLT_NormalizedBox(neighbour->GetBox()), R.box, 3.6))
        return false;
    const KOLT_Box wide{std::max(R.box.x0 - 20, 0.0), std::max(R.box.y0 - 20, 0.0), R.box.x1 + 20, R.box.y1 + 20};
    return KOLT_BoxWithin(text, wide, 3.6);
}

} // namespace

void CKOLT_Page::MarkTextInRegions() {
    if (figureRegions.empty())
        return;
    const CKOLT_Text* P = nullptr;
    for (auto& [id, text] : texts) {
        CKOLT_Text* T = text.get();
        if (!T)
            continue;
        const CKOLT_Text* previous = P;
        P = T;
        // A text already taken (an overprint) stays as it is.
        if (T->HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED) || T->FontSize() > kLargestFigureText)
            continue;
        const KOLT_Box box = KOLT_NormalizedBox(T->GetBox());
        for (const auto& [number, R] : figureRegions) {
            if (KOLT_BoxWithin(box, R.box, 3.6) && !Continues(*T, previous)) {
                T->flags |= KOLT_TEXT_IN_FIGURE;
                break;
            }
        }
    }
}

void CKOLT_Page::MarkTextsInSmallRegions() {
    const CKOLT_Text* P = nullptr;
    for (auto& [id, text] : texts) {
        CKOLT_Text* T = text.get();
        if (!T || T->flags != 0)
            continue;
        const CKOLT_Text* previous = P;
        P = T;
        KOLT_Box box = KOLT_NormalizedBox(T->GetBox());
        KOLT_Box test = box;
        // The test box leaves out a margin of the text's box, so that a label touching the
        // drawing's edge still counts as inside.
        const double w = box.x1 - box.x0, h = box.y1 - box.y0;
        if (w > 5 && h > 5) {
            const double dx = std::min(5.0, w / 2), dy = std::min(5.0, h / 2);
            test = KOLT_Box{box.x0 + dx, box.y0 + dy, box.x1 - dx, box.y1 - dy};
        }
        const bool continues = Continues(*T, previous);
        // A text drawn first or last on the page is no label among a figure's drawings.
        const auto before = serialIndex.find(T->serial - 1);
        const auto after = serialIndex.find(T->serial + 1);
        const bool between = before != serialIndex.end() && after != serialIndex.end();
        for (const auto& [number, R] : figureRegions) {
            if (!R.IsSmall() || R.Width() < 3.6 || R.Height() < 3.6)
                continue;
            if (!between)
                break;
            bool inside = KOLT_BoxWithin(test, R.box, 3.6) && !continues;
            if (!inside && R.manyTexts)
                inside = NearFigureGraphic(before->second, box, R) || NearFigureGraphic(after->second, box, R);
            if (inside && T->FontSize() <= kLargestFigureText && (T->charCount <= 12 || T->narrowCount > 0) &&
                R.MemberCount() >= 4) {
                T->flags |= KOLT_TEXT_IN_FIGURE;
                break;
            }
        }
    }
}

} // namespace KOLT_ANALYZER
