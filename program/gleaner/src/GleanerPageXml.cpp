// The page, area and table elements of the template file.
#include <charconv>
#include <cmath>
#include <string>

#include "GleanerOptionFields.h"
#include "GleanerXmlValues.h"
#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerXml.h"

using namespace QXCommonNS;

namespace Tallowin {

using namespace detail;

namespace {

// The position in the list is the area_type value, so "normal" is 0, "image" 7 and "thumb" 13.
// Reordering or inserting would change the meaning of the stored values; a new type goes at the
// end.
const std::array<const char*, 14>& areaTypeKeywords() {
    static const std::array<const char*, 14> k = {"normal", "header1", "header2", "header3", "header4",
                                                  "header5", "header6", "image", "index", "border",
                                                  "exclude", "emphasis", "break", "thumb"};
    return k;
}
// Indexed by the image_type value in the same way: "png" is 0, "bmp" 3.
const std::array<const char*, 4>& imageTypeKeywords() {
    static const std::array<const char*, 4> k = {"png", "jpeg", "svg", "bmp"};
    return k;
}

// Coordinates of display units: generous, but far from overflowing when offsets
// and scaling are applied.
constexpr int maxCoordinate = 10000000;
// Whole numbers up to this limit stay exact when a divider is narrowed to float, which holds
// integers exactly up to 16777216.
constexpr double maxDivider = 10000000.0;

// An absent attribute and an unknown keyword both leave the field unchanged. The list type is a
// template parameter because the lists differ in length.
void readKeyword(const QXValue& v, int& field, const auto& keywords) {
    if (!isPresent(v)) return;
    const int k = keywordIndex(v, keywords);
    if (k >= 0) field = k;
}

// Dividers as the writer puts them: each followed by a comma.
QString dividerText(const QList<float>& dividers) {
    // Each value keeps six significant digits and does not depend on the locale: 10 and 20.5 give
    // "10,20.5,", and 123.456789 gives "123.457".
    QString text;
    for (float d : dividers) {
        char buffer[64];
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, double(d), std::chars_format::general, 6);
        // to_chars writes no terminating zero, so the length has to come from the end pointer it
        // returns.
        text += QString::fromLatin1(buffer, res.ptr - buffer);
        text += u',';
    }
    return text;
}

// Pieces end at each comma; text after the last comma is a piece only when not
// empty. Every piece must be a decimal number; an empty piece spoils the list. The pieces
// are read in place: a list may hold thousands.
QList<float> parseDividers(const QString& text, const char* key) {
    // Gives the dividers in ascending order or throws; a list is never returned in part. Empty
    // text gives an empty list.
    QList<float> dividers;
    std::string latin;
    // For "10,20.5," the pieces start at 0 and 3; the third pass starts at 8, the end of the text,
    // finds no comma and stops. In "10,,20" the second piece is empty, but a comma follows it, so
    // it goes on to the check below and is refused.
    for (qsizetype start = 0;;) {
        const qsizetype comma = text.indexOf(u',', start);
        const qsizetype end = comma < 0 ? text.size() : comma;
        if (comma < 0 && end == start) break;
        QStringView piece = QStringView(text).mid(start, end - start).trimmed();
        // from_chars accepts a leading minus but no plus, so one plus is taken off first.
        if (piece.startsWith(u'+')) piece = piece.mid(1);
        latin.clear();
        // from_chars needs plain chars. A character outside ASCII turns into a question mark,
        // which no number contains, so full-width digits are refused rather than misread.
        for (const QChar c : piece) latin += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        double value = 0.0;
        const auto res = std::from_chars(latin.data(), latin.data() + latin.size(), value);
        // The end pointer must reach the end of the piece, or "12abc" would pass as 12. from_chars
        // also reads "inf" and "nan", which the isfinite test keeps out.
        if (piece.isEmpty() || res.ec != std::errc() || res.ptr != latin.data() + latin.size() || !std::isfinite(value) ||
            std::fabs(value) > maxDivider)
            throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"%1 に不正な区切り位置があります: %2").arg(key, text.mid(start, end - start).left(40)));
        // Tested before the append, so the list never grows past the limit.
        if (dividers.size() >= maxDividersPerList) throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"%1 の区切り位置が多すぎます。").arg(key));
        dividers.append(float(value));
        if (comma < 0) break;
        start = comma + 1;
    }
    // The file may hold the positions in any order: "30,10" is returned as 10, 30.
    std::sort(dividers.begin(), dividers.end());
    return dividers;
}

