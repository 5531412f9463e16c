/*
 * Writes an analysed document as plain text, page by page: header band, body frames in reading
 * order, footer band, then a form-feed line. Text is built from the bottom up, with runs joined
 * into lines, lines into paragraphs, and paragraphs into cells or frames. Empty pieces are dropped
 * on the way, so separators appear only between pieces that have text, except for the tabs that
 * hold table columns in place. pageOrder decides the sequence of the body by fitting the floating
 * text boxes into the flow, and its result holds pointers into the document, which must stay in
 * place meanwhile.
 */
#include "TextWriter.h"

#include <algorithm>
#include <string>
#include <vector>

#include <lorvex/QxpDocument.h>
#include <lorvex/QxpFrame.h>
#include <lorvex/QxpTable.h>

namespace TesselinText {

using namespace QXPDFXMLReaderNS;

namespace {

// Line breaks or tabs inside a run would break the layout of the output.
std::string lineText(const QxpLine& line) {
    std::string text;
    for (int r = 0; r < line.getNumberOfRuns(); ++r)
        line.getRun(r).getCharacters().toUTF8String(text);
    // Going byte by byte is sound in UTF-8, since the bytes of a multi-byte character are never in
    // the ASCII range.
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t' || c == '\f')
            c = ' ';
    // A line of spaces alone finds no other character and becomes empty, which paragraphText then
    // leaves out. For "ab  " the last kept index is 1 and the erase starts at 2.
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The paragraph's lines apart by `separator`; empty lines are left out.
std::string paragraphText(const QxpParagraph& paragraph, const char* separator) {
    std::string text;
    for (int l = 0; l < paragraph.getNumberOfLines(); ++l) {
        const std::string line = lineText(paragraph.getLine(l));
        if (line.empty())
            continue;
        if (!text.empty())
            text += separator;
        text += line;
    }
    return text;
}

// A negative detail is left out. A section with 2 columns gives a marker such as "[section 2
// 72,60,540,700]", in the order left, top, right, bottom.
void writeBox(std::ostream& out, const char* kind, const QxpRect& r, int detail = -1) {
    out << '[' << kind;
    if (detail >= 0)
        out << ' ' << detail;
    out << ' ' << r.getL() << ',' << r.getT() << ',' << r.getR() << ',' << r.getB() << "]\n";
}

void writeTable(const QxpTable& table, std::ostream& out) {
    bool any = false;
    for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
        const QxpRow& row = table.getTableRow(r);
        std::string text;
        for (int c = 0; c < row.getNumberOfTableCells(); ++c) {
            const QxpCell& cell = row.getTableCell(c);
            // The tab depends on the column and not on the text, so an empty middle cell still
            // gives "a", two tabs, "b" and the columns stay aligned.
            if (c > 0)
                text += '\t';
            std::string cellText;
            for (int p = 0; p < cell.getNumberOfParagraphs(); ++p) {
                // Lines are joined by a space here, because a line break inside a cell would split
                // the row.
                const std::string paragraph = paragraphText(cell.getParagraph(p), " ");
                if (paragraph.empty())
                    continue;
                if (!cellText.empty())
                    cellText += ' ';
                cellText += paragraph;
            }
            text += cellText;
        }
        // A row with nothing but tabs, or with no cells, is skipped; the closing blank line is
        // written only if some row was.
        if (text.find_first_not_of('\t') == std::string::npos)
            continue;
        out << text << '\n';
        any = true;
    }
    if (any)
        out << '\n';
}

void writeFrame(const QxpFrame& frame, std::ostream& out, bool boxes) {
    if (boxes)
        writeBox(out, "frame", frame.getRect(), frame.getFrameType());
    if (frame.getTable().getNumberOfTableRows() > 0)
        writeTable(frame.getTable(), out);
    // Runs for table frames too, so paragraphs a frame holds beside its table follow the table.
    for (int p = 0; p < frame.getNumberOfParagraphs(); ++p) {
        const std::string text = paragraphText(frame.getParagraph(p), "\n");
        if (!text.empty())
            out << text << "\n\n";
    }
}

void writeBand(const QxpBand& band, const char* kind, std::ostream& out, bool boxes) {
    // A band without frames gets no marker, so --boxes alone does not announce an empty header.
    if (boxes && band.getNumberOfFrames() > 0)
        writeBox(out, kind, band.getRect());
    for (int f = 0; f < band.getNumberOfFrames(); ++f)
        writeFrame(band.getFrame(f), out, boxes);
}

// In pageOrder's working list an entry may carry both pointers or only a section; in the list it
// returns exactly one is set.
struct Placed {
    const QxpFrame* frame;
    const QxpSection* section; // the section a flow frame opens, null otherwise
};

// Strict comparisons: rectangles that only touch at an edge, such as 0 to 100 and 100 to 200, do
// not overlap.
bool overlapsAcross(const QxpRect& a, const QxpRect& b) {
    return a.getL() < b.getR() && b.getL() < a.getR();
}

// Text boxes float: the file gives them before the flow of the page, but they are read where
// they stand. A text box goes before the first flow frame below its top that shares some of its
// width; failing that, after the last flow frame above it that does; failing both, at the end.
// Text boxes that land at one place go top to bottom, then left to right.
std::vector<Placed> pageOrder(const QxpPage& page) {
    std::vector<Placed> flow;
    std::vector<const QxpFrame*> floating;
    for (int s = 0; s < page.getNumberOfSections(); ++s) {
        const QxpSection& section = page.getSection(s);
        bool opened = false;
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            if (frame.getFrameType() == FrameTypeTextbox || frame.getFrameType() == FrameTypeTextboxTable) {
                floating.push_back(&frame);
            } else {
                flow.push_back({&frame, opened ? nullptr : &section});
                opened = true;
            }
        }
        // A section with no flow frame still gets an entry, or its marker would be lost.
        if (!opened)
            flow.push_back({nullptr, &section});
    }
    // Slot i holds the boxes that go before flow[i]; the extra last slot holds those that go at
    // the end.
    std::vector<std::vector<const QxpFrame*>> before(flow.size() + 1);
    for (const QxpFrame* box : floating) {
        const QxpRect& r = box->getRect();
        size_t at = flow.size();
        // With flow tops 100, 300 and 500 in one column, a box with top 250 stops at index 1 and
        // is read before the frame at 300. A frame with the same top is not below the box and is
        // left to the next search.
        for (size_t i = 0; i < flow.size(); ++i)
            if (flow[i].frame && flow[i].frame->getRect().getT() > r.getT() && overlapsAcross(flow[i].frame->getRect(), r)) {
                at = i;
                break;
            }
        // Take a left column at index 0, a right one at index 1, and a box under the left column.
        // Nothing below shares its width, so the backward search stops at 0 and the box goes into
        // slot 1, ahead of the right column.
        if (at == flow.size())
            for (size_t i = flow.size(); i-- > 0;)
                if (flow[i].frame && flow[i].frame->getRect().getT() <= r.getT() && overlapsAcross(flow[i].frame->getRect(), r)) {
                    at = i + 1;
                    break;
                }
        before[at].push_back(box);
    }
    std::vector<Placed> order;
    // The extra round at flow.size() writes only the last slot, hence the bounds tests before each
    // use of flow[i].
    for (size_t i = 0; i <= flow.size(); ++i) {
        std::stable_sort(before[i].begin(), before[i].end(), [](const QxpFrame* a, const QxpFrame* b) {
            const QxpRect &ra = a->getRect(), &rb = b->getRect();
            return ra.getT() != rb.getT() ? ra.getT() < rb.getT() : ra.getL() < rb.getL();
        });
        // A section marker stays ahead of the boxes placed before its first frame.
        if (i < flow.size() && flow[i].section)
            order.push_back({nullptr, flow[i].section});
        for (const QxpFrame* box : before[i])
            order.push_back({box, nullptr});
        if (i < flow.size() && flow[i].frame)
            order.push_back({flow[i].frame, nullptr});
    }
    return order;
}

} // namespace

void writeDocumentText(const QxpDocument& document, std::ostream& out, bool boxes) {
    for (int p = 0; p < document.getNumberOfPages(); ++p) {
        const QxpPage& page = document.getPage(p);
        writeBand(page.getHeader(), "header", out, boxes);
        for (const Placed& placed : pageOrder(page)) {
            // Without boxes a section entry writes nothing.
            if (placed.section && boxes)
                writeBox(out, "section", placed.section->getRect(), placed.section->getNumberOfSectionColumns());
            if (placed.frame)
                writeFrame(*placed.frame, out, boxes);
        }
        writeBand(page.getFooter(), "footer", out, boxes);
        // Written even for a page with no text, so the form feeds count the pages.
        out << "\f\n";
    }
}

} // namespace TesselinText
