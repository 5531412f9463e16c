// The end of the line pass: pieces of one line joined, and lines put into column order when
// dividing rules split the page.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "kolt_boxgrid.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

bool IsDigitRunChar(char16_t c) {
    static const char16_t markers[] = {u'.', 0xFF0E, 0x2022, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                       0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D, 0x5341};
    if ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19))
        return true;
    return std::find(std::begin(markers), std::end(markers), c) != std::end(markers);
}

bool AllDigitRun(const icu::UnicodeString& s) {
    for (int i = 0; i < s.length(); ++i)
        if (!IsDigitRunChar(s.charAt(i)))
            return false;
    return true;
}

double Single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

// The parts of b outside a (both with their smaller coordinates first) as up to four boxes,
// edges included; b whole when the two do not meet or a coordinate is not a number.
std::vector<KOLT_Box> PartsBeyond(const KOLT_Box& b, const KOLT_Box& a) {
    const auto anyNan = [](const KOLT_Box& r) {
        return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1);
    };
    if (anyNan(a) || anyNan(b) || !(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1))
        return {b};
    std::vector<KOLT_Box> parts;
    if (b.x0 < a.x0)
        parts.push_back(KOLT_Box{b.x0, b.y0, a.x0, b.y1});
    if (b.x1 > a.x1)
        parts.push_back(KOLT_Box{a.x1, b.y0, b.x1, b.y1});
    const double x0 = std::max(a.x0, b.x0), x1 = std::min(a.x1, b.x1);
    if (b.y0 < a.y0)
        parts.push_back(KOLT_Box{x0, b.y0, x1, a.y0});
    if (b.y1 > a.y1)
        parts.push_back(KOLT_Box{x0, a.y1, x1, b.y1});
    return parts;
}

} // namespace

void CKOLT_Page::MergeTextLines() {
    if (lines.empty())
        return;
    std::vector<std::pair<int, CKOLT_TextLine*>> copy;
    for (auto& [key, line] : lines)
        if (line)
            copy.emplace_back(key, line.get());
    const size_t n = copy.size();

    // Every pair of pieces is compared, so what each comparison reads is kept at hand: the box,
    // the across position and the writing direction, refreshed whenever a piece changes.
    struct Piece {
        KOLT_Box box;
        double across = 0;
        bool vertical = false;
    };
    std::vector<Piece> pieces(n);
    auto refresh = [&](size_t i) {
        const CKOLT_TextLine& line = *copy[i].second;
        pieces[i] = Piece{line.GetBox(), line.across, line.vertical != 0};
    };
    bool anyVertical = false;
    for (size_t i = 0; i < n; ++i) {
        refresh(i);
        anyVertical = anyVertical || pieces[i].vertical;
    }
    std::vector<char> merged(n, 0);
    size_t mergedCount = 0;
    std::vector<int> kept; // keys in their new order

    if (!anyVertical) {
        // Only pieces near each other can join: with the boxes filed by position, each piece
        // is compared with those alone, in the same order, with the same result.
        MergeHorizontalPieces(copy, merged, mergedCount, kept);
    } else {
        for (size_t ei = 0; ei < n; ++ei) {
            if (merged[ei])
                continue;
            CKOLT_TextLine& E = *copy[ei].second;
            CKOLT_TextLine* I = &E;
            bool mergedAway = false;
            for (size_t ui = ei + 1; ui < n; ++ui) {
                if (merged[ui])
                    continue;
                CKOLT_TextLine& U = *copy[ui].second;

                // A run of digits set upright between two pieces of a vertical line (only a page
                // with vertical pieces has one).
                if (anyVertical && ui + 1 < n) {
                    const CKOLT_TextLine& W = *copy[ui + 1].second;
                    const KOLT_Box& WB = pieces[ui + 1].box;
                    if (W.vertical == I->vertical && std::fabs(I->across - W.across) < 3.6 && U.vertical != W.vertical &&
                        static_cast<float>(U.start) >= static_cast<float>(WB.x0 - 5) &&
                        static_cast<float>(U.end) <= static_cast<float>(WB.x1 + 5) && AllDigitRun(U.text)) {
                        U.vertical = I->vertical;
                        U.across = I->across;
                        U.minAcross = I->minAcross;
                        U.maxAcross = I->maxAcross;
                        U.start = I->end;
                        U.end = W.start;
                        for (int textId : U.textIds)
                            if (auto t = texts.find(textId); t != texts.end() && t->second)
                                t->second->flags |= KOLT_TEXT_TURNED_VERTICAL;
                        refresh(ui);
                    }
                }
                I = &U;

                // Pieces of different directions never join.
                if (pieces[ei].vertical != pieces[ui].vertical)
                    continue;
                const KOLT_Box& EB = pieces[ei].box;
                const KOLT_Box& UB = pieces[ui].box;
                if (KOLT_BoxWithin(UB, EB, 1.8)) {
                    MergeLineInto(U, E);
                    refresh(ei);
                    merged[ui] = 1;
                    ++mergedCount;
                    continue;
                }
                if (KOLT_BoxWithin(EB, UB, 1.8)) {
                    MergeLineInto(E, U);
                    refresh(ui);
                    merged[ei] = 1;
                    ++mergedCount;
                    mergedAway = true;
                    break;
                }
                if (std::fabs(pieces[ei].across - pieces[ui].across) < 3.6 && CanJoinLines(U, E)) {
                    MergeLineInto(U, E);
                    E.end = U.end;
                    refresh(ei);
                    merged[ui] = 1;
                    ++mergedCount;
                }
            }
            if (!mergedAway)
                kept.push_back(copy[ei].first);
        }
    }

    if (mergedCount == 0)
        return;
    KOLT_LineMap renumbered;
    int i = 0;
    for (int key : kept)
        renumbered[i++] = std::move(lines[key]);
    lines = std::move(renumbered); // the merged lines go with the old map
}

