/*
 * Sorts the frames of a page into reading order. SetOutputOrder filters them, which also fits the
 * content box to them, estimates the number of columns when the layout is 0, and then lets
 * OrderVertical or OrderHorizontal deal them out. Frames are moved from m_working to the other
 * lists, so each lands in the first one whose test accepts it, and the order of the tests matters.
 * MergeFrames is a separate step on a plain list, to be run before the ordering where touching
 * frames should become one.
 */
#include "corvane/CSectionProcessing.h"

#include <algorithm>

#include "gleaner/GleanerAccess.h"

using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

// Computed in double, so the shares below are not cut to whole numbers and the subtraction cannot
// overflow.
double height(const GleanerRect& r) { return double(r.bottom) - double(r.top); }
double width(const GleanerRect& r) { return double(r.right) - double(r.left); }

// Right edge descending, then top ascending: vertical lines are read from the right.
void sortVertical(std::vector<CFrameRect>& frames) {
    // The sort is stable: frames with the same right edge and top keep the order they came in.
    std::stable_sort(frames.begin(), frames.end(), [](const CFrameRect& a, const CFrameRect& b) {
        if (a.rect.right != b.rect.right) return a.rect.right > b.rect.right;
        return a.rect.top < b.rect.top;
    });
}

// Top ascending, then left ascending.
void sortHorizontal(std::vector<CFrameRect>& frames) {
    std::stable_sort(frames.begin(), frames.end(), [](const CFrameRect& a, const CFrameRect& b) {
        if (a.rect.top != b.rect.top) return a.rect.top < b.rect.top;
        return a.rect.left < b.rect.left;
    });
}

// Moves the frames that pred accepts from from to the end of to, keeping their order.
template <class Pred>
void moveIf(std::vector<CFrameRect>& from, std::vector<CFrameRect>& to, Pred pred) {
    // With even numbers accepted, {1, 2, 3, 4} moved onto {9} leaves {1, 3} and {9, 2, 4}. Since
    // the order is kept, a list sorted once stays sorted in its parts.
    std::vector<CFrameRect> kept;
    for (CFrameRect& f : from) {
        if (pred(f))
            to.push_back(std::move(f));
        else
            kept.push_back(std::move(f));
    }
    from = std::move(kept);
}

void append(std::vector<CFrameRect>& to, std::vector<CFrameRect>& from) {
    for (CFrameRect& f : from) to.push_back(std::move(f));
    from.clear();
}

} // namespace

CSectionProcessing::CSectionProcessing()
    : CSectionProcessing(Tallowin::GetCurrentPageData(), Tallowin::GetGleanerOption().flow) {}

CSectionProcessing::CSectionProcessing(const CGleanerPage& page, int flow) : m_layout(flow) {
    m_pageWidth = page.page_width;
    m_pageHeight = page.page_height;
    m_content = GleanerRect(0, 0, page.page_width, page.page_height);
    // Only the first range and the first excluded area count. Without a range the whole page is
    // read.
    m_extract = page.range_areas.isEmpty() ? GleanerRect(0, 0, page.page_width, page.page_height)
                                           : page.range_areas.first().rect;
    m_exclude = page.exclude_areas.isEmpty() ? GleanerRect() : page.exclude_areas.first().rect;
    switch (flow) {
    case 0: m_vertical = page.tate != 0; m_columnCount = 1; break;
    case 1: case 2: case 3: m_vertical = false; m_columnCount = flow; break;
    // Vertical layouts 4 to 8 mean one to five bands, so 6 gives three.
    case 4: case 5: case 6: case 7: case 8: m_vertical = true; m_columnCount = flow - 3; break;
    default: break; // an unknown layout reads as one horizontal column
    }
}

