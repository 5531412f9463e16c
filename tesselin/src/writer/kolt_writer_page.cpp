// The page element: page size and margins, the running header and footer, and the sections.
#include "kolt_writer_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_writer_attrs.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

// Writes the whole band as one text frame holding one paragraph of the same box, with the band's
// lines inside it.
void KOLT_WriteBandFrame(CKOLT_Page& page, bool header, QXXmlSerializer& w, const icu::UnicodeString& ns,
                         const KOLT_Box& band) {
    w.startElement(ns, QXPDFXML::E_frame);
    KOLT_WriteRectAttributes(w, ns, band);
    w.attribute(ns, QXPDFXML::A_frame_type, QXPDFXML::FT_textbox);
    KOLT_WriteZOrder(w, ns, -1);
    w.startElement(ns, QXPDFXML::E_p);
    KOLT_WriteRectAttributes(w, ns, band);
    // The band's lines in ascending id.
    std::vector<int> lineIds;
    for (const auto& [position, lineId] : header ? page.headerLineMap : page.footerLineMap)
        lineIds.push_back(lineId);
    std::sort(lineIds.begin(), lineIds.end());
    KOLT_LineWriteState state;
    for (int lineId : lineIds) {
        auto it = page.lines.find(lineId);
        // Ids that no longer lead to a line are passed over.
        if (it == page.lines.end() || !it->second)
            continue;
        CKOLT_TextLine& line = *it->second;
        line.WriteXml(w, ns, page, state);
        // Set after the line is written, because WriteXml updates the state itself. A next line
        // within one point of this position then carries on from this line's end; any other starts
        // from 0.
        state.previous = line.across;
        state.carriedEnd = line.end;
    }
    w.endElement(ns, QXPDFXML::E_p);
    w.endElement(ns, QXPDFXML::E_frame);
}

bool KOLT_WriteHeaderFooter(CKOLT_Page& page, bool header, QXXmlSerializer& w, const icu::UnicodeString& ns) {
    const icu::UnicodeString name = header ? QXPDFXML::E_header : QXPDFXML::E_footer;
    const KOLT_Box& band = header ? page.headerBox : page.footerBox;
    w.startElement(ns, name);
    KOLT_WriteRectAttributes(w, ns, band);
    // The header or footer element keeps the box as given, while the frame and its paragraph get
    // it rounded to single precision.
    KOLT_WriteBandFrame(page, header, w, ns, KOLT_SingleBox(band));
    w.endElement(ns, name);
    return true;
}

void KOLT_WriteSectionColumn(QXXmlSerializer& w, const icu::UnicodeString& ns, bool vertical, const KOLT_Box& column,
                             const KOLT_Box* next) {
    const double start = vertical ? column.y0 : column.x0;
    double end = vertical ? column.y1 : column.x1;
    // With a column ending at 300 and the next starting at 310, the end becomes 304; with the next
    // at 303 it stays 300. The last column always gets the four points.
    const double nextStart = next ? (vertical ? next->y0 : next->x0) : 0;
    // Four points of the gap belong to the column, unless the next one starts within them.
    if (!next || end + 4 < nextStart)
        end += 4;
    w.startElement(ns, QXPDFXML::E_section_column);
    w.attribute(ns, QXPDFXML::A_start, KOLT_FormatPoints(start));
    w.attribute(ns, QXPDFXML::A_end, KOLT_FormatPoints(end));
    w.endElement(ns, QXPDFXML::E_section_column);
}

bool KOLT_WritePage(CKOLT_Page& page, QXXmlSerializer& w, const icu::UnicodeString& ns) {
    // Row, table and other write state from the page before must not leak into this one.
    if (page.context)
        page.context->PageWriteState() = KOLT_PageWriteState{};
    const bool vertical = page.IsVertical();

    w.startElement(ns, QXPDFXML::E_page);
    w.attribute(ns, QXPDFXML::A_width, KOLT_FormatPoints(std::fabs(page.pageBox.x1 - page.pageBox.x0)));
    w.attribute(ns, QXPDFXML::A_height, KOLT_FormatPoints(std::fabs(page.pageBox.y1 - page.pageBox.y0)));
    // Four points come off the margin at the end of the columns, right for horizontal pages and
    // bottom for vertical ones, matching the four points KOLT_WriteSectionColumn adds to a
    // column's end.
    KOLT_WriteMarginAttributes(w, ns, page.leftMargin, page.rightMargin - (vertical ? 0 : 4), page.topMargin,
                               page.bottomMargin - (vertical ? 4 : 0));

    KOLT_Box working; // unset until the first section with columns extends it
    bool first = true;
    for (auto& [key, section] : page.sections) {
        if (!section)
            continue;
        CKOLT_Section& s = *section;
        // The box grows over the sections seen so far by each one's first and last column. Only a
        // section with several columns needs them prepared.
        if (!s.columns.empty()) {
            KOLT_ExtendBoxWithin(working, s.columns.begin()->second.box, page.pageBox);
            KOLT_ExtendBoxWithin(working, s.columns.rbegin()->second.box, page.pageBox);
            if (s.columns.size() > 1)
                s.PrepareColumns(page.width, page.height, page);
        } else {
            // A section without columns replaces the box with the full page instead of extending
            // it.
            working = KOLT_Box{0, 0, page.width, page.height};
        }
        if (first) {
            // Floating objects above the columns belong to the first section.
            for (const auto& [objectKey, object] : page.pageObjects) {
                if (vertical) {
                    // On a vertical page objects can only push the right edge out, and only while
                    // they end inside the page; on a horizontal page they can only raise the top.
                    if (object.x1 > working.x1 && object.x1 < page.width)
                        working.x1 = object.x1;
                } else if (object.y0 < working.y0) {
                    working.y0 = object.y0;
                }
            }
            // Only the first section gets its box from here, and this has to happen before it is
            // written.
            s.SetBox(working);
        }
        // Tested inside the loop so that header and footer come before the first section in the
        // page element. Clearing the flag keeps later sections from writing them again, and a page
        // without sections gets neither.
        if (page.headerFlag && !page.headerLineMap.empty()) {
            KOLT_WriteHeaderFooter(page, true, w, ns);
            page.headerFlag = 0;
        }
        if (page.footerFlag && !page.footerLineMap.empty()) {
            KOLT_WriteHeaderFooter(page, false, w, ns);
            page.footerFlag = 0;
        }
        s.WriteXml(w, ns, page, first);
        first = false;
        if (page.context)
            page.context->SetFirstSection(false);
    }
    w.endElement(ns, QXPDFXML::E_page);
    return true;
}

} // namespace KOLT_ANALYZER
