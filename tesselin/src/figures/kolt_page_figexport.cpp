// Figure export: every figure region, every drawing left outside regions and tables, and
// every clipped page image becomes an SVG file (or, with option 0x800, an EMF file), listed
// in the catalog and placed on the page by a page object that the writer emits as an image
// frame.
#include <algorithm>
#include <cmath>
#include <set>


#include <qxcommon/QXString.h>

#include "kolt_error.h"
#include "kolt_figure.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

struct FigureObject {
    int kind = KOLT_PO_SVG_FIGURE;
    KOLT_Box box;
    int fileIndex = -1;
    std::vector<int> memberIds;
    bool image = false;
};

void AddFigureObject(CKOLT_Page& page, const FigureObject& f, KOLT_ObjectKey key) {
    CKOLT_PageObject object;
    object.kind = f.kind;
    object.SetBox(f.box);
    object.index = f.fileIndex;
    object.pageNo = page.pageNo;
    object.formNo = page.formNo;
    object.opeNo = -1;
    object.memberIds = f.memberIds;
    // The drawing already shows the image turned as on the page: the writer adds no turn.
    object.flag = f.image ? 1 : 0;
    page.pageObjects[key] = object;
}

KOLT_ObjectKey SerialKey(CKOLT_Page& page) {
    return KOLT_ObjectKey::FromSerial(page.context ? page.context->NextSerial() : 0);
}

// Whether the boxes overlap or lie within tolerance of each other.
bool BoxesTouch(const KOLT_Box& a, const KOLT_Box& b, double tolerance) {
    return a.x0 <= b.x1 + tolerance && b.x0 <= a.x1 + tolerance && a.y0 <= b.y1 + tolerance &&
           b.y0 <= a.y1 + tolerance;
}

bool UsesEmf(const CKOLT_Page& page) {
    return (page.Options() & KOLT_OPT_EMF_FIGURES) != 0;
}

} // namespace

