// The whole content of a reader's model as text, every number with all its bits, so that two
// models read two ways can be compared in one expectation that shows where they differ.
#pragma once

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include <qxcommon/QXString.h>

#include "lorvex/QxpDocument.h"
#include "lorvex/QxpFrame.h"
#include "lorvex/QxpStyles.h"

namespace lorvex_test {

// Turns a document or style model into lines of text, one for each object, by walking it from the
// outside in and appending to one shared stream. A document goes from pages to bands and sections,
// then to frames; frames lead to tables and paragraphs, and lines in a paragraph can lead back to
// frames. Since the stream is not emptied between calls, each model needs an object of its own.
// Two models can differ in the text only through values that are written here, so a new model
// member needs its own output.
class ModelDescription {
public:
    // Writes the document's own values, then each page with header, footer and sections in that
    // order. Nesting is expressed by the order of the lines alone, so changing the order of the
    // walk changes the text for both sides of a comparison.
    std::string of(const QXPDFXMLReaderNS::QxpDocument& d) {
        out << "document " << t(d.getTitle()) << t(d.getAuthor()) << t(d.getSubject()) << t(d.getKeyword())
            << t(d.getCreator()) << t(d.getProducer()) << t(d.getCreateDate()) << t(d.getModifyDate())
            << d.getPageCount() << "\n";
        for (int p = 0; p < d.getNumberOfPages(); ++p) {
            const auto& page = d.getPage(p);
            out << "page " << f(page.getWidth()) << f(page.getHeight()) << t(page.getSid()) << margin(page.getMargin())
                << "\n";
            band("header", page.getHeader());
            band("footer", page.getFooter());
            for (int s = 0; s < page.getNumberOfSections(); ++s) {
                const auto& section = page.getSection(s);
                // Both the value of getSectionColumnCount and, below, the columns really held are
                // written, so a difference in either one shows.
                out << "section " << rect(section.getRect()) << margin(section.getMargin()) << t(section.getSid())
                    << t(section.getWritingMode()) << section.getSectionColumnCount() << "\n";
                for (int c = 0; c < section.getNumberOfSectionColumns(); ++c)
                    out << "column " << f(section.getSectionColumn(c).getStart())
                        << f(section.getSectionColumn(c).getEnd()) << "\n";
                for (int i = 0; i < section.getNumberOfFrames(); ++i)
                    frame(section.getFrame(i));
            }
        }
        // Returns everything gathered since the object was made, not just the part added by this
        // call.
        return out.str();
    }

    // Writes runs, then paragraphs, then cells, each list by index. Going by index and not by name
    // keeps styles with the same name apart, since a lookup by name would answer with the first
    // one twice.
    std::string of(QXPDFXMLReaderNS::QxpStyles& styles) {
        for (int i = 0; i < styles.getNumberOfStyleRuns(); ++i) {
            const auto& s = styles.getStyleRun(i);
            const auto& font = s.getFont();
            // The space value and the four flags stand without gaps. Each flag is a single 0 or 1,
            // so the last four digits are the flags: spacing 1, bold, italic, serif and not
            // invisible give "11110", followed by the rotation.
            out << "run style " << common(s.getQxpStyleCommonAttr()) << t(font.getName()) << t(font.getEncoding())
                << f(font.getSize()) << f(font.getHorizontalPercent()) << f(font.getVerticalPercent())
                << font.getSpaceCharacter() << font.getBold() << font.getItalic() << font.getSerif()
                << font.getInvisible() << f(font.getRotation()) << t(font.getColor().getRgb()) << s.getListTextResult()
                << "\n";
        }
        for (int i = 0; i < styles.getNumberOfStyleParagraphs(); ++i) {
            const auto& s = styles.getStyleParagraph(i);
            // Plain whole numbers need a space after them, or 1 and 23 would look like 12 and 3.
            // Floats bring their own: indents -2, 5 and 0 with line height 13.5 give "-2 5 0
            // 13.5#41580000 ".
            out << "paragraph style " << common(s.getQxpStyleCommonAttr()) << s.getIndentFirst() << " "
                << s.getIndentStart() << " " << s.getIndentEnd() << " " << f(s.getLineHeight())
                << f(s.getLineDistance()) << s.getSpaceBefore() << " " << s.getSpaceAfter() << t(s.getAlign())
                << t(s.getListOverride()) << s.getListLevel() << "\n";
        }
        for (int i = 0; i < styles.getNumberOfStyleCells(); ++i) {
            const auto& s = styles.getStyleCell(i);
            out << "cell style " << common(s.getQxpStyleCommonAttr()) << t(s.getAlign()) << t(s.getVerticalAlign())
                << t(s.getDataType()) << s.getMesh().getMeshDepth() << t(s.getMesh().getMeshType())
                << t(s.getBorderRD().getBorderType()) << f(s.getBorderRD().getWidth()) << "\n";
        }
        return out.str();
    }

private:
    // The brackets make an empty text visible as "[]" and keep neighbours apart: "ab" and "c" give
    // "[ab][c]", not the same as "a" and "bc".
    static std::string t(const icu::UnicodeString& s) { return "[" + QXCommonNS::toUTF8(s) + "]"; }
    // The decimal part is for the reader and is rounded to six digits by the stream. The bits
    // after "#" decide equality: 0.75 gives "0.75#3f400000 ", and 0 and -0 differ as well.
    static std::string f(float v) {
        // A stream of its own keeps std::hex from sticking to out, where later whole numbers would
        // turn hexadecimal.
        std::ostringstream s;
        s << v << "#" << std::hex << std::bit_cast<uint32_t>(v) << " ";
        return s.str();
    }
    static std::string rect(const QXPDFXMLReaderNS::QxpRect& r) { return f(r.getL()) + f(r.getT()) + f(r.getR()) + f(r.getB()); }
    static std::string margin(const QXPDFXMLReaderNS::QxpMargin& m) {
        return "m " + f(m.getL()) + f(m.getT()) + f(m.getR()) + f(m.getB());
    }
    static std::string common(const QXPDFXMLReaderNS::QxpStyleCommonAttr& c) {
        return t(c.getStyleType()) + t(c.getName()) + t(c.getParent());
    }