// The area's flags: set by any number but 0 (0.5 sets them).
int flagOf(const QXValue& v, const char* key) { return numberOf(v, key, -1e300, 1e300) != 0.0 ? 1 : 0; }

} // namespace

// The node itself is tested before its siblings, so a caller that wants the next element must pass
// the sibling after the one it has. Null in gives null out, as does a chain without elements.
QXPtr<QXElement> SkipToElement(const QXNode* node) {
    for (; node; node = node->nextSiblingPtr())
        if (node->getNodeType() == QXNode::ELEMENT_NODE) return QXPtr<QXElement>(static_cast<QXElement*>(const_cast<QXNode*>(node)));
    return nullptr;
}

// Writes attributes only; the caller opens and closes the table element around it. An empty list
// is written as empty text, which parseDividers reads back as an empty list.
bool WriteTableXml(const CGleanerTable& table, QXXmlSerializer& s) {
    writeText(s, Key::x, dividerText(table.x));
    writeText(s, Key::y, dividerText(table.y));
    writeInt(s, Key::row_priority, table.row_priority);
    writeInt(s, Key::cell_priority, table.cell_priority);
    return true;
}

// The area's own values have to come before the table element starts, since they are attributes of
// the area's start tag.
bool WriteAreaXml(const CGleanerArea& a, QXXmlSerializer& s) {
    startElement(s, Key::area);
    writeInt(s, Key::id, a.id);
    writeInt(s, Key::output_order, a.output_order);
    writeKeyword(s, Key::area_type, keywordFor(a.area_type, areaTypeKeywords()));
    writeKeyword(s, Key::image_type, keywordFor(a.image_type, imageTypeKeywords()));
    writeFlag(s, Key::save_text, a.save_text);
    writeInt(s, Key::one_exclude_text, a.one_exclude_text);
    writeInt(s, Key::one_text_point, a.one_text_point);
    writeInt(s, Key::same_text_omit_ratio, a.same_text_omit_ratio);
    writeInt(s, Key::text_overlap_ratio, a.text_overlap_ratio);
    writeInt(s, Key::text_exclude_ratio, a.text_exclude_ratio);
    writeFlag(s, Key::text_ocr, a.text_ocr);
    writeFlag(s, Key::tate, a.tate);
    writeFlag(s, Key::is_table, a.is_table);
    writeInt(s, Key::runs, a.runs);
    writeFlag(s, Key::is_break, a.is_break);
    writeFlag(s, Key::use_edited_text, a.use_edited_text);
    writeText(s, Key::edited_text, a.edited_text);
    writeInt(s, Key::left, a.rect.left);
    writeInt(s, Key::right, a.rect.right);
    writeInt(s, Key::top, a.rect.top);
    writeInt(s, Key::bottom, a.rect.bottom);
    // Written whatever is_table says, so the dividers of an area not marked as a table are kept in
    // the file too.
    startElement(s, Key::table);
    WriteTableXml(a.table, s);
    endElement(s, Key::table);
    endElement(s, Key::area);
    return true;
}

bool WritePageXml(const CGleanerPage& p, QXXmlSerializer& s) {
    startElement(s, Key::page);
    writeInt(s, Key::page_width_mm, p.page_width_mm);
    writeInt(s, Key::page_height_mm, p.page_height_mm);
    writeInt(s, Key::page_width, p.page_width);
    writeInt(s, Key::page_height, p.page_height);
    writeKeyword(s, Key::page_org_rotate, keywordFor(p.page_org_rotate, rotateKeywords()));
    writeKeyword(s, Key::page_rotate, keywordFor(p.page_rotate, rotateKeywords()));
    writeFlag(s, Key::tate, p.tate);
    writeInt(s, Key::page_offset_x, p.page_offset_x);
    writeInt(s, Key::page_offset_y, p.page_offset_y);
    startElement(s, Key::areas);
    // Areas are written list by list and the list number is not stored. The readers choose the
    // list again from area_type, so the order within a list matters here, while an order across
    // lists is not recorded.
    for (int i = 0; i < CGleanerPage::areaListCount; ++i)
        for (const CGleanerArea& a : *p.AreaLists(i)) WriteAreaXml(a, s);
    endElement(s, Key::areas);
    endElement(s, Key::page);
    return true;
}

