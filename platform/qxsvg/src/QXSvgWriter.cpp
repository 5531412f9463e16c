/*
 * Turns drawing calls into XML elements on one serializer held by Impl. An open function chooses
 * the output, start() writes the root element, the drawing calls append to it, and finish() closes
 * what is still open. The first failure is kept in m_error, after which ready() refuses further
 * drawing. Transformed groups and clips are both g elements: m_depth counts the open ones and
 * m_states holds that count for each pushState, so both kinds unwind together. m_clipIds lets
 * equal clipping paths share one definition.
 */
#include "qxsvg/QXSvgWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>

#include "SvgBase64.h"
#include "SvgNumber.h"

namespace QXSvgNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXXmlSerializer;

namespace {

const icu::UnicodeString kSvgNs(u"http://www.w3.org/2000/svg");
const icu::UnicodeString kXlinkNs(u"http://www.w3.org/1999/xlink");
const icu::UnicodeString kXmlNs(u"http://www.w3.org/XML/1998/namespace");
// Attributes without a prefix belong to no namespace, even on elements in the default SVG
// namespace.
const icu::UnicodeString kNoNs;

// A line width of 0 means the thinnest line the device can show; SVG would draw nothing.
constexpr double kHairline = 0.25;

icu::UnicodeString U(const std::string& s) {
    return icu::UnicodeString::fromUTF8(s);
}

icu::UnicodeString Num(double v) {
    return U(QXSvgNumber(v));
}

// Bits above the low 24 are dropped: 0xFF00FF00 gives "#00ff00", whose seven characters and
// terminator fill buf exactly.
icu::UnicodeString Color(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return icu::UnicodeString(buf, -1, US_INV);
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Percent-encodes what a URI reference cannot hold as it is.
std::string EncodeLink(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte on the UTF-8 name, so "a é.png" becomes "a%20%C3%A9.png". The bytes must
    // be unsigned, or c >> 4 could be a negative index into hex.
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Takes every call and writes nothing: the drawing's own checks stay, the text it would make
// is neither built nor kept. Everything the writer hands it is well formed by construction,
// so a real serializer over a stream in memory would not refuse any of it either.
class UnwrittenXml final : public QXXmlSerializer {
public:
    void setIndentation(const icu::UnicodeString&) override {}
    bool setOutput(const icu::UnicodeString&, const icu::UnicodeString&, const icu::UnicodeString&) override {
        return true;
    }
    bool setOutput(std::ostream&, const icu::UnicodeString&) override { return true; }
    bool startDocument(const icu::UnicodeString&, const icu::UnicodeString&) override { return true; }
    bool declarePrefix(const icu::UnicodeString&, const icu::UnicodeString&) override { return true; }
    bool startElement(const icu::UnicodeString&, const icu::UnicodeString&, const icu::UnicodeString&) override {
        return true;
    }
    bool attribute(const icu::UnicodeString&, const icu::UnicodeString&, const icu::UnicodeString&,
                   const icu::UnicodeString&) override {
        return true;
    }
    bool characters(const icu::UnicodeString&) override { return true; }
    bool comment(const icu::UnicodeString&) override { return true; }
    bool processingInstruction(const icu::UnicodeString&, const icu::UnicodeString&) override { return true; }
    bool endElement(const icu::UnicodeString&, const icu::UnicodeString&) override { return true; }
    bool endElement() override { return true; }
    bool writeNode(const QXCommonNS::QXNode&) override { return true; }
    bool endDocument() override { return true; }
    // With this answer the serializer test in ready() never trips for an unwritten drawing, so its
    // failures come from the writer's own checks.
    bool hasError() const override { return false; }
    std::string getErrorMessage() const override { return {}; }
};

} // namespace

class QXSvgWriter::Impl {
public:
    // May be null until an open function has tested or replaced it. Later methods use it without a
    // test because ready() demands m_opened first, and that is set only in start().
    QXPtr<QXXmlSerializer> w = QXCommonNS::QXXmlUtil::createXmlSerializer();

    bool attr(const char16_t* name, const icu::UnicodeString& value) { return w->attribute(kNoNs, name, value); }

    // The paint attributes shared by shapes.
    bool paint(const QXSvgPaint& p) {
        // SVG fills shapes with black by default, so an unfilled shape has to say "none".
        bool ok = attr(u"fill", p.fill ? Color(p.fillRGB) : icu::UnicodeString(u"none"));
        if (ok && p.fill && p.fillRule == QXSvgFillRule::EvenOdd)
            ok = attr(u"fill-rule", u"evenodd");
        // Shapes without a stroke leave here, so their opacity has to be written on this path too.
        if (!ok || !p.stroke)
            return ok && (p.opacity >= 1 || attr(u"opacity", Num(std::max(p.opacity, 0.0))));
        ok = attr(u"stroke", Color(p.strokeRGB)) &&
             attr(u"stroke-width", Num(p.strokeWidth > 0 ? p.strokeWidth : kHairline));
        // Butt caps, miter joins and a miter limit of 4 are the SVG defaults and are left out.
        if (ok && p.lineCap != QXSvgLineCap::Butt)
            ok = attr(u"stroke-linecap", p.lineCap == QXSvgLineCap::Round ? u"round" : u"square");
        if (ok && p.lineJoin != QXSvgLineJoin::Miter)
            ok = attr(u"stroke-linejoin", p.lineJoin == QXSvgLineJoin::Round ? u"round" : u"bevel");
        // SVG does not allow a miter limit below 1, so 0.5 is written as 1.
        if (ok && p.lineJoin == QXSvgLineJoin::Miter && p.miterLimit != 4)
            ok = attr(u"stroke-miterlimit", Num(std::max(p.miterLimit, 1.0)));
        // One positive length is enough to make the line dashed; with none, both dash attributes
        // are left out and the line is solid.
        bool dashed = false;
        for (double d : p.dash)
            dashed = dashed || d > 0;
        if (ok && dashed) {
            std::string list;
            for (double d : p.dash) {
                if (!list.empty())
                    list += ' ';
                // SVG does not allow negative dash lengths, so {3, -1, 2} is written as "3 0 2".
                QXSvgAppendNumber(list, std::max(d, 0.0));
            }
            ok = attr(u"stroke-dasharray", U(list));
            if (ok && p.dashOffset != 0)
                ok = attr(u"stroke-dashoffset", Num(p.dashOffset));
        }
        // This opacity applies to the finished shape as a whole, so the fill does not show through
        // the half of the stroke that overlaps it.
        if (ok && p.opacity < 1)
            ok = attr(u"opacity", Num(std::max(p.opacity, 0.0)));
        return ok;
    }
};

QXSvgWriter::QXSvgWriter() : m_impl(std::make_unique<Impl>()) {}

// An unfinished file output is dropped by the serializer: the target stays as it was.
QXSvgWriter::~QXSvgWriter() = default;

// Later messages are dropped, so the error reported is the first cause and not a consequence. The
// constant false lets callers return the call directly.
bool QXSvgWriter::fail(const std::string& message) {
    if (m_error.empty())
        m_error = message;
    return false;
}

// The order matters: m_opened is tested before the serializer is touched, as it may be null before
// that. Drawing before an open or after finish() is itself recorded as an error.
bool QXSvgWriter::ready() {
    if (!m_error.empty())
        return false;
    if (!m_opened || m_finished)
        return fail("the drawing is not open");
    if (m_impl->w->hasError())
        return fail(m_impl->w->getErrorMessage());
    return true;
}

bool QXSvgWriter::open(const std::filesystem::path& target, double width, double height) {
    if (m_opened)
        return fail("the writer was opened before");
    if (!m_impl->w)
        return fail("no XML writer");
    if (!m_impl->w->setOutput(QXCommonNS::fromUTF8(target.string()), u"UTF-8"))
        return fail("cannot write " + target.string() + ": " + m_impl->w->getErrorMessage());
    return start(width, height);
}

bool QXSvgWriter::open(std::ostream& out, double width, double height) {
    if (m_opened)
        return fail("the writer was opened before");
    if (!m_impl->w)
        return fail("no XML writer");
    if (!m_impl->w->setOutput(out, u"UTF-8"))
        return fail(m_impl->w->getErrorMessage());
    return start(width, height);
}

bool QXSvgWriter::openUnwritten(double width, double height) {
    if (m_opened)
        return fail("the writer was opened before");
    // Must be in place before start(), which already writes the root element through it. The rest
    // of the class then runs unchanged, and m_unwritten only spares the building of long strings.
    m_impl->w = QXPtr<QXXmlSerializer>(new UnwrittenXml);
    m_unwritten = true;
    return start(width, height);
}

bool QXSvgWriter::start(double width, double height) {
    // Set ahead of the size check, so a writer refused for a width of 0 cannot be opened a second
    // time.
    m_opened = true;
    if (!Finite({width, height}) || width <= 0 || height <= 0)
        return fail("the drawing size must be finite and positive");
    QXXmlSerializer& w = *m_impl->w;
    bool ok = w.startDocument(u"UTF-8");
    if (ok && !m_generator.empty())
        ok = w.comment(U(" Generator: " + m_generator + " "));
    ok = ok && w.declarePrefix(u"", kSvgNs) && w.declarePrefix(u"xlink", kXlinkNs) && w.startElement(kSvgNs, u"svg") &&
         m_impl->attr(u"version", u"1.1") && m_impl->attr(u"width", Num(width) + u"pt") &&
         m_impl->attr(u"height", Num(height) + u"pt") &&
         m_impl->attr(u"viewBox", u"0 0 " + Num(width) + u" " + Num(height));
    return ok || fail(w.getErrorMessage());
}

bool QXSvgWriter::beginGroup(const QXSvgMatrix& m, double opacity) {
    if (!ready())
        return false;
    if (!Finite({m.a, m.b, m.c, m.d, m.e, m.f, opacity}))
        return fail("a group transform or opacity is not finite");
    bool ok = m_impl->w->startElement(kSvgNs, u"g");
    if (ok && !m.isIdentity()) {
        std::string t = "matrix(";
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
            // Only the first number follows the bracket, so a shift by (10, 20) gives "matrix(1 0
            // 0 1 10 20)".
            if (t.back() != '(')
                t += ' ';
            // Scale and rotation need more precision than coordinates; to_chars ignores the
            // process locale, which a GUI may have set.
            // A negated zero (from mirroring a matrix) is written as plain 0.
            const double value = v == 0 ? 0.0 : v;
            // Ten significant digits with sign, point and exponent stay well below 40 characters.
            char buf[40];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 10);
            t.append(buf, ec == std::errc() ? end : buf);
        }
        t += ')';
        ok = m_impl->attr(u"transform", U(t));
    }
    if (ok && opacity < 1)
        ok = m_impl->attr(u"opacity", Num(std::max(opacity, 0.0)));
    if (!ok)
        return fail(m_impl->w->getErrorMessage());
    // Counted only once the start tag is written, so each counted level has an end tag due.
    ++m_depth;
    return true;
}

