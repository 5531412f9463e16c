// Sections of the page tree: the section element with its columns, the text and table frames
// of the columns with the paragraphs and spacers inside them, and the floating objects of the
// page's first section.
#include <algorithm>
#include <cmath>
#include <map>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_writer_attrs.h"
#include "kolt_writer_page.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

namespace {

// Writes one section element of a page: rectangle, margins, writing mode and column geometry
// first, then, in the first section, the page's floating objects, then the text and table frames
// of the columns. The functions share the page's PageWriteState: the mark of the first paragraph,
// the spacer allowance and the id of the current table, which the rows look up. Writing changes
// the page, since paragraphs lose the space that is turned into spacers and tables are flagged
// once written. Floating objects therefore have to precede the columns, so that a table written as
// one of them is passed over there.
constexpr double kSpacerStep = 10.5;
// A hostile page can ask for any amount of space; more spacers than this are not written.
constexpr double kMaxSpacers = 10000;

// Whole spacer steps in n: the fraction is cut off, so 2.38 gives 2 and 0.9 gives 0.
int SpacerCount(double n) {
    n = std::trunc(n);
    // Negated so that NaN, for which n > 0 is false, gives 0 just as zero and negative values do.
    if (!(n > 0))
        return 0;
    // The cap is applied while the value is still a double, because converting one beyond the
    // range of int is undefined.
    return static_cast<int>(std::min(n, kMaxSpacers));
}

// Spacer paragraphs drawn from the page's allowance.
void WriteSpacers(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, int count, double x, double y,
                  bool vertical) {
    // A reference, so the subtraction below lasts beyond this call: with 3 left, a request for 5
    // writes 3 and the next one writes none.
    int& left = page.context->PageWriteState().spacersLeft;
    count = std::min(count, left);
    if (count <= 0)
        return;
    left -= count;
    KOLT_WriteSpacerParagraphs(w, ns, count, x, y, vertical);
}

// Without a context the bits are 0, so each option tests as off.
int OptionBits(const CKOLT_Page& page) {
    return page.context ? page.context->Options() : 0;
}

int NextZOrder(CKOLT_Page& page) {
    return page.context ? page.context->NextSerial() : 0;
}

// Whether paragraph p and the next one n stand side by side on one line.
bool SideBySide(bool verticalPage, const KOLT_Box& p, double pLineHeight, const KOLT_Box& n, double nLineHeight) {
    // Line heights of 12 and 15 may share a line, 12 and 16 may not.
    if (std::fabs(pLineHeight - nLineHeight) >= 3.6)
        return false;
    // The second test holds p to a single line: at a line height of 12 its extent must stay under
    // 21.6, which two lines of 12 exceed. Vertical pages compare left edges and measure along x,
    // horizontal ones compare bottom edges and measure along y.
    if (verticalPage)
        return std::fabs(p.x0 - n.x0) < 3.6 && 1.8 * std::fabs(pLineHeight) > std::fabs(p.x1 - p.x0);
    return std::fabs(p.y1 - n.y1) < 3.6 && 1.8 * std::fabs(pLineHeight) > std::fabs(p.y1 - p.y0);
}

} // namespace

// Finds the file entry with the object's index and marks its position in the list, which need not
// be the same number. The first match ends the search; an object without an entry, or a page
// without a context, changes nothing.
void KOLT_SetFileListed(const CKOLT_PageObject& object, CKOLT_Page& page) {
    if (!page.context)
        return;
    const std::vector<CKOLT_Component>& files = page.context->Files();
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].index == object.index) {
            page.context->MarkFileListed(static_cast<int>(i));
            return;
        }
    }
}

