// Reading order: the page's texts sorted line by line and renumbered.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "kolt_page.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

namespace {

// Sorts reading keys into lines. A key joins the first line (in line order) whose position
// lies within the key's own tolerance; otherwise it starts a line of its own at its
// position. Within a line keys go by their position along it, equal ones in insertion order.
// Every key is placed once, so the order is fixed by the keys and their insertion order.
class KOLT_ReadingOrder {
public:
    void Insert(double line, double along, double tolerance, int id) {
        line = KOLT_KeyValue(line);
        along = KOLT_KeyValue(along);
        auto it = m_lines.lower_bound(LineKey{line - tolerance, 0});
        for (; it != m_lines.end() && it->first.position < line + tolerance; ++it)
            if (std::fabs(it->first.position - line) < tolerance)
                break;
        if (it == m_lines.end() || !(it->first.position < line + tolerance))
            it = m_lines.emplace(LineKey{line, m_seq}, Line{}).first;
        it->second.emplace(std::make_pair(along, m_seq), id);
        ++m_seq;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& [key, line] : m_lines)
            for (const auto& [pos, id] : line)
                ids.push_back(id);
        return ids;
    }

private:
    struct LineKey {
        double position;
        uint64_t seq;
        auto operator<=>(const LineKey&) const = default;
    };
    using Line = std::map<std::pair<double, uint64_t>, int>;
    std::map<LineKey, Line> m_lines;
    uint64_t m_seq = 0;
};

// A text of spaces only. Its size says nothing of the line it stands in: OCR text layers size
// each space to the gap it fills, up to several lines tall.
bool IsBlankText(const CKOLT_Text& t) {
    const icu::UnicodeString& chars = t.Chars();
    for (int i = 0; i < chars.length(); ++i)
        if (KOLT_IsNonSpaceChar(chars.charAt(i)))
            return false;
    return true;
}

int TruncatedKey(double v) {
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(v);
}

} // namespace

std::map<int, int> CKOLT_Page::RenumberTexts(const std::vector<int>& order) {
    CKOLT_Page& page = *this;
    std::map<int, int> newIds;
    int n = 0;
    for (int old : order) {
        auto it = page.texts.find(old);
        if (it == page.texts.end())
            continue;
        if (it->second->charCount > 0)
            newIds[old] = n++;
        else
            page.DestroyText(old);
    }
    // The map's own entries move over: no entry is made anew, and none leaves a gap behind.
    KOLT_OwnedMap<CKOLT_Text> renumbered;
    for (auto it = page.texts.begin(); it != page.texts.end();) {
        auto id = newIds.find(it->first);
        if (id == newIds.end()) {
            ++it;
            continue;
        }
        auto entry = page.texts.extract(it++);
        entry.mapped()->id = id->second;
        entry.key() = id->second;
        renumbered.insert(std::move(entry));
    }
    // A text left out of the order would otherwise stay behind in the indexes.
    std::vector<int> leftOut;
    for (auto& [old, text] : page.texts)
        if (text)
            leftOut.push_back(old);
    for (int old : leftOut)
        page.DestroyText(old);
    page.texts = std::move(renumbered);
    return newIds;
}

void CKOLT_Page::OrderTexts(bool secondPass) {
    KOLT_ReadingOrder order;
    double smallLine = 0;
    std::vector<int> doomed;
    const bool verticalPage = IsVertical();
    for (auto& [textId, text] : texts) {
        CKOLT_Text& t = *text;
        if (t.HasFlag(KOLT_FLAG_TAKEN)) {
            if (!t.HasFlag(KOLT_TEXT_KEEP)) {
                doomed.push_back(textId);
                continue;
            }
            t.flags = 0;
        }
        if (secondPass)
            t.flags &= ~KOLT_FLAG_DELETED;
        const double s = t.FontSize();
        if (verticalPage) {
            order.Insert(std::floor(0.5 - t.RefX()), t.ReadingAlong(true), (s + 0.5) * 0.5, textId);
            continue;
        }
        if (secondPass && (std::abs(t.rotation) == 90 || std::abs(t.rotation) == 270))
            t.vertical = !t.vertical;
        const double y = t.RefY();
        double tolerance = s / 3;
        double line = y;
        if (secondPass && s < 2.5) {
            tolerance = 0.1;
            smallLine = y;
        } else if (smallLine > 1 && std::fabs(y - smallLine) < s / 3) {
            tolerance = 0.1;
        } else {
            line = std::floor(y + 0.5);
        }
        if (singleCharRuns)
            tolerance = 0.1;
        order.Insert(line, t.RefX(), tolerance, textId);
    }
    for (int textId : doomed)
        DestroyText(textId);
    textPositions.clear();
    RenumberTexts(order.Ids());
}

void CKOLT_Page::OrderTextsByBands() {
    std::vector<int> ids;
    for (const auto& [textId, text] : texts)
        ids.push_back(textId);
    const bool verticalPage = IsVertical();
    std::vector<int> order;
    size_t idx = 0;
    while (idx < ids.size()) {
        const CKOLT_Text& S = *texts.at(ids[idx]);
        const double r = verticalPage ? S.RefX() : S.RefY();
        double t = 0.55 * std::min(20.0, std::max(8.0, S.FontSize()));
        std::vector<std::tuple<int, size_t, int>> band; // along key, arrival, id
        size_t j = idx;
        for (; j < ids.size(); ++j) {
            const CKOLT_Text& U = *texts.at(ids[j]);
            // A space taller than the band's first text that reaches across the band's line
            // neither widens the band nor ends it.
            const double lo = verticalPage ? std::min(U.x0, U.x1) : std::min(U.y0, U.y1);
            const double hi = verticalPage ? std::max(U.x0, U.x1) : std::max(U.y0, U.y1);
            const bool tallBlank = U.FontSize() > S.FontSize() && lo <= r && r <= hi && IsBlankText(U);
            if (U.FontSize() > S.FontSize() && !tallBlank)
                t = 0.55 * U.FontSize();
            const double c = verticalPage ? U.RefX() : U.RefY();
            // Latin text turned to read up the page goes by its reading direction.
            const double a = verticalPage ? U.ReadingAlong(true) : U.RefX();
            // A band always holds the text that starts it, whatever its coordinates.
            if (j > idx && !tallBlank && !(t > std::fabs(c - r)))
                break;
            band.emplace_back(TruncatedKey(a), j, ids[j]);
        }
        std::sort(band.begin(), band.end());
        for (const auto& entry : band)
            order.push_back(std::get<2>(entry));
        idx = j;
    }
    const std::map<int, int> newIds = RenumberTexts(order);
    textPositions.RemapIds(newIds);
}

} // namespace KOLT_ANALYZER
