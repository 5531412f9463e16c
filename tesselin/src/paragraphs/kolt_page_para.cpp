// The page's paragraph pass: text lines in reading order grouped into paragraphs, with the
// lines that stand apart (excluded, header and footer bands, textbox areas) sorted out.
#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// Turns a failed allocation into the module's own paragraph error, so that callers need not handle
// bad_alloc from here.
std::unique_ptr<CKOLT_Para> NewParagraph() {
    try {
        return std::make_unique<CKOLT_Para>();
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_PARAGRAPH_ERROR);
    }
}

// The state of one paragraph pass over the page's lines.
class ParagraphPass {
public:
    // The body box is what the margins leave of the page; the header and footer tests measure
    // against it. Without a library context the pass counts as no re-layout.
    explicit ParagraphPass(CKOLT_Page& page) : m_page(page) {
        const CKOLT_Lib* lib = page.context;
        m_relayout = lib && lib->IsRelayout();
        m_oneSection = page.Options() & KOLT_OPT_ONE_SECTION;
        m_bodyBox = KOLT_Box{page.leftMargin, page.topMargin, page.width - page.rightMargin,
                             page.height - page.bottomMargin};
    }

    void Run();

private:
    using LineEntry = KOLT_LineMap::iterator;

    bool InTextboxArea(int key, const CKOLT_TextLine& line);
    // The record outlasts the pass: AddMembers hands it to AddMember, and MergeParagraphInto drops
    // the lines listed in it.
    void Exclude(int key, const CKOLT_TextLine& line) { m_page.excludedLines.emplace(key, line.GetBox()); }
    void Start(int key, CKOLT_TextLine& line);
    void StartAfresh(int key, CKOLT_TextLine& line, int code2);
    void Grow(KOLT_Box& box, const KOLT_Box& other) { KOLT_ExtendBoxWithin(box, other, m_page.pageBox); }
    std::unique_ptr<CKOLT_Para> MakeParagraph(int firstKey);
    void AddMembers(CKOLT_Para& para, int fromKey, int toKey);
    void Finish(std::unique_ptr<CKOLT_Para> para);
    void CloseParagraph(int key, CKOLT_TextLine& line, int code2);
    void CloseLastParagraph();
    void CloseLinesBefore(int bandKey);
    bool IsVerticalPage() const { return m_page.IsVertical(); }

    CKOLT_Page& m_page;
    bool m_relayout = false;
    bool m_oneSection = false;
    KOLT_Box m_bodyBox;
    // False between paragraphs, after the last one was closed or given up; the next line outside
    // the textbox areas then goes to Start or is excluded, without being compared with m_previous.
    bool m_inHand = false;
    int m_firstKey = 0;
    int m_previousKey = 0;
    CKOLT_TextLine* m_previous = nullptr;
    // Box of the paragraph in hand. It already includes the previous line, which matters when that
    // line is later sent to a band.
    KOLT_Box m_paraBox;
    // Union of the boxes of the closed paragraphs; it becomes the content box of a vertical page.
    KOLT_Box m_textBox;
    std::set<int> m_inTextboxes;
};