namespace {

// The table's and the area's attributes, each looked up by get(key), which gives
// QXValue::NULL_VALUE for an absent one: from a DOM element or straight from the parser.
template <class Get>
void readTableAttributes(CGleanerTable& table, const Get& get) {
    // Cleared first, so an absent x or y means no dividers, whereas an absent priority keeps the
    // value the table came with.
    table.x.clear();
    table.y.clear();
    if (const QXValue v = get(Key::x); isPresent(v)) table.x = parseDividers(textOf(v), Key::x);
    if (const QXValue v = get(Key::y); isPresent(v)) table.y = parseDividers(textOf(v), Key::y);
    if (const QXValue v = get(Key::row_priority); isPresent(v)) table.row_priority = intOf(v, Key::row_priority);
    if (const QXValue v = get(Key::cell_priority); isPresent(v)) table.cell_priority = intOf(v, Key::cell_priority);
}

template <class Get>
void readAreaAttributes(CGleanerArea& a, const Get& get) {
    // An absent attribute leaves the field alone, so the area's earlier values serve as defaults.
    // Without explicit limits the whole int range is passed on.
    const auto number = [&](const char* key, int& field, int min = INT_MIN, int max = INT_MAX) {
        const QXValue v = get(key);
        if (isPresent(v)) field = intOf(v, key, min, max);
    };
    const auto flag = [&](const char* key, int& field) {
        const QXValue v = get(key);
        if (isPresent(v)) field = flagOf(v, key);
    };
    number(Key::id, a.id);
    number(Key::output_order, a.output_order);
    // Callers pick the page's list by area_type once this has run. An unknown keyword keeps the
    // type the area already had.
    readKeyword(get(Key::area_type), a.area_type, areaTypeKeywords());
    readKeyword(get(Key::image_type), a.image_type, imageTypeKeywords());
    // save_text and is_break are truncated before the test: 0.5 clears them.
    if (const QXValue v = get(Key::save_text); isPresent(v)) a.save_text = intOf(v, Key::save_text) != 0;
    number(Key::one_exclude_text, a.one_exclude_text);
    number(Key::one_text_point, a.one_text_point);
    number(Key::same_text_omit_ratio, a.same_text_omit_ratio);
    number(Key::text_overlap_ratio, a.text_overlap_ratio);
    number(Key::text_exclude_ratio, a.text_exclude_ratio);
    flag(Key::text_ocr, a.text_ocr);
    flag(Key::tate, a.tate);
    flag(Key::is_table, a.is_table);
    number(Key::runs, a.runs);
    if (const QXValue v = get(Key::is_break); isPresent(v)) a.is_break = intOf(v, Key::is_break) != 0;
    flag(Key::use_edited_text, a.use_edited_text);
    if (const QXValue v = get(Key::edited_text); isPresent(v)) a.edited_text = textOf(v);
    // Each edge is limited on its own and no order between left and right is enforced. Edges at
    // the two limits differ by 20000000, so the width still fits an int easily.
    number(Key::left, a.rect.left, -maxCoordinate, maxCoordinate);
    number(Key::right, a.rect.right, -maxCoordinate, maxCoordinate);
    number(Key::top, a.rect.top, -maxCoordinate, maxCoordinate);
    number(Key::bottom, a.rect.bottom, -maxCoordinate, maxCoordinate);
}

} // namespace

bool ReadTableXml(CGleanerTable& table, const QXElement& e) {
    readTableAttributes(table, [&](const char* key) { return attributeOf(e, key); });
    return true;
}

// False means the node is no area element, and the area is then untouched. The name test comes
// before the cast to QXElement, which relies on it.
bool ReadAreaXml(CGleanerArea& area, const QXNode& node) {
    if (!nameIs(node, Key::area)) return false;
    const QXElement& e = static_cast<const QXElement&>(node);
    // Work goes into a copy, because a bad divider list throws midway and the caller's area must
    // not be left half read.
    CGleanerArea a = area;
    readAreaAttributes(a, [&](const char* key) { return attributeOf(e, key); });
    for (const QXNode* child = node.firstChildPtr(); child; child = child->nextSiblingPtr()) {
        if (!nameIs(*child, Key::table)) continue;
        // A new table for each element: with several table children the last one replaces the
        // others whole, and nothing is merged.
        CGleanerTable table;
        if (ReadTableXml(table, static_cast<const QXElement&>(*child))) a.table = table;
    }
    area = a;
    return true;
}

