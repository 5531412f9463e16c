// The area writers of the export: paragraphs with their breaks, headings, tables and images.
// Everything they produce passes WriteString, which either captures it or encodes it.
#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "EncodedTextFile.h"
#include "HtmlText.h"
#include "PageAreas.h"
#include "corvane_export/COutputCsv.h"
#include "corvane_export/COutputHtml.h"
#include "corvane_export/COutputImage.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerGeometry.h"
#include "qxtoolkit/QXTextJoin.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace {

// The heading markers of the text export: U+3013 and a full-width digit around a colon.
QString HeadingOpenMarker(int level) { return QString(QChar(0x3013)) + QChar(0xFF10 + level) + u':'; }
// Mirrors the opening marker: level 2 closes with a colon, a full-width 2 and U+3013.
QString HeadingCloseMarker(int level) { return QString(u':') + QChar(0xFF10 + level) + QChar(0x3013); }

// Relies on the six heading types being consecutive. WriteHeading then uses the type number itself
// as the heading level.
bool IsHeadingType(int type) { return type >= Tallowin::GleanerAreaHeader1 && type <= Tallowin::GleanerAreaHeader6; }

} // namespace

// While capturing, nothing reaches the main file; WriteTableToCsv uses this to run the ordinary
// text writers into a CSV file. With neither a capture nor an open file the text is dropped.
void COutputHtml::WriteString(const QString& s) {
    if (m_capturing) m_capture += s;
    else if (m_file) m_file->Write(s);
}

void COutputHtml::WriteNewLine() { WriteString(QStringLiteral("\r\n")); }

// Does nothing when a paragraph is already open, so consecutive body areas run on in one
// paragraph. In text output it only sets the flag, which later makes CloseParagraph write the line
// end.
void COutputHtml::OpenParagraph() {
    if (m_paragraphOpen) return;
    if (m_html) WriteString(QStringLiteral("<p>"));
    m_paragraphOpen = true;
}

// The tail is cleared even when no paragraph is open, so text after a heading, table or image is
// never joined to text before it.
void COutputHtml::CloseParagraph() {
    m_paragraphTail.clear();
    if (!m_paragraphOpen) return;
    if (m_html) WriteString(QStringLiteral("</p>"));
    WriteNewLine();
    m_paragraphOpen = false;
}

void COutputHtml::BreakParagraph() {
    CloseParagraph();
    OpenParagraph();
}

// Writes the buffer and empties it. The tail keeps the last four units of the paragraph before
// escaping, because JoinParagraph must see real characters and not entities: tail "abcd" followed
// by "ef" leaves "cdef". Heading text neither opens a paragraph nor changes the tail. An empty
// buffer opens no paragraph.
void COutputHtml::FlushText(QString& buffer, bool heading) {
    if (!heading && !buffer.isEmpty()) m_paragraphTail = (m_paragraphTail + buffer).right(4);
    if (m_html) buffer = EscapeHtml(buffer, false, true);
    if (!buffer.isEmpty()) {
        if (!heading) OpenParagraph();
        WriteString(buffer);
    }
    buffer.clear();
}

// Puts a space in the buffer when the open paragraph's tail and the new text need one between
// them. Call it before adding text to the buffer and after any break between areas, since a break
// clears the tail and so rules out the space.
void COutputHtml::JoinParagraph(QString& buffer, const QString& text) const {
    if (!m_paragraphOpen || m_paragraphTail.isEmpty() || text.isEmpty()) return;
    // The view borrows the string's own storage, so the string must outlive it; both strings here
    // outlast the call.
    const auto view = [](const QString& s) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
    };
    if (QXToolkitNS::spaceAtJoin(view(m_paragraphTail), view(text))) buffer += u' ';
}

// Only text output can turn headings into body text; HTML keeps its heading elements whatever the
// option says.
int COutputHtml::EffectiveType(int areaType) const {
    if (!m_html && m_model.option.headline_to_body == 1 && IsHeadingType(areaType))
        return Tallowin::GleanerAreaNormal;
    return areaType;
}