bool QXSvgWriter::endGroup() {
    if (!ready())
        return false;
    // Groups opened before the latest pushState are out of reach: after a push at depth 2, a group
    // at depth 3 can be ended, but at depth 2 the call fails.
    const int floor = m_states.empty() ? 0 : m_states.back();
    if (m_depth <= floor)
        return fail("no group to end at this state level");
    if (!m_impl->w->endElement(kSvgNs, u"g"))
        return fail(m_impl->w->getErrorMessage());
    --m_depth;
    return true;
}

bool QXSvgWriter::pushState() {
    if (!ready())
        return false;
    // Writes nothing to the drawing; only the depth to return to is remembered.
    m_states.push_back(m_depth);
    return true;
}

bool QXSvgWriter::popState() {
    if (!ready())
        return false;
    if (m_states.empty())
        return fail("popState without pushState");
    const int target = m_states.back();
    m_states.pop_back();
    // Ending g elements is enough, because the methods that open other elements close them before
    // they succeed; only the root stays open. After a push at depth 1, a clip and a group raise
    // the depth to 3, and two end tags bring it back.
    while (m_depth > target) {
        if (!m_impl->w->endElement(kSvgNs, u"g"))
            return fail(m_impl->w->getErrorMessage());
        --m_depth;
    }
    return true;
}

