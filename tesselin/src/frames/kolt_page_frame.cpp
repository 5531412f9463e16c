// The frame pass of a page: paragraphs that follow one another are grouped into text frames,
// frames of crowded pages are merged, lines the paragraph pass left out join the frame they
// lie in or float on their own, and every table of a horizontal page becomes a frame.
#include <cmath>
#include <map>
#include <set>
#include <limits>
#include <new>

#include "kolt_error.h"
#include "kolt_index.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

std::unique_ptr<CKOLT_TextFrame> NewFrame(int kind, int frameId) {
    try {
        return std::make_unique<CKOLT_TextFrame>(kind, frameId);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
}

// Whether inner lies within outer grown by 3.6 pt on every side (strictly).
bool WithinGrown(const KOLT_Box& inner, const KOLT_Box& outer) {
    return inner.x0 > outer.x0 - 3.6 && inner.y0 > outer.y0 - 3.6 && inner.x1 < outer.x1 + 3.6 &&
           inner.y1 < outer.y1 + 3.6;
}

// The paragraph position map in order, for the walk of FindSideParagraph: by position, how far
// each paragraph reaches down the page (its bottom; in vertical writing its negated left edge),
// so that the first paragraph the walk would not pass over is found without visiting the
// others. Valid while the paragraphs and their marks stay as they are.
class SideParagraphs {
public:
    explicit SideParagraphs(const CKOLT_Page& page)
        : m_vertical(page.IsVertical()), m_reach(page.paraPositions.size()) {
        size_t i = 0;
        for (const auto& [key, position] : page.paraPositions) {
            auto it = page.paragraphs.find(position.paraId);
            const CKOLT_Para* p = it == page.paragraphs.end() ? nullptr : it->second.get();
            m_paras.push_back(p);
            if (!p) {
                m_firstMissing = std::min(m_firstMissing, i);
            } else if (!p->HasFlag(KOLT_PARA_PLACED_ELSEWHERE)) {
                const KOLT_Box b = KOLT_NormalizedBox(p->GetBox());
                const double reach = m_vertical ? -b.x0 : b.y1;
                // A box without numbers is never passed over.
                m_reach.Set(i, std::isnan(reach) ? std::numeric_limits<double>::infinity() : reach);
            }
            ++i;
        }
    }

    const CKOLT_Para* Find(const CKOLT_Para& A) const {
        const KOLT_Box a = KOLT_NormalizedBox(A.GetBox());
        double threshold = m_vertical ? -a.x1 : a.y0;
        if (std::isnan(threshold))
            threshold = -std::numeric_limits<double>::infinity();
        size_t i = m_reach.Find(0, threshold);
        while (i != KOLT_FirstReaching::npos && m_paras[i] == &A)
            i = m_reach.Find(i + 1, threshold);
        if (i == KOLT_FirstReaching::npos || i > m_firstMissing)
            return nullptr; // the walk ran out, or ended at an entry without a paragraph
        const KOLT_Box b = KOLT_NormalizedBox(m_paras[i]->GetBox());
        if (m_vertical)
            return b.x1 < a.x0 ? nullptr : m_paras[i];
        return b.y0 > a.y1 ? nullptr : m_paras[i];
    }

private:
    bool m_vertical;
    std::vector<const CKOLT_Para*> m_paras;
    KOLT_FirstReaching m_reach;
    size_t m_firstMissing = KOLT_FirstReaching::npos;
};

// The paragraphs of a group in hand.
struct Group {
    KOLT_Box box;
    std::vector<int> ids;
    int chars = 0;
    int spaces = 0;

    void Start(const CKOLT_Para& p, const KOLT_Box& b) {
        box = b;
        ids = {p.id};
        chars = p.charCount;
        spaces = p.spaceCount;
    }
    void Add(const CKOLT_Para& p) {
        ids.push_back(p.id);
        chars += p.charCount;
        spaces += p.spaceCount;
    }
};

// The grouping walk over the paragraphs of one writing direction; ruled leaves out the
// alignment tests and marks the frames it makes.
void GroupWalk(CKOLT_Page& page, bool ruled, bool vertical) {
    auto first = page.paragraphs.begin();
    while (first != page.paragraphs.end() && (!first->second || (first->second->vertical != 0) != vertical))
        ++first;
    if (first == page.paragraphs.end())
        return;
    const CKOLT_Para& Q = *first->second;
    const SideParagraphs side(page);
    const bool qAlone = side.Find(Q) == nullptr;

    Group group;
    group.Start(Q, Q.GetBox());
    const CKOLT_Para* L = &Q;
    int signature = 0;
    auto store = [&] {
        page.StoreFrameGroup(group.box, group.ids, group.chars, group.spaces, Q.vertical, ruled);
    };

    for (auto it = std::next(first); it != page.paragraphs.end(); ++it) {
        if (!it->second)
            continue;
        const CKOLT_Para& P = *it->second;
        if ((P.vertical != 0) != vertical)
            continue; // grouped by the walk of its own direction
        const KOLT_Box p = KOLT_NormalizedBox(P.GetBox());
        if (WithinGrown(p, group.box)) {
            group.Add(P);
            continue;
        }

        const KOLT_Box l = KOLT_NormalizedBox(L->GetBox());
        const double w = std::fabs(L->linePitch - L->firstLineHeight);
        const double c = w <= 12 ? 3 * w : 36;
        bool adjacent = false, aligned = false;
        if (!vertical) {
            adjacent = l.y1 < p.y0 && p.y0 < l.y1 + c;
            aligned = (std::fabs(p.x0 - l.x0) < c || std::fabs(p.x1 - l.x1) < c) &&
                      std::fabs((p.x0 + p.x1) / 2 - (l.x0 + l.x1) / 2) < c;
        } else {
            adjacent = p.x1 < l.x0 && l.x0 < p.x1 + c;
            aligned = std::fabs(p.y0 - l.y0) < 3 * w || std::fabs(p.y1 - l.y1) < c ||
                      std::fabs((p.y0 + p.y1) / 2 - (l.y0 + l.y1) / 2) < c;
        }
        if (ruled)
            aligned = false;
        const bool alone = side.Find(P) == nullptr;
        const int pSignature = (adjacent ? 1 : 0) + (aligned ? 2 : 0) + (alone ? 4 : 0);

        const bool joins = signature != 0 ? pSignature == signature
                                          : adjacent && (ruled || aligned) && alone == qAlone;
        if (joins) {
            group.Add(P);
            KOLT_ExtendBoxWithin(group.box, p, page.pageBox);
            signature = pSignature;
        } else {
            store();
            group.Start(P, p);
            signature = 0;
        }
        L = &P;
    }
    store();
}

} // namespace