// Takes the margins from the outermost columns and the gap from the first two, in key order.
// Margins can only shrink here: on a page 600 wide, a last column ending at x 540 lowers a right
// margin of 72 to 60 but leaves one of 50 alone. A section with fewer than two columns keeps its
// values.
void CKOLT_Section::PrepareColumns(double pageWidth, double pageHeight, const CKOLT_Page& page) {
    if (columns.size() < 2)
        return;
    const KOLT_Box& first = columns.begin()->second.box;
    const KOLT_Box& second = std::next(columns.begin())->second.box;
    const KOLT_Box& last = columns.rbegin()->second.box;
    const bool vertical = page.IsVertical();
    // Columns of a vertical page follow each other along y, so the top and bottom margins take the
    // part of left and right.
    if (vertical) {
        if (first.y0 > 0 && first.y1 > 0) {
            topMargin = std::min(topMargin, first.y0);
            bottomMargin = std::min(bottomMargin, pageHeight - last.y1);
        }
    } else if (first.x0 > 0 && first.x1 > 0) {
        leftMargin = std::min(leftMargin, first.x0);
        rightMargin = std::min(rightMargin, pageWidth - last.x1);
    }
    // Only a gap of exactly 0 counts as unset. Columns that are 2 apart, or that overlap, still
    // get 5.
    if (columnGap == 0)
        columnGap = std::max(vertical ? second.y0 - first.y1 : second.x0 - first.x1, 5.0);
}

bool CKOLT_Section::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool first) {
    const bool vertical = page.IsVertical();
    w.startElement(ns, QXPDFXML::E_section);
    KOLT_WriteRectAttributes(w, ns, GetBox());
    KOLT_WriteMarginAttributes(w, ns, leftMargin, rightMargin, topMargin, bottomMargin);
    KOLT_WriteWritingMode(w, ns, vertical);
    w.attribute(ns, QXPDFXML::A_section_column_count, KOLT_FormatInt(static_cast<int>(columns.size())));
    // Set before any paragraph of the columns is written; WriteFrameParagraphs clears it at the
    // first one it writes.
    if (first)
        page.context->PageWriteState().firstParagraphMark = true;
    // Each column is written with its successor's box beside its own; the last one gets a null
    // pointer instead.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        auto next = std::next(it);
        KOLT_WriteSectionColumn(w, ns, vertical, it->second.box, next == columns.end() ? nullptr : &next->second.box);
    }
    if (first)
        KOLT_WriteFloatingObjects(page, w, ns);
    // The columns hold text and table frames only.
    if (!page.context || !page.context->PicturesOnly())
        WriteColumns(w, ns, page, first);
    w.endElement(ns, QXPDFXML::E_section);
    return true;
}

// The position i counts within a column, so the first member of each column is handed over with
// index 0, not only that of the first column. Ids without a frame are skipped.
bool CKOLT_Section::WriteColumns(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool first) {
    for (const auto& [index, column] : columns) {
        for (size_t i = 0; i < column.memberIds.size(); ++i) {
            auto it = page.frames.find(column.memberIds[i]);
            if (it == page.frames.end() || !it->second)
                continue;
            const CKOLT_TextFrame& block = *it->second;
            if (block.kind == KOLT_FRAME_TABLE) {
                // A table frame names its table by its first member; -1 stands for none.
                const int tableId = block.memberIds.empty() ? -1 : block.memberIds.front();
                // A missing or failed table ends this column only; the next column is still
                // written.
                if (!WriteTableFrame(w, ns, page, block, tableId, i, first))
                    break;
            } else {
                WriteTextFrame(w, ns, page, block, block.memberIds, column.box, i, first);
            }
        }
    }
    return true;
}