// Walks the lines in key order with one paragraph in hand. ContinuesParagraph judges each line
// from the previous line, the next one and the shared context: true keeps the paragraph open,
// false ends it, and the two codes say what becomes of the previous line (code1) and of this one
// (code2). Whatever is still in hand after the last line is closed separately.
void ParagraphPass::Run() {
    KOLT_LineMap& lines = m_page.lines;
    m_page.paraContext.Clear();
    if (lines.empty())
        return;
    auto it = lines.begin();
    while (it != lines.end() && !it->second)
        ++it;
    if (it == lines.end())
        return;
    // The first line opens the first paragraph; the context stays clear for it.
    Grow(m_paraBox, it->second->GetBox());
    m_firstKey = m_previousKey = it->first;
    m_previous = it->second.get();
    m_inHand = true;

    for (++it; it != lines.end(); ++it) {
        if (!it->second)
            continue;
        const int key = it->first;
        CKOLT_TextLine& L = *it->second;
        auto nextIt = std::next(it);
        while (nextIt != lines.end() && !nextIt->second)
            ++nextIt;
        // The last line has no successor and stands in for its own.
        const CKOLT_TextLine& N = nextIt != lines.end() ? *nextIt->second : L;

        // A textbox line leaves the paragraph in hand and m_previous untouched, so the text around
        // the textbox can still join up.
        if (InTextboxArea(key, L))
            continue;
        if (!m_inHand) {
            if ((L.vertical != 0) != IsVerticalPage())
                Exclude(key, L);
            else
                Start(key, L);
            continue;
        }

        int code1 = 0, code2 = 0;
        // Goes by keys: with first key 4 it is false for key 5 and true from key 6 on.
        const bool notSecondLine = key - m_firstKey > 1;
        const KOLT_Box* body = m_page.headerFooterMode >= 1 ? &m_bodyBox : nullptr;
        const bool continues = L.ContinuesParagraph(IsVerticalPage(), *m_previous, N, m_page.paraContext, code1, code2,
                                                    notSecondLine, body, m_oneSection, m_relayout);
        if (continues) {
            // With code2 3 this line is excluded although the paragraph stays open; with code1 3
            // as well the previous line is excluded too and nothing stays in hand.
            if (code2 != 3) {
                Grow(m_paraBox, L.GetBox());
                m_previous = &L;
                m_previousKey = key;
                continue;
            }
            Exclude(key, L);
            if (code1 == 3) {
                Exclude(m_previousKey, *m_previous);
                m_paraBox = KOLT_Box{};
                m_inHand = false;
            }
            continue;
        }
        if (code1 == 4 || code1 == 5) {
            // The previous line belongs to the header (4) or footer (5). The lines before it must
            // be closed first, because StartAfresh overwrites m_firstKey, where they begin.
            CloseLinesBefore(m_previousKey);
            (code1 == 4 ? m_page.headerLineIds : m_page.footerLineIds).push_back(m_previousKey);
            m_previous->MarkPageNumberTexts(m_page);
            StartAfresh(key, L, code2);
            continue;
        }
        if (code1 == 3) {
            Exclude(m_previousKey, *m_previous);
            StartAfresh(key, L, code2);
            continue;
        }
        CloseParagraph(key, L, code2);
    }
    if (m_inHand)
        CloseLastParagraph();
    if (IsVerticalPage())
        m_page.contentBox = m_textBox;
}

bool ParagraphPass::InTextboxArea(int key, const CKOLT_TextLine& line) {
    const CKOLT_Lib* lib = m_page.context;
    if (!lib)
        return false;
    const KOLT_Box b = line.GetBox();
    // The box is drawn in by 1 on each side before the test, so a line from 10 to 50 is tested as
    // 11 to 49. The first textbox area that holds it takes the line.
    const KOLT_Box s{b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1};
    for (const CKOLT_Area* area : lib->Areas().AreasOnPage(m_page.pageNo)) {
        if (area->type != KOLT_AREA_TEXTBOX)
            continue;
        const KOLT_Box& a = area->box;
        if (KOLT_BoxWithin(s, a, 3.6)) {
            m_page.textboxAreaLines.emplace(area->index, key);
            m_inTextboxes.insert(key);
            return true;
        }
    }
    return false;
}

// Resets the context and takes the reference and the first line's extent from this line; the lines
// that follow are judged against them.
void ParagraphPass::Start(int key, CKOLT_TextLine& line) {
    m_firstKey = m_previousKey = key;
    m_previous = &line;
    m_page.paraContext.Clear();
    m_page.paraContext.reference = line.across;
    m_page.paraContext.firstLineStart = line.start;
    m_page.paraContext.firstLineEnd = line.end;
    m_paraBox = line.GetBox();
    m_inHand = true;
}

// Begins again at this line after the previous one was taken away. With code2 3 this line is
// excluded too, and a later line has to open the next paragraph.
void ParagraphPass::StartAfresh(int key, CKOLT_TextLine& line, int code2) {
    m_firstKey = key;
    m_paraBox = KOLT_Box{};
    if (code2 != 3) {
        Start(key, line);
        return;
    }
    Exclude(key, line);
    m_page.paraContext.Clear();
    m_inHand = false;
}

