// Texts drawn twice at almost the same place (faked bold type) become one bold text.
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

bool CKOLT_Page::MarkOverprintedTexts()
{
    for (auto p = textPositions.begin(); p != textPositions.end(); ++p) {
        auto found = texts.find(p->id);
        // A position without its text ends the pass with false.
        if (found == texts.end())
            return false;
        CKOLT_Text& P = *found->second;
        if (P.HasFlag(KOLT_TEXT_INLINE_AREA | KOLT_FLAG_TAKEN))
            continue;
        // Starting after p tests each pair only once.
        for (auto e = std::next(p); e != textPositions.end(); ++e) {
            auto other = texts.find(e->id);
            if (other == texts.end())
                break;
            CKOLT_Text& E = *other->second;
            if (E.HasFlag(KOLT_FLAG_TAKEN))
                continue;
            const double d = E.FontSize() / 3;
            // Off by more than a third of E's font size in both directions, 4 points at size 12, E
            // ends the search for P, unless P is larger than 60; then the search goes on.
            if (std::fabs(E.RefX() - P.RefX()) > d && std::fabs(E.RefY() - P.RefY()) > d) {
                if (P.FontSize() > 60)
                    continue;
                break;
            }
            if (&E != &P && E.IsOverprintOf(P)) {
                // Bold goes to E when P is the one taken, otherwise to P.
                if (P.HasFlag(KOLT_FLAG_TAKEN))
                    E.run.boldByRendering = true;
                else
                    P.run.boldByRendering = true;
            }
        }
    }
    return true;
}

} // namespace KOLT_ANALYZER