bool QXSvgWriter::clip(const QXSvgPath& path, QXSvgFillRule rule) {
    // An empty id means that defineClip has already recorded the error. The clip itself is a
    // nested g, which is why successive clips intersect.
    const std::string id = defineClip(path, rule);
    return !id.empty() && clipWith(id);
}

std::string QXSvgWriter::defineClip(const QXSvgPath& path, QXSvgFillRule rule) {
    if (!ready())
        return {};
    if (!path.isValid()) {
        fail("a clipping path has a coordinate that is not finite");
        return {};
    }
    // The leading letter keeps the same outline under two rules apart. The data holds rounded
    // numbers, so paths that differ only beyond the written decimals can share a definition.
    std::string key = rule == QXSvgFillRule::EvenOdd ? "e" : "n";
    key += path.data();
    if (auto found = m_clipIds.find(key); found != m_clipIds.end())
        return found->second;
    QXXmlSerializer& w = *m_impl->w;
    std::string id = "clip" + std::to_string(++m_clipCounter);
    // The definition is written wherever the drawing stands, perhaps inside open groups. Sharing
    // it still works because SVG reads clipPath coordinates, by default, in the user space of the
    // element that refers to it, not where it is defined.
    bool ok = w.startElement(kSvgNs, u"defs") && w.startElement(kSvgNs, u"clipPath") && m_impl->attr(u"id", U(id));
    // An empty clipping path keeps nothing: the clipPath element stays empty.
    if (ok && !path.isEmpty()) {
        ok = w.startElement(kSvgNs, u"path") && m_impl->attr(u"d", U(path.data()));
        // Inside a clipPath SVG follows clip-rule and ignores fill-rule; nonzero is the default
        // and is not written.
        if (ok && rule == QXSvgFillRule::EvenOdd)
            ok = m_impl->attr(u"clip-rule", u"evenodd");
        ok = ok && w.endElement(kSvgNs, u"path");
    }
    ok = ok && w.endElement(kSvgNs, u"clipPath") && w.endElement(kSvgNs, u"defs");
    if (!ok) {
        fail(w.getErrorMessage());
        return {};
    }
    // Stored only after the end tags went through, so an id found here names a complete
    // definition.
    m_clipIds.emplace(std::move(key), id);
    return id;
}