// The pull counterpart of ReadAreaXml. The parser must stand on the area's start tag and is left
// on its end tag. The area is filled in place, so after an exception it may be half read and
// should be dropped.
void detail::readArea(CGleanerArea& area, QXXmlParser& parser) {
    const auto get = [&](const char* key) { return attributeOf(parser, key); };
    // Has to come before the first nextEvent: the parser gives attributes only for the start tag
    // it stands on. For the same reason get can serve the table below, as it asks the parser at
    // its current position.
    readAreaAttributes(area, get);
    for (;;) {
        const int event = nextEvent(parser);
        // This end tag is the area's own, since skipElement consumes each child together with its
        // end tag.
        if (event == QXXmlParser::END_TAG) return;
        if (event == QXXmlParser::END_DOCUMENT) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
        if (event != QXXmlParser::START_TAG) continue;
        if (parser.getName() == keyName(Key::table)) {
            CGleanerTable table;
            readTableAttributes(table, get);
            area.table = table;
        }
        // Runs for the table as well: reading its attributes does not move the parser, and its end
        // tag would otherwise be taken for the area's.
        skipElement(parser);
    }
}

// The template reader's readPage uses this for the page's attributes and then reads the areas
// itself through readArea. Areas found below the node are read here as a tree.
bool ReadPageXml(CGleanerPage& page, const QXNode& node) {
    if (!nameIs(node, Key::page)) return false;
    const QXElement& e = static_cast<const QXElement&>(node);
    // Filled as a copy, so a refused value or too many areas leave the caller's page as it was.
    CGleanerPage p = page;
    // The four sizes are read whether present or not (absent reads 0).
    p.page_width_mm = intOf(attributeOf(e, Key::page_width_mm), Key::page_width_mm, 0, 20000);
    p.page_height_mm = intOf(attributeOf(e, Key::page_height_mm), Key::page_height_mm, 0, 20000);
    p.page_width = intOf(attributeOf(e, Key::page_width), Key::page_width, 0, maxCoordinate);
    p.page_height = intOf(attributeOf(e, Key::page_height), Key::page_height, 0, maxCoordinate);
    readKeyword(attributeOf(e, Key::page_org_rotate), p.page_org_rotate, rotateKeywords());
    readKeyword(attributeOf(e, Key::page_rotate), p.page_rotate, rotateKeywords());
    if (const QXValue v = attributeOf(e, Key::tate); isPresent(v)) p.tate = flagOf(v, Key::tate);
    // Offsets may be negative, unlike the sizes, and keep their earlier value when absent.
    if (const QXValue v = attributeOf(e, Key::page_offset_x); isPresent(v))
        p.page_offset_x = intOf(v, Key::page_offset_x, -maxCoordinate, maxCoordinate);
    if (const QXValue v = attributeOf(e, Key::page_offset_y); isPresent(v))
        p.page_offset_y = intOf(v, Key::page_offset_y, -maxCoordinate, maxCoordinate);
    // Starts from the areas the page already holds, so the limit covers the total and not just
    // those added here. The count also runs on across several areas elements.
    int count = p.AreaCount();
    for (const QXNode* areas = node.firstChildPtr(); areas; areas = areas->nextSiblingPtr()) {
        if (!nameIs(*areas, Key::areas)) continue;
        for (const QXNode* child = areas->firstChildPtr(); child; child = child->nextSiblingPtr()) {
            CGleanerArea area;
            // Text, comments and other elements are passed over and do not count towards the
            // limit.
            if (!ReadAreaXml(area, *child)) continue;
            // Counted before the test: exactly maxAreasPerPage areas are accepted and the next one
            // throws.
            if (++count > maxAreasPerPage) throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"1 ページの領域が多すぎます。"));
            // The area must be read by now, as its area_type decides which list takes it.
            p.ListForType(area.area_type).append(area);
        }
    }
    page = p;
    return true;
}

} // namespace Tallowin