// The band is stretched to the frame's own left and right, so only the vertical overlap counts. A
// frame from 100 to 300 against a band from 0 to 200 gives 0.5; no overlap gives 0 before the
// division.
double CSectionProcessing::VerticalShare(const CFrameRect& frame, const GleanerRect& band) {
    const GleanerRect b(frame.rect.left, band.top, frame.rect.right, band.bottom);
    const GleanerRect i = IntersectRects(b, frame.rect);
    if (i.IsRectEmpty()) return 0;
    return height(i) / height(frame.rect);
}

// The same sideways: a frame from 0 to 400 against a column from 300 to 600 gives 0.25.
double CSectionProcessing::HorizontalShare(const CFrameRect& frame, const GleanerRect& column) {
    const GleanerRect c(column.left, frame.rect.top, column.right, frame.rect.bottom);
    const GleanerRect i = IntersectRects(c, frame.rect);
    if (i.IsRectEmpty()) return 0;
    return width(i) / width(frame.rect);
}

void CSectionProcessing::SetOutputOrder(const std::vector<CFrameRect>& frames) {
    m_working.insert(m_working.end(), frames.begin(), frames.end());
    // Has to precede the counting, which divides the content box that is set here.
    FilterFrames();
    if (m_layout == 0) {
        const int n = m_vertical ? CountColumnsVertical() : CountColumnsHorizontal();
        // No columns found means one, so the divisions that follow have a valid count.
        m_columnCount = n > 0 ? n : 1;
    }
    if (m_vertical)
        OrderVertical();
    else
        OrderHorizontal();
}

void CSectionProcessing::FilterFrames() {
    std::vector<CFrameRect> kept;
    for (CFrameRect& f : m_working) {
        if (!RectsIntersect(f.rect, m_extract)) continue;
        if (IntersectRects(f.rect, m_exclude) == f.rect) continue; // wholly excluded
        kept.push_back(std::move(f));
    }
    m_working = std::move(kept);

    // -1 stands for "nothing found yet", as the stored layouts were computed.
    int left = -1, right = -1, top = -1, bottom = -1;
    // Horizontal frames set the left and right of the content box, vertical ones its top and
    // bottom. An edge that no frame sets stays at the page's edge.
    for (const CFrameRect& f : m_working) {
        if (f.vertical == 0) {
            if (left == -1 || f.rect.left < left) left = f.rect.left;
            if (right == -1 || f.rect.right > right) right = f.rect.right;
        } else {
            if (top == -1 || f.rect.top < top) top = f.rect.top;
            if (bottom == -1 || f.rect.bottom > bottom) bottom = f.rect.bottom;
        }
    }
    if (left != -1) m_content.left = left;
    if (right != -1) m_content.right = right;
    if (top != -1) m_content.top = top;
    if (bottom != -1) m_content.bottom = bottom;
}

int CSectionProcessing::CountColumnsVertical() {
    sortVertical(m_working);
    // The largest count wins for which every band holds a frame that lies over nine tenths inside
    // it and fills over nine tenths of its height. In a box 1000 high, four bands are 250 each,
    // and a frame from 5 to 245 fills 0.96 of the first.
    for (int n = 5; n >= 2; --n) {
        const int h = (m_content.bottom - m_content.top) / n;
        if (h <= 0) continue; // bands without height hold nothing
        bool everyBand = true;
        for (int i = 0; i < n && everyBand; ++i) {
            const GleanerRect band(m_content.left, m_content.top + i * h, m_content.right, m_content.top + i * h + h);
            bool counted = false;
            for (const CFrameRect& f : m_working) {
                if (VerticalShare(f, band) > 0.9 && height(f.rect) / height(band) > 0.9) {
                    counted = true;
                    break;
                }
            }
            everyBand = counted;
        }
        if (everyBand) return n;
    }
    return 0;
}

