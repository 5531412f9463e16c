/*
 * Composes the PDF source of a Type 0 font, its CID font and its descriptor as nested text, parses
 * that text into one dictionary and wraps it as a font. The name goes through one escaping step
 * first, because the result is pasted into the source in three places and must stay a single token
 * there.
 */
#include "RunFontFactory.h"

#include <exception>
#include <string>

#include <qpdf/QPDF.hh>

#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPtr;
using namespace QXPDFNS;

namespace {

// A name token for any text: characters outside the regular set are written as #xx.
std::string nameToken(const icu::UnicodeString& text) {
    // Escaping works on UTF-8 bytes, not characters: "A é" becomes "/A#20#C3#A9".
    std::string utf8, out = "/";
    text.toUTF8String(utf8);
    if (utf8.empty()) utf8 = "Unnamed";
    // The byte has to be unsigned: as a negative char, a value above 0x7F would index before the
    // start of the hex table.
    for (unsigned char c : utf8) {
        // '#' counts as irregular, since a literal one would be read back as the start of an
        // escape.
        const bool regular = c > 0x20 && c < 0x7F && std::string("()<>[]{}/%#").find(static_cast<char>(c)) == std::string::npos;
        if (regular) {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

} // namespace

QXPtr<QXPDFFont> RunFontFactory::createCIDFont(const icu::UnicodeString& name, int weight, bool italic,
                                               bool vertical, QXPDF* document) {
    try {
        const std::string base = nameToken(name);
        // Weight 400 still gets the thin stem, 401 the thick one; the exact weight is written too.
        const std::string descriptor = "<< /Type /FontDescriptor /FontName " + base +
                                       " /Flags 4 /FontBBox [-100 -250 1100 900] /ItalicAngle " +
                                       (italic ? "-12" : "0") + " /Ascent 880 /Descent -120 /CapHeight 700 /StemV " +
                                       (weight > 400 ? "120" : "80") + " /FontWeight " + std::to_string(weight) + " >>";
        const std::string cidFont = "<< /Type /Font /Subtype /CIDFontType0 /BaseFont " + base +
                                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>"
                                    " /FontDescriptor " +
                                    descriptor + " /DW 1000 >>";
        const std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont " + base + " /Encoding /UniJIS-UTF16-" +
                                  (vertical ? "V" : "H") + " /DescendantFonts [" + cidFont + "] >>";
        QPDFObjectHandle dict = QPDFObjectHandle::parse(type0);
        // Without a usable QPDF behind the document, the font stays a direct dictionary that
        // belongs to no file.
        if (document && QXPDFNS::qpdfOf(*document)) {
            QPDFObjectHandle indirect = QXPDFNS::qpdfOf(*document)->makeIndirectObject(dict);
            return document->getFont(QXPDFObject(document->getDocData(), indirect));
        }
        return QXPDFFont::create(QXPDFObject(nullptr, dict));
    } catch (std::exception&) {
        return nullptr;
    }
}

} // namespace QXPDFEditNS
