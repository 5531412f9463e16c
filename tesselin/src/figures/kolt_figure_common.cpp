// What the SVG and EMF figure writers share: registering a figure file, the boxes that place
// figures on the page, and which images can be drawn.
#include <algorithm>
#include <cmath>
#include <set>

#include <qxsvg/QXSvgImage.h>

#include "kolt_component.h"
#include "kolt_figure.h"
#include "kolt_file.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

namespace {

KOLT_Box Ordered(const KOLT_Box& b) {
    return KOLT_Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
}

// Widens [lo, hi] about its middle to at least size.
void AtLeast(double& lo, double& hi, double size) {
    if (hi - lo >= size)
        return;
    const double mid = (lo + hi) / 2;
    lo = mid - size / 2;
    hi = mid + size / 2;
}

// Whether the graphic's clipping paths leave none of it: the path's extent (with the reach of
// its stroke) misses the common part of the clips.
bool ClippedAway(const CQXPW_Graphic& g) {
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const CQXPW_Operator& op : g.path)
        KOLT_ExtendBoundsByOperator(op, minX, maxX, minY, maxY);
    if (KOLT_PaintStrokes(g.paintType) && std::isfinite(g.state.lineWidth) && g.state.lineWidth > 0) {
        const double half = g.state.lineWidth / 2;
        minX -= half, minY -= half, maxX += half, maxY += half;
    }
    for (const CQXPW_Clipping& clip : g.clips) {
        if (clip.path.empty())
            continue;
        double cx0 = HUGE_VAL, cx1 = -HUGE_VAL, cy0 = HUGE_VAL, cy1 = -HUGE_VAL;
        for (const CQXPW_Operator& op : clip.path)
            KOLT_ExtendBoundsByOperator(op, cx0, cx1, cy0, cy1);
        minX = std::max(minX, cx0), maxX = std::min(maxX, cx1);
        minY = std::max(minY, cy0), maxY = std::min(maxY, cy1);
    }
    return minX > maxX || minY > maxY;
}

} // namespace

bool KOLT_RegisterFigure(CKOLT_Lib& lib, int fileType, KOLT_FigureFile& file) {
    const size_t index = lib.Files().size();
    if (lib.RegisterFigureFile(fileType).isEmpty() || lib.Files().size() != index + 1)
        return false;
    // The file written is the one the catalog names, so that no entry points at a missing file.
    const icu::UnicodeString& name = lib.Files()[index].path;
    if (!KOLT_IsSafeRelativeName(name) || (lib.OutFolder().isEmpty() && !lib.InMemory()))
        return false;
    file.index = lib.Files()[index].index;
    file.path = lib.OutFolder() + name;
    file.memory = lib.InMemory() ? &lib : nullptr;
    file.unwritten = lib.InMemory() && lib.PicturesOnly();
    return true;
}

bool KOLT_PaintStrokes(int paintType) {
    switch (paintType) {
    case QXPW_PaintStroke:
    case QXPW_PaintCloseStroke:
    case QXPW_PaintFillStroke:
    case QXPW_PaintCloseFillStroke:
    case QXPW_PaintEOFillStroke:
    case QXPW_PaintCloseEOFillStroke:
        return true;
    default:
        return false;
    }
}

KOLT_Box KOLT_GraphicFigureBox(const CQXPW_Graphic& graphic, double pageWidth, double pageHeight) {
    if (ClippedAway(graphic))
        return KOLT_Box{};
    KOLT_Box b = KOLT_GetGraphicBounds(graphic, pageWidth, pageHeight);
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1) ||
        b.x0 > b.x1 || b.y0 > b.y1)
        return KOLT_Box{};
    if (KOLT_PaintStrokes(graphic.paintType) && graphic.state.lineWidth > 0 && std::isfinite(graphic.state.lineWidth)) {
        const double half = graphic.state.lineWidth / 2;
        b = KOLT_Box{b.x0 - half, b.y0 - half, b.x1 + half, b.y1 + half};
    }
    return b;
}

KOLT_Box KOLT_RoomyFigureBox(KOLT_Box b) {
    AtLeast(b.x0, b.x1, 2);
    AtLeast(b.y0, b.y1, 2);
    return b;
}

KOLT_Box KOLT_ClippedImageBox(const CQXPW_Image& image, double pageWidth, double pageHeight) {
    KOLT_Box b = Ordered(KOLT_Box{image.x0, image.y0, image.x1, image.y1});
    for (const CQXPW_Clipping& clip : image.clips) {
        if (clip.path.empty())
            continue;
        double minX = 10000, maxX = -10000, minY = 10000, maxY = -10000;
        for (const CQXPW_Operator& op : clip.path)
            KOLT_ExtendBoundsByOperator(op, minX, maxX, minY, maxY);
        b.x0 = std::max(b.x0, minX);
        b.y0 = std::max(b.y0, minY);
        b.x1 = std::min(b.x1, maxX);
        b.y1 = std::min(b.y1, maxY);
    }
    b.x0 = std::max(b.x0, 0.0);
    b.y0 = std::max(b.y0, 0.0);
    b.x1 = std::min(b.x1, pageWidth);
    b.y1 = std::min(b.y1, pageHeight);
    // Clips that leave nothing of the image (or the page) make an empty box where they cross,
    // never the gap between them.
    b.x1 = std::max(b.x1, b.x0);
    b.y1 = std::max(b.y1, b.y0);
    return b;
}

bool KOLT_IsFinitePath(const std::vector<CQXPW_Operator>& operators) {
    return std::all_of(operators.begin(), operators.end(), [](const CQXPW_Operator& op) {
        for (double v : {op.x1, op.y1, op.x2, op.y2, op.x3, op.y3})
            if (!std::isfinite(v))
                return false;
        return true;
    });
}

bool KOLT_IsDrawableGraphic(const CQXPW_Graphic& graphic) {
    return !graphic.path.empty() && KOLT_IsFinitePath(graphic.path) &&
           std::all_of(graphic.clips.begin(), graphic.clips.end(),
                       [](const CQXPW_Clipping& c) { return KOLT_IsFinitePath(c.path); });
}

std::vector<const CQXPW_Graphic*> KOLT_RegionGraphics(const CKOLT_Page& page,
                                                      const std::vector<KOLT_RegionMember>& members) {
    std::vector<const CQXPW_Graphic*> out;
    // A path that draws several sides of a table's cells is a member once per side: it is
    // drawn once.
    std::set<int> seen;
    for (const KOLT_RegionMember& m : members) {
        if (m.kind != KOLT_KIND_GRAPHIC || !seen.insert(m.id).second)
            continue;
        auto it = page.graphics.find(m.id);
        if (it != page.graphics.end() && it->second)
            out.push_back(&it->second->path);
    }
    return out;
}

bool KOLT_IsDrawableImage(const CQXPW_Image& image) {
    if (!image.data || image.dataSize <= 0)
        return false;
    const auto format = QXSvgNS::QXSvgSniffImageFormat(image.data, static_cast<size_t>(image.dataSize));
    return format == QXSvgNS::QXSvgImageFormat::PNG || format == QXSvgNS::QXSvgImageFormat::JPEG ||
           format == QXSvgNS::QXSvgImageFormat::BMP;
}

} // namespace KOLT_ANALYZER
