// The runs of the page tree: a text of a line written as text runs, add-space runs for the
// gaps and appended spaces, page-number runs, and the inline image that stands for the texts
// of an inline-image area.
#include <algorithm>
#include <cmath>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_const.h"
#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_writer_attrs.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

namespace {

// Only the ASCII space and the ideographic space U+3000 count. A tab or a no-break space is no
// blank, so it neither ends a piece in WriteXml nor suppresses the gap after a previous text.
bool IsBlank(char16_t c) {
    return c == 0x0020 || c == 0x3000;
}

// The limit itself is included, and a NaN compares false, so a run with a NaN size never passes as
// standard in WriteStyleRef.
bool Near(double a, double b) {
    return std::fabs(a - b) <= 0.01;
}

} // namespace

// Must run while the start tag is still open, since it adds an attribute. Standard text gets no
// reference and returns -1, as does a page without a context; extraId keeps the same value as the
// return.
int CKOLT_Text::WriteStyleRef(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    const QXCommonNS::QXColor& color1 = run.State().strokeColor;
    const QXCommonNS::QXColor& textColor = run.State().fillColor;
    const double charSpacing = run.textState.charSpacing;
    // All conditions must hold together. 10.5 pt MS PMincho in plain black is standard, but the
    // same text with a character spacing of 0.02 already needs a style of its own.
    const bool standard = Near(run.fontSize, 10.5) && run.Font().fontName == KOLT_FONT_MS_PMINCHO &&
                          !run.boldByRendering && !run.oblique && color1.rgb == 0 && textColor.rgb == 0 &&
                          Near(charSpacing, 0) && strikeBorder->type == KOLT_BORDER_NONE &&
                          underlineBorder->type == KOLT_BORDER_NONE && shading->type == 0;
    if (standard || !page.context) {
        extraId = -1;
        return -1;
    }
    CKOLT_Style style(KOLT_STYLE_RUN, 0, {});
    style.fontSize = run.fontSize;
    style.rotation = (page.Options() & KOLT_OPT_SOURCE_ROTATION) ? sourceRotation : rotation;
    style.fontName = run.Font().fontName;
    style.encoding = run.Font().encoding;
    style.color1 = color1;
    style.textColor = textColor;
    style.bold = run.boldByRendering;
    style.italic = run.oblique;
    style.fixedPitch = (run.Font().flags & 0x1) != 0;
    // Render mode 3 is the PDF mode that neither fills nor strokes the glyphs.
    style.invisible = run.renderMode == 3;
    style.spaceWidth = charSpacing;
    style.borders[KOLT_SB_ALL] = *strikeBorder;
    style.borders[KOLT_SB_BOTTOM] = *underlineBorder;
    style.mesh = *shading;
    extraId = page.context->FindOrAddStyle(style);
    KOLT_WriteStyleId(w, ns, QXPDFXML::A_s_id, page.context, extraId);
    return extraId;
}

// Adds a second style reference beside the one of WriteStyleRef, under another attribute name. It
// leaves extraId alone, so that field goes on naming the run style.
int CKOLT_Text::WritePageNumberStyleRef(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    if (!page.context)
        return -1;
    CKOLT_Style style(KOLT_STYLE_PAGENO, 0, {});
    style.numberingType = pageNoKind;
    style.numberFormat = pageNoWord;
    const int styleId = page.context->FindOrAddStyle(style);
    KOLT_WriteStyleId(w, ns, QXPDFXML::A_no_s_id, page.context, styleId);
    return styleId;
}

// An added space has no operator in the source, so its operator number and z-order are both
// written as -1. Attributes must all come before the characters.
void CKOLT_Text::WriteRun(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, const KOLT_Box& box,
                          bool addSpace, std::string_view codes, const icu::UnicodeString& text) {
    w.startElement(ns, QXPDFXML::E_run);
    KOLT_WriteRectAttributes(w, ns, box);
    KOLT_WriteSourceAttributes(w, ns, pageNo, formNo, addSpace ? -1 : opeNo);
    WriteStyleRef(w, ns, page);
    if (addSpace)
        w.attribute(ns, QXPDFXML::A_add_space, u"true");
    if (page.Options() & KOLT_OPT_CHARACTER_CODES)
        KOLT_WriteCharacterCodes(w, ns, codes);
    KOLT_WriteZOrder(w, ns, addSpace ? -1 : serial);
    if (HasFlag(KOLT_TEXT_SUBSTITUTED))
        w.attribute(ns, QXPDFXML::A_changed_space, u"true");
    w.characters(text);
    w.endElement(ns, QXPDFXML::E_run);
}

