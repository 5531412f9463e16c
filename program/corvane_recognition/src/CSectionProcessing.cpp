#include "corvane_recognition/CSectionProcessing.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "ColumnFlow.h"
#include "ColumnLayout.h"


using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

double height(const GleanerRect& r) { return double(r.bottom) - double(r.top); }
double width(const GleanerRect& r) { return double(r.right) - double(r.left); }

// Right edge descending, then top ascending: vertical lines are read from the right.
void sortVertical(std::vector<CFrameRect>& frames) {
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

// Rows from the top (frames overlapping down the page stand in one row), each from the left:
// how horizontal lines set above or below vertical writing read.
void sortRows(std::vector<CFrameRect>& frames) {
    sortHorizontal(frames);
    for (size_t first = 0; first < frames.size();) {
        size_t last = first + 1;
        int bottom = frames[first].rect.bottom;
        while (last < frames.size() && frames[last].rect.top < bottom) bottom = std::max(bottom, frames[last++].rect.bottom);
        std::stable_sort(frames.begin() + std::ptrdiff_t(first), frames.begin() + std::ptrdiff_t(last),
                         [](const CFrameRect& a, const CFrameRect& b) { return a.rect.left < b.rect.left; });
        first = last;
    }
}

// Moves the frames that pred accepts from from to the end of to, keeping their order.
template <class Pred>
void moveIf(std::vector<CFrameRect>& from, std::vector<CFrameRect>& to, Pred pred) {
    std::vector<CFrameRect> kept;
    for (CFrameRect& f : from) {
        if (pred(f))
            to.push_back(std::move(f));
        else
            kept.push_back(std::move(f));
    }
    from = std::move(kept);
}

// A band of a line or two of text across the top or foot of a page, in parts of its height.
constexpr double kThinBand = 0.03;

void append(std::vector<CFrameRect>& to, std::vector<CFrameRect>& from) {
    for (CFrameRect& f : from) to.push_back(std::move(f));
    from.clear();
}

// Rectangles by list position in a tree of bounding boxes: which is the first at or after a
// position that meets a given rectangle, in about log n steps where rectangles lie apart.
class RectIndex {
public:
    static constexpr size_t npos = size_t(-1);

    explicit RectIndex(const std::vector<GleanerRect>& rects) {
        while (m_leaves < rects.size()) m_leaves *= 2;
        m_box.assign(2 * m_leaves, GleanerRect());
        for (size_t i = 0; i < rects.size(); ++i) m_box[m_leaves + i] = rects[i];
        for (size_t i = m_leaves; i-- > 1;) m_box[i] = UnionRects(m_box[2 * i], m_box[2 * i + 1]);
    }
    void Remove(size_t position) {
        size_t i = m_leaves + position;
        m_box[i] = GleanerRect();
        for (i /= 2; i >= 1; i /= 2) m_box[i] = UnionRects(m_box[2 * i], m_box[2 * i + 1]);
    }
    // The first position at or after from whose rectangle meets r with a positive area.
    size_t FirstMeeting(size_t from, const GleanerRect& r) const { return Find(1, 0, m_leaves, from, r); }

private:
    size_t Find(size_t node, size_t lo, size_t hi, size_t from, const GleanerRect& r) const {
        // An empty box holds nothing, and a box that r misses holds nothing r meets.
        if (hi <= from || !RectsIntersect(m_box[node], r)) return npos;
        if (node >= m_leaves) return node - m_leaves;
        const size_t mid = (lo + hi) / 2;
        const size_t found = Find(2 * node, lo, mid, from, r);
        return found != npos ? found : Find(2 * node + 1, mid, hi, from, r);
    }

    size_t m_leaves = 1;
    std::vector<GleanerRect> m_box;
};

} // namespace

CSectionProcessing::CSectionProcessing(const CGleanerPage& page, int flow) : m_layout(flow) {
    m_pageWidth = page.page_width;
    m_pageHeight = page.page_height;
    m_content = GleanerRect(0, 0, page.page_width, page.page_height);
    m_extract = page.range_areas.isEmpty() ? GleanerRect(0, 0, page.page_width, page.page_height)
                                           : page.range_areas.first().rect;
    m_exclude = page.exclude_areas.isEmpty() ? GleanerRect() : page.exclude_areas.first().rect;
    switch (flow) {
    case 0:
        m_vertical = page.tate != 0;
        m_columnCount = 1;
        break;
    case 1:
    case 2:
    case 3:
        m_vertical = false;
        m_columnCount = flow;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        m_vertical = true;
        m_columnCount = flow - 3;
        break;
    default: break; // an unknown layout reads as one horizontal column
    }
}