CKOLT_TextFrame* CKOLT_Page::FindFrame(int frameId) const {
    auto it = frames.find(frameId);
    return it == frames.end() ? nullptr : it->second.get();
}

KOLT_FrameOrder CKOLT_Page::FrameOrder() const {
    KOLT_FrameOrder order;
    order.reserve(framePositions.size());
    for (const auto& [key, frameId] : framePositions)
        order.push_back(KOLT_FrameRef{key, frameId});
    return order;
}

std::unique_ptr<KOLT_FirstHolding> CKOLT_Page::HoldersOfFrames() const {
    auto holders = std::make_unique<KOLT_FirstHolding>();
    for (const auto& [frameId, frame] : frames) {
        if (!frame || frameId < 0)
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(frame->GetBox());
        holders->Set(static_cast<size_t>(frameId), b.x0, b.y0, b.x1, b.y1);
    }
    return holders;
}

void CKOLT_Page::EnterFrame(std::unique_ptr<CKOLT_TextFrame> frame, const KOLT_Point& key) {
    const int frameId = frame->id;
    if (frameHolders && frameId >= 0) {
        const KOLT_Box b = KOLT_NormalizedBox(frame->GetBox());
        frameHolders->Set(static_cast<size_t>(frameId), b.x0, b.y0, b.x1, b.y1);
    }
    // A frame whose corner another frame already holds is keyed a little lower rather than
    // left out of the section pass.
    KOLT_InsertStepped(framePositions, key, frameId);
    frames[frameId] = std::move(frame);
}

namespace {

// The walk groups the paragraphs of the first paragraph's writing direction; paragraphs of
// the other direction are grouped by a walk of their own, so that none is left out of every
// frame (the section pass takes frames of the other direction out of the flow).
void GroupBothDirections(CKOLT_Page& page, bool ruled) {
    auto first = page.paragraphs.begin();
    while (first != page.paragraphs.end() && !first->second)
        ++first;
    if (first == page.paragraphs.end())
        return;
    const bool vertical = first->second->vertical != 0;
    // The frames' boxes are kept in an index while the walks store their groups.
    struct Holders {
        CKOLT_Page& page;
        explicit Holders(CKOLT_Page& p) : page(p) { page.frameHolders = page.HoldersOfFrames(); }
        ~Holders() { page.frameHolders.reset(); }
    } holders(page);
    GroupWalk(page, ruled, vertical);
    GroupWalk(page, ruled, !vertical);
}

} // namespace