// A heading stands on its own line, so an open paragraph is ended first. FlushText is used for its
// escaping, on a copy because it empties what it is given.
void COutputHtml::WriteHeading(int areaType, const QString& text) {
    CloseParagraph();
    if (m_html) {
        WriteString(QStringLiteral("<h%1>").arg(areaType));
        QString buffer = text;
        FlushText(buffer, true);
        WriteString(QStringLiteral("</h%1>").arg(areaType));
    } else {
        WriteString(HeadingOpenMarker(areaType) + text + HeadingCloseMarker(areaType));
    }
    WriteNewLine();
}

// Tells whether a character's box coincides with a break marker, and if so removes that marker
// from the caller's list. The box must first meet a shrunken marker, then match the whole one
// within 1 view pixel on every side. Markers are in page units and boxes in view pixels, so toView
// adds the page offset and then scales.
bool COutputHtml::IsAtBreakMarker(const GleanerRect& box, QList<CGleanerArea>& markers, int page) const {
    if (box.IsRectEmpty()) return false;
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
    const double scale = m_services.GetDisplayScale();
    const auto toView = [&](GleanerRect r) {
        r.OffsetRect(record.page_offset_x, record.page_offset_y);
        return Tallowin::ScaleAreaRect(r, scale, scale);
    };
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const GleanerRect m = markers.at(i).rect;
        const int dx = m.Width() / 8;
        const int dy = m.Height() / 8;
        // Goes from the centre outwards. A marker 83 wide from left 0 has dx 10, so k = 4 tests 40
        // to 43 and k = 1 tests 10 to 73.
        for (int k = 4; k >= 1; --k) {
            const GleanerRect inner = toView(GleanerRect(m.left + dx * k, m.top + dy * k, m.right - dx * k, m.bottom - dy * k));
            if (IntersectRects(inner, box).IsRectEmpty()) continue;
            const GleanerRect whole = toView(m);
            if (std::abs(whole.left - box.left) <= 1 && std::abs(whole.top - box.top) <= 1 &&
                std::abs(whole.right - box.right) <= 1 && std::abs(whole.bottom - box.bottom) <= 1) {
                markers.removeAt(i);
                return true;
            }
            break; // the whole marker does not depend on k
        }
    }
    return false;
}

// Writes extracted text, breaking paragraphs at the break character and at the markers. Each unit
// of text is matched with the box of the same index, and units without a box are not written.
void COutputHtml::WriteTextArea(int areaType, const QString& text, const QList<GleanerRect>& boxes,
                                QList<CGleanerArea>& breakMarkers, int page) {
    const Tallowin::CGleanerOption& options = m_model.option;
    const int type = EffectiveType(areaType);
    if (type == Tallowin::GleanerAreaNormal) {
        // Without this option, a body area directly after another continues its paragraph, and
        // JoinParagraph decides about the space.
        if (options.break_textarea != 0 && m_prevAreaType == Tallowin::GleanerAreaNormal) BreakParagraph();
        // The break character works only when the option holds exactly one UTF-16 unit; an empty
        // or longer value turns it off.
        const bool useBreakChar = options.break_character.size() == 1;
        const QChar breakChar = useBreakChar ? options.break_character.at(0) : QChar();
        QString buffer;
        const qsizetype n = std::min(boxes.size(), text.size());
        JoinParagraph(buffer, text.left(n));
        for (qsizetype i = 0; i < n; ++i) {
            const bool atMarker = IsAtBreakMarker(boxes.at(i), breakMarkers, page);
            const QChar c = text.at(i);
            buffer += c;
            if (useBreakChar && c == breakChar) {
                // With "。" as the break character, "A。B" becomes "A。" and "B" for position 0, and
                // "A" and "。B" for position 1, where the character is taken back from the buffer
                // and put after the break. Other positions do not break.
                if (options.break_position == 0) {
                    FlushText(buffer, false);
                    BreakParagraph();
                } else if (options.break_position == 1) {
                    buffer.chop(1);
                    FlushText(buffer, false);
                    BreakParagraph();
                    buffer += c;
                }
            }
            if (atMarker) {
                FlushText(buffer, false);
                BreakParagraph();
            }
        }
        FlushText(buffer, false);
    } else if (IsHeadingType(type)) {
        WriteHeading(type, text);
    }
    // Stores the effective type, so a heading written as body text counts as body for the next
    // area's break.
    m_prevAreaType = type;
}

