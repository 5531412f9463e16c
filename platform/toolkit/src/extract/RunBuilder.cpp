#include "RunBuilder.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace QXToolkitNS::extract {

namespace {

using Point = QXCommonNS::QXPointT<double>;

Point lerp(const Point& a, const Point& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

bool isSpace(char16_t c) { return u_isUWhiteSpace(c); }

// One piece of a run: a glyph's text and quadrilateral, or an inserted space.
struct Piece {
    std::u16string text;
    QXQuad quad;
};

// The glyph's quadrilateral cut in equal parts along the text, one per character; the units of
// a surrogate pair share their part.
void splitQuad(const Piece& p, std::vector<QXQuad>& out) {
    size_t characters = 0;
    for (size_t i = 0; i < p.text.size(); ++i)
        if (!(U16_IS_TRAIL(p.text[i]) && i > 0 && U16_IS_LEAD(p.text[i - 1]))) ++characters;
    size_t k = 0;
    for (size_t i = 0; i < p.text.size(); ++i) {
        const bool second = U16_IS_TRAIL(p.text[i]) && i > 0 && U16_IS_LEAD(p.text[i - 1]);
        if (second) {
            out.push_back(out.back());
            continue;
        }
        const double t0 = double(k) / double(characters), t1 = double(k + 1) / double(characters);
        QXQuad q;
        q.pt[0] = lerp(p.quad.pt[0], p.quad.pt[1], t0);
        q.pt[1] = lerp(p.quad.pt[0], p.quad.pt[1], t1);
        q.pt[2] = lerp(p.quad.pt[2], p.quad.pt[3], t0);
        q.pt[3] = lerp(p.quad.pt[2], p.quad.pt[3], t1);
        out.push_back(q);
        ++k;
    }
}

KeldTool_ExtractedText makeRun(const std::vector<Piece>& pieces) {
    std::u16string text;
    std::vector<QXQuad> quads;
    for (const Piece& p : pieces) {
        text += p.text;
        splitQuad(p, quads);
    }
    QXQuad quad;
    quad.pt[0] = pieces.front().quad.pt[0];
    quad.pt[2] = pieces.front().quad.pt[2];
    quad.pt[1] = pieces.back().quad.pt[1];
    quad.pt[3] = pieces.back().quad.pt[3];
    return KeldTool_ExtractedText(std::move(text), quad, std::move(quads));
}

} // namespace

std::vector<KeldTool_ExtractedText> RunBuilder::build(const std::vector<Glyph>& glyphs,
                                                       const std::vector<Line>& lines) const {
    std::vector<KeldTool_ExtractedText> runs;
    for (const Line& line : lines) {
        std::vector<Piece> pieces;
        const Glyph* previous = nullptr;
        for (int index : line.glyphs) {
            const Glyph& g = glyphs[size_t(index)];
            if (m_needSpace && previous) {
                const LineBox a = LineBox::of(previous->view, line.direction);
                const LineBox b = LineBox::of(g.view, line.direction);
                const double em = std::min(std::max(previous->size, 1e-3), std::max(g.size, 1e-3));
                if (b.u0 - a.u1 > kSpaceGap * em && !isSpace(previous->text.back()) && !isSpace(g.text.front())) {
                    Piece space{u" ", {}};
                    space.quad.pt[0] = previous->quad.pt[1];
                    space.quad.pt[2] = previous->quad.pt[3];
                    space.quad.pt[1] = g.quad.pt[0];
                    space.quad.pt[3] = g.quad.pt[2];
                    pieces.push_back(std::move(space));
                }
            }
            pieces.push_back(Piece{g.text, g.quad});
            previous = &g;
        }
        if (pieces.empty()) continue;
        if (m_perCharacter) {
            for (const Piece& p : pieces) runs.push_back(makeRun({p}));
        } else {
            runs.push_back(makeRun(pieces));
        }
    }
    return runs;
}

} // namespace QXToolkitNS::extract
