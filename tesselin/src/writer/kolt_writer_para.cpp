// Paragraphs and lines of the page tree: the body forms used inside the text frames of section
// columns, the plain forms used in floating frames, bands and cells, the one-line paragraph,
// and their paragraph styles.
#include <cmath>
#include <map>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_writer_attrs.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

namespace {

// Equal to within a hundredth of a point. A NaN is near nothing, so it makes a paragraph
// non-standard.
bool Near(double a, double b) {
    return std::fabs(a - b) <= 0.01;
}

// A paragraph style with the given values and the borders and shading given.
int FindParagraphStyle(CKOLT_Page& page, double indentStart, double indentEnd, double indentFirst, double lineHeight,
                       double lineDistance, const CKOLT_Mesh& shading, const CKOLT_Border* borders) {
    // Without a context there is no style table; -1 then makes KOLT_WriteStyleId leave the
    // attribute out.
    if (!page.context)
        return -1;
    CKOLT_Style style(KOLT_STYLE_PARAGRAPH, 0, {});
    style.indentStart = indentStart;
    style.indentEnd = indentEnd;
    style.indentFirst = indentFirst;
    style.lineHeight = lineHeight;
    style.lineDistance = lineDistance;
    style.mesh = shading;
    // Text lines pass null and keep the style's own default borders. The sides are copied one by
    // one, each paragraph index to its style index.
    if (borders) {
        style.borders[KOLT_SB_LEFT] = borders[KOLT_PB_LEFT];
        style.borders[KOLT_SB_RIGHT] = borders[KOLT_PB_RIGHT];
        style.borders[KOLT_SB_TOP] = borders[KOLT_PB_TOP];
        style.borders[KOLT_SB_BOTTOM] = borders[KOLT_PB_BOTTOM];
    }
    return page.context->FindOrAddStyle(style);
}

// Whether every character is ASCII.
bool IsAscii(const icu::UnicodeString& s) {
    for (int32_t i = 0; i < s.length(); ++i)
        if (s.charAt(i) > 0x7F)
            return false;
    return true;
}

// The line state a paragraph's lines start with: at the position of its first line.
KOLT_LineWriteState FirstLineState(const CKOLT_Para& para, const KOLT_LineMap& lines) {
    // With current and previous at the first line's own position, that line is not taken for a
    // jump from somewhere else. If the first line cannot be found, the state keeps its defaults.
    KOLT_LineWriteState state;
    if (!para.lineIds.empty()) {
        auto first = lines.find(para.lineIds.front());
        if (first != lines.end() && first->second)
            state.current = state.previous = first->second->across;
    }
    return state;
}

} // namespace

// The paragraph's line height is the height of its first line, its line distance the pitch
// of its lines.
int CKOLT_Para::WriteStyleRef(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    // A paragraph with no indents, shading or borders, a 10.5 pt line height and a 15 pt pitch
    // needs no style entry: it gets -1 and no style attribute. The indents are read here, so
    // callers set them first.
    const bool standard = shading.type == 0 && Near(indentStart, 0) && Near(indentEnd, 0) && Near(indentFirst, 0) &&
                          Near(firstLineHeight, 10.5) && Near(linePitch, 15) &&
                          borders[KOLT_PB_LEFT].type == KOLT_BORDER_NONE &&
                          borders[KOLT_PB_RIGHT].type == KOLT_BORDER_NONE &&
                          borders[KOLT_PB_TOP].type == KOLT_BORDER_NONE &&
                          borders[KOLT_PB_BOTTOM].type == KOLT_BORDER_NONE;
    extraId = standard ? -1
                       : FindParagraphStyle(page, indentStart, indentEnd, indentFirst, firstLineHeight, linePitch,
                                            shading, borders.data());
    KOLT_WriteStyleId(w, ns, QXPDFXML::A_s_id, page.context, extraId);
    return extraId;
}

int CKOLT_TextLine::WriteStyleRef(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    // The line's height serves as both line height and line distance, with no indents or borders.
    // There is no standard case here, so a style is looked up for each line.
    extraId = FindParagraphStyle(page, 0, 0, 0, height, height, shading, nullptr);
    KOLT_WriteStyleId(w, ns, QXPDFXML::A_s_id, page.context, extraId);
    return extraId;
}

