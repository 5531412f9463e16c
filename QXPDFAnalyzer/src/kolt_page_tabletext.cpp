// Texts into table cells: every text lying in a table goes to the smallest live cell that
// holds it; rotated texts are only counted against their table. Then every live cell makes
// its own lines and paragraphs of them.
#include <algorithm>
#include <cmath>

#include "kolt_page.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

namespace {

constexpr char16_t kDownTriangle = 0x25BC;

using SizeMap = KOLT_PointMap<CKOLT_Cell*>;

// Returns false when the text lies in no table or no cell fits, and true when a cell took it. With
// no sizes to try, a text inside a table also counts as handled.
bool AssignTextToCell(CKOLT_Page& page, CKOLT_Text& T, const SizeMap& sizes)
{
    const KOLT_Box tb = T.GetBox();
    // The text box shrinks by 32% on each side, so a text 100 wide is tested by its middle 36
    // units.
    const double g = 0.32 * std::fabs(tb.x1 - tb.x0);
    const double l = 0.32 * std::fabs(tb.y0 - tb.y1);
    const KOLT_Box inner{tb.x0 + g, tb.y0 + l, tb.x1 - g, tb.y1 - l};
    const bool inTable = std::any_of(page.tables.begin(), page.tables.end(),
                                     [&](const auto& t) { return KOLT_BoxWithin(inner, t.second->GetBox(), 3.6); });
    if (!inTable)
        return false;
    if (sizes.empty())
        return true;
    for (const auto& [size, cell] : sizes) {
        if (!cell->HasFlag(KOLT_CELL_IN_ROW) || cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        KOLT_Box cb;
        // The first cell of a merge is matched by the box it had before merging; cells in other
        // merge states take no text here.
        if (cell->mergeState == KOLT_MERGE_FIRST)
            cb = cell->preMergeBox;
        else if (cell->mergeState == KOLT_MERGE_NONE)
            cb = cell->OrderedBox();
        else
            continue;
        // Each side may miss the shrunken box by less than g or l. For a text from 0 to 100, g is
        // 32 and inner runs from 32 to 68, so the cell must start before 64 and end after 36.
        if (cb.x0 - inner.x0 < g && cb.y0 - inner.y0 < l && inner.x1 - cb.x1 < g && inner.y1 - cb.y1 < l) {
            cell->AddText(T.id, T);
            return true;
        }
    }
    return false;
}

} // namespace

void CKOLT_Page::AssignTextsToCells()
{
    SizeMap sizes;
    for (auto& [key, cell] : cells) {
        if (cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        double w = std::fabs(cell->x1 - cell->x0), h = std::fabs(cell->y1 - cell->y0);
        // Equal sizes are told apart by growing the key; a NaN-free key always ends up new.
        for (int tries = 0; tries < 100000 && !sizes.insert(KOLT_Point{w, h}, cell.get()).second; ++tries) {
            // A second 50 by 20 cell tries 50.1 by 20.1 next.
            w += 0.1;
            h += 0.1;
        }
    }
    const bool verticalPage = IsVertical();
    const bool decorations = (Options() & KOLT_OPT_TEXT_BORDERS) != 0;
    for (auto& [textId, tp] : texts) {
        CKOLT_Text& T = *tp;
        // On a vertical page only texts that are not vertical go to cells.
        if (!cells.empty() && !tables.empty() && (!verticalPage || !T.vertical)) {
            bool given = false;
            const bool marked = !T.Chars().isEmpty() && T.Chars().charAt(0) == kDownTriangle;
            // A leading down triangle lets a rotated text try for a cell too.
            if (T.rotation == 0 || marked)
                given = AssignTextToCell(*this, T, sizes);
            if (T.rotation != 0 && !given) {
                for (auto& [key, table] : tables) {
                    if (T.RefX() > table->x0 && T.RefX() < table->x1 && T.RefY() > table->y0 && T.RefY() < table->y1) {
                        table->rotatedChars += T.charCount;
                        // Counted for one table only, even where tables overlap.
                        break;
                    }
                }
            }
        }
        if (decorations && !T.HasFlag(KOLT_TEXT_IN_CELL) && T.charCount != T.spaceCount)
            DetectTextDecorations(T);
    }
}

void CKOLT_Page::BuildCellParagraphs()
{
    if (cells.empty() || tables.empty())
        return;
    for (auto& [key, cell] : cells) {
        if (cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        cell->GroupTextLines(*this);
        if (!cell->lines.empty())
            cell->BuildParagraphs(*this);
    }
}

} // namespace KOLT_ANALYZER
