// A cell's own text flow: its texts grouped into lines, the lines into paragraphs, with the
// space before and after each paragraph.
#include <algorithm>
#include <cmath>

#include "kolt_cell.h"
#include "kolt_error.h"
#include "kolt_font.h"
#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_para.h"

namespace KOLT_ANALYZER {

namespace {

constexpr int kCellError = KOLT_FONT_ERROR; // 10: the code of cell processing
constexpr uint32_t kLatinLineEnd = 0x8000;

bool IsSingleSpace(const CKOLT_Text& t) {
    return t.Chars().length() == 1 && t.Chars().charAt(0) == 0x0020;
}

// The range starts at the space, so control characters below it do not count, while 0x7F does.
bool IsAsciiChar(char16_t c) {
    return c >= 0x0020 && c <= 0x007F;
}

// Whether a text may end or begin a Latin word: a standard encoding, a standard font without
// an encoding name, or an ASCII character at the junction when an encoding name is missing.
bool IsLatinLike(const CKOLT_Text& t, bool otherEncodingEmpty, char16_t junction) {
    const icu::UnicodeString& enc = t.run.Font().encoding;
    if (KOLT_IsStandardEncoding(enc))
        return true;
    if (enc.isEmpty() && t.UsesStandardFont())
        return true;
    return (enc.isEmpty() || otherEncodingEmpty) && IsAsciiChar(junction);
}

KOLT_Box OrderedBox(const KOLT_Box& b) {
    return KOLT_Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
}

} // namespace

// Starts a line from one text. A horizontal text at 100 with width 40 gives start 100 and end 140;
// the max keeps the end from falling below the reference position.
void CKOLT_Cell::SetLineStateFrom(const CKOLT_Text& t) {
    lineState.across = t.RefY();
    lineState.height = t.FontSize();
    lineState.start = lineState.end = t.RefX();
    lineState.rotation = t.rotation;
    lineState.vertical = t.vertical ? 1 : 0;
    const double end = (t.vertical ? t.RefY() - t.FontSize() : t.RefX()) + t.Width();
    lineState.end = std::max(lineState.end, end);
}

// Walks the texts in position order and collects their ids until StartsNewLine reports a break;
// MakeLine then turns the collected ids and lineState into a line. Taken texts and ids without a
// text are passed over. The lines made here are the input of BuildParagraphs.
bool CKOLT_Cell::GroupTextLines(CKOLT_Page& page) {
    lineState.Clear();
    if (textPositions.empty())
        return true;
    lineState.firstTextId = textPositions.begin()->id;
    std::vector<int> ids;
    int sum = 0;
    // Numbering goes on after the highest existing line, so lines already in the cell are not
    // replaced: a last key of 4 gives 5.
    int counter = lines.empty() ? 0 : lines.rbegin()->first + 1;
    bool firstEntry = true;
    CKOLT_Text* lastLooked = nullptr;
    for (const KOLT_Position& p : textPositions) {
        // Tells the first position entry, not the first usable text: if that entry is skipped, the
        // next text does not get the mark in its place.
        const bool isFirst = firstEntry;
        firstEntry = false;
        auto it = page.texts.find(p.id);
        if (it == page.texts.end() || it->second->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        CKOLT_Text& T = *it->second;
        lastLooked = &T;
        T.lineMark = isFirst;
        const bool want = IsVertical();
        // Texts take the direction of the cell before StartsNewLine compares them with the
        // direction of the line.
        if (T.vertical != want) {
            T.vertical = want;
            T.flags |= KOLT_TEXT_TURNED_VERTICAL;
        }
        // Call this once per text: when it returns false it has already widened lineState and may
        // have appended a space to the previous text.
        const bool newLine = StartsNewLine(T, page);
        if (newLine && lastText && sum > 0) {
            // The line is built from lineState as gathered so far, so this must come before
            // SetLineStateFrom replaces it with the values of the new text.
            MakeLine(page, counter, ids);
            lineState.firstTextId = T.id;
            ids.clear();
            sum = 0;
            T.lineMark = true;
        }
        // An across of 0 is read as not set yet, which lets the first text fill the state although
        // it starts no new line.
        if (newLine || lineState.across == 0)
            SetLineStateFrom(T);
        sum += T.Chars().length();
        // The largest font size on the line scales the distance limits in StartsNewLine.
        lineState.height = std::max(lineState.height, T.FontSize());
        ids.push_back(T.id);
        lastText = &T;
    }
    if (lastText && sum > 0) {
        MakeLine(page, counter, ids);
        if (lastLooked)
            lastLooked->lineMark = true;
    }
    return true;
}

// Compares the text with the line so far and with the previous text. A true result leaves the
// state untouched for MakeLine; a false one adds the text to the extent of the line. Without a
// previous text there is nothing to break from.
bool CKOLT_Cell::StartsNewLine(CKOLT_Text& T, CKOLT_Page& page) {
    CKOLT_Text* P = lastText;
    if (!P)
        return false;
    if (T.vertical != (lineState.vertical != 0))
        return true;
    const double d = std::fabs(lineState.across - T.RefY());
    const double s = lineState.height;
    // A lone space skips the position and rotation tests, so it stays on the current line however
    // far off it sits.
    if (!IsSingleSpace(T)) {
        // With a line height of 10, an offset above 5.5 breaks the line at once. Between 3 and 5.5
        // it breaks only if the text also begins more than 15 before the line's start, as after a
        // return to the left.
        if (d > 0.55 * s)
            return true;
        if (d > 0.3 * s && lineState.start - T.RefX() > 1.5 * s)
            return true;
        // Font size alone can hide a break after a large first text, so the box tops are compared
        // too.
        if (P->lineMark && P->FontSize() >= T.FontSize() && P->y0 - T.y0 > T.FontSize())
            return true;
        if (P->rotation != T.rotation)
            return true;
    }

    // The reference only grows. With height 10 and texts at 100, 103 and 107, the third is
    // measured from 103 and stays on the line, though it is 7 away from the first.
    if (T.RefY() > lineState.across)
        lineState.across = T.RefY();
    if (!lineState.vertical && !P->Chars().isEmpty() && !T.Chars().isEmpty()) {
        const bool pEmpty = P->run.Font().encoding.isEmpty();
        const bool tEmpty = T.run.Font().encoding.isEmpty();
        const char16_t pLast = P->Chars().charAt(P->Chars().length() - 1);
        const char16_t tFirst = T.Chars().charAt(0);
        if (IsLatinLike(*P, tEmpty, pLast) && IsLatinLike(T, pEmpty, tFirst)) {
            const double gap = T.RefX() - (P->RefX() + P->Width());
            // A gap wider than an eighth of the font size stands for a missing space: more than
            // 1.5 at size 12. A text already ending in a normal or ideographic space gets another
            // only if one of the two flags is set.
            if (gap > 0.125 * P->FontSize() &&
                ((pLast != 0x0020 && pLast != 0x3000) || P->HasFlag(KOLT_TEXT_SUBSTITUTED | kLatinLineEnd)))
                P->AppendSpace(page);
        }
    }
    const double end = (lineState.vertical ? T.RefY() - T.FontSize() : T.RefX()) + T.Width();
    lineState.end = std::max(lineState.end, end);
    return false;
}

// Drops trailing single spaces, then builds a line from lineState and the remaining texts. If no
// characters are left, the new line is discarded and lineCounter stays, so the next line takes the
// same number and the ids have no gaps. The dropped ids are also removed from the caller's vector.
bool CKOLT_Cell::MakeLine(CKOLT_Page& page, int& lineCounter, std::vector<int>& textIds) {
    while (!textIds.empty()) {
        auto it = page.texts.find(textIds.back());
        if (it == page.texts.end() || !IsSingleSpace(*it->second))
            break;
        // Marking the dropped space as taken keeps GroupTextLines from picking it up again.
        it->second->flags |= KOLT_FLAG_TAKEN;
        textIds.pop_back();
    }
    std::unique_ptr<CKOLT_TextLine> line;
    try {
        line = std::make_unique<CKOLT_TextLine>(lineCounter, lineState, textIds);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(kCellError);
    }
    line->rotation = 0;
    line->fontKey = -1;
    line->textObjectNo = -1;
    // The first remaining text supplies the font key and object number; -1 stays if there is none.
    if (!textIds.empty()) {
        auto first = page.texts.find(textIds.front());
        if (first != page.texts.end()) {
            line->fontKey = first->second->run.fontKey;
            line->textObjectNo = first->second->run.textObjectNo;
        }
    }
    int sum = 0;
    line->text.remove();
    for (int id : textIds) {
        auto it = page.texts.find(id);
        if (it == page.texts.end())
            continue;
        line->text.append(it->second->Chars());
        // Counted afresh from the texts, because StartsNewLine may have appended spaces after
        // GroupTextLines took their lengths.
        sum += it->second->charCount;
    }
    line->charCount = sum;
    if (sum == 0)
        return false;
    // Vertical characters count negative: 30 horizontal and 10 vertical ones leave 20, so the sign
    // shows which direction prevails.
    signedCount += line->vertical ? -sum : sum;
    line->UpdateBox();
    // Ids have no gaps within a run, so the number below is the line made just before; the first
    // line passes null.
    auto previous = lines.find(lineCounter - 1);
    line->DetectListLabel(page, previous == lines.end() ? nullptr : previous->second.get(), true);
    // The id must equal the map key: BuildParagraphs uses ids to look up lines and to bound its
    // ranges.
    line->id = lineCounter;
    lines[lineCounter] = std::move(line);
    ++lineCounter;
    return true;
}

// Walks the lines in id order with one paragraph open at a time. F is the id of its first line, A
// the last line accepted into it (null when none is open) and running its box. The proceed step
// adds a line or opens a paragraph, close ends one, and make stores it. Lines set aside as frames
// belong to no paragraph.
bool CKOLT_Cell::BuildParagraphs(CKOLT_Page& page) {
    if (lines.empty())
        return true;
    const KOLT_Box limit = OrderedBox();
    const bool vertical = IsVertical();
    const bool baselineBreaks = (page.Options() & KOLT_OPT_CELL_PARAGRAPHS) != 0;
    KOLT_Box running;
    int F = 0;
    CKOLT_TextLine* A = nullptr;

    auto grow = [&](const CKOLT_TextLine& line) { KOLT_ExtendBoxWithin(running, line.GetBox(), limit); };
    auto open = [&](CKOLT_TextLine& line) {
        F = line.id;
        A = &line;
        running = line.GetBox();
        paraContext = KOLT_ParaContext{line.across, line.start, line.end, 0};
    };
    // Makes the paragraph of lines F..lastId with the running box; the set-aside lines in
    // between stay out of it.
    auto make = [&](int lastId, const CKOLT_TextLine* fallbackBox) {
        std::unique_ptr<CKOLT_Para> para;
        try {
            para = std::make_unique<CKOLT_Para>();
        } catch (const std::bad_alloc&) {
            KOLT_THROW(KOLT_PARAGRAPH_ERROR);
        }
        CKOLT_Para& P = *para;
        auto first = lines.find(F);
        if (first != lines.end()) {
            P.vertical = first->second->vertical;
            P.firstLineStart = first->second->start;
            P.firstLineHeight = first->second->height;
        }
        for (auto it = lines.lower_bound(F); it != lines.end() && it->first <= lastId; ++it)
            if (!it->second->HasFlag(KOLT_FLAG_DELETED))
                P.AddMember(it->first, nullptr);
        P.SetBox(running);
        P.ComputeLinePitch(lines);
        // A box whose far edge lies below 1 counts as empty, and the box of the given line
        // replaces it before the spacing is measured.
        if (fallbackBox && (P.x1 < 1 || P.y1 < 1))
            P.SetBox(fallbackBox->GetBox());
        // Must run before the paragraph enters the map: SetParagraphSpacing takes the last stored
        // one as its predecessor and would otherwise measure the paragraph against itself.
        if (first != lines.end())
            SetParagraphSpacing(*first->second, P, P.GetBox());
        // The size before insertion is the next free number, so ids run 0, 1, 2 in reading order.
        P.id = static_cast<int>(paragraphs.size());
        paragraphs[P.id] = std::move(para);
    };
    auto proceed = [&](CKOLT_TextLine& L) {
        // With no paragraph open, a line running against the cell's direction is framed instead of
        // opening one.
        if (!A) {
            if ((L.vertical != 0) != vertical) {
                KOLT_AddLineFrame(page, L);
                return;
            }
            open(L);
            return;
        }
        // Zero means no second line yet, so only the first line after the opening one sets it.
        if (paraContext.secondLineStart == 0)
            paraContext.secondLineStart = L.start;
        grow(L);
        A = &L;
    };
    auto close = [&](CKOLT_TextLine& L, int code1, int code2) {
        if (L.id - F <= 1 && code1 == 3 && code2 == 2) {
            // A one-line paragraph whose line stands apart.
            if (A)
                KOLT_AddLineFrame(page, *A);
            open(L);
            return;
        }
        // Code 1 means that L is the last line of the paragraph: it is added before make, and
        // nothing stays open. The next line then goes through proceed, which opens a new
        // paragraph.
        if (code2 == 1) {
            grow(L);
            make(L.id, &L);
            running = KOLT_Box{};
            paraContext.Clear();
            A = nullptr;
        } else {
            // Otherwise the paragraph ends before L. This must use the old F, which is moved to L
            // only further down.
            make(L.id - 1, &L);
            running = KOLT_Box{};
            if (code2 == 3) {
                A = nullptr;
            } else {
                A = &L;
                running = L.GetBox();
                paraContext = KOLT_ParaContext{L.across, L.start, L.end, 0};
            }
        }
        F = L.id;
        if (code2 == 3) {
            KOLT_AddLineFrame(page, L);
            A = nullptr;
        }
    };

    paraContext.Clear();
    running = KOLT_Box{};
    auto it = lines.begin();
    open(*it->second);
    paraContext.Clear();
    for (++it; it != lines.end(); ++it) {
        CKOLT_TextLine& L = *it->second;
        auto nextIt = std::next(it);
        // The last line stands in as its own successor, so ContinuesParagraph gets a valid next
        // line in each call.
        CKOLT_TextLine& N = nextIt == lines.end() ? L : *nextIt->second;
        int code1 = 0, code2 = 0;
        if (!A) {
            proceed(L);
        } else if (baselineBreaks) {
            // In this mode the baseline distance alone decides: for heights 12 and 10, more than 5
            // apart begins a new paragraph. With code2 fixed at 2, close opens that paragraph at
            // L.
            if (std::fabs(A->across - L.across) > 0.5 * std::min(A->height, L.height))
                close(L, code1, 2);
            else
                proceed(L);
        } else if (L.ContinuesParagraph(vertical, *A, N, paraContext, code1, code2, false, nullptr, false, false)) {
            // A line can be set aside while the paragraph around it stays open: A does not move,
            // and make later skips the line by its flag.
            if (code2 == 3)
                KOLT_AddLineFrame(page, L);
            else
                proceed(L);
        } else {
            close(L, code1, code2);
        }
    }
    // Stores the paragraph still open after the last line. It ends at A, so lines framed after A
    // lie outside its range.
    if (A)
        make(A->id, nullptr);
    return true;
}

// Gives the gap between two neighbours to both: in a cell from 100 to 200, a paragraph ending at
// 130 and the next starting at 142 get 12 as space after and space before. The first paragraph is
// measured from the cell's edge. P must not yet be in paragraphs.
void CKOLT_Cell::SetParagraphSpacing(const CKOLT_TextLine& FL, CKOLT_Para& P, const KOLT_Box& b) {
    const KOLT_Box c = OrderedBox();
    const bool across = IsVertical() && FL.vertical;
    const double extent = across ? c.x1 - c.x0 : c.y1 - c.y0;
    if (paragraphs.empty()) {
        // Vertical lines advance from right to left, so the space before is counted from the right
        // edge.
        double before = across ? c.x1 - b.x1 : b.y0 - c.y0;
        if (before < 0 || before >= extent)
            before = 0;
        P.spaceBefore = before;
        return;
    }
    CKOLT_Para& Q = *paragraphs.rbegin()->second;
    double gap = across ? std::min(Q.x0, Q.x1) - b.x1 : b.y0 - std::max(Q.y0, Q.y1);
    Q.spaceAfter = gap;
    // A negative gap (overlapping boxes) or one as large as the cell is no usable spacing, and
    // both sides get 0.
    if (gap < 0 || gap >= extent) {
        Q.spaceAfter = 0;
        gap = 0;
    }
    P.spaceBefore = gap;
}

// Turns the line into a page object of its own and flags it deleted, which keeps it out of the
// paragraph that BuildParagraphs makes around it. The object keeps a plain pointer, so the line
// must stay alive and in place as long as the object is used.
bool KOLT_AddLineFrame(CKOLT_Page& page, CKOLT_TextLine& line) {
    int serial = 0;
    if (page.context) {
        serial = page.context->NextSerial();
    } else {
        // A page without a conversion (tests): the next number after the page's own keys.
        for (const auto& [key, object] : page.pageObjects)
            if (key.band == KOLT_ObjectKey::Serial)
                serial = std::max(serial, key.number + 1);
    }
    CKOLT_PageObject object;
    object.kind = KOLT_PO_TEXTBOX_LINE;
    object.SetBox(OrderedBox(line.GetBox()));
    object.element = &line;
    page.pageObjects[KOLT_ObjectKey::FromSerial(serial)] = object;
    line.flags |= KOLT_FLAG_DELETED;
    return true;
}

} // namespace KOLT_ANALYZER