void CKOLT_Page::MergeHorizontalPieces(const std::vector<std::pair<int, CKOLT_TextLine*>>& copy,
                                       std::vector<char>& merged, size_t& mergedCount, std::vector<int>& kept) {
    // Each piece E is compared with every later piece U, in order: U goes into E when its box
    // lies within E's (1.8 pt to spare), E goes into U when E's box lies within U's, and U is
    // joined to E when their across positions are under 3.6 pt apart and U starts within 1.5
    // line heights of E's end (CanJoinLines). So only the U whose box meets E's box grown by
    // 1.8 pt, or whose start and across position lie in that reach of E's end, can do anything:
    // two grids give those, and E is compared with them alone, in order, asking again whenever
    // E has grown.
    const size_t n = copy.size();
    const KOLT_Box area{0, 0, width > 0 ? width : 1, height > 0 ? height : 1};
    KOLT_BoxGrid boxes(area), starts(area);
    std::vector<KOLT_Box> filedBox(n), filedStart(n);
    const auto file = [&](size_t i) {
        const CKOLT_TextLine& line = *copy[i].second;
        filedBox[i] = KOLT_NormalizedBox(line.GetBox());
        filedStart[i] = KOLT_Box{line.GetBox().x0, line.across, line.GetBox().x0, line.across};
        boxes.Insert(static_cast<int>(i), filedBox[i]);
        starts.Insert(static_cast<int>(i), filedStart[i]);
    };
    const auto unfile = [&](size_t i) {
        boxes.Erase(static_cast<int>(i), filedBox[i]);
        starts.Erase(static_cast<int>(i), filedStart[i]);
    };
    for (size_t i = 0; i < n; ++i)
        file(i);

    // The pieces still to compare with E, smallest first. When E grows, only the pieces filed
    // where its box now reaches and it did not (and those near its new end) are added: the ones
    // found before stay, and asking for the whole line again on every join made long lines cost
    // the square of their length.
    std::vector<int> pending;            // a heap, smallest on top
    std::vector<size_t> queuedFor(n, n); // the E each piece was last put in pending for
    std::vector<int> found;
    for (size_t ei = 0; ei < n; ++ei) {
        if (merged[ei])
            continue;
        unfile(ei); // never compared again: later pieces look only further on
        CKOLT_TextLine& E = *copy[ei].second;
        bool mergedAway = false;
        bool inOrder = false; // E's texts in reading order (it took in a piece)
        size_t position = ei;
        pending.clear();
        const auto add = [&](const KOLT_BoxGrid& grid, const KOLT_Box& where) {
            grid.Near(where, found);
            for (int key : found)
                if (static_cast<size_t>(key) > position && queuedFor[static_cast<size_t>(key)] != ei) {
                    queuedFor[static_cast<size_t>(key)] = ei;
                    pending.push_back(key);
                    std::push_heap(pending.begin(), pending.end(), std::greater<>());
                }
        };
        const auto pop = [&] {
            std::pop_heap(pending.begin(), pending.end(), std::greater<>());
            const int key = pending.back();
            pending.pop_back();
            return static_cast<size_t>(key);
        };
        std::optional<KOLT_Box> reached; // E's box grown by 2 pt, when asked for last
        bool grown = true;
        for (;;) {
            if (grown) {
                const KOLT_Box b = KOLT_NormalizedBox(E.GetBox());
                const KOLT_Box around{b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2};
                if (reached)
                    for (const KOLT_Box& strip : PartsBeyond(around, *reached))
                        add(boxes, strip);
                else
                    add(boxes, around);
                reached = around;
                const double reach = 1.5 * std::fabs(E.height) + 1;
                add(starts, KOLT_Box{E.GetBox().x1 - reach, E.across - 4.6, E.GetBox().x1 + reach, E.across + 4.6});
                grown = false;
            }
            size_t ui = position;
            while (!pending.empty() && ui <= position)
                ui = pop(); // those not above position were compared already
            if (ui <= position)
                break;
            if (merged[ui])
                continue;
            position = ui;
            CKOLT_TextLine& U = *copy[ui].second;
            const KOLT_Box EB = E.GetBox();
            const KOLT_Box UB = U.GetBox();
            if (KOLT_BoxWithin(UB, EB, 1.8)) {
                MergeLineInto(U, E, inOrder);
                inOrder = true;
                merged[ui] = 1;
                ++mergedCount;
                unfile(ui);
                grown = true;
                continue;
            }
            if (KOLT_BoxWithin(EB, UB, 1.8)) {
                MergeLineInto(E, U);
                unfile(ui);
                file(ui);
                merged[ei] = 1;
                ++mergedCount;
                mergedAway = true;
                break;
            }
            if (std::fabs(E.across - U.across) < 3.6 && CanJoinLines(U, E)) {
                MergeLineInto(U, E, inOrder);
                inOrder = true;
                E.end = U.end;
                merged[ui] = 1;
                ++mergedCount;
                unfile(ui);
                grown = true;
            }
        }
        if (!mergedAway)
            kept.push_back(copy[ei].first);
    }
}