// The box is settled before the paragraphs are written, because WriteFrameParagraphs reduces the
// spaceAfter from which the box is computed here.
bool CKOLT_Section::WriteTextFrame(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                                   const CKOLT_Obj& block, const std::vector<int>& paragraphIds,
                                   const KOLT_Box& columnBox, size_t index, bool first) {
    const bool vertical = page.IsVertical();
    KOLT_Box box = KOLT_NormalizedBox(block.GetBox());
    const CKOLT_Para* last = nullptr;
    // An empty list or an unknown id leaves last null, and the block's box is then written without
    // stretching.
    if (!paragraphIds.empty())
        if (auto it = page.paragraphs.find(paragraphIds.back()); it != page.paragraphs.end())
            last = it->second.get();
    if (last && !(OptionBits(page) & KOLT_OPT_ONE_SECTION)) {
        // The leading frame of a column in the first section is stretched to the section's start
        // edge: the top, or the right side in vertical writing.
        if (first && index == 0) {
            if (vertical)
                box.x1 = x1;
            else
                box.y0 = y0;
        }
        // Room for the space after the last paragraph.
        if (last->spaceAfter > kSpacerStep) {
            // The same count as WriteFrameParagraphs uses for the trailing spacers, so the two
            // formulas have to change together. A space of 25 gives 2.38 + 0.16, cut to 2, and the
            // box grows by 21; a space of 20 gives 1.90 + 0.16 and also 2, as the 0.16 lifts a
            // nearly full step to a whole one.
            const double grow = SpacerCount(last->spaceAfter / kSpacerStep + 0.16) * kSpacerStep;
            if (vertical)
                box.x0 -= grow;
            else
                box.y1 += grow;
        }
    }
    w.startElement(ns, QXPDFXML::E_frame);
    KOLT_WriteRectAttributes(w, ns, KOLT_SingleBox(box));
    w.attribute(ns, QXPDFXML::A_frame_type, QXPDFXML::FT_text);
    KOLT_WriteZOrder(w, ns, NextZOrder(page));
    KOLT_WriteWritingMode(w, ns, vertical);
    // With a single column the paragraphs are placed against the page's content box instead of the
    // column's own.
    WriteFrameParagraphs(w, ns, page, paragraphIds, columns.size() == 1 ? page.contentBox : columnBox);
    w.endElement(ns, QXPDFXML::E_frame);
    return true;
}

// Returns false when the table is missing or fails to write, which makes WriteColumns leave the
// column. A table skipped for its flags returns true, so the column goes on.
bool CKOLT_Section::WriteTableFrame(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                                    const CKOLT_Obj& block, int tableId, size_t index, bool first) {
    auto it = page.tables.find(tableId);
    if (it == page.tables.end() || !it->second)
        return false;
    CKOLT_Table& table = *it->second;
    if (table.HasFlag(KOLT_TABLE_NESTED | KOLT_FLAG_DELETED | KOLT_FLAG_TAKEN))
        return true;
    KOLT_Box box = KOLT_SingleBox(KOLT_NormalizedBox(block.GetBox()));
    if (!(OptionBits(page) & KOLT_OPT_ONE_SECTION) && first && index == 0) {
        if (page.IsVertical())
            box.x1 = KOLT_Single(x1);
        else
            box.y0 = KOLT_Single(y0);
    }
    w.startElement(ns, QXPDFXML::E_frame);
    KOLT_WriteRectAttributes(w, ns, box);
    w.attribute(ns, QXPDFXML::A_frame_type, QXPDFXML::FT_table);
    KOLT_WriteZOrder(w, ns, NextZOrder(page));
    // Has to be set before the table is written: CKOLT_Row::WriteXml finds its table through this
    // id.
    page.context->PageWriteState().currentTableId = table.id;
    const bool written = table.WriteXml(w, ns, page);
    // Set even if writing failed, since the start of the table is then already in the file.
    table.flags |= KOLT_TABLE_NESTED; // written: a table is written once
    w.endElement(ns, QXPDFXML::E_frame);
    return written;
}