void CKOLT_Page::GroupParagraphs() {
    GroupBothDirections(*this, false);
}

void CKOLT_Page::GroupParagraphsRuled() {
    GroupBothDirections(*this, true);
}

const CKOLT_Para* CKOLT_Page::FindSideParagraph(const CKOLT_Para& A) const {
    return SideParagraphs(*this).Find(A);
}

void CKOLT_Page::StoreFrameGroup(const KOLT_Box& G, std::vector<int> ids, int chars, int spaces, uint8_t d,
                                 bool ruled) {
    auto appendIds = [&](CKOLT_TextFrame& frame) {
        for (int paraId : ids)
            if (paraId >= 0)
                frame.memberIds.push_back(paraId);
        frame.charCount += chars;
        frame.spaceCount += spaces;
    };

    std::unique_ptr<KOLT_FirstHolding> own;
    KOLT_FirstHolding* holders = frameHolders.get();
    if (!holders) {
        own = HoldersOfFrames();
        holders = own.get();
    }
    const size_t holder = holders->Find(G.x0, G.y0, G.x1, G.y1, 3.6, [&](size_t frameId) {
        const CKOLT_TextFrame* frame = FindFrame(static_cast<int>(frameId));
        return frame && WithinGrown(G, KOLT_NormalizedBox(frame->GetBox()));
    });
    if (holder != KOLT_FirstHolding::npos) {
        appendIds(*FindFrame(static_cast<int>(holder)));
        return;
    }

    if (!frames.empty() && frames.rbegin()->second) {
        CKOLT_TextFrame& F = *frames.rbegin()->second;
        const KOLT_Box f = KOLT_NormalizedBox(F.GetBox());
        bool continues = false;
        if (d == 0 && F.vertical == 0) {
            continues = (G.x0 > f.x0 - 3.6 || std::fabs(G.x0 - f.x0) < 20) &&
                        (G.x1 < f.x1 + 3.6 || std::fabs(f.x1 - G.x1) < 20) && f.y1 < G.y0 && G.y0 < f.y1 + 10 &&
                        std::fabs(G.x1 - G.x0) > 0.8 * (f.x1 - f.x0);
        } else if (d != 0 && F.vertical == d) {
            continues = (G.y0 > f.y0 - 3.6 || std::fabs(G.y0 - f.y0) < 20) &&
                        (G.y1 < f.y1 + 3.6 || std::fabs(f.y1 - G.y1) < 20) && G.x1 < f.x0 && f.x0 < G.x1 + 10 &&
                        std::fabs(G.y1 - G.y0) > 0.8 * (f.y1 - f.y0);
        }
        if (continues) {
            appendIds(F);
            KOLT_Box grown = f;
            KOLT_ExtendBoxWithin(grown, G, pageBox);
            F.SetBox(grown);
            if (frameHolders && F.id >= 0)
                frameHolders->Set(static_cast<size_t>(F.id), grown.x0, grown.y0, grown.x1, grown.y1);
            return;
        }
    }

    std::unique_ptr<CKOLT_TextFrame> frame = NewFrame(KOLT_FRAME_TEXT, static_cast<int>(frames.size()));
    if (ruled)
        frame->flags |= KOLT_FRAME_RULED;
    frame->SetBox(G);
    frame->vertical = d;
    frame->charCount = chars;
    frame->spaceCount = spaces;
    double heights = 0;
    for (int paraId : ids) {
        auto it = paragraphs.find(paraId);
        if (it != paragraphs.end() && it->second)
            heights += it->second->firstLineHeight;
    }
    frame->averageHeight = ids.empty() ? 0 : heights / static_cast<double>(ids.size());
    frame->SetMembers(std::move(ids));
    const KOLT_Point key = KOLT_PositionKey(G, IsVertical());
    EnterFrame(std::move(frame), key);
}