bool CKOLT_Page::CanJoinLines(const CKOLT_TextLine& A, const CKOLT_TextLine& B) const {
    const KOLT_Box AB = A.GetBox();
    const KOLT_Box BB = B.GetBox();
    const bool farApart = std::abs(static_cast<long long>(A.id) - B.id) > 1;
    const double k = farApart ? 0.5 : 1.5;
    if (std::fabs(A.across - B.across) >= 3.6)
        return false;
    if (A.vertical) {
        if (!B.vertical)
            return false;
        if (GutterBetween(A.across, A.height, B.end, A.start))
            return false; // a column gutter stands between the pieces
        return std::fabs(AB.y0 - BB.y1) < k * B.height;
    }
    if (B.vertical)
        return false;
    if (layoutMode > 1 && !dividingRules.empty()) {
        const bool verticalPage = IsVertical();
        for (const KOLT_Box& rule : dividingRules) {
            const double far = verticalPage ? rule.x1 : rule.y1;
            const double near = verticalPage ? rule.x0 : rule.y0;
            const double along = verticalPage ? rule.y0 : rule.x0;
            if (A.across - A.height <= far && A.across >= near && B.end < along && along < A.start)
                return false; // a dividing rule stands between the pieces
        }
    }
    if (GutterBetween(A.across, A.height, B.end, A.start))
        return false; // a column gutter stands between the pieces
    if (farApart && AB.x0 <= BB.x1)
        return false;
    return std::fabs(AB.x0 - BB.x1) < k * B.height;
}