bool CKOLT_Para::WriteBodyXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, int columnCount,
                              const KOLT_Box& reference) {
    // A paragraph without lines writes no element, and that counts as success.
    if (lineIds.empty())
        return true;
    w.startElement(ns, QXPDFXML::E_p);
    KOLT_WriteRectAttributes(w, ns, KOLT_NormalizedBox(GetBox()));
    const double refStart = vertical ? reference.y0 : reference.x0;
    const double refEnd = vertical ? reference.y1 : reference.x1;
    // Indents are measured from the column's edges. With a column from 100 to 300, lines starting
    // at 110 and then 100, and the widest ending at 290, the start indent is 0, the end indent 10
    // and the first indent 10. Text reaching past the column gives an end indent of 0, not a
    // negative one.
    indentStart = secondLineStart - refStart;
    indentEnd = std::max(refEnd - widestLineEnd, 0.0);
    indentFirst = firstLineStart - refStart;
    WriteStyleRef(w, ns, page);
    KOLT_LineWriteState state = FirstLineState(*this, page.lines);
    for (int lineId : lineIds) {
        auto it = page.lines.find(lineId);
        // An id without a line ends the paragraph's output, while a deleted line is only skipped.
        if (it == page.lines.end() || !it->second)
            break;
        if (it->second->HasFlag(KOLT_FLAG_DELETED))
            continue;
        it->second->WriteBodyXml(w, ns, page, *this, columnCount, reference, state);
    }
    w.endElement(ns, QXPDFXML::E_p);
    return true;
}

bool CKOLT_Para::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                          const KOLT_LineMap& lines, const KOLT_Box& reference) {
    if (lineIds.empty())
        return true;
    w.startElement(ns, QXPDFXML::E_p);
    KOLT_WriteRectAttributes(w, ns, KOLT_NormalizedBox(GetBox()));
    // Vertical paragraphs keep the full distance from the frame's top as their indent; the 20 pt
    // allowance applies to horizontal ones only.
    if (vertical) {
        indentStart = secondLineStart - reference.y0;
        indentEnd = 0;
        indentFirst = firstLineStart - reference.y0;
    } else {
        // Up to 20 pt from the frame's edge counts as no indent.
        const double d = secondLineStart - reference.x0;
        // With the frame at 100 and the second line at 130, the indent is 30 - 20 = 10.
        indentStart = d > 20 ? d - 20 : 0;
        indentEnd = 0;
        // The first line has its own indent only when it starts more than 20 pt after the second.
        // With the frame at 100, the second line at 130 and the first at 155, it is 155 - 100 - 20
        // = 35. A first line that hangs out to the left just gets the start indent.
        indentFirst = firstLineStart - secondLineStart > 20 ? firstLineStart - reference.x0 - 20 : indentStart;
    }
    WriteStyleRef(w, ns, page);
    KOLT_LineWriteState state = FirstLineState(*this, lines);
    for (int lineId : lineIds) {
        // Looked up in the map passed in, not in the page's own, since a cell's paragraphs refer
        // to the cell's lines.
        auto it = lines.find(lineId);
        if (it == lines.end() || !it->second || it->second->HasFlag(KOLT_FLAG_DELETED))
            continue;
        it->second->WriteXml(w, ns, page, state);
    }
    w.endElement(ns, QXPDFXML::E_p);
    return true;
}

void CKOLT_TextLine::WriteBodyXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                                  const CKOLT_Para& para, int columnCount, const KOLT_Box& reference,
                                  KOLT_LineWriteState& state) {
    // Unlike WriteXml, a body line takes nothing over from the line before: both positions are its
    // own and the carried end starts at 0.
    state.current = across;
    state.previous = across;
    double carriedEnd = 0;

    // Texts by the whole point of their start along the line; a taken point moves on by one.
    std::map<long long, CKOLT_Text*> ordered;
    // The first pass only sorts and adjusts the texts; writing waits for the second, because
    // textIds need not be in reading order.
    for (int textId : textIds) {
        auto it = page.texts.find(textId);
        if (it == page.texts.end() || !it->second)
            continue;
        CKOLT_Text& text = *it->second;
        const double start = text.ReadingAlong(vertical != 0);
        // A start that is not finite cannot be cast to an integer, so it sorts as 0. Texts at 72.3
        // and 72.9 both ask for 72, and the later one in textIds moves to 73, or further if that
        // is taken too.
        long long key = std::isfinite(start) ? static_cast<long long>(std::trunc(start)) : 0;
        while (ordered.count(key))
            ++key;
        ordered.emplace(key, &text);
        // In a shaded paragraph, a text with shading of its own loses its strike and underline
        // lines. The change is made in the text itself and so has to come before the second pass.
        if (para.shading.type != 0 && text.shading->type != 0) {
            for (CKOLT_Border* border : {text.strikeBorder.Held(), text.underlineBorder.Held()})
                if (border)
                    border->type = KOLT_BORDER_NONE;
        }
    }

    w.startElement(ns, QXPDFXML::E_line);
    KOLT_WriteRectAttributes(w, ns, KOLT_NormalizedBox(GetBox()));
    const CKOLT_Text* previous = nullptr;
    const double referenceWidth = std::fabs(reference.x1 - reference.x0);
    for (auto& [key, text] : ordered) {
        if (text->HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED))
            continue;
        // An inline area is written as an image and does not become the previous text for what
        // follows.
        if (text->HasFlag(KOLT_TEXT_INLINE_AREA)) {
            text->WriteInlineImage(w, ns, page);
            continue;
        }
        if (text->charCount <= 0 || text->run.TextLength() == 0)
            continue;
        // The text takes the paragraph's direction before it is written.
        text->vertical = para.vertical != 0;
        // Letter-spaced Latin text in a narrow column of a many-column section.
        const double size = text->run.fontSize;
        // For example, 6 spaces in 10 characters at size 10, in a column 150 wide (15 font sizes)
        // of a three-column section, are written at size 9. Testing size first guards the
        // division. The smaller size stays in the run.
        if (text->spaceCount > text->charCount / 2 && size > 0 && referenceWidth / size < 20 && columnCount > 2 &&
            IsAscii(text->Chars()))
            text->run.fontSize = size * 0.9;
        text->WriteXml(w, ns, page, carriedEnd, state.current, previous, false, vertical != 0);
        // A text inside a cell is written, but the next text is still set against the one before
        // it.
        if (!text->HasFlag(KOLT_TEXT_IN_CELL))
            previous = text;
    }
    w.endElement(ns, QXPDFXML::E_line);
}