bool CKOLT_Page::IsNearTable(const KOLT_Box& box) const {
    bool banded = false;
    KOLT_Box band;
    for (const auto& [key, T] : tables) {
        if (!T || T->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        const KOLT_Box tb = KOLT_NormalizedBox(T->GetBox());
        KOLT_Box wide = tb;
        // A table found from drawn lines alone has loosely drawn parts around it.
        if (T->HasFlag(KOLT_TABLE_DRAWN_GRID))
            wide = KOLT_Box{tb.x0 - 25, tb.y0 - 15, tb.x1 + 25, tb.y1 + 15};
        if (T->ContainsBox(box) || KOLT_BoxWithin(box, wide, 3.6))
            return true;
        if (banded && std::fabs(tb.y0 - band.y0) < 3.6 && std::fabs(tb.x0 - band.x1) < 25) {
            band.x1 = tb.x1;
            if (KOLT_BoxWithin(box, band, 3.6))
                return true;
        } else if (banded && std::fabs(tb.x0 - band.x0) < 3.6 && std::fabs(tb.x1 - band.x1) < 3.6 &&
                   std::fabs(tb.y0 - band.y1) < 25) {
            band.y1 = tb.y1;
            if (KOLT_BoxWithin(box, band, 3.6))
                return true;
        } else {
            band = tb;
            banded = true;
        }
    }
    return false;
}

// A written figure file counts against the page's budget of output bytes.
static void CountFigureFile(CKOLT_Lib& context, const icu::UnicodeString& path) {
    if (const uint64_t size = context.OutFileSize(path); size > 0)
        context.Budget().AddOutput(size);
}

bool CKOLT_Page::ExportGraphicFigure(CKOLT_Graphic& G) {
    G.flags |= KOLT_GRAPHIC_IN_FIGURE;
    const bool emf = UsesEmf(*this);
    KOLT_FigureFile file;
    if (!context || !KOLT_RegisterFigure(*context, emf ? KOLT_FILE_EMF : KOLT_FILE_SVG, file))
        return false;
    FigureObject f;
    f.kind = emf ? KOLT_PO_EMF_FIGURE : KOLT_PO_SVG_FIGURE;
    f.fileIndex = file.index;
    f.memberIds = {G.id};
    const KOLT_FigureWrite written = emf ? KOLT_WriteGraphicEmf(file.path, G.path, width, height, f.box)
                                         : KOLT_WriteGraphicSvg(file, G.path, width, height, f.box);
    if (written == KOLT_FigureWrite::Failed)
        return false;
    if (written == KOLT_FigureWrite::Written) {
        CountFigureFile(*context, file.path);
        AddFigureObject(*this, f, SerialKey(*this));
    }
    return true;
}

bool CKOLT_Page::ExportRegionFigure(const KOLT_Box& box, const std::vector<KOLT_RegionMember>& members) {
    const double w = std::fabs(box.x1 - box.x0), h = std::fabs(box.y1 - box.y0);
    if (members.empty() || (w < 10 && h < 10 && w * h < 40))
        return true;
    // Members that are no graphic of the page (a table side drawn by nothing) are passed over.
    const std::vector<const CQXPW_Graphic*> drawn = KOLT_RegionGraphics(*this, members);
    if (drawn.empty())
        return true;
    FigureObject f;
    std::set<int> seen;
    bool shows = false;
    for (const KOLT_RegionMember& m : members) {
        if (m.kind != KOLT_KIND_GRAPHIC) {
            shows = shows || m.kind == KOLT_KIND_IMAGE;
            continue;
        }
        if (!seen.insert(m.id).second)
            continue;
        auto it = graphics.find(m.id);
        if (it == graphics.end() || !it->second)
            continue;
        it->second->flags |= KOLT_GRAPHIC_IN_FIGURE;
        f.memberIds.push_back(m.id);
        shows = shows || !it->second->PaintsOnlyWhite();
    }
    // White fills alone (a page or paragraph background) draw nothing to see: a figure of them
    // would only be a picture of the text over them.
    if (!shows)
        return true;
    const bool emf = UsesEmf(*this);
    KOLT_FigureFile file;
    if (!context || !KOLT_RegisterFigure(*context, emf ? KOLT_FILE_EMF : KOLT_FILE_SVG, file))
        return false;
    f.kind = emf ? KOLT_PO_EMF_FIGURE : KOLT_PO_SVG_FIGURE;
    f.fileIndex = file.index;
    KOLT_PageBudget& budget = context->Budget();
    const KOLT_FigureWrite written =
        emf ? KOLT_WriteRegionEmf(file.path, drawn, width, height, f.box)
            : KOLT_WriteRegionSvg(file, drawn, width, height, f.box, [&budget] { budget.Check(); });
    if (written == KOLT_FigureWrite::Failed)
        return false;
    if (written == KOLT_FigureWrite::Written) {
        CountFigureFile(*context, file.path);
        AddFigureObject(*this, f, SerialKey(*this));
    }
    return true;
}

bool CKOLT_Page::ExportImageFigure(const CQXPW_Image& image) {
    if (!context || !KOLT_IsDrawableImage(image))
        return false;
    // Clipped away altogether: the page shows nothing of it, so it is no image of the page.
    const KOLT_Box visible = KOLT_ClippedImageBox(image, width, height);
    if (visible.x1 <= visible.x0 || visible.y1 <= visible.y0)
        return true;
    const bool emf = UsesEmf(*this);
    KOLT_FigureFile file;
    if (!KOLT_RegisterFigure(*context, emf ? KOLT_FILE_EMF : KOLT_FILE_SVG, file))
        KOLT_THROW(KOLT_SVG_ERROR);
    FigureObject f;
    f.kind = emf ? KOLT_PO_EMF_FIGURE : KOLT_PO_SVG_FIGURE;
    f.fileIndex = file.index;
    f.memberIds = {-1};
    f.image = true;
    f.box = visible;
    KOLT_Box drawnBox;
    const KOLT_FigureWrite written =
        emf ? KOLT_WriteImageEmf(file.path, image) : KOLT_WriteImageSvg(file, image, width, height, drawnBox);
    if (written == KOLT_FigureWrite::Failed)
        KOLT_THROW(KOLT_SVG_ERROR);
    if (written == KOLT_FigureWrite::Skipped)
        return false;
    CountFigureFile(*context, file.path);
    if (!emf)
        f.box = drawnBox;
    // An EMF figure over most of the page sorts before everything else.
    const bool wholePage =
        emf && f.box.x1 - f.box.x0 >= width * 2 / 3 && f.box.y1 - f.box.y0 >= height * 2 / 3;
    AddFigureObject(*this, f,
                    wholePage ? KOLT_ObjectKey::FromWholePageFigure(context->NextWholePageFigureKey())
                              : SerialKey(*this));
    return true;
}

bool CKOLT_Page::ExportFigures() {
    // Each graphic is drawn in one figure only: the first region that holds it and that it
    // reaches (a side of a rejected table's cell may name a drawing far from the table).
    std::set<int> drawn;
    for (const auto& [number, R] : figureRegions) {
        std::vector<KOLT_RegionMember> members;
        for (const KOLT_RegionMember& m : R.members) {
            if (m.kind == KOLT_KIND_GRAPHIC) {
                auto it = graphics.find(m.id);
                if (it == graphics.end() || !it->second || drawn.count(m.id) ||
                    !BoxesTouch(KOLT_NormalizedBox(it->second->GetBox()), KOLT_NormalizedBox(R.box), 3.6))
                    continue;
                drawn.insert(m.id);
            }
            members.push_back(m);
        }
        if (!ExportRegionFigure(R.box, members))
            return false;
    }
    const int options = Options();
    for (auto& [id, graphic] : graphics) {
        CKOLT_Graphic* G = graphic.get();
        if (!G)
            break;
        if (G->HasFlag(KOLT_GRAPHIC_IN_FIGURE | KOLT_FLAG_TAKEN) || !G->IsDrawnContent(options) || G->PaintsOnlyWhite())
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(G->GetBox());
        const double w = b.x1 - b.x0, h = b.y1 - b.y0;
        // The upper left sixth may stick out: a drawing that mostly lies on a table or around
        // a text is part of it.
        const KOLT_Box test{b.x0 + w / 6, b.y0 + h / 6, b.x1, b.y1};
        if (IsNearTable(test))
            continue;
        auto around = [&](const KOLT_Box& t) { return KOLT_BoxWithin(test, t, 3.6); };
        if (std::any_of(decorationBoxes.begin(), decorationBoxes.end(), around) ||
            std::any_of(borderedTextBoxes.begin(), borderedTextBoxes.end(), around))
            continue;
        if ((w > 5 || h > 5) && !ExportGraphicFigure(*G))
            return false;
    }
    return true;
}

} // namespace KOLT_ANALYZER
