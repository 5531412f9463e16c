/*
 * Reads the XML area-setting stream into area records and answers which of them apply to a box on
 * a page. The read walks the parser's events, lets a small reader fill one record from each area
 * element, and hands the list over only when the document ended without a failure. The set files
 * records by start page, and both box queries go through the same per-page lookup, so they meet
 * the areas in the same order.
 */
#include "kolt_areasetting.h"

#include <cmath>

#include <qxcommon/QXParser.h>
#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlException.h>
#include <qxcommon/QXXmlUtil.h>

#include "kolt_component.h"
#include "kolt_file.h"

namespace KOLT_ANALYZER {

using namespace QXCommonNS;

namespace {

// Names are compared exactly, case included. Any other text gives KOLT_AREA_NONE: the area is
// still stored, but neither the page filter nor the inline-image lookup reacts to it.
int AreaTypeOf(const icu::UnicodeString& t) {
    if (t == u"body")
        return KOLT_AREA_BODY;
    if (t == u"image" || t == u"image-block-fig" || t == u"image-block-photo" ||
        t == u"image-block-table" || t == u"image-block-mathematical-formula")
        return KOLT_AREA_IMAGE;
    if (t == u"image-inline-mathematical-formula" || t == u"image-inline-gaiji")
        return KOLT_AREA_INLINE_IMAGE;
    if (t == u"textbox")
        return KOLT_AREA_TEXTBOX;
    return KOLT_AREA_NONE;
}

int ImageTypeOf(const icu::UnicodeString& t) {
    if (t == u"SVG")
        return KOLT_FILE_SVG;
    if (t == u"PNG")
        return KOLT_FILE_PNG;
    if (t == u"BMP")
        return KOLT_FILE_BMP;
    if (t == u"JPEG")
        return KOLT_FILE_JPEG;
    if (t == u"EMF")
        return KOLT_FILE_EMF;
    return KOLT_FILE_NONE;
}

// Reads the attributes of one area element; false with a message for values out of range.
class AreaReader {
public:
    AreaReader(const QXXmlParser& parser, std::string& message) : m_parser(parser), m_message(message) {}

    bool Read(CKOLT_Area& area) {
        // The type comes first because it decides which of the attributes further down are read at
        // all.
        area.type = AreaTypeOf(Attr("area-type"));
        if (!Integer("start-page-no", 0, KOLT_AreaLimits::kMaxPage, area.startPage) ||
            !Integer("end-page-no", 0, KOLT_AreaLimits::kMaxPage, area.endPage))
            return false;
        double left = 0, top = 0, right = 0, bottom = 0;
        if (!Coordinate("area-left", left) || !Coordinate("area-top", top) ||
            !Coordinate("area-right", right) || !Coordinate("area-bottom", bottom))
            return false;
        // The attributes count in twentieths of a point and the box in points, so an area-left of
        // 1440 becomes 72.
        area.box = KOLT_Box{left / 20, top / 20, right / 20, bottom / 20};
        if (area.type == KOLT_AREA_IMAGE || area.type == KOLT_AREA_INLINE_IMAGE) {
            area.imageFile = Attr("image-file");
            // An empty name is accepted and leaves the area without a file; the path check applies
            // only to a name that is given.
            if (!area.imageFile.isEmpty() && !KOLT_IsSafeRelativeName(area.imageFile))
                return Fail("image-file \"" + toUTF8(area.imageFile) + "\" leaves the output folder");
            area.imageType = ImageTypeOf(Attr("image-type"));
        }
        // The attribute is looked up under exactly this spelling, and any value other than 1
        // leaves the mode at 0.
        if (area.type == KOLT_AREA_TEXTBOX && Attr("writtingMode") == u"1")
            area.writingMode = 1;
        if (area.type == KOLT_AREA_INLINE_IMAGE &&
            !Integer("inline-image-textLength", 0, INT32_MAX, area.textLength))
            return false;
        return true;
    }

private:
    icu::UnicodeString Attr(const char* name) const {
        return m_parser.getAttributeValue(icu::UnicodeString(name, -1, US_INV));
    }

    // Gives false in every case, so that a caller can set the message and leave in one return
    // statement.
    bool Fail(const std::string& why) {
        m_message = "line " + std::to_string(m_parser.getLineNumber()) + ": " + why;
        return false;
    }

