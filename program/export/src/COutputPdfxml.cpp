/*
 * Turns the model's text areas into three XML files that refer to one another: the catalog names
 * the other two, and the runs in the document name the style. The constructor fixes the paths, the
 * Write methods each build one file through a local XmlFile, and the destructor deletes whatever
 * was written. XmlFile remembers the first failure, so the writers chain calls freely and look at
 * the result once, in Finish. Area rectangles arrive in display units and character boxes in view
 * pixels; both leave as points.
 */
#include "export/COutputPdfxml.h"

#include <charconv>
#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "brasken/CRVCommon.h"
#include "export/ExportServices.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerGeometry.h"
#include "qxcommon/QXXmlUtil.h"

using QXCommonNS::QXPtr;
using QXCommonNS::QXXmlSerializer;
using Tallowin::GleanerRect;

namespace {

// The namespace of the PDF-XML format, shared with the analyser's writer and the reader.
const icu::UnicodeString kNamespaceUri(u"http://www.corvane.org/names/PDF/QXPDFXML");

// The length is passed explicitly, so the text need not end at a NUL, and surrogate pairs cross
// unchanged because both sides hold UTF-16.
icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

// Plain decimal notation without an exponent and independent of the locale, in the shortest form
// that reads back as the same float: 10.5f gives "10.5". NaN and infinity would come out as words,
// so they are written as 0.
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
    // A null serializer or a failed set-up step leaves m_ok false. Every later call tests m_ok
    // first, so m_xml is not dereferenced in that case.
    explicit XmlFile(const QString& path) : m_xml(QXCommonNS::QXXmlUtil::createXmlSerializer()) {
        m_ok = m_xml && m_xml->setOutput(U(path)) && m_xml->startDocument() && m_xml->characters(u"\n");
    }
    XmlFile& Start(const char16_t* name) {
        m_ok = m_ok && m_xml->startElement(icu::UnicodeString(), icu::UnicodeString(name));
        return *this;
    }
    // Belongs directly after Start or another Attr, before any text or child element. The prefix
    // is part of the name, which is why each root element declares xmlns:qxp itself.
    XmlFile& Attr(const char16_t* name, const icu::UnicodeString& value) {
        m_ok = m_ok && m_xml->attribute(icu::UnicodeString(), icu::UnicodeString(name), value);
        return *this;
    }
    // Takes left, right, top, bottom, unlike GleanerRect, whose constructor takes left, top,
    // right, bottom.
    XmlFile& Box(float l, float r, float t, float b) {
        return Attr(u"qxp:l", Number(l)).Attr(u"qxp:r", Number(r)).Attr(u"qxp:t", Number(t)).Attr(u"qxp:b", Number(b));
    }
    XmlFile& Text(const icu::UnicodeString& text) {
        m_ok = m_ok && m_xml->characters(text);
        return *this;
    }
    // Closes the innermost open element. No name is given, so callers must balance Start and End
    // themselves.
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
    QXPtr<QXXmlSerializer> m_xml;
    bool m_ok = false;
};

float TwipsToPoints(float twips) { return CRVCommon::twip2Pt(twips); }

} // namespace

// Without a base name all paths stay empty; the Write methods then return false and the destructor
// has nothing to remove.
COutputPdfxml::COutputPdfxml(CExportServices& services) : m_services(services) {
    const QString base = Tallowin::GetGleanerHost().GetTempFilePath(QStringLiteral(".px"));
    if (base.isEmpty()) return;
    m_basePath = base;
    m_catalogPath = base + QStringLiteral("_catalog.xml");
    m_stylePath = base + QStringLiteral("_style.xml");
    m_documentPath = base + QStringLiteral(".xml");
}

// Results are ignored, since after a failed write some files may not exist. A folder standing at
// one of the names is left alone.
COutputPdfxml::~COutputPdfxml() {
    for (const QString& path : {m_catalogPath, m_stylePath, m_documentPath})
        if (!path.isEmpty()) QFile::remove(path);
}