bool QXSvgWriter::clipWith(const std::string& id) {
    if (!ready())
        return false;
    // Ids are "clip" and the running number defineClip gave them.
    int number = 0;
    // The digits must reach the end of the id, so "clip3x" fails. For a bare "clip" or a number
    // too large for int, from_chars leaves number at 0, which the range test refuses.
    const bool known = id.rfind("clip", 0) == 0 &&
                       std::from_chars(id.data() + 4, id.data() + id.size(), number).ptr == id.data() + id.size() &&
                       number >= 1 && number <= m_clipCounter;
    if (!known)
        return fail("no clipping path has the id " + id);
    QXXmlSerializer& w = *m_impl->w;
    if (!(w.startElement(kSvgNs, u"g") && m_impl->attr(u"clip-path", U("url(#" + id + ")"))))
        return fail(w.getErrorMessage());
    ++m_depth;
    return true;
}

bool QXSvgWriter::drawPath(const QXSvgPath& path, const QXSvgPaint& paint) {
    if (!ready())
        return false;
    if (!path.isValid())
        return fail("a path has a coordinate that is not finite");
    // Stroke values are checked even when the paint has no stroke.
    if (!Finite({paint.strokeWidth, paint.dashOffset, paint.miterLimit, paint.opacity}))
        return fail("a paint value is not finite");
    for (double d : paint.dash)
        if (!std::isfinite(d))
            return fail("a dash length is not finite");
    // Comes after the checks, so bad values are refused even for an empty path, and an unwritten
    // drawing fails on the same input as a written one.
    if (path.isEmpty() || (!paint.fill && !paint.stroke) || m_unwritten)
        return true; // nothing to show
    QXXmlSerializer& w = *m_impl->w;
    const bool ok = w.startElement(kSvgNs, u"path") && m_impl->attr(u"d", U(path.data())) && m_impl->paint(paint) &&
                    w.endElement(kSvgNs, u"path");
    return ok || fail(w.getErrorMessage());
}

bool QXSvgWriter::drawRect(double x, double y, double w, double h, const QXSvgPaint& paint) {
    QXSvgPath p;
    // Going through a path permits negative sizes, which an SVG rect element does not. A
    // non-finite value makes the path invalid, and drawPath reports it.
    p.rect(x, y, w, h);
    return drawPath(p, paint);
}

