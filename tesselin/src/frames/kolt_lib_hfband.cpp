/*
 * Finds the header and footer bands of a document by gathering small text near the top and bottom
 * of each page and looking for text that repeats or counts up from page to page. Scanning fills
 * one candidate group for each side of a page that has such text, and a pair of band positions per
 * page. Those positions are then evened out over the document before pages are compared, because
 * the comparison passes over pages whose position is not above 1. Throughout, -1 means no band,
 * and the match maps decide at the end which results stay.
 */
#include "kolt_hfband.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

namespace {

// Wider than DecimalValue: a numeral from KOLT_PageNumeralRanges can pass here and still give -1
// there, so ReadNumber has a second way to value it.
bool IsDigit(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19))
        return true;
    for (const KOLT_NumeralRange& r : KOLT_PageNumeralRanges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// The value of a decimal digit (ASCII or full-width), or -1.
int DecimalValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= 0xFF10 && c <= 0xFF19)
        return c - 0xFF10;
    return -1;
}

// The number that starts at text[at]: a run of decimal digits read whole, so that "9" and "10"
// compare as numbers; any other numeral stands alone, valued by its place in its range. at is
// moved past it.
long long ReadNumber(const icu::UnicodeString& text, int& at) {
    if (DecimalValue(text.charAt(at)) >= 0) {
        long long value = 0;
        // Eighteen digits always fit a long long. Further digits are stepped over without being
        // added, so the value cannot overflow and at still ends up behind the whole run.
        for (int digits = 0; at < text.length() && DecimalValue(text.charAt(at)) >= 0; ++at, ++digits)
            if (digits < 18)
                value = value * 10 + DecimalValue(text.charAt(at));
        return value;
    }
    const char16_t c = text.charAt(at++);
    for (const KOLT_NumeralRange& r : KOLT_PageNumeralRanges)
        if (c >= r.first && c <= r.last)
            return c - r.first + 1;
    return 0;
}

// The vertical position of the line walk's end over a group's positions: with fewer than
// three lines, the end position plus extra; otherwise -1.
double WalkLines(const KOLT_CandidateGroup& group, double size, double extra) {
    auto it = group.positions.begin();
    if (it == group.positions.end())
        return -1;
    // e moves only when a new line is counted. With size 10 and positions 30, 42 and 80, 42 starts
    // a second line, 80 lies more than 20 further on and ends the walk, and the result is 42 +
    // extra.
    double e = it->first.a;
    int lines = 1;
    for (++it; it != group.positions.end(); ++it) {
        const double d = std::fabs(it->first.a - e);
        if (d <= size / 2)
            continue; // the same line
        if (d > 2 * size)
            break;
        ++lines;
        e = it->first.a;
    }
    return lines < 3 ? e + extra : -1;
}

// Keeps the candidates whose position lies at or before limit, their characters in order.
void KeepBefore(KOLT_CandidateGroup& group, double limit) {
    std::vector<KOLT_CandidateGroup::Candidate> kept;
    // The entries are indices into candidates, which shift when some are dropped, so they are
    // built anew.
    group.positions.clear();
    for (auto& c : group.candidates) {
        if (c.key.a > limit)
            continue;
        group.text += c.text->Chars();
        group.positions.insert(c.key, static_cast<int>(kept.size()));
        kept.push_back(std::move(c));
    }
    group.candidates = std::move(kept);
}

// Mean of the values above 1, when such values were seen on at least a third of the pages.
struct BandFigures {
    double largest = -1e300;
    double smallest = 1e300; // above 1
    int count = 0;
    double sum = 0;