// The catalog is written before the files it names exist, so it is only usable once all three
// calls have succeeded.
bool COutputPdfxml::OutputFiles() { return WriteCatalog() && WriteStyle() && WriteDocument(); }

bool COutputPdfxml::WriteCatalog() {
    if (m_basePath.isEmpty()) return false;
    try {
        XmlFile xml(m_catalogPath);
        xml.Start(u"qxp:contents").Attr(u"xmlns:qxp", kNamespaceUri);
        // Only the file name goes into href, without the folder, as the three files lie side by
        // side.
        xml.Start(u"qxp:content")
            .Attr(u"qxp:href", U(QFileInfo(m_documentPath).fileName()))
            .Attr(u"qxp:file-type", u"DOCUMENT")
            .Attr(u"qxp:id", u"f0")
            .End();
        xml.Start(u"qxp:content")
            .Attr(u"qxp:href", U(QFileInfo(m_stylePath).fileName()))
            .Attr(u"qxp:file-type", u"STYLE")
            .Attr(u"qxp:id", u"f1")
            .End();
        xml.End();
        return xml.Finish();
    } catch (...) {
        return false;
    }
}

// The style name must match the s-id written on each run in WriteDocument.
bool COutputPdfxml::WriteStyle() {
    if (m_basePath.isEmpty()) return false;
    try {
        XmlFile xml(m_stylePath);
        xml.Start(u"qxp:styles").Attr(u"xmlns:qxp", kNamespaceUri);
        xml.Start(u"qxp:style").Attr(u"qxp:style-type", u"run").Attr(u"qxp:name", u"standard-text");
        xml.Start(u"qxp:font")
            .Attr(u"qxp:name", u"MS-PMincho")
            .Attr(u"qxp:encoding", u"Identity-H")
            .Attr(u"qxp:size", Number(10.5f))
            .End();
        // The font is already closed by its own chain; these close the style and the root.
        xml.End().End();
        return xml.Finish();
    } catch (...) {
        return false;
    }
}