// Writes the paragraphs in order, each as leading spacers, body, then trailing spacers or the gap
// to a neighbour on the same line. Space written as spacers is deducted from the paragraph itself,
// so a second call with the same ids would no longer write those spacers.
void CKOLT_Section::WriteFrameParagraphs(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                                         const std::vector<int>& paragraphIds, const KOLT_Box& reference) const {
    const bool vertical = page.IsVertical();
    const bool onePerSpace = (OptionBits(page) & KOLT_OPT_GLYPH_TEXTS) != 0;
    const int columnCount = static_cast<int>(columns.size());
    // False while the current paragraph shares its line with the next one.
    bool pair = true;
    for (size_t i = 0; i < paragraphIds.size(); ++i) {
        auto it = page.paragraphs.find(paragraphIds[i]);
        if (it == page.paragraphs.end() || !it->second || it->second->HasFlag(KOLT_FLAG_DELETED))
            continue;
        CKOLT_Para& P = *it->second;
        KOLT_Box p = KOLT_NormalizedBox(P.GetBox());
        const CKOLT_Para* N = nullptr;
        if (i + 1 < paragraphIds.size())
            if (auto next = page.paragraphs.find(paragraphIds[i + 1]); next != page.paragraphs.end())
                N = next->second.get();
        double gap = 0;
        KOLT_Box gapBox;
        if (N) {
            const KOLT_Box n = KOLT_NormalizedBox(N->GetBox());
            if (SideBySide(vertical, p, P.firstLineHeight, n, N->firstLineHeight)) {
                // The gap is taken before p is widened below, which would swallow it. With p
                // ending at x 200 and n starting at 230, the gap is 30 and gapBox runs from 200 to
                // the far edge of n.
                if (!vertical && n.x0 > p.x1) {
                    gap = n.x0 - p.x1;
                    gapBox = KOLT_Box{p.x1, n.y0, n.x1, n.y1};
                } else if (vertical && n.y0 > p.y1) {
                    gap = n.y0 - p.y1;
                    gapBox = KOLT_Box{n.x0, p.y1, n.x1, n.y1};
                }
                // p is a local copy: widening it over both neighbours affects where the spacers
                // are placed, not the paragraph's stored box.
                if (P.vertical) {
                    p.y0 = std::min(p.y0, n.y0);
                    p.y1 = std::max(p.y1, n.y1);
                } else {
                    p.x0 = std::min(p.x0, n.x0);
                    p.x1 = std::max(p.x1, n.x1);
                }
                pair = false;
            } else {
                pair = true;
            }
        }
        // Entered only while the mark is set. A negative space before that paragraph is raised to
        // 0, a positive one stays.
        if (bool& mark = page.context->PageWriteState().firstParagraphMark) {
            if (P.spaceBefore < 0)
                P.spaceBefore = 0;
            mark = false;
        }
        if (P.spaceBefore > kSpacerStep) {
            const double before = P.spaceBefore;
            // The remainder is stored before the body is written, so that the paragraph carries
            // only what the spacers do not cover: 25 becomes two spacers and a spaceBefore of 4.
            // Exactly 10.5 stays whole with the paragraph.
            P.spaceBefore = std::fmod(before, kSpacerStep);
            WriteSpacers(w, ns, page, SpacerCount(before / kSpacerStep), p.x0, p.y0 - P.spaceBefore, vertical);
        }
        int after = 0;
        if (P.spaceAfter > kSpacerStep) {
            after = SpacerCount(P.spaceAfter / kSpacerStep + 0.16);
            // Can end just below zero through the 0.16: a space of 20 counts as two steps and
            // leaves -1.
            P.spaceAfter -= after * kSpacerStep;
        }
        P.WriteBodyXml(w, ns, page, columnCount, reference);
        // Trailing spacers take precedence: when there are any, the gap to a neighbour is not
        // written.
        if (pair || after > 0) {
            WriteSpacers(w, ns, page, after, p.x0, p.y1, vertical);
            pair = true;
        } else {
            if (gap > 0.5)
                KOLT_WriteAddSpaceRuns(w, ns, page.pageNo, page.formNo, onePerSpace, vertical, gap, gapBox);
            pair = false;
        }
    }
}