void CKOLT_Page::MergeTextFrames() {
    if (IsVertical())
        return; // frames of vertical writing are never merged; they keep their ids
    KOLT_FrameMap work = std::move(frames);
    frames.clear();
    const KOLT_FrameOrder order = FrameOrder();
    const size_t n = order.size();
    auto lookup = [&](size_t position) -> CKOLT_TextFrame* {
        auto it = work.find(order[position].id);
        return it == work.end() ? nullptr : it->second.get();
    };

    // A frame B merges into A when it is aligned with A and touches it (its bottom lies within
    // 6 pt of A's top or its top within 6 pt of A's bottom), or in the wide case (B wider than
    // 0.55 of the page). So only frames whose top or bottom lies near A's edges, and wide
    // frames, need a look: they are kept in indexes by position, brought up to date whenever
    // a frame's box changes.
    std::multimap<double, size_t> byTop, byBottom;
    std::set<size_t> wideOnes;
    std::vector<KOLT_Box> boxes(n);
    auto enter = [&](size_t position) {
        const CKOLT_TextFrame* f = lookup(position);
        if (!f)
            return;
        const KOLT_Box b = KOLT_NormalizedBox(f->GetBox());
        boxes[position] = b;
        if (!std::isnan(b.y0))
            byTop.emplace(b.y0, position);
        if (!std::isnan(b.y1))
            byBottom.emplace(b.y1, position);
        if ((b.x1 - b.x0) > 0.55 * width)
            wideOnes.insert(position);
    };
    auto leave = [&](size_t position) {
        for (auto* index : {&byTop, &byBottom}) {
            const double key = index == &byTop ? boxes[position].y0 : boxes[position].y1;
            for (auto [it, last] = index->equal_range(key); it != last; ++it)
                if (it->second == position) {
                    index->erase(it);
                    break;
                }
        }
        wideOnes.erase(position);
    };
    for (size_t position = 0; position < n; ++position)
        enter(position);

    for (size_t ai = 0; ai < n; ++ai) {
        CKOLT_TextFrame* A = lookup(ai);
        if (!A || A->HasFlag(KOLT_FLAG_TAKEN) || A->HasFlag(KOLT_FRAME_RULED))
            continue;
        // Whether B at bi merges into A as A stands now.
        auto merges = [&](size_t bi) {
            CKOLT_TextFrame* B = lookup(bi);
            if (!B || B == A || B->HasFlag(KOLT_FLAG_TAKEN))
                return false;
            const KOLT_Box a = KOLT_NormalizedBox(A->GetBox());
            const KOLT_Box b = KOLT_NormalizedBox(B->GetBox());
            bool aligned = std::fabs(a.x0 - b.x0) < 8 || std::fabs(a.x1 - b.x1) < 8 ||
                           std::fabs((a.x0 + a.x1) / 2 - (b.x0 + b.x1) / 2) < 10;
            const bool touching = std::fabs(a.y0 - b.y1) < 6 || std::fabs(a.y1 - b.y0) < 6;
            if (!aligned)
                aligned = b.y0 < a.y1 && a.y1 < b.y1 && a.x0 < b.x0 && b.x1 < a.x1;
            if (aligned && touching)
                return true;
            // The wide case: a wide frame B within the height of A, in A's band of at most
            // two columns. The counter runs last, only when the rest holds.
            bool wide = a.x0 < 0.15 * width && a.x1 > 0.5 * width && (b.x1 - b.x0) > 0.55 * width &&
                        b.y0 > a.y0 && a.y1 > b.y1;
            if (wide) {
                int count = 1;
                const size_t found = CountColumnsFrom(order, bi, count, &work);
                wide = found == ai && count <= 2;
            }
            return wide;
        };
        bool grown = false;
        // The frames are met in position order, each against A's box as it has grown so far.
        for (size_t from = 0;;) {
            size_t best = n;
            const KOLT_Box a = KOLT_NormalizedBox(A->GetBox());
            auto near = [&](const std::multimap<double, size_t>& index, double edge) {
                for (auto it = index.lower_bound(edge - 6.5); it != index.end() && it->first <= edge + 6.5; ++it)
                    if (it->second >= from && it->second < best && merges(it->second))
                        best = it->second;
            };
            near(byBottom, a.y0);
            near(byTop, a.y1);
            for (auto it = wideOnes.lower_bound(from); it != wideOnes.end() && *it < best; ++it)
                if (merges(*it)) {
                    best = *it;
                    break;
                }
            if (best == n)
                break;
            CKOLT_TextFrame* B = lookup(best);
            const KOLT_Box b = KOLT_NormalizedBox(B->GetBox());
            if (b.y0 > a.y0) {
                A->memberIds.insert(A->memberIds.end(), B->memberIds.begin(), B->memberIds.end());
            } else {
                std::vector<int> members = B->memberIds;
                members.insert(members.end(), A->memberIds.begin(), A->memberIds.end());
                A->memberIds = std::move(members);
            }
            B->flags |= KOLT_FLAG_TAKEN;
            leave(best);
            KOLT_Box box = a;
            KOLT_ExtendBoxWithin(box, b, pageBox);
            A->SetBox(box);
            A->charCount += B->charCount;
            A->spaceCount += B->spaceCount;
            grown = true;
            from = best + 1;
        }
        if (grown) {
            leave(ai);
            enter(ai);
        }
    }

    framePositions.clear();
    const bool vertical = IsVertical();
    for (auto& [oldId, frame] : work) {
        if (!frame || frame->HasFlag(KOLT_FLAG_TAKEN))
            continue; // destroyed with the working copy
        frame->id = static_cast<int>(frames.size());
        const KOLT_Point key = frame->kind == KOLT_FRAME_TABLE ? KOLT_Point{frame->y0, frame->x0}
                                                               : KOLT_PositionKey(frame->GetBox(), vertical);
        EnterFrame(std::move(frame), key);
    }
}