double CSectionProcessing::VerticalShare(const CFrameRect& frame, const GleanerRect& band) {
    const GleanerRect b(frame.rect.left, band.top, frame.rect.right, band.bottom);
    const GleanerRect i = IntersectRects(b, frame.rect);
    if (i.IsRectEmpty()) return 0;
    return height(i) / height(frame.rect);
}

double CSectionProcessing::HorizontalShare(const CFrameRect& frame, const GleanerRect& column) {
    const GleanerRect c(column.left, frame.rect.top, column.right, frame.rect.bottom);
    const GleanerRect i = IntersectRects(c, frame.rect);
    if (i.IsRectEmpty()) return 0;
    return width(i) / width(frame.rect);
}

void CSectionProcessing::SetOutputOrder(const std::vector<CFrameRect>& frames) {
    m_working.insert(m_working.end(), frames.begin(), frames.end());
    FilterFrames();
    if (m_layout == 0) {
        const int n = m_vertical ? CountColumnsVertical() : CountColumnsHorizontal();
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
    return CountTiersByGaps();
}

// Tiers of ragged lines (verse, short paragraphs) seldom fill nine tenths of a band, so the
// count above reads such a page as one band and the tiers across. When every vertical frame
// lies within one of n equal bands and no band is empty, the bands are set off by white
// gaps: take the smallest such n.
int CSectionProcessing::CountTiersByGaps() const {
    for (int n = 2; n <= 5; ++n) {
        const int h = (m_content.bottom - m_content.top) / n;
        if (h <= 0) break;
        std::vector<bool> filled(static_cast<size_t>(n), false);
        bool clean = true;
        for (const CFrameRect& f : m_working) {
            if (f.vertical == 0) continue;
            int in = -1;
            for (int i = 0; i < n && in < 0; ++i) {
                const GleanerRect band(m_content.left, m_content.top + i * h, m_content.right,
                                       m_content.top + i * h + h);
                if (VerticalShare(f, band) > 0.9) in = i;
            }
            if (in < 0) {
                clean = false;
                break;
            }
            filled[static_cast<size_t>(in)] = true;
        }
        if (clean && std::all_of(filled.begin(), filled.end(), [](bool b) { return b; })) return n;
    }
    return 0;
}

int CSectionProcessing::CountColumnsHorizontal() {
    sortHorizontal(m_working);
    // Frames fitting column i of n: how many, and how much of the page's height they fill.
    auto fitting = [this](int n, int i, long long& height) {
        const int w = (m_content.right - m_content.left) / n;
        if (w <= 0) return 0;
        const GleanerRect column(m_content.left + i * w, 0, m_content.left + i * w + w, m_pageHeight);
        int c = 0;
        for (const CFrameRect& f : m_working)
            if (HorizontalShare(f, column) > 0.9) {
                ++c;
                height += f.rect.bottom - f.rect.top;
            }
        return c;
    };
    // n columns when each of them holds a frame and the frames fitting n columns fill more of
    // the page than those fitting n - 1: the columns that straddle the lines between n - 1
    // columns fit none of those. Measured by height, a caption or heading that fits half the
    // width of three columns does not tip the balance as a whole column would.
    auto filled = [&](int n, bool& everyColumn) {
        long long height = 0;
        everyColumn = true;
        for (int i = 0; i < n; ++i) everyColumn = fitting(n, i, height) > 0 && everyColumn;
        return height;
    };
    for (int n = kMaxColumns; n >= 3; --n) {
        bool every = false, unused = false;
        if (filled(n, every) > filled(n - 1, unused) && every) return n;
    }
    long long unused = 0;
    if (fitting(2, 0, unused) > 0 && fitting(2, 1, unused) > 0) return 2;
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
    const int count = std::clamp(m_columnCount, 1, 10);
    sortVertical(m_working);
    const int h = (m_content.bottom - m_content.top) / count;

    moveIf(m_working, m_top, [&](const CFrameRect& f) {
        return f.vertical == 0 && f.rect.top < m_content.top && VerticalShare(f, Band(0, h)) < 0.6;
    });
    moveIf(m_working, m_bottom, [&](const CFrameRect& f) { return f.vertical == 0 && f.rect.top > m_content.bottom; });
    if (m_linesAsRows) {
        // A header over a heading is read before it, wherever their right edges stand.
        sortRows(m_top);
        sortRows(m_bottom);
    }
    // Horizontal lines among the vertical ones (a heading over a tier, the rows of a table) are
    // read where they stand, which the bands' order by right edges loses.
    const auto horizontal = [](const CFrameRect& f) { return f.vertical == 0; };
    if (m_working.size() <= ColumnFlow::kMaxFrames && std::any_of(m_working.begin(), m_working.end(), horizontal) &&
        !std::all_of(m_working.begin(), m_working.end(), horizontal)) {
        OrderVerticalByFlow();
        return;
    }
    moveIf(m_working, m_wide, [&](const CFrameRect& f) {
        if (height(f.rect) > 1.1 * h) return true;
        int bands = 0;
        for (int k = 0; k < count; ++k)
            if (VerticalShare(f, Band(k, h)) > 0.4) ++bands;
        return bands >= 2;
    });
    for (int k = 0; k < count; ++k)
        moveIf(m_working, m_columns[k], [&](const CFrameRect& f) { return VerticalShare(f, Band(k, h)) > 0.6; });

    m_ordered.clear();
    append(m_ordered, m_top);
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
    append(m_ordered, m_working);
}

void CSectionProcessing::OrderHorizontal() {
    const int count = std::clamp(m_columnCount, 1, 10);
    sortHorizontal(m_working);
    const int w = (m_content.right - m_content.left) / count;
    std::vector<std::pair<int, int>> columns;
    if (count > 1) {
        SetAsideHeadAndFoot();
        columns = FindColumns(count, w);
        if (!columns.empty()) {
            KeepColumnEndsInTheirColumns(columns);
            SetAsideThinHeadAndFoot();
        }
    }
    // Where the equal columns misfile a frame of a page of columns (a column that reaches past
    // the middle of the page, a line across the foot that shifts the content's edge), the text
    // flows through the columns the gutters show.
    if (count > 1 && m_working.size() <= ColumnFlow::kMaxFrames &&
        (SpansPartOfTheColumns(count, w) || (!columns.empty() && MisfilesFrames(columns, count, w)))) {
        OrderByColumnFlow();
        return;
    }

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
    for (CFrameRect& wide : m_wide) {
        for (int k = 0; k < count; ++k)
            moveIf(m_columns[k], m_ordered, [&](const CFrameRect& f) { return f.rect.top <= wide.rect.top; });
        m_ordered.push_back(std::move(wide));
    }
    m_wide.clear();
    for (int k = 0; k < count; ++k) append(m_ordered, m_columns[k]);
    append(m_ordered, m_working);
    m_ordered.insert(m_ordered.begin(), std::make_move_iterator(m_top.begin()), std::make_move_iterator(m_top.end()));
    m_top.clear();
    append(m_ordered, m_bottom);
}

bool CSectionProcessing::SpansPartOfTheColumns(int count, int w) const {
    // The columns are equal parts of the content's width, so their edges fall a little off the
    // gutters: a frame spans a column when it lies across a frame that fits that column (a
    // caption reaching into the gutter beside the next column does not span it), or, in a
    // column that no frame fits, when it reaches into it at all.
    std::vector<std::vector<GleanerRect>> fitting(static_cast<size_t>(count));
    for (const CFrameRect& f : m_working)
        for (int k = 0; k < count; ++k)
            if (HorizontalShare(f, Column(k, w)) > 0.9) fitting[static_cast<size_t>(k)].push_back(f.rect);
    auto across = [](const GleanerRect& a, const GleanerRect& b) {
        return std::min(a.right, b.right) > std::max(a.left, b.left);
    };
    return std::any_of(m_working.begin(), m_working.end(), [&](const CFrameRect& f) {
        int columns = 0;
        for (int k = 0; k < count; ++k) {
            const std::vector<GleanerRect>& in = fitting[static_cast<size_t>(k)];
            const bool spans = in.empty() ? HorizontalShare(f, Column(k, w)) > 0
                                          : std::any_of(in.begin(), in.end(), [&](const GleanerRect& r) { return across(f.rect, r); });
            if (spans) ++columns;
        }
        return columns >= 2 && columns < count;
    });
}

void CSectionProcessing::OrderByColumnFlow() {
    // Vertical frames of a horizontal page (a note set up the margin) stand in no column and
    // come after the columns.
    FrameList flowing, aside;
    for (CFrameRect& f : m_working) (f.vertical == 0 ? flowing : aside).push_back(std::move(f));
    m_working.clear();
    std::vector<GleanerRect> rects;
    rects.reserve(flowing.size());
    for (const CFrameRect& f : flowing) rects.push_back(f.rect);
    m_ordered.clear();
    append(m_ordered, m_top);
    for (size_t i : ColumnFlow::Order(rects)) m_ordered.push_back(std::move(flowing[i]));
    append(m_ordered, aside);
    append(m_ordered, m_bottom);
}

void CSectionProcessing::OrderVerticalByFlow() {
    // Turned a quarter, vertical writing flows as horizontal writing does: the lines of a tier
    // from the right become rows from the top, the tiers from the top columns from the left.
    const auto negated = [](int v) { return v == INT32_MIN ? INT32_MAX : -v; };
    std::vector<GleanerRect> turned;
    turned.reserve(m_working.size());
    for (const CFrameRect& f : m_working)
        turned.emplace_back(f.rect.top, negated(f.rect.right), f.rect.bottom, negated(f.rect.left));
    m_ordered.clear();
    append(m_ordered, m_top);
    for (size_t i : ColumnFlow::Order(turned)) m_ordered.push_back(std::move(m_working[i]));
    m_working.clear();
    append(m_ordered, m_bottom);
}

void CSectionProcessing::SetAsideHeadAndFoot() {
    // A running head or foot is a thin band of frames at the top or bottom of the page, set off
    // from the columns by white space across the whole page; read in a column it would fall
    // between the columns.
    const size_t n = m_working.size();
    if (n < 3 || m_pageHeight <= 0) return;
    const double gap = 0.015 * m_pageHeight, thin = 0.1 * m_pageHeight;
    // below[i]: the lowest bottom among the frames before i (the list is sorted by top).
    std::vector<int> below(n + 1, INT32_MIN);
    for (size_t i = 0; i < n; ++i) below[i + 1] = std::max(below[i], m_working[i].rect.bottom);
    auto splitsAt = [&](size_t i) { return m_working[i].rect.top > below[i] + gap; };
    size_t head = 0;
    for (size_t i = 1; i < n; ++i) {
        if (below[i] - m_working[0].rect.top > thin) break;
        if (splitsAt(i)) {
            head = i;
            break;
        }
    }
    size_t foot = n;
    for (size_t j = head + 1; j < n; ++j) {
        if (!splitsAt(j)) continue;
        if (below[n] - m_working[j].rect.top <= thin) {
            foot = j;
            break;
        }
    }
    if (head == 0 && foot == n) return;
    m_bottom.assign(std::make_move_iterator(m_working.begin() + std::ptrdiff_t(foot)),
                    std::make_move_iterator(m_working.end()));
    m_working.erase(m_working.begin() + std::ptrdiff_t(foot), m_working.end());
    m_top.assign(std::make_move_iterator(m_working.begin()), std::make_move_iterator(m_working.begin() + std::ptrdiff_t(head)));
    m_working.erase(m_working.begin(), m_working.begin() + std::ptrdiff_t(head));
}

namespace {

void mergeApart(std::vector<CFrameRect>& frames, std::vector<char>& apart, int textDpi,
                bool (*pass)(std::vector<CFrameRect>&, std::vector<char>&, int)) {
    std::reverse(frames.begin(), frames.end());
    std::reverse(apart.begin(), apart.end());
    while (pass(frames, apart, textDpi)) {}
    std::reverse(frames.begin(), frames.end());
    std::reverse(apart.begin(), apart.end());
    while (pass(frames, apart, textDpi)) {}
}

} // namespace

std::vector<std::pair<int, int>> CSectionProcessing::FindColumns(int count, int w) const {
    if (w <= 0) return {};
    std::vector<GleanerRect> rects;
    for (const CFrameRect& f : m_working)
        if (f.vertical == 0) rects.push_back(f.rect);
    return ColumnLayout::Find(rects, m_content, count, m_pageHeight);
}

bool CSectionProcessing::MisfilesFrames(const std::vector<std::pair<int, int>>& columns, int count, int w) const {
    return std::any_of(m_working.begin(), m_working.end(), [&](const CFrameRect& f) {
        if (f.vertical != 0) return false;
        const auto [first, last] = ColumnLayout::Range(f.rect, columns);
        int crossed = 0, in = -1;
        for (int k = 0; k < count; ++k) {
            const double share = HorizontalShare(f, Column(k, w));
            if (share > 0) ++crossed;
            if (share > 0.6 && in < 0) in = k;
        }
        if (width(f.rect) > 1.1 * w || crossed >= 2) return first != 0 || last != count - 1;
        return in < 0 || first != last || in != first;
    });
}

void CSectionProcessing::KeepColumnEndsInTheirColumns(const std::vector<std::pair<int, int>>& columns) {
    // A band set off above or below the columns that is more than a line or two high and lies
    // within them is where they begin or end (their last paragraphs, ending level), not a head
    // or foot of the page.
    auto back = [&](FrameList& band) {
        if (band.empty()) return false;
        int top = INT32_MAX, bottom = INT32_MIN;
        bool across = false;
        for (const CFrameRect& f : band) {
            top = std::min(top, f.rect.top);
            bottom = std::max(bottom, f.rect.bottom);
            const auto [first, last] = ColumnLayout::Range(f.rect, columns);
            across = across || (f.vertical == 0 && first != last);
        }
        if (across || double(bottom) - top <= kThinBand * m_pageHeight) return false;
        return true;
    };
    const bool head = back(m_top), foot = back(m_bottom);
    if (!head && !foot) return;
    if (head) {
        m_working.insert(m_working.begin(), std::make_move_iterator(m_top.begin()), std::make_move_iterator(m_top.end()));
        m_top.clear();
    }
    if (foot) append(m_working, m_bottom);
    sortHorizontal(m_working);
}

void CSectionProcessing::SetAsideThinHeadAndFoot() {
    // A band of a line or two across the top or foot, below or above which the columns start
    // or end with no more than a line's spacing: a running head, a production slug, a rule's
    // caption. It lies across frames that stand side by side (the columns), where the end of
    // one longer column lies under that column alone.
    const size_t n = m_working.size();
    if (n < 3 || m_pageHeight <= 0) return;
    const double thin = kThinBand * m_pageHeight;
    auto across = [](const GleanerRect& a, const GleanerRect& b) {
        return std::min(a.right, b.right) > std::max(a.left, b.left);
    };
    // Whether frames [first, last) lie across two of the frames [from, to) that lie side by side.
    auto acrossColumns = [&](size_t first, size_t last, size_t from, size_t to) {
        std::vector<GleanerRect> under;
        for (size_t i = from; i < to; ++i)
            for (size_t b = first; b < last; ++b)
                if (across(m_working[b].rect, m_working[i].rect)) {
                    under.push_back(m_working[i].rect);
                    break;
                }
        for (size_t i = 0; i < under.size(); ++i)
            for (size_t j = i + 1; j < under.size(); ++j)
                if (!across(under[i], under[j])) return true;
        return false;
    };
    std::vector<int> below(n + 1, INT32_MIN);
    for (size_t i = 0; i < n; ++i) below[i + 1] = std::max(below[i], m_working[i].rect.bottom);
    auto cut = [&](size_t i) { return m_working[i].rect.top > below[i]; };
    size_t head = 0;
    for (size_t i = 1; i < n; ++i) {
        if (double(below[i]) - m_working[0].rect.top > thin) break;
        if (cut(i) && acrossColumns(0, i, i, n)) {
            head = i;
            break;
        }
    }
    size_t foot = n;
    for (size_t j = head + 1; j < n; ++j)
        if (cut(j) && double(below[n]) - m_working[j].rect.top <= thin && acrossColumns(j, n, head, j)) {
            foot = j;
            break;
        }
    if (head == 0 && foot == n) return;
    m_bottom.insert(m_bottom.begin(), std::make_move_iterator(m_working.begin() + std::ptrdiff_t(foot)),
                    std::make_move_iterator(m_working.end()));
    m_working.erase(m_working.begin() + std::ptrdiff_t(foot), m_working.end());
    m_top.insert(m_top.end(), std::make_move_iterator(m_working.begin()),
                 std::make_move_iterator(m_working.begin() + std::ptrdiff_t(head)));
    m_working.erase(m_working.begin(), m_working.begin() + std::ptrdiff_t(head));
}

void CSectionProcessing::MergeFrames(std::vector<CFrameRect>& frames, int textDpi) {
    std::vector<char> apart(frames.size(), 0);
    mergeApart(frames, apart, textDpi, &MergePass);
}

void CSectionProcessing::MergeFrames(std::vector<CFrameRect>& frames, int textDpi, const CGleanerPage& page, int flow) {
    std::vector<char> apart = CSectionProcessing(page, flow).ApartInMerging(frames);
    mergeApart(frames, apart, textDpi, &MergePass);
}

std::vector<char> CSectionProcessing::ApartInMerging(const std::vector<CFrameRect>& frames) {
    std::vector<char> across(frames.size(), 0);
    const auto text = [](const CFrameRect& f) { return f.areaType != Tallowin::GleanerAreaImage; };
    if (m_vertical) {
        // Horizontal lines of a page of vertical writing are read as horizontal lines.
        for (size_t i = 0; i < frames.size(); ++i) across[i] = text(frames[i]) && frames[i].vertical == 0 ? 1 : 0;
        return across;
    }
    // The columns are those of the text: pictures have none.
    for (const CFrameRect& f : frames)
        if (text(f)) m_working.push_back(f);
    FilterFrames();
    if (m_layout == 0) {
        const int n = CountColumnsHorizontal();
        m_columnCount = n > 0 ? n : 1;
    }
    const int count = std::clamp(m_columnCount, 1, 10);
    if (count < 2) return across;
    sortHorizontal(m_working);
    SetAsideHeadAndFoot();
    const std::vector<std::pair<int, int>> columns = FindColumns(count, (m_content.right - m_content.left) / count);
    if (columns.empty()) return across;
    for (size_t i = 0; i < frames.size(); ++i) {
        const CFrameRect& f = frames[i];
        if (f.vertical != 0 || f.isTable || !text(f)) continue;
        const auto [first, last] = ColumnLayout::Range(f.rect, columns);
        across[i] = first != last ? 1 : 0;
    }
    return across;
}

bool CSectionProcessing::MergePass(FrameList& frames, std::vector<char>& apart, int textDpi) {
    const int grow = int(0.5 * textDpi / 25.4);
    const size_t n = frames.size();
    // A frame takes in only later frames of its own area type and mark, and a table none: each
    // kind is merged on its own, through an index of its frames' grown rectangles.
    std::map<std::pair<int, char>, std::vector<size_t>> byType;
    for (size_t i = 0; i < n; ++i)
        if (!frames[i].isTable) byType[{frames[i].areaType, apart[i]}].push_back(i);
    std::vector<char> absorbed(n, 0);
    bool merged = false;
    std::vector<CFrameRect> built(n);
    auto build = [&](size_t i, const GleanerRect& r, long long horizontalRuns, long long verticalRuns, QString text) {
        const CFrameRect& first = frames[i];
        CFrameRect m(horizontalRuns < verticalRuns ? 1 : 0, r,
                     int(std::min<long long>(horizontalRuns + verticalRuns, INT32_MAX)), first.areaType);
        m.isTable = first.isTable;
        m.table = first.table;
        m.text = std::move(text);
        built[i] = std::move(m);
    };
    for (const auto& [kind, members] : byType) {
        std::vector<GleanerRect> grown;
        grown.reserve(members.size());
        for (size_t i : members) {
            GleanerRect s = frames[i].rect;
            s.right += grow;
            s.bottom += grow;
            grown.push_back(s);
        }
        RectIndex index(grown);
        for (size_t k = 0; k < members.size(); ++k) {
            const size_t i = members[k];
            if (absorbed[i]) continue;
            const CFrameRect& first = frames[i];
            GleanerRect r = first.rect;
            long long verticalRuns = first.vertical ? first.runs : 0;
            long long horizontalRuns = first.vertical ? 0 : first.runs;
            QString text = first.text;
            // The later frames are met in list order, each against the rectangle grown so far.
            for (size_t j = index.FirstMeeting(k + 1, r); j != RectIndex::npos; j = index.FirstMeeting(j + 1, r)) {
                const CFrameRect& other = frames[members[j]];
                r = UnionRects(r, grown[j]);
                (other.vertical ? verticalRuns : horizontalRuns) += other.runs;
                text += other.text;
                absorbed[members[j]] = 1;
                index.Remove(j);
                merged = true;
            }
            build(i, r, horizontalRuns, verticalRuns, std::move(text));
        }
    }
    FrameList result;
    std::vector<char> marks;
    for (size_t i = 0; i < n; ++i) {
        if (absorbed[i]) continue;
        if (frames[i].isTable) {
            const CFrameRect& t = frames[i];
            build(i, t.rect, t.vertical ? 0 : t.runs, t.vertical ? t.runs : 0, t.text);
        }
        result.push_back(std::move(built[i]));
        marks.push_back(apart[i]);
    }
    frames = std::move(result);
    apart = std::move(marks);
    return merged;
}