bool QXSvgWriter::drawEmbeddedImage(double x, double y, double w, double h, const unsigned char* data, size_t size,
                                    QXSvgImageFormat format) {
    if (!ready())
        return false;
    // The bytes outrank the caller's format: PNG data passed as JPEG is labelled image/png. Null
    // data leaves the given format standing, hence the separate test for it below.
    const QXSvgImageFormat sniffed = QXSvgSniffImageFormat(data, size);
    if (sniffed != QXSvgImageFormat::Unknown)
        format = sniffed;
    if (format == QXSvgImageFormat::Unknown || !data || size == 0)
        return fail("image bytes of no known format");
    // Skips the encoding but still has the rectangle checked.
    if (m_unwritten)
        return writeImage(x, y, w, h, {});
    // Base64 makes 4 characters of 3 bytes, so a 3 MB image becomes about 4 MB of text, built in
    // memory before it is written.
    const std::string uri = std::string("data:") + QXSvgImageMimeType(format) + ";base64," + QXSvgBase64(data, size);
    return writeImage(x, y, w, h, uri);
}

bool QXSvgWriter::drawLinkedImage(double x, double y, double w, double h, const std::string& name) {
    if (!ready())
        return false;
    // The raw name has to be checked, since encoding would hide what the check looks for: ':'
    // would already be "%3A".
    if (!QXSvgIsSafeLinkName(name))
        return fail("an image name that could leave the drawing's folder: " + name);
    return writeImage(x, y, w, h, EncodeLink(name));
}

bool QXSvgWriter::writeImage(double x, double y, double w, double h, const std::string& href) {
    if (!Finite({x, y, w, h}))
        return fail("an image rectangle is not finite");
    // SVG does not allow negative image sizes, so the same area is described from its other
    // corner: x = 10, w = -4 becomes x = 6, w = 4. The picture is not mirrored.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    QXXmlSerializer& s = *m_impl->w;
    // Without "none" a viewer would keep the picture's proportions and could leave part of the
    // rectangle bare.
    const bool ok = s.startElement(kSvgNs, u"image") && m_impl->attr(u"x", Num(x)) && m_impl->attr(u"y", Num(y)) &&
                    m_impl->attr(u"width", Num(w)) && m_impl->attr(u"height", Num(h)) &&
                    m_impl->attr(u"preserveAspectRatio", u"none") && s.attribute(kXlinkNs, u"href", U(href)) &&
                    s.endElement(kSvgNs, u"image");
    return ok || fail(s.getErrorMessage());
}

bool QXSvgWriter::drawText(double x, double y, const icu::UnicodeString& text, const QXSvgTextStyle& style) {
    if (!ready())
        return false;
    if (!Finite({x, y, style.fontSize}))
        return fail("a text position or size is not finite");
    // Empty text succeeds without an element, but only after its position and size were checked.
    if (text.isEmpty())
        return true;
    QXXmlSerializer& s = *m_impl->w;
    // Without xml:space a viewer would merge runs of spaces and trim the ends. The xml prefix is
    // predefined by the XML standard, so start() does not declare it.
    bool ok = s.startElement(kSvgNs, u"text") && m_impl->attr(u"x", Num(x)) && m_impl->attr(u"y", Num(y)) &&
              s.attribute(kXmlNs, u"space", u"preserve", u"xml") &&
              m_impl->attr(u"font-family", U(style.fontFamily.empty() ? "serif" : style.fontFamily)) &&
              m_impl->attr(u"font-size", Num(std::max(style.fontSize, 0.0))) &&
              m_impl->attr(u"fill", Color(style.fillRGB));
    if (ok && style.bold)
        ok = m_impl->attr(u"font-weight", u"bold");
    if (ok && style.italic)
        ok = m_impl->attr(u"font-style", u"italic");
    ok = ok && s.characters(text) && s.endElement(kSvgNs, u"text");
    return ok || fail(s.getErrorMessage());
}

bool QXSvgWriter::finish() {
    // Tested before ready(), which would report a second call merely as a drawing that is not
    // open.
    if (m_finished)
        return fail("the drawing was finished before");
    // After an earlier error the call ends here, so endDocument is not reached and the output is
    // not completed.
    if (!ready())
        return false;
    QXXmlSerializer& w = *m_impl->w;
    bool ok = true;
    // Closes groups of all state levels, so a pushState without its popState is not an error.
    while (ok && m_depth > 0) {
        ok = w.endElement(kSvgNs, u"g");
        --m_depth;
    }
    m_states.clear();
    ok = ok && w.endElement(kSvgNs, u"svg") && w.endDocument();
    // Set even when closing failed, so finish() cannot be tried again.
    m_finished = true;
    return ok || fail(w.getErrorMessage());
}

} // namespace QXSvgNS
