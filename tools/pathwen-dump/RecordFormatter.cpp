/*
 * Turns one walker record at a time into a finished JSON line. Each record function fills a
 * JsonLine in a fixed field order and returns its str(); arrays and nested objects are built first
 * by the local helpers and go in through raw(). Page content records share the leading fields
 * written by head(), while document-level records write their own type. Some fields are left out
 * when they have nothing to say, so a reader must accept their absence. Nothing is kept between
 * calls.
 */
#include "RecordFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <qxpdf/QXPDFName.h>

#include "JsonLine.h"

namespace PathwenDump {

namespace {

// Works on any range whose elements convert to double; an empty range gives "[]", and a non-finite
// element becomes null, so positions in the array are kept.
template <class It>
std::string numbers(It first, It last) {
    std::string s = "[";
    for (It i = first; i != last; ++i) {
        if (i != first) s += ',';
        s += JsonLine::number(*i);
    }
    return s + "]";
}

std::string numbers(std::initializer_list<double> values) { return numbers(values.begin(), values.end()); }

// A JSON array of values that are already JSON texts.
std::string jsonArray(std::initializer_list<std::string> items) {
    std::string s = "[";
    for (const std::string& item : items) {
        // A length above 1 means an item already follows the bracket; this relies on no item being
        // an empty string.
        if (s.size() > 1) s += ',';
        s += item;
    }
    return s + "]";
}

std::string color(const QXCommonNS::QXColor& c) {
    char buf[16];
    // The mask drops anything above the low 24 bits, which keeps the text at exactly six digits:
    // 0xFF0000 gives "#ff0000".
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c.rgb & 0xFFFFFF));
    return buf;
}

// Writes the fields that text, graphic and image lines start with. It must run before other fields
// are added, since the order of calls is the order in the line.
void head(JsonLine& j, const char* type, int page, int form, int ope) {
    j.field("type", type).field("page", page).field("form", form).field("ope", ope);
}

// Writes each path operator as an array of its kind followed by its coordinates, so the arrays
// differ in length. A rectangle in the tests comes out as [2,0,842,100,-50]: kind 2, a corner,
// then width and height, the height negative because y runs downwards.
std::string segments(const std::vector<CQXPW_Operator>& path) {
    std::string s = "[";
    for (size_t i = 0; i < path.size(); ++i) {
        const CQXPW_Operator& o = path[i];
        if (i) s += ',';
        s += '[';
        s += std::to_string(o.kind);
        const double pts[6] = {o.x1, o.y1, o.x2, o.y2, o.x3, o.y3};
        // Only the low byte of pointCount is used as the count. The clamp to 3 keeps the loop
        // below inside the six values of pts, whatever the record holds.
        const int n = std::clamp(o.pointCount & 0xFF, 0, 3);
        for (int k = 0; k < 2 * n; ++k) {
            s += ',';
            s += JsonLine::number(pts[k]);
        }
        s += "]";
    }
    return s + "]";
}

std::string clips(const CQXPW_ClipList& list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += ',';
        s += "{\"kind\":";
        s += std::to_string(list[i].kind);
        s += ",\"path\":";
        s += segments(list[i].path);
        s += '}';
    }
    return s + "]";
}

} // namespace