// Writes text that has no boxes, such as edited text and table captions, so neither markers nor
// the break character apply. Line ends alone break it: "a\nb" gives two paragraphs.
void COutputHtml::WriteAreaString(int areaType, const QString& text, bool htmlTable) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int type = EffectiveType(areaType);
    if (type == Tallowin::GleanerAreaNormal && htmlTable) {
        WriteCsvAsHtmlTable(t);
    } else if (type == Tallowin::GleanerAreaNormal) {
        if (m_model.option.break_textarea != 0 && m_prevAreaType == Tallowin::GleanerAreaNormal)
            BreakParagraph();
        QString buffer;
        JoinParagraph(buffer, t);
        for (const QChar c : t) {
            if (c == u'\n') {
                FlushText(buffer, false);
                BreakParagraph();
            } else {
                buffer += c;
            }
        }
        FlushText(buffer, false);
    } else if (IsHeadingType(type)) {
        WriteHeading(type, t);
    }
    m_prevAreaType = type;
}

void COutputHtml::WriteCsvAsHtmlTable(const QString& csv) {
    CloseParagraph();
    QString html = QStringLiteral("<table border=\"1\"><tbody>");
    for (const QStringList& row : ParseCsv(csv)) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) html += QStringLiteral("<td>") + EscapeHtml(cell, false, true) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    WriteString(html);
}

// Edited text takes precedence over extraction. Tables become a CSV file in text output and a
// table element in HTML, where edited text is parsed as CSV and unedited tables are read cell by
// cell.
void COutputHtml::WriteArea(int page, const CGleanerArea& area, QList<CGleanerArea>& markers, int csvEncoding) {
    if (area.use_edited_text == 1) {
        if (area.is_table && !m_html) WriteTableToCsv(page, area, area.edited_text, nullptr, markers, csvEncoding);
        else if (area.is_table) WriteAreaString(Tallowin::GleanerAreaNormal, area.edited_text, true);
        else WriteAreaString(area.area_type, area.edited_text, false);
        return;
    }
    if (area.is_table && m_html) {
        WriteHtmlTableFromCells(page, area, markers);
        return;
    }
    QString text;
    QList<GleanerRect> boxes;
    // An area whose text cannot be read adds nothing, and the export goes on with the next one.
    if (!m_services.GetAreaText(page, area, text, boxes, true)) return;
    if (area.is_table) WriteTableToCsv(page, area, text, &boxes, markers, csvEncoding);
    else WriteTextArea(area.area_type, text, boxes, markers, page);
}

// Runs the table's text through the paragraph writers with capturing on, then saves the capture as
// the CSV file. boxes is null for edited text, which is then split at its line ends. It serves
// text output only, so the capture holds no tags.
void COutputHtml::WriteTableToCsv(int page, const CGleanerArea& area, const QString& text,
                                  const QList<GleanerRect>* boxes, QList<CGleanerArea>& markers, int csvEncoding) {
    // The table stands apart from the text around it: the paragraph before it ends in the
    // main file, and the CSV file holds only the table's rows.
    CloseParagraph();
    m_capture.clear();
    m_capturing = true;
    if (boxes) WriteTextArea(Tallowin::GleanerAreaNormal, text, *boxes, markers, page);
    else WriteAreaString(Tallowin::GleanerAreaNormal, text, false);
    m_capturing = false;
    // The paragraph left open belongs to the captured rows. It is forgotten without writing, so
    // that the main file gets no stray line end or joining space from it.
    m_paragraphOpen = false;
    m_paragraphTail.clear();

    CheckStop();
    COutputCsv csv(m_encoding, page + 1, area.id, WorkingOutputPath(), csvEncoding, m_model.option);
    if (IsStaged()) csv.DeferSync();
    const int result = csv.OutputFile(m_capture, false);
    m_capture.clear();
    if (result != COutputCsv::Written) {
        FailWrite(QStringLiteral(u"表のファイル %1 を書き込めませんでした。").arg(PublicPath(csv.GetFilePath())),
                  csv.GetFilePath(), csv.GetError());
        StopAfterWriteFailure();
    }
    m_written.append(PublicPath(csv.GetFilePath()));
    // The main file then holds a caption naming the CSV file where the table stood, in a paragraph
    // of its own.
    if (m_model.option.exclude_csv_filename != 1) {
        WriteAreaString(Tallowin::GleanerAreaNormal, csv.GetCaption(), false);
        CloseParagraph();
    }
}