// Takes direction, indent, height and list data from the first line. If that line is missing, the
// paragraph keeps its defaults. A list item needs both the flag and a label of some length.
std::unique_ptr<CKOLT_Para> ParagraphPass::MakeParagraph(int firstKey) {
    std::unique_ptr<CKOLT_Para> para = NewParagraph();
    auto first = m_page.lines.find(firstKey);
    if (first != m_page.lines.end() && first->second) {
        const CKOLT_TextLine& F = *first->second;
        para->vertical = F.vertical;
        para->firstLineStart = F.start;
        para->firstLineHeight = F.height;
        if ((F.lineFlags & KOLT_LINE_LIST_ITEM) && F.listLabelLength > 0) {
            para->flags |= KOLT_PARA_LIST_ITEM;
            para->listId = F.listId;
        }
    }
    return para;
}

// The range is inclusive and runs over keys, so it can span lines that were set aside on the way:
// for 4 to 7 with 5 in a textbox, 4, 6 and 7 are offered.
void ParagraphPass::AddMembers(CKOLT_Para& para, int fromKey, int toKey) {
    for (int key = fromKey; key <= toKey; ++key)
        if (!m_inTextboxes.count(key)) // a textbox area's line belongs to its textbox only
            para.AddMember(key, &m_page.excludedLines);
}

// Members and box must be set before this call, since the box gives the paragraph its position
// when it is registered. A paragraph left without lines is discarded here.
void ParagraphPass::Finish(std::unique_ptr<CKOLT_Para> para) {
    para->ComputeLinePitch(m_page.lines);
    Grow(m_textBox, KOLT_NormalizedBox(para->GetBox()));
    if (!para->lineIds.empty())
        m_page.RegisterParagraph(std::move(para), m_page.paragraphs);
}

// With code2 1 this line is the last of the paragraph and goes into it, leaving nothing in hand.
// Otherwise the paragraph ends at the line before, and this line opens the next one or, with code2
// 3, is excluded.
void ParagraphPass::CloseParagraph(int key, CKOLT_TextLine& L, int code2) {
    std::unique_ptr<CKOLT_Para> para = MakeParagraph(m_firstKey);
    if (code2 == 1) {
        Grow(m_paraBox, L.GetBox());
        AddMembers(*para, m_firstKey, key);
        para->SetBox(m_paraBox);
        Grow(m_textBox, m_paraBox);
        m_paraBox = KOLT_Box{};
        m_page.paraContext.Clear();
        m_inHand = false;
        Finish(std::move(para));
        return;
    }
    para->SetBox(m_paraBox);
    Grow(m_textBox, m_paraBox);
    // Must come before Start, which sets the box to the new line's; cleared afterwards, the new
    // paragraph would lose its first line's extent.
    m_paraBox = KOLT_Box{};
    AddMembers(*para, m_firstKey, key - 1);
    m_firstKey = key;
    if (code2 == 3) {
        m_inHand = false;
    } else {
        Start(key, L);
    }
    Finish(std::move(para));
    if (code2 == 3)
        Exclude(key, L);
}

// A line that goes to the header or footer band leaves the lines before it in the paragraph in
// hand: they are a paragraph of their own, or their text would be lost.
void ParagraphPass::CloseLinesBefore(int bandKey) {
    if (!m_inHand || m_firstKey >= bandKey)
        return;
    std::unique_ptr<CKOLT_Para> para = MakeParagraph(m_firstKey);
    // Measured anew from the lines, because m_paraBox already includes the band line.
    KOLT_Box box;
    for (int key = m_firstKey; key < bandKey; ++key)
        if (auto it = m_page.lines.find(key); it != m_page.lines.end() && it->second && !m_inTextboxes.count(key))
            Grow(box, it->second->GetBox());
    AddMembers(*para, m_firstKey, bandKey - 1);
    para->SetBox(box);
    Finish(std::move(para));
    m_firstKey = bandKey;
}