int CSectionProcessing::CountColumnsHorizontal() {
    sortHorizontal(m_working);
    auto count = [this](int n, int i) {
        const int w = (m_content.right - m_content.left) / n;
        if (w <= 0) return 0;
        const GleanerRect column(m_content.left + i * w, 0, m_content.left + i * w + w, m_pageHeight);
        int c = 0;
        for (const CFrameRect& f : m_working)
            if (HorizontalShare(f, column) > 0.9) ++c;
        return c;
    };
    // Thirds win only when each holds a frame and together they hold more than the halves. With
    // four frames in each of three columns, the middle ones straddle the halves, so 12 stands
    // against 8.
    const int c30 = count(3, 0), c31 = count(3, 1), c32 = count(3, 2);
    const int c20 = count(2, 0), c21 = count(2, 1);
    if (c30 > 0 && c31 > 0 && c32 > 0 && c30 + c31 + c32 > c20 + c21) return 3;
    if (c20 > 0 && c21 > 0) return 2;
    return 0;
}

GleanerRect CSectionProcessing::Band(int k, int h) const {
    const int top = m_content.top + k * h;
    return GleanerRect(0, top, m_pageWidth, top + h);
}

GleanerRect CSectionProcessing::Column(int k, int w) const {
    const int left = m_content.left + k * w;
    return GleanerRect(left, 0, left + w, m_pageHeight);
}

void CSectionProcessing::OrderVertical() {
    // Keeps the division below away from zero.
    const int count = std::clamp(m_columnCount, 1, 10);
    sortVertical(m_working);
    const int h = (m_content.bottom - m_content.top) / count;

    // The content top comes from vertical frames alone, so a horizontal heading can start above
    // it. Such headings are read first, and those that start below the content bottom last.
    moveIf(m_working, m_top, [&](const CFrameRect& f) {
        return f.vertical == 0 && f.rect.top < m_content.top && VerticalShare(f, Band(0, h)) < 0.6;
    });
    moveIf(m_working, m_bottom, [&](const CFrameRect& f) { return f.vertical == 0 && f.rect.top > m_content.bottom; });
    // Frames that belong to no single band: with bands of 300, one 340 high is over the limit of
    // 330, and one 250 high split evenly over two bands has 0.5 in each.
    moveIf(m_working, m_wide, [&](const CFrameRect& f) {
        if (height(f.rect) > 1.1 * h) return true;
        int bands = 0;
        for (int k = 0; k < count; ++k)
            if (VerticalShare(f, Band(k, h)) > 0.4) ++bands;
        return bands >= 2;
    });
    // Over 0.6 can hold for one band only, as bands do not overlap. Whatever fits none stays in
    // m_working.
    for (int k = 0; k < count; ++k)
        moveIf(m_working, m_columns[k], [&](const CFrameRect& f) { return VerticalShare(f, Band(k, h)) > 0.6; });

    m_ordered.clear();
    append(m_ordered, m_top);
    // Before each wide frame come the band frames that reach right of its left edge and start
    // above its bottom. With a left edge at 300 and a bottom at 500, a frame with right 700 and
    // top 100 goes before it, one with right 280 after it.
    for (CFrameRect& w : m_wide) {
        for (int k = 0; k < count; ++k) {
            sortVertical(m_columns[k]);
            moveIf(m_columns[k], m_ordered,
                   [&](const CFrameRect& f) { return w.rect.left < f.rect.right && f.rect.top < w.rect.bottom; });
        }
        m_ordered.push_back(std::move(w));
    }
    m_wide.clear();
    for (int k = 0; k < count; ++k) append(m_ordered, m_columns[k]);
    append(m_ordered, m_bottom);
    // Frames that matched no test go last, so none is lost.
    append(m_ordered, m_working);
}