// With an appended space, a text of two or more characters becomes two runs. At 12 pt the space
// takes 6 pt in a fixed-pitch font and 4 pt otherwise: a proportional "AB " ending at x 100 gives
// "AB" up to 96 and a space from 96 to 100.
void CKOLT_Text::WriteRuns(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    const double spaceWidth = (run.Font().flags & 0x1) ? run.fontSize * 0.5 : run.fontSize / 3;
    const KOLT_Box box = GetBox();
    const icu::UnicodeString text = run.Text();
    if (HasFlag(KOLT_TEXT_SPACE_APPENDED) && text.length() >= 2) {
        // The analyser's appended space stands apart from the text it follows.
        WriteRun(w, ns, page, KOLT_Box{box.x0, box.y0, box.x1 - spaceWidth, box.y1}, false, run.Bytes(),
                 icu::UnicodeString(text, 0, text.length() - 1));
        // WriteStyleRef reads this field, so the space gets a style without character spacing. The
        // change outlasts the call; the loop in WriteXml sets the spacing afresh for each piece.
        run.textState.charSpacing = 0;
        WriteRun(w, ns, page, KOLT_Box{box.x1 - spaceWidth, box.y0, box.x1, box.y1}, true, std::string_view(), u" ");
        return;
    }
    // A lone appended space comes here too, and is marked as added over the whole box.
    WriteRun(w, ns, page, box, HasFlag(KOLT_TEXT_SPACE_APPENDED), run.Bytes(), text);
}

// The number itself is not written: the run holds one space as a placeholder, and the page-number
// style carries the kind and format.
void CKOLT_Text::WritePageNumberRun(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    w.startElement(ns, QXPDFXML::E_run);
    KOLT_WriteRectAttributes(w, ns, GetBox());
    KOLT_WriteSourceAttributes(w, ns, pageNo, formNo, -1);
    WriteStyleRef(w, ns, page);
    WritePageNumberStyleRef(w, ns, page);
    w.attribute(ns, QXPDFXML::A_pageno_block, u"true");
    KOLT_WriteZOrder(w, ns, -1);
    w.characters(u" ");
    w.endElement(ns, QXPDFXML::E_run);
}

void CKOLT_Text::WriteInlineImage(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    CKOLT_Lib* lib = page.context;
    if (!lib)
        return;
    int fileIndex = -1;
    // The loop does not stop at a match, so the last area with this index decides. No match leaves
    // -1, which the range test below turns away before it can enter the set of written images.
    for (const CKOLT_Area* area : lib->Areas().AreasOnPage(page.pageNo))
        if (area->index == areaIndex)
            fileIndex = area->fileIndex;
    // Area images are listed from the start, so the page remembers which it has written: each
    // stands once per page, at the first text of its area.
    if (fileIndex < 0 || fileIndex >= static_cast<int>(lib->Files().size()) ||
        !page.context->PageWriteState().inlineImagesWritten.insert(fileIndex).second)
        return;
    w.startElement(ns, QXPDFXML::E_frame);
    KOLT_WriteRectAttributes(w, ns, GetBox());
    w.attribute(ns, QXPDFXML::A_frame_type, QXPDFXML::FT_inline_image);
    // A serial is drawn only once the image is certain to be written, so repeated texts of the
    // area use none up.
    KOLT_WriteZOrder(w, ns, lib->NextSerial());
    w.attribute(ns, QXPDFXML::A_file_id, u"f" + KOLT_IntToString(fileIndex));
    w.endElement(ns, QXPDFXML::E_frame);
    lib->MarkFileListed(fileIndex);
}