// The grid comes from the table's geometry and the text from the services, so the element keeps
// its full shape when text is missing. Breaks that would start a paragraph in body text become
// <br/> inside a cell.
void COutputHtml::WriteHtmlTableFromCells(int page, const CGleanerArea& area, QList<CGleanerArea>& markers) {
    const Tallowin::CGleanerOption& options = m_model.option;
    const bool useBreakChar = options.break_character.size() == 1;
    const QChar breakChar = useBreakChar ? options.break_character.at(0) : QChar();
    const QString lineBreak = QStringLiteral("<br/>");

    CloseParagraph();
    QString html = QStringLiteral("<table border=\"1\"><tbody>");
    const QList<QList<GleanerRect>> rects = area.table.CellRects(area.rect);
    Tallowin::GleanerTableText cells;
    // If the whole table cannot be read, partial results are dropped and each cell is written
    // empty.
    if (!m_services.GetTableCells(page, area, true, cells)) cells.clear();
    for (qsizetype r = 0; r < rects.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < rects[r].size(); ++c) {
            QString cell;
            if (r < cells.size() && c < cells[r].size() && cells[r][c].ok) {
                const QString& text = cells[r][c].text;
                const QList<GleanerRect>& boxes = cells[r][c].boxes;
                const qsizetype n = std::min(boxes.size(), text.size());
                for (qsizetype i = 0; i < n; ++i) {
                    const QString ch = EscapeHtml(QString(text.at(i)), false, true);
                    cell += ch;
                    if (useBreakChar && text.at(i) == breakChar) {
                        if (options.break_position == 0) {
                            cell += lineBreak;
                        } else if (options.break_position == 1) {
                            // Removes the whole escaped form, which can be longer than one unit,
                            // so that it can follow the line break.
                            cell.chop(ch.size());
                            cell += lineBreak + ch;
                        }
                    }
                    if (IsAtBreakMarker(boxes.at(i), markers, page)) cell += lineBreak;
                }
            }
            // A cell that gives no text stays in its column as an empty cell.
            html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    WriteString(html);
}

// Adds the picture to the summary and, in HTML, writes its element. image.written says only that
// the file was started; a later failure reaches Run through FinishAreaImages.
void COutputHtml::WriteImageArea(int page, const CGleanerArea& area, const StartedImage& image) {
    if (!image.written) {
        FailImage(image.path, image.why);
        StopAfterWriteFailure();
    }
    m_written.append(PublicPath(image.path));
    const QString& reference = image.reference;

    const Tallowin::CGleanerOption& options = m_model.option;
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
    const ImageSizes sizes =
        ComputeImageSizes(record, area.rect, Tallowin::GetExtractRect(m_model, page), options.text_dpi, options.image_dpi);

    QString alt;
    // Text that cannot be read leaves alt empty: the summary gets an empty quoted field and the
    // element no alt attribute.
    if (area.save_text) {
        QString text;
        QList<GleanerRect> boxes;
        if (m_services.GetAreaText(page, area, text, boxes, true)) alt = text;
    }

    // Every field quoted with its quotes doubled, so text from the PDF cannot add fields or rows.
    m_imageSummary += QuoteCsvField(QString::number(page + 1)) + u',' +
                      QuoteCsvField(QFileInfo(image.path).fileName()) + u',' +
                      QuoteCsvField(QStringLiteral("%1px").arg(sizes.imageWidth)) + u',' +
                      QuoteCsvField(QStringLiteral("%1px").arg(sizes.imageHeight)) + u',' + QuoteCsvField(alt) + u'\n';

    // In text output the main file gets no reference; the picture appears only in the summary.
    if (m_html) {
        QString element = QStringLiteral("<img src=\"") + EscapeHtml(reference, true) + QStringLiteral("\" width=\"") +
                          QString::number(sizes.elementWidth) + QStringLiteral("px\" height=\"") +
                          QString::number(sizes.elementHeight) + QStringLiteral("px\"");
        if (!alt.isEmpty()) element += QStringLiteral(" alt=\"") + EscapeHtml(alt, true) + u'"';
        element += QStringLiteral(" />");
        CloseParagraph();
        WriteString(element);
        WriteNewLine();
    }
}