bool COutputPdfxml::WriteDocument() {
    if (m_basePath.isEmpty()) return false;
    // Declared outside the try block so that success, failure and an exception all reach
    // ClearPageCache below.
    bool ok = false;
    try {
        const float dpi = float(Tallowin::GetGleanerOption().text_dpi);
        // Display units to twips at the model's resolution, then to points: 800 units at 400 dpi
        // are 2 inches, 2880 twips, 144 pt.
        const auto pt = [dpi](int v) { return TwipsToPoints(CRVCommon::disp2Twip(float(v), dpi)); };
        const double scale = m_services.GetDisplayScale();
        // Factor from view pixels back to display units, 0.5 at a scale of 2. A scale of zero or
        // less counts as 1, which avoids the division.
        const double unscale = scale > 0 ? 1.0 / scale : 1.0;
        const int pageCount = Tallowin::GetPageDataCount();
        // Declared outside the page loop, so the numbering runs on through the whole document.
        int operatorNo = 0;

        XmlFile xml(m_documentPath);
        xml.Start(u"qxp:document").Attr(u"xmlns:qxp", kNamespaceUri).Attr(u"qxp:page-count", Number(pageCount));
        for (int p = 0; p < pageCount; ++p) {
            // A copy: the text services may be handed the model while this page is written.
            const Tallowin::CGleanerPage page = Tallowin::GetPageData(p);
            // Millimetres to points by way of twips: 210 mm / 25.4 × 72 is about 595.28 pt.
            const float w = TwipsToPoints(CRVCommon::mm2Twip(float(page.page_width_mm)));
            const float h = TwipsToPoints(CRVCommon::mm2Twip(float(page.page_height_mm)));
            xml.Start(u"qxp:page").Attr(u"qxp:width", Number(w)).Attr(u"qxp:height", Number(h));
            xml.Start(u"qxp:section")
                .Box(0, w, 0, h)
                .Attr(u"qxp:writing-mode", u"horizontal")
                .Attr(u"qxp:section-column-count", Number(1));
            // The single column spans the page width and is closed at once, so the frames follow
            // it as siblings inside the section.
            xml.Start(u"qxp:section-column").Attr(u"qxp:start", Number(0.0f)).Attr(u"qxp:end", Number(w)).End();
            for (const Tallowin::CGleanerArea& area : page.text_areas) {
                const GleanerRect& r = area.rect;
                // Frame, paragraph and line all take the area's own rectangle, which is in display
                // units already and needs no unscaling.
                xml.Start(u"qxp:frame")
                    .Box(pt(r.left), pt(r.right), pt(r.top), pt(r.bottom))
                    .Attr(u"qxp:frame-type", u"text")
                    .Attr(u"qxp:writing-mode", u"horizontal");
                xml.Start(u"qxp:p").Box(pt(r.left), pt(r.right), pt(r.top), pt(r.bottom));
                xml.Start(u"qxp:line").Box(pt(r.left), pt(r.right), pt(r.top), pt(r.bottom));
                QString text;
                QList<GleanerRect> boxes;
                // On false the frame is kept with an empty line, since its elements are closed
                // outside this block.
                if (m_services.GetAreaText(p, area, text, boxes, true)) {
                    // Text and boxes run in parallel, one box per UTF-16 unit; the shorter length
                    // keeps both indexes in range.
                    const qsizetype n = std::min(text.size(), boxes.size());
                    for (qsizetype j = 0; j < n; ++j) {
                        GleanerRect box = boxes.at(j);
                        QString character(text.at(j));
                        // Kept because j moves on over a surrogate pair. The z-order comes from
                        // this index, so skipped units leave gaps: with an empty box in the middle
                        // of three characters, the runs get 1 and 3.
                        const qsizetype first = j;
                        // A character outside the BMP is one run, not two halves.
                        if (text.at(j).isHighSurrogate() && j + 1 < n && text.at(j + 1).isLowSurrogate()) {
                            character += text.at(j + 1);
                            // The run's box covers both halves: their union if neither is empty,
                            // otherwise the one that has an area.
                            const GleanerRect& next = boxes.at(j + 1);
                            if (!next.IsRectEmpty())
                                box = box.IsRectEmpty() ? next
                                                        : GleanerRect(std::min(box.left, next.left), std::min(box.top, next.top),
                                                                      std::max(box.right, next.right),
                                                                      std::max(box.bottom, next.bottom));
                            // Consumes the low half, which would otherwise become a run of its
                            // own.
                            ++j;
                        }
                        // The separators of a table's CSV rows have no place on the page.
                        if (box.IsRectEmpty()) continue;
                        // At a scale of 2 and 400 dpi, 200 view pixels become 100 display units
                        // and then 18 pt.
                        const GleanerRect disp = Tallowin::ScaleAreaRect(box, unscale, unscale);
                        xml.Start(u"qxp:run")
                            .Box(pt(disp.left), pt(disp.right), pt(disp.top), pt(disp.bottom))
                            .Attr(u"qxp:page-no", Number(p + 1))
                            .Attr(u"qxp:ope-no", Number(++operatorNo))
                            .Attr(u"qxp:z-order", Number(int(first) + 1))
                            .Attr(u"qxp:s-id", u"standard-text")
                            .Text(U(character))
                            .End();
                    }
                }
                xml.End().End().End(); // line, p, frame
            }
            xml.End().End(); // section, page
        }
        xml.End();
        // False if any step since the constructor failed; after such a failure the loops still
        // ran, but wrote nothing more.
        ok = xml.Finish();
    } catch (...) {
        ok = false;
    }
    m_services.ClearPageCache();
    return ok;
}