void CSectionProcessing::OrderHorizontal() {
    const int count = std::clamp(m_columnCount, 1, 10);
    sortHorizontal(m_working);
    const int w = (m_content.right - m_content.left) / count;

    // Stricter than for bands: touching a second column at all makes a frame wide. With columns of
    // 300 from 0, a frame from 280 to 340 is wide.
    moveIf(m_working, m_wide, [&](const CFrameRect& f) {
        if (width(f.rect) > 1.1 * w) return true;
        int columns = 0;
        for (int k = 0; k < count; ++k)
            if (HorizontalShare(f, Column(k, w)) > 0) ++columns;
        return columns >= 2;
    });
    for (int k = 0; k < count; ++k)
        moveIf(m_working, m_columns[k], [&](const CFrameRect& f) { return HorizontalShare(f, Column(k, w)) > 0.6; });

    m_ordered.clear();
    // A wide frame cuts the columns: with one at 400, the frames at 100 and 300 of the first
    // column come first, then the one at 200 of the second, then the wide one, and a frame at 500
    // waits for what follows.
    for (CFrameRect& wide : m_wide) {
        for (int k = 0; k < count; ++k)
            moveIf(m_columns[k], m_ordered, [&](const CFrameRect& f) { return f.rect.top <= wide.rect.top; });
        m_ordered.push_back(std::move(wide));
    }
    m_wide.clear();
    for (int k = 0; k < count; ++k) append(m_ordered, m_columns[k]);
    append(m_ordered, m_working);
}

void CSectionProcessing::MergeFrames(std::vector<CFrameRect>& frames) {
    MergeFrames(frames, Tallowin::GetGleanerOption().text_dpi);
}

// A pass widens only the later frame of a pair, and only to the right and down, so a small gap is
// bridged in one list order and not in the other. Hence both orders are run, and the second
// reversal restores the incoming direction. The loops end because every pass that merges leaves
// fewer frames.
void CSectionProcessing::MergeFrames(std::vector<CFrameRect>& frames, int textDpi) {
    std::reverse(frames.begin(), frames.end());
    while (MergePass(frames, textDpi)) {}
    std::reverse(frames.begin(), frames.end());
    while (MergePass(frames, textDpi)) {}
}

bool CSectionProcessing::MergePass(FrameList& frames, int textDpi) {
    // Half a millimetre in display units, rounded down: 5 at 300 dpi, 1 at 96, and 0 at 50, where
    // frames have to meet by themselves.
    const int grow = int(0.5 * textDpi / 25.4);
    bool merged = false;
    FrameList result;
    for (size_t i = 0; i < frames.size(); ++i) {
        const CFrameRect& first = frames[i];
        GleanerRect r = first.rect;
        long long verticalRuns = first.vertical ? first.runs : 0;
        long long horizontalRuns = first.vertical ? 0 : first.runs;
        QString text = first.text;
        for (size_t j = i + 1; j < frames.size();) {
            const CFrameRect& other = frames[j];
            GleanerRect s = other.rect;
            s.right += grow;
            s.bottom += grow;
            // Tables stay single, since their dividers describe one rectangle. The joined
            // rectangle keeps the widened edges, and as it grows it may reach frames already
            // passed over, which the next pass picks up.
            if (!first.isTable && !other.isTable && first.areaType == other.areaType && RectsIntersect(r, s)) {
                r = UnionRects(r, s);
                (other.vertical ? verticalRuns : horizontalRuns) += other.runs;
                text += other.text;
                // The next frame moves into place j, so j stays. Erasing after i leaves the
                // reference first valid.
                frames.erase(frames.begin() + std::ptrdiff_t(j));
                merged = true;
            } else {
                ++j;
            }
        }
        // The majority of runs sets the direction, a tie being horizontal: 30 vertical and 12
        // horizontal runs make a vertical frame of 42. The sum is capped to fit an int.
        CFrameRect m(horizontalRuns < verticalRuns ? 1 : 0, r, int(std::min<long long>(horizontalRuns + verticalRuns, INT32_MAX)),
                     first.areaType);
        m.isTable = first.isTable;
        m.table = first.table;
        m.text = text;
        result.push_back(std::move(m));
    }
    frames = std::move(result);
    return merged;
}
