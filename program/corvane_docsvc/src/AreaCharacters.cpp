/*
 * Turns text runs into single characters and weaves OCR characters in among them. fromRuns gives
 * each character a box in PDF points, a box in display units and a height in points; isVertical
 * reads the first, merge the second and dropSmallText the third. The functions share no state, but
 * the order of the characters passed in matters: isVertical compares neighbours, and merge keeps
 * the text layer's order as it stands.
 */
#include "AreaCharacters.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "brasken_common/CRVCommon.h"
#include "gleaner/GleanerGeometry.h"

namespace AreaChars {

using Tallowin::GleanerRect;
using Tallowin::GleanerRectF;

namespace {

PdfBox around(const QXToolkitNS::QXQuad& q) {
    const auto b = q.bounds();
    return PdfBox{b.x0, b.y0, b.x1, b.y1};
}

// The quadrilaterals of the run's units: the toolkit's, or the run cut along x.
std::vector<QXToolkitNS::QXQuad> unitQuads(const QXToolkitNS::KeldTool_ExtractedText& run) {
    const size_t n = run.getText().size();
    // Used only with exactly one box per unit, because fromRuns indexes the result by unit.
    if (run.getCharQuads().size() == n) return run.getCharQuads();
    std::vector<QXToolkitNS::QXQuad> out;
    const QXToolkitNS::QXQuad& q = run.getQuad();
    const double advance = (q.pt[1].x - q.pt[0].x) / double(n);
    for (size_t k = 0; k < n; ++k) {
        // Points 0 and 2 take the left edge, 1 and 3 the right. A run of 4 units from x 100 to 140
        // has an advance of 10, so unit 2 spans 120 to 130.
        QXToolkitNS::QXQuad c = q;
        c.pt[0].x = c.pt[2].x = q.pt[0].x + double(k) * advance;
        c.pt[1].x = c.pt[3].x = q.pt[0].x + double(k + 1) * advance;
        out.push_back(c);
    }
    return out;
}

long long area(const GleanerRect& r) {
    // Two negative sides would multiply to a positive area, so an inverted box has to count as 0
    // first.
    return r.IsRectEmpty() ? 0 : (long long)(r.right - r.left) * (long long)(r.bottom - r.top);
}

GleanerRect intersection(const GleanerRect& a, const GleanerRect& b) {
    GleanerRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return r.IsRectEmpty() ? GleanerRect() : r;
}

} // namespace

double coveredPart(const GleanerRect& box, const GleanerRect& other) {
    const long long whole = area(box);
    return whole > 0 ? double(area(intersection(box, other))) / double(whole) : 0.0;
}

std::vector<Character> fromRuns(const std::vector<QXToolkitNS::KeldTool_ExtractedText>& runs,
                                const Tallowin::CGleanerPage& page, const GleanerRectF& cropBox, int textDpi) {
    const float dpi = float(textDpi);
    std::vector<Character> out;
    for (const auto& run : runs) {
        const std::vector<QXToolkitNS::QXQuad> quads = unitQuads(run);
        for (size_t k = 0; k < run.getText().size(); ++k) {
            Character c;
            c.ch = run.getText()[k];
            c.pdf = around(quads[k]);
            // Upright page points (top and bottom as the transform gives them), then display
            // units of the page as displayed; normalised whatever the turns did.
            const GleanerRectF upright = Tallowin::PdfRectToPageRect(
                page, cropBox, GleanerRectF(float(c.pdf.x0), float(c.pdf.y1), float(c.pdf.x1), float(c.pdf.y0)));
            const GleanerRectF disp = Tallowin::PageRectToDispRect(
                page, GleanerRectF(upright.left, upright.bottom, upright.right, upright.top), textDpi);
            const float left = std::min(disp.left, disp.right), right = std::max(disp.left, disp.right);
            const float top = std::min(disp.top, disp.bottom), bottom = std::max(disp.top, disp.bottom);
            c.height = std::fabs(CRVCommon::disp2Pt(bottom - top, dpi));
            // The casts cut towards zero: a character from 10.2 to 10.9 gets no width, and
            // coveredPart then gives 0 for it.
            c.box = GleanerRect(int(left), int(top), int(right), int(bottom));
            out.push_back(c);
        }
    }
    return out;
}

bool isVertical(const std::vector<Character>& chars) {
    if (chars.size() < 2) return false;
    int horizontal = 0, vertical = 0;
    for (size_t i = 0; i + 1 < chars.size(); ++i) {
        const PdfBox& a = chars[i].pdf;
        const PdfBox& b = chars[i + 1].pdf;
        // A step straight down or back to the left votes vertical, so each line break in
        // horizontal text costs one vote: two lines of 5 characters give 8 to 1. A tie counts as
        // horizontal.
        if (a.x0 == b.x0 && a.y1 >= b.y1) ++vertical;
        else if (b.x0 >= a.x0) ++horizontal;
        else ++vertical;
    }
    return horizontal < vertical;
}

void dropSmallText(std::vector<Character>& chars, int percent) {
    std::set<int> heights;
    int largest = 0;
    for (const Character& c : chars) {
        const int h = int(c.height + 0.5);
        heights.insert(h);
        largest = std::max(largest, h);
    }
    if (heights.size() < 2) return;
    const double threshold = double(largest) * percent / 100.0;
    if (threshold == 0) return;
    const size_t before = chars.size();
    // With a largest height of 12 and percent 50 the threshold is 6: a height of 5.5 goes, 5.6
    // stays. Characters without height always stay.
    chars.erase(std::remove_if(chars.begin(), chars.end(),
                               [&](const Character& c) { return c.height != 0 && c.height + 0.5 <= threshold; }),
                chars.end());
    if (chars.size() == before) return;
    // Spaces that stood beside the dropped text: none at the ends, none doubled.
    std::vector<Character> kept;
    // Runs over all that is left, so spaces that were doubled before the drop are joined too.
    kept.reserve(chars.size());
    for (const Character& c : chars)
        if (!(c.ch == u' ' && (kept.empty() || kept.back().ch == u' '))) kept.push_back(c);
    while (!kept.empty() && kept.back().ch == u' ') kept.pop_back();
    chars = std::move(kept);
}

QList<OcrCharEntry> ocrInRegion(const QList<OcrCharEntry>& all, const GleanerRect& region, double overlap, int percent) {
    QList<OcrCharEntry> kept;
    for (const OcrCharEntry& e : all)
        if (e.hasChar && coveredPart(e.box, region) > overlap) kept.push_back(e);
    std::set<int> heights;
    int largest = 0;
    for (const OcrCharEntry& e : kept) {
        const int h = std::abs(e.box.top - e.box.bottom);
        heights.insert(h);
        largest = std::max(largest, h);
    }
    if (heights.size() < 2) return kept;
    const double threshold = double(largest) * percent / 100.0;
    QList<OcrCharEntry> big;
    // Pixel heights are whole: at a threshold of 20, 19 goes and 20 stays. With percent 0 nothing
    // goes.
    for (const OcrCharEntry& e : kept)
        if (!(std::abs(e.box.top - e.box.bottom) + 0.5 <= threshold)) big.push_back(e);
    return big;
}

std::vector<Item> merge(const std::vector<Character>& chars, const QList<OcrCharEntry>& ocr, bool vertical) {
    std::vector<Item> out;
    QList<OcrCharEntry> waiting = ocr;
    for (const Character& c : chars) {
        // A character without height spans no line to compare with, so it places no OCR
        // characters.
        if (c.box.Height() != 0) {
            for (qsizetype i = 0; i < waiting.size();) {
                const GleanerRect& o = waiting[i].box;
                bool before;
                if (!vertical) {
                    // The band is as wide as the OCR box, so the covered part measures height
                    // alone: a box from 100 to 120 against a line from 104 to 130 has 16 of 20, or
                    // 0.8, and counts as on that line.
                    const GleanerRect band(o.left, c.box.top, o.right, c.box.bottom);
                    before = o.bottom <= c.box.top || (coveredPart(o, band) >= 0.7 && o.left < c.box.left);
                } else {
                    // Columns run right to left, so a box wholly to the right comes earlier; on
                    // the same column the upper one does.
                    const GleanerRect band(c.box.left, o.top, c.box.right, o.bottom);
                    before = o.left >= c.box.right || (coveredPart(o, band) >= 0.7 && o.top < c.box.top);
                }
                if (!before) {
                    ++i;
                    continue;
                }
                out.push_back(Item{waiting[i].ch, o});
                // The next entry moves into place i, so i must not advance here.
                waiting.removeAt(i);
            }
        }
        out.push_back(Item{c.ch, c.box});
    }
    for (const OcrCharEntry& e : waiting) out.push_back(Item{e.ch, e.box});
    return out;
}

} // namespace AreaChars
