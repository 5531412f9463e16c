#include "corvane_export/COutputPdfxml.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "PageAreas.h"
#include "brasken_common/CRVCommon.h"
#include "corvane_export/ExportServices.h"
#include "corvane_export/PdfxmlSources.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerGeometry.h"
#include "qxcommon/QXXmlUtil.h"
#include "tesselin/PDFXMLVocabulary.h"

using QXCommonNS::QXPtr;
using QXCommonNS::QXXmlSerializer;
using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace {

icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

icu::UnicodeString Number(float value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return icu::UnicodeString(u"0");
    return icu::UnicodeString(buffer, int32_t(result.ptr - buffer), icu::UnicodeString::kInvariant);
}

icu::UnicodeString Number(int value) {
    return icu::UnicodeString::fromUTF8(std::to_string(value));
}

// The serializer with the program's usual set-up, writing to path.
class XmlFile {
public:
    explicit XmlFile(const QString& path) : m_xml(QXCommonNS::QXXmlUtil::createXmlSerializer()) {
        m_ok = m_xml && m_xml->setOutput(U(path)) && m_xml->startDocument() && m_xml->characters(u"\n");
    }
    // Names are local names of the PDF-XML vocabulary, written with its prefix.
    XmlFile& Start(const char16_t* name) {
        m_ok = m_ok && m_xml->startElement(icu::UnicodeString(), Qualified(name));
        return *this;
    }
    XmlFile& Attr(const char16_t* name, const icu::UnicodeString& value) {
        m_ok = m_ok && m_xml->attribute(icu::UnicodeString(), Qualified(name), value);
        return *this;
    }
    // Binds the prefix to the PDF-XML namespace on the element just started.
    XmlFile& Namespace() {
        m_ok = m_ok && m_xml->attribute(icu::UnicodeString(), icu::UnicodeString(u"xmlns:") + QXPDFXML::kPrefix,
                                        QXPDFXML::kNamespaceUri);
        return *this;
    }
    XmlFile& Box(float l, float r, float t, float b) {
        return Attr(QXPDFXML::A_l, Number(l)).Attr(QXPDFXML::A_r, Number(r)).Attr(QXPDFXML::A_t, Number(t)).Attr(QXPDFXML::A_b, Number(b));
    }
    XmlFile& Text(const icu::UnicodeString& text) {
        m_ok = m_ok && m_xml->characters(text);
        return *this;
    }
    XmlFile& End() {
        m_ok = m_ok && m_xml->endElement();
        return *this;
    }
    // After the root element: a line feed, then the file is put in place.
    bool Finish() {
        m_ok = m_ok && m_xml->characters(u"\n") && m_xml->endDocument();
        return m_ok;
    }

private:
    static icu::UnicodeString Qualified(const char16_t* name) {
        return icu::UnicodeString(QXPDFXML::kPrefix) + u':' + name;
    }

    QXPtr<QXXmlSerializer> m_xml;
    bool m_ok = false;
};

float TwipsToPoints(float twips) { return CRVCommon::twip2Pt(twips); }

// Display units at the option text_dpi to points.
struct Points {
    float dpi;
    float operator()(double v) const { return TwipsToPoints(CRVCommon::disp2Twip(float(v), dpi)); }
};

// One character of an area: its text (a whole character, so two units outside the BMP), its box
// on the page in display units, where it comes from in the content, and its place in the area's
// text.
struct Character {
    QString text;
    GleanerRect box;
    CContentSource source;
    int index = 0;
};
using Characters = std::vector<Character>;

GleanerRect Unite(const GleanerRect& a, const GleanerRect& b) {
    if (a.IsRectEmpty()) return b;
    if (b.IsRectEmpty()) return a;
    return GleanerRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

bool IsSpace(const QString& text) { return text.size() == 1 && text.at(0).isSpace(); }

// The characters of text from unit `from` on, up to (not including) `to`: units with an empty box
// have no place on the page and are left out; boxes go from view pixels to display units.
Characters MakeCharacters(const QString& text, const QList<GleanerRect>& boxes, qsizetype from, qsizetype to,
                          double unscale) {
    Characters chars;
    const qsizetype n = std::min({text.size(), boxes.size(), to});
    for (qsizetype j = from; j < n; ++j) {
        GleanerRect box = boxes.at(j);
        QString character(text.at(j));
        const qsizetype first = j;
        // A character outside the BMP is one character, not two halves.
        if (text.at(j).isHighSurrogate() && j + 1 < n && text.at(j + 1).isLowSurrogate()) {
            character += text.at(j + 1);
            box = Unite(box, boxes.at(j + 1));
            ++j;
        }
        if (box.IsRectEmpty()) continue;
        chars.push_back(Character{character, Tallowin::ScaleAreaRect(box, unscale, unscale), {}, int(first)});
    }
    return chars;
}

// A table area's text is its CSV rows: every cell quoted, a doubled quote inside, commas between
// cells and a line feed after each row; what the text services add has an empty box. The cells'
// characters, row by row.
std::vector<std::vector<Characters>> SplitTable(const QString& text, const QList<GleanerRect>& boxes, double unscale) {
    std::vector<std::vector<Characters>> rows(1);
    const qsizetype n = std::min(text.size(), boxes.size());
    qsizetype cellStart = -1;
    for (qsizetype j = 0; j < n; ++j) {
        const QChar c = text.at(j);
        const bool added = boxes.at(j).IsRectEmpty();
        if (cellStart < 0) {
            if (added && c == u'"') cellStart = j + 1;
            else if (added && c == u'\n') rows.emplace_back();
            continue;
        }
        // Inside a cell only an added quote that does not double the one before it ends it.
        if (added && c == u'"' && !(j > cellStart && text.at(j - 1) == u'"' && !boxes.at(j - 1).IsRectEmpty())) {
            rows.back().push_back(MakeCharacters(text, boxes, cellStart, j, unscale));
            cellStart = -1;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// Vertical when the characters step down the page more often than across it.
bool ReadsVertically(const Characters& chars) {
    int down = 0, across = 0;
    for (size_t i = 1; i < chars.size(); ++i) {
        const GleanerRect& a = chars[i - 1].box;
        const GleanerRect& b = chars[i].box;
        const int dx = std::abs((b.left + b.right) - (a.left + a.right));
        const int dy = (b.top + b.bottom) - (a.top + a.bottom);
        if (dy > 0 && dy > dx) ++down;
        else if (dx > std::abs(dy)) ++across;
    }
    return down > across;
}

// Looks up the operator of each character; white space, which extraction may add where no
// operator shows anything, takes the operator of the character before it.
void FindSources(Characters& chars, CPdfxmlSources* sources) {
    if (!sources) return;
    CContentSource previous;
    for (Character& c : chars) {
        if (IsSpace(c.text)) {
            c.source = previous;
            continue;
        }
        const char16_t unit = c.text.isEmpty() ? 0 : char16_t(c.text.at(0).unicode());
        c.source = sources->FindCharacter(unit, c.box);
        previous = c.source;
    }
}

struct AreaContent {
    CGleanerArea area;
    bool vertical = false;
    Characters chars;                           // text areas
    std::vector<std::vector<Characters>> cells; // table areas, row by row
    QList<CContentSource> drawing;              // image areas
};

const char16_t* kHeadingNames[] = {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6"};

} // namespace

COutputPdfxml::COutputPdfxml(CExportServices& services, CPdfxmlSources* sources)
    : m_services(services), m_sources(sources) {
    const QString base = services.GetTempFilePath(QStringLiteral(".px"));
    if (base.isEmpty()) return;
    m_basePath = base;
    m_catalogPath = base + QStringLiteral("_catalog.xml");
    m_stylePath = base + QStringLiteral("_style.xml");
    m_documentPath = base + QStringLiteral(".xml");
}

COutputPdfxml::~COutputPdfxml() {
    for (const QString& path : {m_catalogPath, m_stylePath, m_documentPath})
        if (!path.isEmpty()) QFile::remove(path);
}

bool COutputPdfxml::OutputFiles() { return WriteCatalog() && WriteStyle() && WriteDocument(); }

bool COutputPdfxml::WriteCatalog() {
    if (m_basePath.isEmpty()) return false;
    try {
        XmlFile xml(m_catalogPath);
        xml.Start(QXPDFXML::E_contents).Namespace();
        xml.Start(QXPDFXML::E_content)
            .Attr(QXPDFXML::A_href, U(QFileInfo(m_documentPath).fileName()))
            .Attr(QXPDFXML::A_file_type, QXPDFXML::F_DOCUMENT)
            .Attr(QXPDFXML::A_id, u"f0")
            .End();
        xml.Start(QXPDFXML::E_content)
            .Attr(QXPDFXML::A_href, U(QFileInfo(m_stylePath).fileName()))
            .Attr(QXPDFXML::A_file_type, QXPDFXML::F_STYLE)
            .Attr(QXPDFXML::A_id, u"f1")
            .End();
        xml.End();
        return xml.Finish();
    } catch (const std::exception&) {
        return false;
    }
}

bool COutputPdfxml::WriteStyle() {
    if (m_basePath.isEmpty()) return false;
    try {
        XmlFile xml(m_stylePath);
        xml.Start(QXPDFXML::E_styles).Namespace();
        xml.Start(QXPDFXML::E_style).Attr(QXPDFXML::A_style_type, QXPDFXML::K_run).Attr(QXPDFXML::A_name, u"standard-text");
        xml.Start(QXPDFXML::E_font)
            .Attr(QXPDFXML::A_name, u"MS-PMincho")
            .Attr(QXPDFXML::A_encoding, u"Identity-H")
            .Attr(QXPDFXML::A_size, Number(10.5f))
            .End();
        xml.End().End();
        return xml.Finish();
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Writes the characters as a line's runs: consecutive characters shown by one operator make one
// run, which names that operator.
void WriteRuns(XmlFile& xml, const Characters& chars, int pageNo, const Points& pt) {
    for (size_t i = 0; i < chars.size();) {
        size_t j = i + 1;
        while (j < chars.size() && chars[j].source == chars[i].source) ++j;
        GleanerRect box;
        QString text;
        for (size_t k = i; k < j; ++k) {
            box = Unite(box, chars[k].box);
            text += chars[k].text;
        }
        const CContentSource& source = chars[i].source;
        xml.Start(QXPDFXML::E_run).Box(pt(box.left), pt(box.right), pt(box.top), pt(box.bottom));
        xml.Attr(QXPDFXML::A_page_no, Number(pageNo));
        if (source.IsValid()) {
            xml.Attr(QXPDFXML::A_ope_no, Number(source.opeNo));
            if (source.strNo > 0) xml.Attr(QXPDFXML::A_str_no, Number(source.strNo));
        }
        xml.Attr(QXPDFXML::A_z_order, Number(chars[i].index + 1)).Attr(QXPDFXML::A_s_id, u"standard-text").Text(U(text)).End();
        i = j;
    }
}

// A paragraph of one line holding the characters, boxed like rect (points).
void WriteParagraph(XmlFile& xml, const Characters& chars, int pageNo, const Points& pt, float l, float r, float t,
                    float b, const char16_t* name = nullptr) {
    xml.Start(QXPDFXML::E_p).Box(l, r, t, b);
    if (name) xml.Attr(QXPDFXML::A_name, name);
    xml.Start(QXPDFXML::E_line).Box(l, r, t, b);
    WriteRuns(xml, chars, pageNo, pt);
    xml.End().End();
}

void WriteTable(XmlFile& xml, const AreaContent& content, int pageNo, const Points& pt) {
    const CGleanerArea& area = content.area;
    const GleanerRect& r = area.rect;
    // Divider positions from the area's edges, and the edges themselves.
    std::vector<double> xs{double(r.left)}, ys{double(r.top)};
    for (float x : area.table.x) xs.push_back(r.left + double(x));
    xs.push_back(r.right);
    for (float y : area.table.y) ys.push_back(r.top + double(y));
    ys.push_back(r.bottom);
    const int columns = int(xs.size()) - 1;
    const int rows = std::max<int>(int(ys.size()) - 1, int(content.cells.size()));

    xml.Start(QXPDFXML::E_table)
        .Box(pt(r.left), pt(r.right), pt(r.top), pt(r.bottom))
        .Attr(QXPDFXML::A_table_row_count, Number(rows))
        .Attr(QXPDFXML::A_table_column_count, Number(columns));
    for (int c = 0; c < columns; ++c) xml.Start(QXPDFXML::E_table_column).Attr(QXPDFXML::A_width, Number(pt(xs[c + 1] - xs[c]))).End();
    for (int row = 0; row < rows; ++row) {
        const size_t yi = std::min<size_t>(size_t(row), ys.size() - 2);
        const float top = pt(ys[yi]), bottom = pt(ys[yi + 1]);
        xml.Start(QXPDFXML::E_row).Box(pt(r.left), pt(r.right), top, bottom);
        const int cells = row < int(content.cells.size()) ? std::max(columns, int(content.cells[row].size())) : columns;
        for (int c = 0; c < cells; ++c) {
            const size_t xi = std::min<size_t>(size_t(c), xs.size() - 2);
            const float left = pt(xs[xi]), right = pt(xs[xi + 1]);
            xml.Start(QXPDFXML::E_cell).Box(left, right, top, bottom);
            if (row < int(content.cells.size()) && c < int(content.cells[row].size()) && !content.cells[row][c].empty())
                WriteParagraph(xml, content.cells[row][c], pageNo, pt, left, right, top, bottom);
            xml.End();
        }
        xml.End();
    }
    xml.End();
}

} // namespace

bool COutputPdfxml::WriteDocument() {
    if (m_basePath.isEmpty()) return false;
    bool ok = false;
    try {
        const Tallowin::CGleanerTemplate& model = m_services.GetGleanerAppData().gleaner_template;
        const Tallowin::CGleanerOption& options = model.option;
        const Points pt{float(options.text_dpi)};
        const double scale = m_services.GetDisplayScale();
        const double unscale = scale > 0 ? 1.0 / scale : 1.0;
        const int pageCount = int(model.pages.size());
        const PageRange range = ExportPageRange(options, pageCount, m_currentPage);

        XmlFile xml(m_documentPath);
        xml.Start(QXPDFXML::E_document).Namespace().Attr(QXPDFXML::A_page_count, Number(pageCount));
        for (int p = 0; p < pageCount; ++p) {
            // A copy: the text services may be handed the model while this page is written.
            const Tallowin::CGleanerPage page = Tallowin::GetPageData(model, p);
            const float w = TwipsToPoints(CRVCommon::mm2Twip(float(page.page_width_mm)));
            const float h = TwipsToPoints(CRVCommon::mm2Twip(float(page.page_height_mm)));
            const QList<CGleanerArea> areas =
                range.Contains(p + 1)
                    ? SelectExportAreas(page, Tallowin::PageExtractRect(page), Tallowin::PageExcludeRect(page))
                    : QList<CGleanerArea>();
            CPdfxmlSources* sources = m_sources && !areas.isEmpty() && m_sources->BeginPage(p) ? m_sources : nullptr;

            // Text first: an image area's picture leaves out the text that text areas show.
            std::vector<AreaContent> contents;
            QList<CContentSource> taken;
            for (const CGleanerArea& area : areas) {
                AreaContent content;
                content.area = area;
                if (Tallowin::IsTextAreaType(area.area_type)) {
                    QString text;
                    QList<GleanerRect> boxes;
                    // An area whose text cannot be had keeps an empty line.
                    if (m_services.GetAreaText(p, area, text, boxes, true)) {
                        if (area.is_table) {
                            content.cells = SplitTable(text, boxes, unscale);
                            for (auto& row : content.cells)
                                for (Characters& cell : row) FindSources(cell, sources);
                        } else {
                            content.chars = MakeCharacters(text, boxes, 0, text.size(), unscale);
                            FindSources(content.chars, sources);
                        }
                    }
                    content.vertical = area.tate != 0 || ReadsVertically(content.chars);
                    for (const Character& c : content.chars)
                        if (c.source.IsValid()) taken.append(c.source);
                    for (const auto& row : content.cells)
                        for (const Characters& cell : row)
                            for (const Character& c : cell)
                                if (c.source.IsValid()) taken.append(c.source);
                }
                contents.push_back(std::move(content));
            }
            if (sources) {
                for (AreaContent& content : contents) {
                    if (content.area.area_type != Tallowin::GleanerAreaImage) continue;
                    GleanerRect onPage = content.area.rect;
                    onPage.OffsetRect(page.page_offset_x, page.page_offset_y);
                    content.drawing = sources->FindDrawing(onPage, taken);
                }
                sources->EndPage();
            }

            xml.Start(QXPDFXML::E_page).Attr(QXPDFXML::A_width, Number(w)).Attr(QXPDFXML::A_height, Number(h));
            // One section per area keeps the output order and gives each area its writing mode.
            const auto startSection = [&](bool vertical) {
                xml.Start(QXPDFXML::E_section)
                    .Box(0, w, 0, h)
                    .Attr(QXPDFXML::A_writing_mode, vertical ? u"vertical" : u"horizontal")
                    .Attr(QXPDFXML::A_section_column_count, Number(1));
                xml.Start(QXPDFXML::E_section_column).Attr(QXPDFXML::A_start, Number(0.0f)).Attr(QXPDFXML::A_end, Number(w)).End();
            };
            if (contents.empty()) {
                startSection(false);
                xml.End();
            }
            for (const AreaContent& content : contents) {
                const CGleanerArea& area = content.area;
                const GleanerRect& r = area.rect;
                const float l = pt(r.left), rt = pt(r.right), t = pt(r.top), b = pt(r.bottom);
                const char16_t* mode = content.vertical ? u"vertical" : u"horizontal";
                startSection(content.vertical);
                xml.Start(QXPDFXML::E_frame).Box(l, rt, t, b);
                if (area.area_type == Tallowin::GleanerAreaImage) {
                    xml.Attr(QXPDFXML::A_frame_type, QXPDFXML::FT_image).Attr(QXPDFXML::A_writing_mode, mode);
                    if (!content.drawing.isEmpty()) {
                        const CContentSource& first = content.drawing.first();
                        xml.Attr(QXPDFXML::A_page_no, Number(p + 1)).Attr(QXPDFXML::A_ope_no, Number(first.opeNo));
                        if (first.strNo > 0) xml.Attr(QXPDFXML::A_str_no, Number(first.strNo));
                        // The further operators of the picture, one empty run each.
                        Characters parts;
                        for (int i = 0; i < content.drawing.size(); ++i)
                            parts.push_back(Character{QString(), r, content.drawing.at(i), i});
                        WriteParagraph(xml, parts, p + 1, pt, l, rt, t, b);
                    }
                } else if (area.is_table) {
                    xml.Attr(QXPDFXML::A_frame_type, QXPDFXML::FT_table).Attr(QXPDFXML::A_writing_mode, mode);
                    WriteTable(xml, content, p + 1, pt);
                } else {
                    xml.Attr(QXPDFXML::A_frame_type, QXPDFXML::FT_text).Attr(QXPDFXML::A_writing_mode, mode);
                    const bool heading = area.area_type >= Tallowin::GleanerAreaHeader1 &&
                                         area.area_type <= Tallowin::GleanerAreaHeader6;
                    WriteParagraph(xml, content.chars, p + 1, pt, l, rt, t, b,
                                   heading ? kHeadingNames[area.area_type - Tallowin::GleanerAreaHeader1] : nullptr);
                }
                xml.End().End(); // frame, section
            }
            xml.End(); // page
            // Each page's one-page copy is dropped once its areas are written, so memory does not
            // grow with the page count.
            m_services.ClearPageCache();
        }
        xml.End();
        ok = xml.Finish();
    } catch (const std::exception&) {
        ok = false;
    }
    m_services.ClearPageCache();
    return ok;
}