    void Add(double v) {
        largest = std::max(largest, v);
        if (v > 1) {
            smallest = std::min(smallest, v);
            ++count;
            sum += v;
        }
    }
    // Of 10 pages, 4 with a value above 1 are enough (12 >= 10), 3 are not (9 < 10).
    double Average(int pages) const { return count > 0 && 3 * count >= pages ? sum / count : -1; }
    // Pulls nearly equal bands to one value. With values from 40 to 50 and an average of 46, the
    // threshold is (40 + 50 - 10) / 2 = 40: 45 becomes 50, while 40 itself becomes 46. When the
    // values spread by 15 or more, only those less than 10 from the average move, and they move to
    // it. A value of -1 stays -1.
    double Adjust(double v, double average) const {
        if (average == -1)
            return -1;
        const bool nearAverage = std::fabs(v - average) < 10 && v > 0.5;
        if (largest - smallest < 15 && v > 0.5) {
            if (v > (smallest + largest - 10) / 2)
                return largest;
            return nearAverage ? average : v;
        }
        return nearAverage ? average : v;
    }
};

} // namespace

void KOLT_HeaderFooterDetector::DetectHeaderFooterBands() {
    m_headerBand = m_footerBand = -1;
    const int pages = m_lib.PageCount();
    for (int n = 1; n <= pages; ++n) {
        // One page that cannot be scanned calls off the detection, so no band rests on part of the
        // document.
        if (ScanHeaderFooterCandidates(n) != 0) {
            m_headerBand = m_footerBand = -1;
            return;
        }
    }
    BandFigures header, footer;
    for (const auto& [pageNo, values] : m_pageBands) {
        header.Add(values.first);
        footer.Add(values.second);
    }
    const double headerAverage = header.Average(pages);
    const double footerAverage = footer.Average(pages);
    for (auto& [pageNo, values] : m_pageBands) {
        values.first = header.Adjust(values.first, headerAverage);
        values.second = footer.Adjust(values.second, footerAverage);
    }
    if (header.count > 0 || footer.count > 0)
        MatchHeaderFooterCandidates();
}

// Returns 0, or an error code that makes the caller give up. A page gets bands only if its
// horizontal characters outnumber its vertical ones, and bands it already has are kept.
int KOLT_HeaderFooterDetector::ScanHeaderFooterCandidates(int pageNo) {
    if (pageNo < 1 || pageNo > m_lib.PageCount())
        return KOLT_OTHER_ERROR;
    CKOLT_Page& page = m_lib.Page();
    page.Clear();
    page.layoutMode = 2;
    KOLT_PageSource& source = *m_lib.Source();
    const int begun = m_lib.BeginPageGeometry(pageNo);
    if (begun != 0)
        return begun;
    const double W = page.width, H = page.height;
    const unsigned mask = m_lib.ContentMask();
    int balance = 0;
    for (int item = source.LoadContents(mask); item != QXPW_ContentEnd; item = source.LoadContents(mask)) {
        if (item != QXPW_ContentText)
            continue;
        CQXPW_Text* run = source.GetText();
        if (!run || ((m_lib.Options() & KOLT_OPT_DROP_INVISIBLE) && run->renderMode == 3))
            continue;
        m_lib.RegisterFont(*run);
        const int chars = run->text.countChar32();
        balance += run->fontInfo.vertical ? -chars : chars;

        const double size = run->fontSize;
        const double baseline = run->originY;
        const double top = baseline - 1.2 * size;
        const bool blank = run->text == u" " || run->text == u"\u3000";
        // y grows downwards. On a page 800 high, a run of size 10 is a header candidate with a
        // baseline under 80 and a footer candidate with one over 732. The negated comparisons also
        // turn away values that are not numbers.
        if (!(size < 15) || blank || !(baseline < 0.1 * H || 0.9 * H < top))
            continue;
        const int glyphs = static_cast<int>(run->charCounts.size());
        if (glyphs == 0)
            continue;
        std::unique_ptr<CKOLT_Text> text;
        try {
            const int serial = m_lib.NextSerial();
            int cursor = 0;
            text = std::make_unique<CKOLT_Text>(serial, serial, *run, cursor, glyphs,
                                                page.textFaces.Share(run->state, run->fontInfo));
        } catch (const std::bad_alloc&) {
            KOLT_THROW(KOLT_TEXT_ERROR);
        }
        const bool isFooter = top >= 0.9 * H - 3.6;
        KOLT_Point key;
        // In horizontal text the first coordinate counts inward from the page edge, so WalkLines
        // and KeepBefore serve both sides: at height 800, a footer baseline of 770 gives 30.
        if (balance > 0)
            key = isFooter ? KOLT_Point{H - baseline, run->originX} : KOLT_Point{baseline, run->originX};
        else
            key = isFooter ? KOLT_Point{baseline, run->originX} : KOLT_Point{W - baseline, run->originX};
        KOLT_CandidateGroup& group = (isFooter ? m_footer : m_header)[pageNo];
        group.pageHeight = H;
        // The index is the place the candidate is about to take, so this has to come before the
        // push_back.
        group.positions.insert(key, static_cast<int>(group.candidates.size()));
        group.candidates.push_back({std::move(text), key});
        group.smallestSize = std::min(group.smallestSize, size);
    }
    source.EndPage();
    if (balance > 0 && !m_pageBands.count(pageNo))
        m_pageBands[pageNo] = ComputePageBands(pageNo);
    return 0;
}