// Writes each object that passes the filters as one frame, in key order. The kind decides the
// content. The writing mode is taken from the first member, or from the line itself, and goes out
// ahead of the content, because attributes have to precede child elements.
void KOLT_WriteFloatingObjects(CKOLT_Page& page, QXXmlSerializer& w, const icu::UnicodeString& ns) {
    for (const auto& [key, object] : page.pageObjects) {
        // Absolute differences allow for boxes with swapped corners. Both limits below apply
        // together: 5 by 7 (35) is dropped, while 5 by 9 (45) and 6 by 6 (36) stay. Text boxes are
        // exempt.
        const double width = std::fabs(object.x1 - object.x0);
        const double height = std::fabs(object.y1 - object.y0);
        const bool textbox = object.kind == KOLT_PO_TEXTBOX_PARAS || object.kind == KOLT_PO_TEXTBOX_AREA ||
                             object.kind == KOLT_PO_TEXTBOX_LINE;
        // Specks are left out: under 6 pt on a side and under 40 square points.
        if (!textbox && (width < 6 || height < 6) && width * height < 40)
            continue;
        // With pictures only, figures stay while text boxes and tables are dropped.
        if ((textbox || object.kind == KOLT_PO_TABLE) && page.context && page.context->PicturesOnly())
            continue;
        const int first = object.memberIds.empty() ? -1 : object.memberIds.front();
        w.startElement(ns, QXPDFXML::E_frame);
        KOLT_WriteRectAttributes(w, ns, object.GetBox());
        KOLT_WriteFrameType(w, ns, object.kind);
        // The z-order comes from the key, not from NextZOrder as for the column frames.
        KOLT_WriteZOrder(w, ns, key.number);
        // Null when the element is not a text line; a line text box then becomes a frame without
        // content.
        CKOLT_TextLine* objectLine = dynamic_cast<CKOLT_TextLine*>(object.element);
        if (object.kind == KOLT_PO_TEXTBOX_PARAS) {
            if (auto p = page.paragraphs.find(first); p != page.paragraphs.end() && p->second)
                KOLT_WriteWritingMode(w, ns, p->second->vertical != 0);
        } else if (object.kind == KOLT_PO_TEXTBOX_AREA) {
            if (auto l = page.lines.find(first); l != page.lines.end() && l->second)
                KOLT_WriteWritingMode(w, ns, l->second->vertical != 0);
        } else if (object.kind == KOLT_PO_TEXTBOX_LINE && objectLine) {
            KOLT_WriteWritingMode(w, ns, objectLine->vertical != 0);
        }
        switch (object.kind) {
        case KOLT_PO_TEXTBOX_PARAS: {
            // Top to bottom, or right to left in vertical writing; equal keys in member order.
            std::multimap<double, CKOLT_Para*> ordered;
            for (int id : object.memberIds)
                if (auto p = page.paragraphs.find(id); p != page.paragraphs.end() && p->second)
                    ordered.emplace(p->second->vertical ? -p->second->x1 : p->second->y0, p->second.get());
            for (auto& [order, para] : ordered)
                para->WriteXml(w, ns, page, page.lines, object.GetBox());
            break;
        }
        case KOLT_PO_TEXTBOX_AREA: {
            w.startElement(ns, QXPDFXML::E_p);
            KOLT_WriteRectAttributes(w, ns, object.GetBox());
            if (auto l = page.lines.find(first); l != page.lines.end() && l->second) {
                // The lines share one paragraph element, and state hands on the across and end
                // values of the line just written. An id without a line leaves it as it was.
                KOLT_LineWriteState state;
                // The first line has no predecessor, so its own across value stands in.
                state.previous = l->second->across;
                for (int id : object.memberIds) {
                    auto it = page.lines.find(id);
                    if (it == page.lines.end() || !it->second)
                        continue;
                    it->second->WriteXml(w, ns, page, state);
                    state.previous = it->second->across;
                    state.carriedEnd = it->second->end;
                }
            }
            w.endElement(ns, QXPDFXML::E_p);
            break;
        }
        case KOLT_PO_TEXTBOX_LINE:
            if (objectLine) {
                KOLT_LineWriteState state;
                state.previous = objectLine->across;
                objectLine->WriteParagraphXml(w, ns, page, state);
            }
            break;
        case KOLT_PO_TABLE:
            if (auto t = page.tables.find(first); t != page.tables.end() && t->second) {
                // Set for the rows, as in WriteTableFrame. The flag set after writing keeps the
                // columns from writing the table again.
                page.context->PageWriteState().currentTableId = t->second->id;
                t->second->WriteXml(w, ns, page);
                t->second->flags |= KOLT_TABLE_NESTED;
            }
            break;
        case KOLT_PO_IMAGE:
        case KOLT_PO_SVG_FIGURE:
        case KOLT_PO_EMF_FIGURE:
            KOLT_WriteSourceAttributes(w, ns, object.pageNo, object.formNo, object.opeNo);
            // An object whose file was never made refers to none.
            if (object.index >= 0)
                w.attribute(ns, QXPDFXML::A_file_id, u"f" + KOLT_IntToString(object.index));
            if (!object.flag)
                KOLT_WriteOrientationAttributes(w, ns, object.a, object.b, object.c, object.d, object.e, object.f);
            KOLT_SetFileListed(object, page);
            break;
        default:
            break;
        }
        w.endElement(ns, QXPDFXML::E_frame);
    }
}

} // namespace KOLT_ANALYZER