    // A missing value reads as 0; anything else must be a number within [lo, hi].
    bool Number(const char* name, double lo, double hi, double& out) {
        icu::UnicodeString text = Attr(name);
        out = 0;
        // trim() changes the string in place, so the parse below works on the trimmed text as
        // well.
        if (text.trim().isEmpty())
            return true;
        QXValue v = QXParser::parse(text, QXValueTypeNull);
        if (!v.isNumber())
            return Fail(std::string(name) + " is not a number");
        out = v.getDoubleValue();
        // NaN compares false with both bounds and would slip through them, hence the separate
        // finiteness test.
        if (!std::isfinite(out) || out < lo || out > hi)
            return Fail(std::string(name) + " is out of range");
        return true;
    }
    bool Integer(const char* name, int lo, int hi, int& out) {
        double v = 0;
        if (!Number(name, lo, hi, v))
            return false;
        // The range check has already run, so the value fits an int; a fraction is cut off toward
        // zero, 3.9 becoming 3.
        out = static_cast<int>(v);
        return true;
    }
    bool Coordinate(const char* name, double& out) {
        return Number(name, -KOLT_AreaLimits::kMaxCoordinate, KOLT_AreaLimits::kMaxCoordinate, out);
    }

    const QXXmlParser& m_parser;
    std::string& m_message;
};

} // namespace

bool KOLT_ReadAreaSettingFile(std::istream& in, std::vector<std::unique_ptr<CKOLT_Area>>& areas,
                              std::string& message) {
    // The caller's list is emptied at once and filled only by the final move, so each failure
    // return leaves it empty rather than half read.
    areas.clear();
    std::vector<std::unique_ptr<CKOLT_Area>> read;
    try {
        QXPtr<QXXmlParser> parser = QXXmlUtil::createXmlParser();
        if (!parser || !parser->setInput(&in)) {
            message = "the area-setting file cannot be read";
            return false;
        }
        AreaReader reader(*parser, message);
        for (int event = parser->next(); event != QXXmlParser::END_DOCUMENT; event = parser->next()) {
            // Only the tag name counts, not the depth, so an area element is picked up wherever it
            // is nested.
            if (event != QXXmlParser::START_TAG || parser->getName().toString() != u"area")
                continue;
            if (static_cast<int>(read.size()) >= KOLT_AreaLimits::kMaxAreas) {
                message = "the area-setting file holds too many areas";
                return false;
            }
            auto area = std::make_unique<CKOLT_Area>();
            area->index = static_cast<int>(read.size());
            // The attributes belong to the parser's current start tag, so they must be read before
            // the loop asks for the next event.
            if (!reader.Read(*area))
                return false;
            read.push_back(std::move(area));
        }
    } catch (const QXXmlException& e) {
        message = e.what();
        return false;
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
    areas = std::move(read);
    return true;
}

void KOLT_AreaSet::Add(std::unique_ptr<CKOLT_Area> area) {
    // The key is copied out before the pointer is given away. The area must not be null.
    const int start = area->startPage;
    m_areas.emplace(start, std::move(area));
}

std::vector<const CKOLT_Area*> KOLT_AreaSet::AreasOnPage(int page) const {
    std::vector<const CKOLT_Area*> result;
    for (const auto& [start, area] : m_areas) {
        // The map ascends by start page, so nothing after this entry can hold the page: with
        // starts 3, 5 and 9, a search for page 5 stops at 9.
        if (start > page)
            break;
        if (area->HoldsPage(page))
            result.push_back(area.get());
    }
    return result;
}

bool KOLT_AreaSet::PassesAreaFilter(int page, const KOLT_Box& box) const {
    // Shrinking and tolerance add up: a box that begins 4.5 pt left of an area is 3.5 pt out after
    // shrinking and still counts as inside, while one 5 pt left does not.
    const KOLT_Box shrunk{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
    bool hasBody = false;
    bool inBody = false;
    for (const CKOLT_Area* area : AreasOnPage(page)) {
        const bool inside = KOLT_BoxWithin(shrunk, area->box, 3.6);
        if (area->type == KOLT_AREA_BODY) {
            hasBody = true;
            inBody = inBody || inside;
        } else if (area->type == KOLT_AREA_IMAGE && inside) {
            // An image area rejects the box at once, even if a body area has already accepted it.
            return false;
        }
    }
    return !hasBody || inBody;
}

const CKOLT_Area* KOLT_AreaSet::FindInlineImageArea(int page, const KOLT_Box& box) const {
    const KOLT_Box shrunk{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
    // Where inline areas overlap, the one with the lowest start page wins, then the one added
    // first.
    for (const CKOLT_Area* area : AreasOnPage(page))
        if (area->type == KOLT_AREA_INLINE_IMAGE && KOLT_BoxWithin(shrunk, area->box, 3.6))
            return area;
    return nullptr;
}

} // namespace KOLT_ANALYZER