bool CKOLT_Page::DetectTextFrames() {
    const int options = Options();
    const bool oneSection = options & KOLT_OPT_ONE_SECTION;
    if (!paragraphs.empty()) {
        if (dividingRules.empty())
            GroupParagraphs();
        else
            GroupParagraphsRuled();
    }
    for (int round = 0; round < 3 && frames.size() > 14; ++round)
        MergeTextFrames();

    // Lines the paragraph pass left out join the frame they lie in as one-line paragraphs.
    if (!oneSection) {
        std::vector<int> placed;
        for (const auto& [lineId, stored] : excludedLines) {
            auto lineIt = lines.find(lineId);
            if (lineIt == lines.end() || !lineIt->second)
                continue;
            const CKOLT_TextLine& line = *lineIt->second;
            for (auto& [frameId, frame] : frames) {
                if (!frame || !WithinGrown(stored, KOLT_NormalizedBox(frame->GetBox())) ||
                    line.vertical != frame->vertical || !(line.height > frame->averageHeight / 2))
                    continue;
                std::unique_ptr<CKOLT_Para> para;
                try {
                    para = std::make_unique<CKOLT_Para>();
                } catch (const std::bad_alloc&) {
                    KOLT_THROW(KOLT_PARAGRAPH_ERROR);
                }
                if ((line.lineFlags & KOLT_LINE_LIST_ITEM) && line.listLabelLength > 0) {
                    para->flags |= KOLT_PARA_LIST_ITEM;
                    para->listId = line.listId;
                }
                para->vertical = line.vertical;
                para->firstLineStart = line.start;
                para->firstLineHeight = line.height;
                para->SetBox(stored);
                para->lineIds = {lineId};
                para->ComputeLinePitch(lines);
                RegisterParagraph(std::move(para), paragraphs);
                const int paraId = static_cast<int>(paragraphs.size()) - 1;
                if (paraId >= 0)
                    frame->memberIds.push_back(paraId);
                placed.push_back(lineId);
                break;
            }
        }
        for (int lineId : placed)
            excludedLines.erase(lineId);
    }

    // The rest float on their own.
    for (const auto& [lineId, stored] : excludedLines) {
        auto lineIt = lines.find(lineId);
        if (lineIt == lines.end() || !lineIt->second)
            continue;
        CKOLT_TextLine& line = *lineIt->second;
        line.flags |= KOLT_FLAG_FLOATING;
        if (!oneSection && line.listLabelLength > 0) {
            line.listLabelLength = 0;
            line.listId = 0;
        }
        CKOLT_PageObject object;
        object.kind = KOLT_PO_TEXTBOX_LINE;
        KOLT_Box box = KOLT_NormalizedBox(line.GetBox());
        GrowByTextsOf(line, box);
        object.SetBox(box);
        object.pageNo = 0;
        object.element = &line;
        pageObjects[NextPageObjectKey()] = object;
    }

    if (!textboxAreaLines.empty()) {
        auto it = textboxAreaLines.begin();
        while (it != textboxAreaLines.end()) {
            const int area = it->first;
            std::vector<int> group;
            for (; it != textboxAreaLines.end() && it->first == area; ++it)
                group.push_back(it->second);
            if (!BuildTextBoxObject(group))
                return false;
        }
    }

    for (auto& [frameId, frame] : frames)
        if (frame)
            frame->SortMembers(*this);

    if (!IsVertical()) {
        for (const auto& [tableId, table] : tables) {
            if (!table || table->HasFlag(KOLT_FLAG_TAKEN))
                continue; // a dropped table has no place in the flow
            std::unique_ptr<CKOLT_TextFrame> frame = NewFrame(KOLT_FRAME_TABLE, static_cast<int>(frames.size()));
            frame->SetBox(table->GetBox());
            frame->vertical = 0;
            frame->charCount = table->charCount;
            frame->spaceCount = table->spaceCount;
            if (table->id >= 0)
                frame->memberIds = {table->id};
            EnterFrame(std::move(frame), KOLT_Point{table->y0, table->x0});
        }
    }
    return true;
}

} // namespace KOLT_ANALYZER