// Both positions returned are measured from the top of the page. As a side effect each group is
// cut down to its band and gets its text, without which CompareCandidates finds nothing to
// compare.
std::pair<double, double> KOLT_HeaderFooterDetector::ComputePageBands(int pageNo) {
    double e = -1;
    auto header = m_header.find(pageNo);
    if (header != m_header.end()) {
        KOLT_CandidateGroup& group = header->second;
        e = WalkLines(group, group.smallestSize, group.smallestSize);
        // When WalkLines gives -1 the limit is -4.6, so candidates at positive positions all go.
        KeepBefore(group, e - 3.6);
    }
    double f = -1;
    double H = m_lib.Page().height;
    auto footer = m_footer.find(pageNo);
    if (footer != m_footer.end()) {
        KOLT_CandidateGroup& group = footer->second;
        H = group.pageHeight;
        f = WalkLines(group, group.smallestSize, 2 * group.smallestSize);
        // Footer positions count from the page bottom: kept are those at least 3.6 pt below
        // the band's top, g = H - f.
        KeepBefore(group, f - 3.6);
    }
    const double g = H - f;
    // A missing footer has f = -1 and so g = H + 1, which this test turns into -1. With f = 50 on
    // a page 800 high, g is 750.
    return {e, g > H - 2 ? -1 : g};
}

void KOLT_HeaderFooterDetector::MatchHeaderFooterCandidates() {
    const int pages = m_lib.PageCount();
    for (int i = 1; i <= pages; ++i) {
        auto values = m_pageBands.find(i);
        const double headerValue = values != m_pageBands.end() ? values->second.first : -1;
        const double footerValue = values != m_pageBands.end() ? values->second.second : -1;
        for (const bool isHeader : {true, false}) {
            std::map<int, KOLT_CandidateGroup>& groups = isHeader ? m_header : m_footer;
            auto gi = groups.find(i), gNext = groups.find(i + 1);
            if (gi == groups.end() || gNext == groups.end() || !((isHeader ? headerValue : footerValue) > 1))
                continue;
            int match = CompareCandidates(gi->second, gNext->second, i, isHeader, 0);
            // Trying the page after next catches headers that alternate between left and right
            // pages. It is reached only when the next page has a group for this side.
            if (match == 0) {
                auto gAfter = groups.find(i + 2);
                if (gAfter != groups.end())
                    match = CompareCandidates(gi->second, gAfter->second, i, isHeader, 1);
            }
            if (match == 0 || gi->second.candidates.empty())
                continue;
            // Each matching page overwrites the band, so the last one decides. The header band is
            // measured from the top of the page, the footer band from the bottom.
            const KOLT_Box box = KOLT_NormalizedBox(gi->second.candidates.front().text->GetBox());
            if (isHeader)
                m_headerBand = box.y1;
            else
                m_footerBand = gi->second.pageHeight - box.y0;
        }
    }
    // A "footer" that differs on every page is no common footer.
    if (pages > 2 && static_cast<int>(m_footerMatches.size()) == pages)
        m_footerMatches.clear();
    // The map has one key per distinct text. Two pages are exempt, since a single matching pair
    // such as "Title" and "Title 2" already makes two keys.
    if (pages > 2 && static_cast<int>(m_headerMatches.size()) == pages)
        m_headerMatches.clear();
    if (m_headerMatches.empty() && m_footerMatches.empty())
        m_pageBands.clear();
    for (auto& [pageNo, values] : m_pageBands) {
        if (m_headerMatches.empty())
            values.first = -1;
        if (m_footerMatches.empty())
            values.second = -1;
    }
    // A band whose matches were dropped is no band.
    if (m_headerMatches.empty())
        m_headerBand = -1;
    if (m_footerMatches.empty())
        m_footerBand = -1;
}