void CKOLT_Page::MergeLineInto(const CKOLT_TextLine& S, CKOLT_TextLine& D, bool targetInOrder) {
    // The texts of both in reading order, S's before D's where they stand at the same place.
    // A line grows a piece at a time, so both are nearly always in order already and S's go
    // at D's end, where a tree of every text on each join made long lines cost the square of
    // their length.
    using Keyed = std::pair<double, int>;
    const auto keyOf = [&](int textId, const CKOLT_TextLine& line) -> std::optional<double> {
        auto it = texts.find(textId);
        if (it == texts.end() || !it->second)
            return std::nullopt;
        return std::trunc(KOLT_KeyValue(it->second->ReadingAlong(line.vertical != 0)));
    };
    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
    std::vector<Keyed> order;
    // Appends the line's texts with their keys; false when they are out of order.
    const auto collect = [&](const CKOLT_TextLine& line) {
        const size_t first = order.size();
        bool sorted = true;
        for (int textId : line.textIds)
            if (const std::optional<double> key = keyOf(textId, line)) {
                sorted = sorted && (order.size() == first || order.back().first <= *key);
                order.emplace_back(*key, textId);
            }
        return sorted;
    };
    const bool sortedS = collect(S);
    const auto cut = static_cast<std::ptrdiff_t>(order.size());
    bool ordered = false;
    if (targetInOrder && sortedS) {
        // Only D's texts from the first that S's first does not follow are merged with S's.
        std::vector<Keyed> tail;
        size_t keep = D.textIds.size();
        bool found = true;
        for (; cut > 0 && keep > 0 && found; --keep) {
            const std::optional<double> key = keyOf(D.textIds[keep - 1], D);
            found = key.has_value();
            if (found && *key < order.front().first)
                break;
            if (found)
                tail.emplace_back(*key, D.textIds[keep - 1]);
        }
        if (found) {
            std::reverse(tail.begin(), tail.end());
            std::vector<Keyed> merged(order.size() + tail.size());
            std::merge(order.begin(), order.end(), tail.begin(), tail.end(), merged.begin(), byKey);
            D.textIds.resize(keep);
            for (const auto& [key, textId] : merged)
                D.textIds.push_back(textId);
            ordered = true;
        }
    }
    if (!ordered) {
        order.reserve(order.size() + D.textIds.size());
        const bool sortedD = collect(D);
        if (sortedS && sortedD) // S's of two at the same place stays first
            std::inplace_merge(order.begin(), order.begin() + cut, order.end(), byKey);
        else
            std::stable_sort(order.begin(), order.end(), byKey);
        D.textIds.clear();
        D.textIds.reserve(order.size());
        for (const auto& [key, textId] : order)
            D.textIds.push_back(textId);
    }

    const KOLT_Box a = KOLT_NormalizedBox(S.CKOLT_Obj::GetBox());
    const KOLT_Box b = KOLT_NormalizedBox(D.CKOLT_Obj::GetBox());
    const KOLT_Box u{Single(std::min(a.x0, b.x0)), Single(std::min(a.y0, b.y0)), Single(std::max(a.x1, b.x1)),
                     Single(std::max(a.y1, b.y1))};
    D.SetBox(u);
    D.across = D.vertical ? std::min(S.maxAcross, D.maxAcross) : std::max(S.maxAcross, D.maxAcross);
    D.height = D.vertical ? static_cast<double>(static_cast<float>(u.x1) - static_cast<float>(u.x0))
                          : static_cast<double>(static_cast<float>(u.y1) - static_cast<float>(u.y0));
    D.text += S.text;
    D.charCount += S.charCount;
    D.narrowCount += S.narrowCount;
    D.spaceCount += S.spaceCount;
}

void CKOLT_Page::OrderLinesByColumns() {
    if (layoutMode <= 1 || dividingRules.empty() || lines.empty())
        return;
    std::vector<KOLT_Box> bands;
    GetRuleBands(bands);
    if (bands.empty())
        return;
    // A band may hold lines whose keys are equivalent; a multiset keeps them all, in the order
    // they come.
    std::vector<KOLT_PositionSet> bandLines(bands.size());
    std::set<int> placed;
    const bool verticalPage = IsVertical();
    for (const auto& [key, line] : lines) {
        if (!line)
            continue;
        const KOLT_Box box = line->GetBox();
        for (size_t b = 0; b < bands.size(); ++b) {
            if (!KOLT_BoxWithin(box, bands[b], 3.6))
                continue;
            const double left = std::min(line->x0, line->x1);
            const double top = std::min(line->y0, line->y1);
            const double height = std::clamp(line->height, -1.0e9, 1.0e9);
            bandLines[b].insert(KOLT_Position{verticalPage ? -left : top, verticalPage ? top : left,
                                              static_cast<int>(height), key});
            placed.insert(key);
            break;
        }
    }
    if (placed.empty())
        return;

    KOLT_LineMap ordered;
    int next = 0;
    bool bandsDone = false;
    for (auto& [key, line] : lines) {
        if (!placed.count(key)) {
            ordered[next++] = std::move(line);
            continue;
        }
        if (bandsDone)
            continue;
        bandsDone = true;
        for (const KOLT_PositionSet& band : bandLines)
            for (const KOLT_Position& entry : band)
                ordered[next++] = std::move(lines[entry.id]);
    }
    lines = std::move(ordered);
}

} // namespace KOLT_ANALYZER