// No line follows to make ContinuesParagraph decide, so the last line is tested for header and
// footer here, by its position against the body box.
void ParagraphPass::CloseLastParagraph() {
    CKOLT_TextLine& T = *m_previous;
    const int key = m_previousKey;
    bool band = false;
    const KOLT_Box& body = m_bodyBox;
    if (body.x0 > 0.1 && body.x1 > 0.1 && m_page.headerFooterMode >= 1) {
        const double p = T.across;
        bool header = false, footer = false;
        if (IsVerticalPage()) {
            // On a vertical page the header lies to the right and the footer to the left, each
            // with a margin of 3.6: with the body's right side at 500, a line at 497 is a header.
            header = p >= body.x1 || body.x1 - p < 3.6;
            footer = !header && (p <= body.x0 || p - body.x0 < 3.6);
        } else {
            // Only the header has a margin here: with a body from 72 to 720, a line at 75 is a
            // header, one at 719 is body text and one at 721 a footer.
            header = p <= body.y0 || p - body.y0 < 3.6;
            footer = !header && p > body.y1;
        }
        if (header || footer) {
            CloseLinesBefore(key);
            (header ? m_page.headerLineIds : m_page.footerLineIds).push_back(key);
            T.MarkPageNumberTexts(m_page);
            band = true;
        }
    }
    m_inHand = false;
    if (T.height >= 3.5 || T.charCount > 2) {
        // The lines before the band line already became a paragraph in CloseLinesBefore.
        if (band)
            return;
        std::unique_ptr<CKOLT_Para> para = MakeParagraph(m_firstKey);
        Grow(m_paraBox, T.GetBox());
        AddMembers(*para, m_firstKey, key);
        para->SetBox(m_paraBox);
        Grow(m_textBox, m_paraBox);
        m_paraBox = KOLT_Box{};
        Finish(std::move(para));
        return;
    }
    Exclude(key, T); // a speck: too low and too short to be text of its own
}

} // namespace

bool CKOLT_Page::BuildParagraphs() {
    // A pass starts from no paragraphs, so that running it again (re-layout) cannot collide
    // with the ids of the last run.
    paragraphs.clear();
    paraPositions.clear();
    excludedLines.clear();
    textboxAreaLines.clear();
    headerLineIds.clear();
    footerLineIds.clear();
    // Merging needs the finished set, because it compares each paragraph with those registered
    // after it.
    ParagraphPass(*this).Run();
    MergeParagraphs();
    return true;
}

bool CKOLT_Page::RegisterParagraph(std::unique_ptr<CKOLT_Para> para, KOLT_OwnedMap<CKOLT_Para>& map) {
    const KOLT_Box b = para->GetBox();
    // The position sorts across the flow first: by top edge on a horizontal page, by right edge on
    // a vertical one, negated so that the rightmost comes first.
    KOLT_Point key = IsVertical() ? KOLT_Point{-std::max(b.x0, b.x1), std::min(b.y0, b.y1)}
                                  : KOLT_Point{std::min(b.y0, b.y1), std::min(b.x0, b.x1)};
    // The map's size is a free id only while ids run from 0 without gaps, so nothing may be erased
    // from the map between registrations.
    const int paraId = static_cast<int>(map.size());
    // A position already taken is moved on by 0.2 and tried again, at most ten times in all: 100,
    // then 100.2, then 100.4.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (paraPositions.insert(key, ParaPosition{attempt, paraId}).second)
            break;
        key.a += 0.2;
    }
    para->id = paraId;
    map[paraId] = std::move(para);
    return true;
}