// Returns 0 for no match, 1 for texts equal but for a short tail, and 2 for a number that went up.
// A match is also recorded in the side's map. offset is the number of pages skipped between A and
// B.
int KOLT_HeaderFooterDetector::CompareCandidates(KOLT_CandidateGroup& A, KOLT_CandidateGroup& B, int pageNo,
                                                 bool header, int offset) {
    const icu::UnicodeString& a = A.text;
    const icu::UnicodeString& b = B.text;
    const int c = a.length(), e = b.length();
    const int m = std::min(c, e);
    if (m <= 0)
        return 0;
    int kind = 0;
    if (a.compare(0, m, b, 0, m) == 0 && c - m <= 4 && e - m <= 4) {
        kind = 1;
    } else if (std::abs(c - e) <= 4) {
        // Walk both texts; at a difference both characters must be digits, and exactly one
        // number of the later page may be the greater. Numbers are read whole, from the start
        // of their digits, so that "Page 9" goes on to "Page 10" and 99 to 100.
        int i = 0, j = 0, increases = 0;
        // "Page 11" and "Page 12" first differ at the last digit. The inner loop steps back to the
        // start of the number, and 12 against 11 counts as one increase. ReadNumber moves both
        // indices on, so the walk resumes behind numbers of different lengths too.
        while (i < c && j < e) {
            const char16_t ca = a.charAt(i), cb = b.charAt(j);
            if (ca == cb) {
                ++i;
                ++j;
                continue;
            }
            if (!IsDigit(ca) || !IsDigit(cb))
                break;
            // The digits before the difference are the same in both texts.
            while (i > 0 && j > 0 && DecimalValue(a.charAt(i - 1)) >= 0 && DecimalValue(ca) >= 0 &&
                   DecimalValue(cb) >= 0) {
                --i;
                --j;
            }
            if (ReadNumber(b, j) > ReadNumber(a, i))
                ++increases;
        }
        if (increases == 1) {
            kind = 2;
            KOLT_MatchMap& map = header ? m_headerMatches : m_footerMatches;
            auto findNumber = [](KOLT_CandidateGroup& group) {
                for (auto& candidate : group.candidates)
                    if (candidate.text->charCount > 0 && candidate.text->FindPageNumber())
                        return;
            };
            // This has to run before AddMatch fills the map: an empty map shows that A is not
            // entered yet and needs its number looked up as well.
            findNumber(B);
            if (map.empty())
                findNumber(A);
        }
    }
    if (kind == 0)
        return 0;
    KOLT_MatchMap& map = header ? m_headerMatches : m_footerMatches;
    if (map.empty())
        AddMatch(A, map, pageNo, 0);
    AddMatch(B, map, pageNo + 1 + offset, kind);
    return kind;
}

void KOLT_HeaderFooterDetector::AddMatch(const KOLT_CandidateGroup& group, KOLT_MatchMap& map, int pageNo, int kind) {
    // Joining the list that holds the previous page keeps a counting text under one key: "Page 1"
    // collects pages 1, 2 and 3. With a key for each page, the map would grow to the page count
    // and be cleared as no common text. If no list holds that page, the text gets its own key.
    if (kind == 2) {
        for (auto& [text, pageList] : map) {
            if (std::find(pageList.begin(), pageList.end(), pageNo - 1) != pageList.end()) {
                pageList.push_back(pageNo);
                return;
            }
        }
    }
    if (kind == 0) {
        map.emplace(group.text, std::vector<int>{pageNo});
        return;
    }
    map[group.text].push_back(pageNo);
}

} // namespace KOLT_ANALYZER