void CKOLT_TextLine::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                              KOLT_LineWriteState& state) {
    state.current = across;
    // A line within one point of the previous one counts as its continuation and takes over the
    // carried end: 100.4 after 100 does, 112 after 100 starts from 0. The comparison needs the old
    // position, so previous is updated only afterwards.
    double carriedEnd = std::fabs(across - state.previous) < 1 ? state.carriedEnd : 0;
    state.previous = across;

    w.startElement(ns, QXPDFXML::E_line);
    KOLT_WriteRectAttributes(w, ns, KOLT_NormalizedBox(GetBox()));
    const CKOLT_Text* previous = nullptr;
    for (size_t i = 0; i < textIds.size(); ++i) {
        auto it = page.texts.find(textIds[i]);
        if (it == page.texts.end() || !it->second)
            continue;
        CKOLT_Text& text = *it->second;
        if (text.HasFlag(KOLT_TEXT_INLINE_AREA)) {
            text.WriteInlineImage(w, ns, page);
            continue;
        }
        // The same string drawn again almost in place is written once.
        const double size = text.run.fontSize;
        // Looks ahead from this text and marks its copies as taken, stopping at the first text
        // that differs or lies too far off.
        for (size_t j = i + 1; j < textIds.size() && text.run.TextLength() > 0; ++j) {
            auto other = page.texts.find(textIds[j]);
            if (other == page.texts.end() || !other->second)
                break;
            CKOLT_Text& u = *other->second;
            if (u.HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED))
                continue;
            if (u.run.parts.Text() != text.run.parts.Text())
                break;
            const double dx = std::fabs(u.run.originX - text.run.originX);
            const double dy = std::fabs(u.run.originY - text.run.originY);
            // At size 10 a horizontal copy must start less than 1.3 pt away along the line, with
            // the distance across it not tested. A vertical one must be within 1.3 pt in y and 1
            // pt in x.
            if (vertical ? !(dy < 0.13 * size && dx < 0.1 * size) : !(dx < 0.13 * size))
                break;
            u.flags |= KOLT_FLAG_TAKEN;
        }
        // Tested only after the look-ahead, so a copy that is itself dropped still marks the next.
        // Copies at 50, 51 and 52 in size 10 thus shrink to the one at 50, although 52 is too far
        // from it.
        if (text.HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED))
            continue;
        text.WriteXml(w, ns, page, carriedEnd, state.current, previous, true, vertical != 0);
        previous = &text;
    }
    // Handed on through the state; the next line uses it only when it lies at nearly the same
    // position.
    state.carriedEnd = carriedEnd;
    w.endElement(ns, QXPDFXML::E_line);
}

// Wraps a single line in a paragraph with the same box. The style reference is an attribute of the
// paragraph, so it has to be written before the line element starts.
void CKOLT_TextLine::WriteParagraphXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                                       KOLT_LineWriteState& state) {
    w.startElement(ns, QXPDFXML::E_p);
    KOLT_WriteRectAttributes(w, ns, KOLT_NormalizedBox(GetBox()));
    WriteStyleRef(w, ns, page);
    WriteXml(w, ns, page, state);
    w.endElement(ns, QXPDFXML::E_p);
}

} // namespace KOLT_ANALYZER
