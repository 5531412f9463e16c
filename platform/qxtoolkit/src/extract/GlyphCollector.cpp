#include "GlyphCollector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unicode/utf16.h>

#include "qxpdf/QXPDFLib.h"

namespace QXToolkitNS::extract {

using namespace QXPDFNS;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace {

constexpr double kAscent = 0.8;
constexpr double kDescent = -0.2;
constexpr double kHuge = std::numeric_limits<double>::max() / 4;

// Affine matrix in double precision, row-vector convention as PDF.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Affine of(const QXTransMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
    Affine operator*(const Affine& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c,
                c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    QXCommonNS::QXPointT<double> apply(double x, double y) const { return {x * a + y * c + e, x * b + y * d + f}; }
};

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
            addPoint(s.v[0], s.v[1]);
            addPoint(s.v[0] + s.v[2], s.v[1] + s.v[3]);
            addPoint(s.v[0] + s.v[2], s.v[1]);
            addPoint(s.v[0], s.v[1] + s.v[3]);
            break;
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
    if (r.x0 > r.x1) r.x1 = r.x0;
    if (r.y0 > r.y1) r.y1 = r.y0;
    return r;
}

Direction directionOf(double dx, double dy) {
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? LeftToRight : RightToLeft;
    return dy <= 0 ? TopToBottom : BottomToTop;
}

// Fill modes 0 2 4 6 paint with the fill colour, stroke modes 1 2 5 6 with the stroke colour.
bool paintsNothing(int mode, const QXPDFGraphicState& gs) {
    const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    if (!fills && !strokes) return false; // invisible or clipping text is judged elsewhere
    return (!fills || gs.getAlphaConstant(false) <= 0.0f) && (!strokes || gs.getAlphaConstant(true) <= 0.0f);
}

// Whether the adjustments of a string with wide character spacing (spread: ems added along
// the line after each glyph, at least half an em) take most of it back between some glyphs.
// Then the spacing sets things apart, as in a table row drawn as one string whose numbers the
// adjustments close up again, and the gaps it leaves are word gaps, not letter spacing;
// kerning takes back far less.
bool spacingTakenBack(const std::vector<QXPDFGlyphPosition>& glyphs, double spread) {
    if (!(spread >= 0.5)) return false;
    for (size_t i = 0; i + 1 < glyphs.size(); ++i)
        if (glyphs[i].spacing / 1000.0 < spread / 4) return true;
    return false;
}

// A page of many glyphs has its glyphs read into lists large enough to take memory of their
// own from the system, while the memory the page's analysis has just freed stays resident among
// the few blocks still in use: the page would cost the analysis and the extraction at once.
// That memory goes back once the page proves dense; handing it back for every page would cost
// each page the time to fault its memory in again.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

GlyphCollector::GlyphCollector(const PageView& view, const CharacterFilter& filter, CollectOptions options)
    : m_view(view), m_filter(filter), m_options(options), m_clip{-kHuge, -kHuge, kHuge, kHuge} {}

std::vector<Glyph> GlyphCollector::collect(QXPDFPage& page) {
    m_glyphs.clear();
    m_spans.clear();
    m_overflow = 0;
    m_replacing = false;
    QXPtr<QXPDFContent> content = page.beginContent();
    if (content) read(page, *content);
    while (!m_spans.empty()) endMarked(); // spans left open end with the page
    return std::move(m_glyphs);
}

void GlyphCollector::beginMarked(const QXPDFOperator& op) {
    if (m_spans.size() >= kMaxSpanDepth) { // too deep: counted to stay balanced, without effect
        ++m_overflow;
        return;
    }
    Span span;
    if (!m_replacing && op.isA(QXPDFOperatorMarkedContentProperty::TYPE_ID)) {
        QXPtr<QXPDFObject> props = static_cast<const QXPDFOperatorMarkedContentProperty&>(op).getProperty();
        QXPtr<QXPDFObject> actual = props && props->isDictionary() ? props->getKey(QXPDFNameEnum::ActualText) : nullptr;
        if (actual && actual->isString()) {
            const icu::UnicodeString text = actual->getTextString();
            span.replaces = true;
            span.actualText = m_filter.apply(std::u16string(text.getBuffer(), size_t(text.length())));
            span.firstGlyph = m_glyphs.size();
            m_replacing = true;
        }
    }
    m_spans.push_back(std::move(span));
}

void GlyphCollector::endMarked() {
    if (m_spans.empty()) return;
    Span span = std::move(m_spans.back());
    m_spans.pop_back();
    if (!span.replaces) return;
    m_replacing = false;
    replaceText(span.firstGlyph, span.actualText);
}

void GlyphCollector::replaceText(size_t first, const std::u16string& actual) {
    if (first >= m_glyphs.size()) return; // nothing of the span was taken
    std::vector<std::u16string> characters;
    for (size_t i = 0; i < actual.size(); ++i) {
        const bool pair = U16_IS_LEAD(actual[i]) && i + 1 < actual.size() && U16_IS_TRAIL(actual[i + 1]);
        characters.push_back(actual.substr(i, pair ? 2 : 1));
        if (pair) ++i;
    }
    const size_t count = m_glyphs.size() - first;
    if (characters.size() == count) {
        for (size_t k = 0; k < count; ++k) m_glyphs[first + k].text = characters[k];
        return;
    }
    // All of the text on one glyph reaching from the first glyph to the last of its line.
    Glyph& head = m_glyphs[first];
    size_t last = first;
    for (size_t k = first + 1; k < m_glyphs.size(); ++k) {
        const Glyph& g = m_glyphs[k];
        const LineBox a = LineBox::of(head.view, head.direction);
        const LineBox b = LineBox::of(g.view, head.direction);
        const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
        if (g.direction != head.direction || common < 0.5 * std::min(a.w1 - a.w0, b.w1 - b.w0) || b.u0 < a.u0) break;
        last = k;
    }
    if (last > first) {
        head.quad.pt[1] = m_glyphs[last].quad.pt[1];
        head.quad.pt[3] = m_glyphs[last].quad.pt[3];
        QXQuad viewQuad;
        for (int k = 0; k < 4; ++k) viewQuad.pt[k] = m_view.toView(head.quad.pt[k].x, head.quad.pt[k].y);
        head.view = Box::around(viewQuad);
        head.tracking = m_glyphs[last].tracking;
    }
    head.text = actual;
    m_glyphs.resize(first + (actual.empty() ? 0 : 1));
}

bool GlyphCollector::visible(double x, double y) const {
    if (!m_view.insideCrop(x, y)) return false;
    return m_options.ignoreClipping || m_clip.contains(x, y);
}

void GlyphCollector::read(QXPDFPage& page, QXPDFContent& content) {
    constexpr uint32_t mask =
        OC_SpecialGraphicsState | OC_PathPainting | OC_Clipping | OC_TextShowing | OC_XObjectForm | OC_MarkedContent;
    const size_t base = m_saved.size();
    const size_t spans = m_spans.size();
    const size_t overflow = m_overflow;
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
        case QXPDFNameEnum::WStar: m_clipPending = true; continue;
        case QXPDFNameEnum::BMC:
        case QXPDFNameEnum::BDC: beginMarked(*op); continue;
        case QXPDFNameEnum::EMC:
            if (m_overflow > 0) --m_overflow;
            else if (m_spans.size() > spans) endMarked();
            continue;
        default: break;
        }
        if (op->isCategory(OC_PathPainting)) {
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
            const Box outer = m_clip;
            const size_t depth = m_saved.size();
            const QXPDFRect bbox = form->getBBox();
            const Affine m = Affine::of(inner->getGraphicState()->getCTM());
            const std::vector<QXPDFPathSegment> box = {
                {QXPDFNameEnum::re, {bbox.x0, bbox.y0, bbox.x1 - bbox.x0, bbox.y1 - bbox.y0}, 0}};
            m_clip = intersect(m_clip, pathBox(box, m));
            read(page, *inner);
            m_saved.resize(depth);
            m_clip = outer;
            m_clipPending = false;
        }
    }
    // Spans a form leaves open end with it; q without its Q: the state at the end of the
    // content is dropped with the content.
    m_overflow = overflow;
    while (m_spans.size() > spans) endMarked();
    if (m_saved.size() > base) {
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
    if (mode == 7 && !m_options.extractClipText) return;
    if (m_options.ignoreTransparent && paintsNothing(mode, *gs)) return;

    const double size = ts.getFontSize();
    const double th = ts.getHorizontalScaling();
    const Affine trm = Affine{size * th, 0, 0, size, 0, ts.getRise()} * Affine::of(ts.getTextMatrix()) *
                       Affine::of(gs->getCTM());
    const bool vertical = font->isVertical();

    const std::vector<QXPDFGlyphPosition>& glyphs = op.getGlyphPositions();
    icu::UnicodeString mapped;
    std::vector<int> counts;
    const bool haveCounts = op.getUnicodeString(mapped, &counts) && counts.size() == glyphs.size();

    // The em in view space, measured across the line.
    const auto up = vertical ? m_view.directionToView(trm.a, trm.b) : m_view.directionToView(trm.c, trm.d);
    const double em = std::hypot(up.x, up.y);
    const auto along = vertical ? m_view.directionToView(-trm.c, -trm.d) : m_view.directionToView(trm.a, trm.b);
    const Direction direction = directionOf(along.x, along.y);
    // The character spacing moves every glyph on along the line (up, in vertical writing).
    const double charSpacing = size != 0 && std::isfinite(size) ? ts.getCharSpacing() / size : 0.0;
    const double spread = vertical ? -charSpacing : charSpacing;
    const double tracking = spacingTakenBack(glyphs, spread) ? 0.0 : spread * std::hypot(along.x, along.y);

    // Along the line in text space units (one em before scaling): rightwards for horizontal
    // fonts, downwards for vertical ones. A TJ may start with an adjustment.
    double pos = 0;
    if (op.isA(QXPDFOperatorShowText2::TYPE_ID)) {
        const double lead = static_cast<const QXPDFOperatorShowText2&>(op).getLeadingAdjustment() / 1000.0;
        pos = vertical ? lead : -lead;
    }
    int32_t unit = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const QXPDFGlyphPosition& g = glyphs[i];
        std::u16string text;
        if (haveCounts) {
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
            x1 = x0 + (width > 0 ? width : 1.0);
            y1 = -pos;
            y0 = y1 - advance;
        } else {
            x0 = pos;
            x1 = pos + advance;
            y0 = kDescent;
            y1 = kAscent;
        }
        pos += (g.advance + g.spacing) / 1000.0;

        if (m_glyphs.size() >= kMaxGlyphs) return;
        text = m_filter.apply(text);
        if (text.empty()) continue;
        Glyph glyph;
        // Corners as the text reads: a vertical glyph's top side faces right.
        if (vertical) {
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
        if (m_glyphs.size() == kManyGlyphs) returnFreedMemory();
    }
}

} // namespace QXToolkitNS::extract