// The caller passes the same carriedEnd along the texts of a line: it is read here to find the gap
// before this text and moved on at the end. A text that is skipped leaves it alone, so the next
// gap is measured from the last text handled.
void CKOLT_Text::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, double& carriedEnd,
                          double linePosition, const CKOLT_Text* previous, bool plain, bool verticalLine) {
    if (HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED) || (!plain && HasFlag(KOLT_TEXT_IN_CELL)))
        return;
    // A reference, so every change below reaches the run and the style WriteStyleRef makes from
    // it.
    double& charSpacing = run.textState.charSpacing;
    if (plain && charSpacing < -0.1)
        charSpacing = 0;
    const double start = verticalLine ? run.originY : run.originX;
    const double end = carriedEnd;
    const bool previousEndsInBlank =
        previous && previous->run.TextLength() > 0 && IsBlank(previous->run.parts.Text().back());
    // The first text of a line, an upright gap already covered by a blank, and a carried end of 1
    // or less get no added space.
    if (!vertical && previous && !previousEndsInBlank && end > 1 && start > end && start - end > 0.001) {
        const double size = run.fontSize;
        // For an end of 100, a start of 112, a line position of 200 and 10 pt text, the gap is
        // {100, 190, 112, 200} on a horizontal line and {200, 100, 210, 112} on a vertical one.
        const KOLT_Box gap = verticalLine ? KOLT_Box{linePosition, end, linePosition + size, start}
                                          : KOLT_Box{end, linePosition - size, start, linePosition};
        KOLT_WriteAddSpaceRuns(w, ns, page.pageNo, page.formNo, (page.Options() & KOLT_OPT_GLYPH_TEXTS) != 0, vertical,
                               start - end, gap);
    }

    // A copy of its own: the pieces replace the text while they are written.
    const icu::UnicodeString whole(run.parts.Text().data(), run.TextLength());
    const bool pageNumber = HasFlag(KOLT_TEXT_PAGE_NUMBER);
    if (!whole.isEmpty() && (run.textState.wordSpacing > 5 || pageNumber)) {
        // Pieces: a wide word space is kept with the word before it at the word spacing; the
        // page number becomes a run of its own.
        const double savedCharSpacing = charSpacing;
        const double wordSpacing = run.textState.wordSpacing;
        run.textState.wordSpacing = 0;
        const int length = whole.length();
        int pieceStart = 0;
        // Tells whether the last blank was taken with its word. "AB CD EF" is cut into "AB ",
        // "CD", " " and "EF", the two pieces with a blank at the word spacing. With two blanks in
        // a row one piece comes out empty and is not written, but the toggle still flips, so the
        // loop goes on.
        bool toggle = false;
        int end = 0;
        do {
            charSpacing = savedCharSpacing;
            int i = pieceStart;
            while (i < length && !IsBlank(whole.charAt(i)) && i != pageNoStart)
                ++i;
            const bool atPageNumber = pageNumber && i < length && i == pageNoStart;
            if (i >= length) {
                end = length;
            } else if (atPageNumber) {
                // The text before the number is written first, as a normal piece without the
                // number's first character.
                end = i;
            } else if (!toggle) {
                end = i + 1;
                toggle = true;
                charSpacing = wordSpacing;
            } else {
                end = i;
                toggle = false;
            }
            const icu::UnicodeString piece(whole, pieceStart, end - pieceStart);
            run.parts.SetText(piece);
            if (!piece.isEmpty())
                WriteRuns(w, ns, page);
            if (atPageNumber) {
                WritePageNumberRun(w, ns, page);
                // Past the number, and always forward.
                pieceStart = std::max(pageNoEnd + 1, end + 1);
                // pageNoEnd is the number's last character. In "P12x" with the number at 1 to 2,
                // the next piece starts at 3 and the loop goes on for "x"; a number that closes
                // the text ends the loop.
                end = pieceStart;
            } else {
                pieceStart = end;
            }
        } while (end < length);
        run.parts.SetText(whole);
        run.textState.wordSpacing = wordSpacing;
        charSpacing = savedCharSpacing;
    } else if (!whole.isEmpty()) {
        WriteRuns(w, ns, page);
    }
    // The end only moves forward: a text from 100 that is 50 wide leaves a carried end of 200 as
    // it is.
    carriedEnd = std::max(carriedEnd, start + run.totalWidth);
}

} // namespace KOLT_ANALYZER