// Builds two perpendicular directions, one along the run and one across it, then takes the
// smallest upright rectangle round the four corners they span. For a horizontal font turned by -90
// degrees, along is (0, 1) and across is (1, 0): origin (200, 100), width 5 and size 10 with
// ascent 718 and descent -207 give x from 197.93 to 207.18 and y from 100 to 105.
std::array<double, 4> RecordFormatter::textBox(const CQXPW_Text& run) {
    const double t = run.angle * std::numbers::pi / 180.0;
    // Page space has y downwards: the run's x axis points along (cos, -sin).
    const double ux = std::cos(t), uy = -std::sin(t);
    double alongX, alongY, acrossX, acrossY, acrossLo, acrossHi;
    const double fs = run.fontSize;
    if (run.fontInfo.vertical) {
        alongX = -uy, alongY = ux; // text goes down its y axis
        acrossX = ux, acrossY = uy;
        acrossLo = -fs / 2, acrossHi = fs / 2;
    } else {
        alongX = ux, alongY = uy;
        acrossX = uy, acrossY = -ux; // towards the ascent
        double ascent = run.fontInfo.ascent, descent = run.fontInfo.descent;
        // Font metrics are in thousandths of the font size. An ascent not above the descent, or
        // either one beyond 3000, is replaced by a box one font size high on the baseline; writing
        // the test as a negation also catches values that cannot be compared.
        if (!(ascent > descent) || ascent > 3000 || descent < -3000) ascent = 1000, descent = 0;
        // A positive descent is cut to 0, so the box reaches down to the baseline at least.
        acrossLo = std::min(descent, 0.0) * fs / 1000, acrossHi = ascent * fs / 1000;
    }
    const double w = run.totalWidth;
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    // Taking the minimum and maximum over all four corners keeps the box ordered for any angle and
    // also for a negative width.
    for (double a : {0.0, w}) {
        for (double c : {acrossLo, acrossHi}) {
            const double x = run.originX + a * alongX + c * acrossX;
            const double y = run.originY + a * alongY + c * acrossY;
            b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
        }
    }
    return b;
}

std::string RecordFormatter::text(const CQXPW_Text& r) {
    JsonLine j;
    head(j, "text", r.pageNo, r.formObjNo, r.opeNo);
    const auto box = textBox(r);
    j.field("text", r.text)
        .field("font", r.fontInfo.fontName)
        .field("family", r.fontInfo.familyName)
        .field("encoding", r.fontInfo.encoding)
        .field("size", r.fontSize)
        .raw("origin", numbers({r.originX, r.originY}))
        .raw("box", numbers(box.begin(), box.end()))
        .field("angle", r.angle)
        .field("width", r.totalWidth)
        .field("vertical", r.fontInfo.vertical)
        .field("renderMode", r.renderMode)
        .field("rise", r.rise)
        .field("charSpacing", r.textState.charSpacing)
        .field("wordSpacing", r.textState.wordSpacing)
        .field("fontWidthSize", r.textState.fontWidthSize)
        .field("resource", r.textState.fontResourceName)
        .field("oblique", r.oblique)
        .field("tj", r.shownByTJ)
        .raw("offsets", numbers(r.glyphOffsets.begin(), r.glyphOffsets.end()))
        .field("fill", color(r.state.fillColor));
    // Either name is enough to write the pair, so the array has two entries even when one is an
    // empty string.
    if (!r.fontInfo.cidRegistry.isEmpty() || !r.fontInfo.cidOrdering.isEmpty())
        j.raw("cid", jsonArray({JsonLine::quote(r.fontInfo.cidRegistry), JsonLine::quote(r.fontInfo.cidOrdering)}));
    if (!r.clips.empty()) j.raw("clips", clips(r.clips));
    return j.str();
}

std::string RecordFormatter::graphic(const CQXPW_Graphic& g) {
    JsonLine j;
    head(j, "graphic", g.pageNo, g.formObjNo, g.opeNo);
    j.field("paint", g.paintType)
        .raw("box", numbers({g.x0, g.y0, g.x1, g.y1}))
        .raw("path", segments(g.path))
        .field("lineWidth", g.state.lineWidth)
        .field("stroke", color(g.state.strokeColor))
        .field("fill", color(g.state.fillColor));
    // Written only when true; a missing "pattern" means false.
    if (g.state.fillIsPattern) j.field("pattern", true);
    if (!g.state.dashArray.empty()) j.raw("dash", numbers(g.state.dashArray.begin(), g.state.dashArray.end()));
    if (!g.clips.empty()) j.raw("clips", clips(g.clips));
    return j.str();
}