// Joins paragraphs that lie inside one another or touch along the line, then registers the
// survivors afresh. Only paragraphs of the same direction are joined.
void CKOLT_Page::MergeParagraphs() {
    if (paragraphs.empty())
        return;
    std::vector<std::pair<int, CKOLT_Para*>> copy;
    for (auto& [paraId, para] : paragraphs)
        if (para)
            copy.emplace_back(paraId, para.get());
    std::set<int> merged;
    std::vector<int> kept;
    // The old positions name ids that are about to change; registering the survivors fills them in
    // again.
    paraPositions.clear();

    for (size_t gi = 0; gi < copy.size(); ++gi) {
        if (merged.count(copy[gi].first))
            continue;
        CKOLT_Para& G = *copy[gi].second;
        bool mergedAway = false;
        for (size_t hi = gi + 1; hi < copy.size(); ++hi) {
            if (merged.count(copy[hi].first))
                continue;
            CKOLT_Para& H = *copy[hi].second;
            // Read again on each round, since G's box grows as neighbours are joined to it.
            const KOLT_Box g = KOLT_NormalizedBox(G.GetBox());
            const KOLT_Box h = KOLT_NormalizedBox(H.GetBox());
            const bool same = G.vertical == H.vertical;
            if (same && KOLT_BoxWithin(h, g, 3.6)) {
                MergeParagraphInto(H, G);
                merged.insert(copy[hi].first);
                continue;
            }
            // G goes into the later H, which gets its own turn in the outer loop with G's lines in
            // it.
            if (same && KOLT_BoxWithin(g, h, 3.6)) {
                MergeParagraphInto(G, H);
                merged.insert(copy[gi].first);
                mergedAway = true;
                break;
            }
            // Both must have the same extent across the flow, and H must begin where G ends,
            // within 3.6: horizontally, G from 72 to 200 takes an H that starts at 202.
            const bool adjacent =
                same && (G.vertical ? std::fabs(h.x0 - g.x0) < 3.6 && std::fabs(h.x1 - g.x1) < 3.6 &&
                                          std::fabs(h.y0 - g.y1) < 3.6
                                    : std::fabs(h.y0 - g.y0) < 3.6 && std::fabs(h.y1 - g.y1) < 3.6 &&
                                          std::fabs(h.x0 - g.x1) < 3.6);
            if (!adjacent)
                break; // G ends here: only a run of touching paragraphs is joined
            MergeParagraphInto(H, G);
            // With H reaching to 300, G now ends there and the next neighbour is measured from
            // 300, which lets a whole row join one by one.
            KOLT_Box grown = g;
            KOLT_ExtendBoxWithin(grown, h, pageBox);
            G.SetBox(grown);
            merged.insert(copy[hi].first);
        }
        if (!mergedAway)
            kept.push_back(copy[gi].first);
    }

    KOLT_OwnedMap<CKOLT_Para> renumbered;
    // Survivors keep their order but get new ids: 0, 2 and 3 become 0, 1 and 2.
    for (int paraId : kept)
        RegisterParagraph(std::move(paragraphs[paraId]), renumbered);
    paragraphs = std::move(renumbered); // the merged paragraphs go with the old map
}

void CKOLT_Page::MergeParagraphInto(const CKOLT_Para& from, CKOLT_Para& into) {
    // Ordered across the flow, then along it. Lines at one position are all kept (a map with
    // unique keys would drop one of them, and its text with it).
    KOLT_PositionSet order;
    auto collect = [&](const CKOLT_Para& para) {
        for (int lineId : para.lineIds) {
            auto it = lines.find(lineId);
            if (it == lines.end() || !it->second)
                continue;
            const CKOLT_TextLine& line = *it->second;
            // Vertical columns run from right to left, so the position across is negated to sort
            // the rightmost first.
            order.insert(KOLT_Position{para.vertical ? -line.across : line.across, line.start, 0, lineId});
        }
    };
    collect(from);
    collect(into);
    // Both lists must be collected before this, or the lines of into would be lost.
    into.lineIds.clear();
    std::set<int> seen;
    // An excluded line is dropped, and a line listed in both paragraphs is taken once.
    for (const KOLT_Position& entry : order)
        if (!excludedLines.count(entry.id) && seen.insert(entry.id).second)
            into.lineIds.push_back(entry.id);
    into.charCount += from.charCount;
    into.spaceCount += from.spaceCount;
}

} // namespace KOLT_ANALYZER
