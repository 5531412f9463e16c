/*
 * Turns the text a page shows into glyph records with their characters, corners in user space, box
 * in view space, size and direction. collect opens the page's content and read steps through its
 * operators, calling addText for shown text and itself for each form drawn. read keeps the clip in
 * force as a single box, saved and restored by q and Q, and addText tests each glyph's centre
 * against it. Operators must be handled in content order, since a glyph is judged by the clip at
 * the moment it is shown.
 */
#include "GlyphCollector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qxpdf/QXPDFLib.h"

namespace QXToolkitNS::extract {

using namespace QXPDFNS;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace {

// Horizontal glyphs all get this height of one em around the baseline, whatever their font, so
// boxes on one line compare evenly.
constexpr double kAscent = 0.8;
constexpr double kDescent = -0.2;
// A quarter of the largest double, so that even the width of the unbounded box, kHuge minus
// -kHuge, stays finite.
constexpr double kHuge = std::numeric_limits<double>::max() / 4;

// Affine matrix in double precision, row-vector convention as PDF.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Affine of(const QXTransMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
    // The left matrix acts first: (A * B).apply(p) is B.apply(A.apply(p)). Swapping the factors
    // changes the result.
    Affine operator*(const Affine& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c,
                c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    QXCommonNS::QXPointT<double> apply(double x, double y) const { return {x * a + y * c + e, x * b + y * d + f}; }
};

// Bounding box of the path's points after ctm. Control points count like end points: a Bezier
// curve lies within the hull of its points, so the box can be too large but does not cut the
// curve.
Box pathBox(const std::vector<QXPDFPathSegment>& path, const Affine& ctm) {
    Box box{kHuge, kHuge, -kHuge, -kHuge};
    auto addPoint = [&](double x, double y) {
        const auto p = ctm.apply(x, y);
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    };
    for (const QXPDFPathSegment& s : path) {
        switch (s.op) {
        case QXPDFNameEnum::re:
            // All four corners are needed because ctm may rotate: (0,0) and (1,1) turned by 45
            // degrees lie on one vertical, and alone would give a box without width.
            addPoint(s.v[0], s.v[1]);
            addPoint(s.v[0] + s.v[2], s.v[1] + s.v[3]);
            addPoint(s.v[0] + s.v[2], s.v[1]);
            addPoint(s.v[0], s.v[1] + s.v[3]);
            break;
        // The cases fall through from most points to fewest: c adds three, v and y two, m and l
        // one.
        case QXPDFNameEnum::c: addPoint(s.v[4], s.v[5]); [[fallthrough]];
        case QXPDFNameEnum::v:
        case QXPDFNameEnum::y: addPoint(s.v[2], s.v[3]); [[fallthrough]];
        case QXPDFNameEnum::m:
        case QXPDFNameEnum::l: addPoint(s.v[0], s.v[1]); break;
        default: break;
        }
    }
    if (box.x0 > box.x1) return Box{0, 0, 0, 0}; // an empty path clips everything away
    return box;
}

Box intersect(const Box& a, const Box& b) {
    Box r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Boxes that do not meet collapse instead of turning inside out: x ranges 0 to 10 and 20 to 30
    // give 20 to 20.
    if (r.x0 > r.x1) r.x1 = r.x0;
    if (r.y0 > r.y1) r.y1 = r.y0;
    return r;
}

// Snaps a view space vector to the nearest of four directions. A tie goes to the horizontal, so
// (1, 1) and even (0, 0) read left to right.
Direction directionOf(double dx, double dy) {
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? LeftToRight : RightToLeft;
    return dy <= 0 ? TopToBottom : BottomToTop;
}

// Fill modes 0 2 4 6 paint with the fill colour, stroke modes 1 2 5 6 with the stroke colour.
bool paintsNothing(int mode, const QXPDFGraphicState& gs) {
    const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    if (!fills && !strokes) return false; // invisible or clipping text is judged elsewhere
    // Each paint the mode uses must be transparent: in mode 2 with fill alpha 0 and stroke alpha
    // 0.5 the outline still shows, and the text is kept.
    return (!fills || gs.getAlphaConstant(false) <= 0.0f) && (!strokes || gs.getAlphaConstant(true) <= 0.0f);
}

} // namespace

GlyphCollector::GlyphCollector(const PageView& view, const CharacterFilter& filter, CollectOptions options)
    : m_view(view), m_filter(filter), m_options(options), m_clip{-kHuge, -kHuge, kHuge, kHuge} {}

std::vector<Glyph> GlyphCollector::collect(QXPDFPage& page) {
    // The last line moves the vector out, so a further call has to start by putting it back into a
    // known empty state.
    m_glyphs.clear();
    QXPtr<QXPDFContent> content = page.beginContent();
    if (content) read(page, *content);
    return std::move(m_glyphs);
}

// Takes user space coordinates, as m_clip holds. The crop box applies even when clipping is
// ignored.
bool GlyphCollector::visible(double x, double y) const {
    if (!m_view.insideCrop(x, y)) return false;
    return m_options.ignoreClipping || m_clip.contains(x, y);
}

void GlyphCollector::read(QXPDFPage& page, QXPDFContent& content) {
    constexpr uint32_t mask = OC_SpecialGraphicsState | OC_PathPainting | OC_Clipping | OC_TextShowing | OC_XObjectForm;
    // Clips saved by the caller lie below base. A surplus Q inside a form must not pop them.
    const size_t base = m_saved.size();
    while (QXPtr<QXPDFOperator> op = content.nextOperator(mask)) {
        if (m_glyphs.size() >= kMaxGlyphs) break;
        switch (op->getOperatorEnum()) {
        case QXPDFNameEnum::q: m_saved.push_back(m_clip); continue;
        case QXPDFNameEnum::Q:
            if (m_saved.size() > base) {
                m_clip = m_saved.back();
                m_saved.pop_back();
            }
            continue;
        case QXPDFNameEnum::W:
        // The clip narrows only at the operator that ends the path, as PDF defines it, so W just
        // leaves a mark.
        case QXPDFNameEnum::WStar: m_clipPending = true; continue;
        default: break;
        }
        if (op->isCategory(OC_PathPainting)) {
            // The path counts with its bounding box, so text beside a slanted clip path but within
            // its box is kept.
            if (m_clipPending)
                m_clip = intersect(m_clip, pathBox(content.getPath(), Affine::of(content.getGraphicState()->getCTM())));
            m_clipPending = false;
        } else if (QXPtr<QXPDFOperatorShowText> text = op) {
            addText(*text, content);
        } else if (QXPtr<QXPDFOperatorXObjectForm> formOp = op) {
            QXPtr<QXPDFForm> form = formOp->getForm();
            if (!form) continue;
            QXPtr<QXPDFContent> inner = page.beginContent(form.get(), &content);
            if (!inner) continue;
            // The form's bounding box and clips set inside it without q would otherwise stay in
            // force for the text after the form.
            const Box outer = m_clip;
            const size_t depth = m_saved.size();
            const QXPDFRect bbox = form->getBBox();
            const Affine m = Affine::of(inner->getGraphicState()->getCTM());
            // Written as a re segment (x, y, width, height) so that pathBox maps all corners: a
            // box from (10, 20) to (110, 70) becomes 10, 20, 100, 50.
            const std::vector<QXPDFPathSegment> box = {
                {QXPDFNameEnum::re, {bbox.x0, bbox.y0, bbox.x1 - bbox.x0, bbox.y1 - bbox.y0}, 0}};
            m_clip = intersect(m_clip, pathBox(box, m));
            read(page, *inner);
            m_saved.resize(depth);
            m_clip = outer;
            // A W left open at the end of the form must not catch the next path painted outside
            // it.
            m_clipPending = false;
        }
    }
    // q without its Q: the state at the end of the content is dropped with the content.
    if (m_saved.size() > base) {
        // The oldest unclosed q holds the clip from before all the others, so that one is restored
        // and the rest are dropped.
        m_clip = m_saved[base];
        m_saved.resize(base);
    }
}

void GlyphCollector::addText(const QXPDFOperatorShowText& op, const QXPDFContent& content) {
    const QXPtr<QXPDFGraphicState>& gs = content.getGraphicState();
    const QXPDFFont* font = op.getFont() ? op.getFont().get() : gs->getFont().get();
    if (!font) return;
    const QXPDFTextState& ts = content.getTextState();
    const int mode = ts.getRenderMode();
    // Mode 3, invisible text, passes this test and the next, so it is collected.
    if (mode == 7 && !m_options.extractClipText) return;
    if (m_options.ignoreTransparent && paintsNothing(mode, *gs)) return;

    const double size = ts.getFontSize();
    const double th = ts.getHorizontalScaling();
    // Maps em units to user space: font size, scaling and rise first, then the text matrix, then
    // the CTM. With size 12, scaling 1, no rise and identity matrices, (0.5, 0.8) becomes (6,
    // 9.6).
    const Affine trm = Affine{size * th, 0, 0, size, 0, ts.getRise()} * Affine::of(ts.getTextMatrix()) *
                       Affine::of(gs->getCTM());
    const bool vertical = font->isVertical();

    const std::vector<QXPDFGlyphPosition>& glyphs = op.getGlyphPositions();
    icu::UnicodeString mapped;
    std::vector<int> counts;
    // The counts say how many units of mapped belong to each glyph. Unless there is one per glyph
    // they cannot be matched up, and each code is looked up in the font instead.
    const bool haveCounts = op.getUnicodeString(mapped, &counts) && counts.size() == glyphs.size();

    // The em in view space, measured across the line.
    const auto up = vertical ? m_view.directionToView(trm.a, trm.b) : m_view.directionToView(trm.c, trm.d);
    const double em = std::hypot(up.x, up.y);
    const auto along = vertical ? m_view.directionToView(-trm.c, -trm.d) : m_view.directionToView(trm.a, trm.b);
    const Direction direction = directionOf(along.x, along.y);
    // The character spacing moves every glyph on along the line (up, in vertical writing).
    const double charSpacing = size != 0 && std::isfinite(size) ? ts.getCharSpacing() / size : 0.0;
    // Spacing in em times the length of one em along the line: size 10 with spacing 2 gives 0.2,
    // and 2 units if an em is 10 long in view. RunBuilder subtracts this from gaps, so spaced-out
    // letters are not split into words.
    const double tracking = (vertical ? -charSpacing : charSpacing) * std::hypot(along.x, along.y);

    // Along the line in text space units (one em before scaling): rightwards for horizontal
    // fonts, downwards for vertical ones. A TJ may start with an adjustment.
    double pos = 0;
    if (op.isA(QXPDFOperatorShowText2::TYPE_ID)) {
        // Adjustments are thousandths of an em and are subtracted, as in TJ: 250 starts a
        // horizontal line at -0.25, but a vertical one at +0.25, because pos counts downwards
        // there.
        const double lead = static_cast<const QXPDFOperatorShowText2&>(op).getLeadingAdjustment() / 1000.0;
        pos = vertical ? lead : -lead;
    }
    int32_t unit = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const QXPDFGlyphPosition& g = glyphs[i];
        std::u16string text;
        if (haveCounts) {
            // The clamp keeps the slice inside mapped: with 5 units in all and 4 used, a count of
            // 3 yields 1.
            const int n = std::clamp(counts[i], 0, mapped.length() - unit);
            text.assign(mapped.getBuffer() + unit, size_t(n));
            unit += n;
        } else {
            const icu::UnicodeString u = font->getCodeUnicode(g.code);
            text.assign(u.getBuffer(), size_t(u.length()));
        }
        const double advance = g.advance / 1000.0;
        double x0, x1, y0, y1;
        if (vertical) {
            float w1 = 0, vx = 0, vy = 0;
            font->getVerticalMetrics(g.code, w1, vx, vy);
            const double width = font->getGlyphWidth(g.code) / 1000.0;
            x0 = -vx / 1000.0;
            // A glyph without a width gets a full em, so that its box does not vanish.
            x1 = x0 + (width > 0 ? width : 1.0);
            // pos grows downwards while y grows upwards: at pos 2 with advance 1 the glyph reaches
            // from -2 to -3.
            y1 = -pos;
            y0 = y1 - advance;
        } else {
            x0 = pos;
            x1 = pos + advance;
            y0 = kDescent;
            y1 = kAscent;
        }
        // Must come before the exits below, since a filtered or hidden glyph still moves the ones
        // after it. Spacing is no part of the glyph's box: advance 500 and spacing 100 give a box
        // of 0.5 em and a step of 0.6.
        pos += (g.advance + g.spacing) / 1000.0;

        // Checked here as well as in read, because a single operator can show many glyphs.
        if (m_glyphs.size() >= kMaxGlyphs) return;
        text = m_filter.apply(text);
        if (text.empty()) continue;
        Glyph glyph;
        // Corners as the text reads: a vertical glyph's top side faces right.
        if (vertical) {
            // In both branches points 0 to 1 and 2 to 3 run along the line. RunBuilder relies on
            // this when it cuts quadrilaterals and places spaces.
            glyph.quad.pt[0] = trm.apply(x1, y1);
            glyph.quad.pt[1] = trm.apply(x1, y0);
            glyph.quad.pt[2] = trm.apply(x0, y1);
            glyph.quad.pt[3] = trm.apply(x0, y0);
        } else {
            glyph.quad.pt[0] = trm.apply(x0, y1);
            glyph.quad.pt[1] = trm.apply(x1, y1);
            glyph.quad.pt[2] = trm.apply(x0, y0);
            glyph.quad.pt[3] = trm.apply(x1, y0);
        }
        const Box user = Box::around(glyph.quad);
        // The centre decides, so a glyph cut by an edge stays as long as its middle is inside.
        if (!visible((user.x0 + user.x1) / 2, (user.y0 + user.y1) / 2)) continue;
        QXQuad viewQuad;
        for (int k = 0; k < 4; ++k) viewQuad.pt[k] = m_view.toView(glyph.quad.pt[k].x, glyph.quad.pt[k].y);
        glyph.view = Box::around(viewQuad);
        glyph.text = std::move(text);
        glyph.direction = direction;
        glyph.size = em;
        glyph.tracking = std::isfinite(tracking) ? tracking : 0.0;
        glyph.order = m_order++;
        m_glyphs.push_back(std::move(glyph));
    }
}

} // namespace QXToolkitNS::extract