std::string RecordFormatter::image(const CQXPW_Image& im) {
    JsonLine j;
    head(j, "image", im.pageNo, im.formObjNo, im.opeNo);
    // The matrix goes out as the record holds it, while the box is in page space: in the sample
    // the matrix has offset 5,5 and the box starts at y 827.
    const auto& m = im.matrix;
    j.field("kind", im.imageKind)
        .raw("box", numbers({im.x0, im.y0, im.x1, im.y1}))
        .raw("matrix", numbers({m.a, m.b, m.c, m.d, m.e, m.f}))
        .field("width", im.width)
        .field("height", im.height)
        .field("object", im.objectNo)
        .field("colorSpace", QXPDFNS::QXPDFName::enumText(static_cast<QXPDFNS::QXPDFNameEnum>(im.colorSpace)))
        .field("bytes", im.dataSize);
    if (!im.clips.empty()) j.raw("clips", clips(im.clips));
    return j.str();
}

std::string RecordFormatter::docInfo(const CQXPW_DocInfo& i, int pageCount, unsigned version, bool copyProtected) {
    JsonLine j;
    // The version is cast because an unsigned argument converts equally well to several field()
    // overloads, and the call would be ambiguous.
    j.field("type", "docinfo")
        .field("pages", pageCount)
        .field("version", static_cast<long long>(version))
        .field("copyProtected", copyProtected)
        .field("title", i.title)
        .field("author", i.author)
        .field("subject", i.subject)
        .field("keywords", i.keywords)
        .field("creator", i.creator)
        .field("producer", i.producer)
        .field("creationDate", i.creationDate)
        .field("modDate", i.modDate)
        .field("trapped", i.trapped);
    return j.str();
}

std::string RecordFormatter::outline(const CQXPW_Outline& o) {
    JsonLine j;
    j.field("type", "outline")
        .field("index", o.outlineId)
        .field("title", o.title)
        .field("parent", o.parent)
        .field("children", o.childCount)
        .field("first", o.firstChild)
        .field("last", o.lastChild)
        .field("previous", o.previous)
        .field("next", o.next)
        .field("destType", o.destType)
        .field("destPage", o.destPageNo)
        .field("left", o.left)
        .field("top", o.top)
        .field("right", o.right)
        .field("bottom", o.bottom);
    // Entries without a link have no "uri" field at all, unlike the other texts, which are written
    // even when empty.
    if (!o.uri.isEmpty()) j.field("uri", o.uri);
    return j.str();
}

std::string RecordFormatter::thread(const CQXPW_Thread& t) {
    // The beads are joined by hand because each is an object holding an array; raw() then takes
    // the finished text. "beadCount" is the record's own number and is not computed from this
    // list.
    std::string beads = "[";
    for (size_t i = 0; i < t.beads.size(); ++i) {
        const CQXPW_Bead& b = t.beads[i];
        if (i) beads += ',';
        beads += "{\"page\":";
        beads += std::to_string(b.pageNo);
        beads += ",\"rect\":";
        beads += numbers({b.left, b.top, b.right, b.bottom});
        beads += '}';
    }
    beads += "]";
    JsonLine j;
    j.field("type", "thread")
        .field("index", t.threadNo)
        .field("title", t.title)
        .field("author", t.author)
        .field("subject", t.subject)
        .field("keywords", t.keywords)
        .field("creator", t.creator)
        .field("creationDate", t.creationDate)
        .field("modDate", t.modDate)
        .field("beadCount", t.beadCount)
        .raw("beads", beads);
    return j.str();
}

std::string RecordFormatter::embedded(int index, const icu::UnicodeString& name, const icu::UnicodeString& fileName,
                                      int size) {
    JsonLine j;
    j.field("type", "embedded").field("index", index).field("name", name).field("fileName", fileName).field("bytes", size);
    return j.str();
}

} // namespace PathwenDump