    // Writes the band's line even when it has no frames, so an empty header still leaves a trace
    // in the text.
    void band(const char* name, const QXPDFXMLReaderNS::QxpBand& b) {
        out << name << " " << rect(b.getRect()) << t(b.getSid()) << "\n";
        for (int i = 0; i < b.getNumberOfFrames(); ++i)
            frame(b.getFrame(i));
    }

    // For each line the runs are written first and the frames after them, as the model keeps them
    // in two separate lists.
    void paragraph(const QXPDFXMLReaderNS::QxpParagraph& p) {
        out << "p " << rect(p.getRect()) << t(p.getSid()) << t(p.getName()) << "\n";
        for (int l = 0; l < p.getNumberOfLines(); ++l) {
            const auto& line = p.getLine(l);
            out << "line " << rect(line.getRect()) << "\n";
            for (int r = 0; r < line.getNumberOfRuns(); ++r) {
                const auto& run = line.getRun(r);
                out << "run " << rect(run.getRect()) << t(run.getCharacters()) << t(run.getSid()) << t(run.getCid())
                    << run.getAddSpace() << run.getChangedSpace() << " " << run.getZorder() << t(run.getName())
                    << t(run.getDest()) << t(run.getHlink()) << run.getPageNo() << " " << run.getOpeNo() << " "
                    << run.getStrNo() << "\n";
            }
            // Here the walk can go round: a frame inside a line has paragraphs, whose lines may
            // hold frames again. It ends where a line has no more frames.
            for (int i = 0; i < line.getNumberOfFrames(); ++i)
                frame(line.getFrame(i));
        }
    }

    // Writes the frame's values, its table with the paragraphs of each cell, and then the
    // paragraphs that belong to the frame directly.
    void frame(const QXPDFXMLReaderNS::QxpFrame& fr) {
        out << "frame " << fr.getFrameType() << " " << rect(fr.getRect()) << margin(fr.getMargin()) << t(fr.getSid())
            << t(fr.getFileId()) << t(fr.getName()) << t(fr.getHlink()) << f(fr.getRotation())
            << t(fr.getWritingMode()) << fr.getFlipHorizontal() << fr.getFlipVertical() << " " << fr.getZorder() << " "
            << fr.getPageNo() << " " << fr.getOpeNo() << " " << fr.getStrNo() << "\n";
        // The table line is written for each frame, whatever its type. The counts from
        // getTableColumnCount and getTableRowCount stand beside the rows and columns really held,
        // which follow as lines.
        const auto& table = fr.getTable();
        out << "table " << rect(table.getRect()) << t(table.getSid()) << table.getTableColumnCount() << " "
            << table.getTableRowCount() << "\n";
        for (int c = 0; c < table.getNumberOfTableColumns(); ++c)
            out << "table column " << f(table.getTableColumn(c).getWidth()) << "\n";
        for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
            const auto& row = table.getTableRow(r);
            out << "row " << rect(row.getRect()) << t(row.getSid()) << "\n";
            for (int c = 0; c < row.getNumberOfTableCells(); ++c) {
                const auto& cell = row.getTableCell(c);
                out << "cell " << rect(cell.getRect()) << margin(cell.getMargin()) << t(cell.getSid())
                    << cell.getBoundFirst() << cell.getBound() << " " << cell.getBoundHorizontalNum() << " "
                    << cell.getBoundVerticalNum() << "\n";
                for (int p = 0; p < cell.getNumberOfParagraphs(); ++p)
                    paragraph(cell.getParagraph(p));
            }
        }
        for (int p = 0; p < fr.getNumberOfParagraphs(); ++p)
            paragraph(fr.getParagraph(p));
    }

    std::ostringstream out;
};

} // namespace lorvex_test
