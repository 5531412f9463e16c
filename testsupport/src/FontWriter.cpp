/*
 * Turns font requests into PDF font dictionaries, with one build overload for each kind of
 * request. An overload fills in the encoding, widths, descriptor and ToUnicode map that its kind
 * needs, then merges the caller's extra entries after its own. Descriptors and descendant CIDFonts
 * become indirect objects in the shared context's document, while the font dictionary itself is
 * returned direct for the caller to place. Where a font is subset, the glyph set is gathered from
 * the codes or CIDs that the request names.
 */
#include "FontWriter.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "FontFile.h"
#include "ToUnicodeCMap.h"
#include "TrueTypeSubset.h"

namespace testsupport {

namespace {

QPDFObjectHandle name(const std::string& n) {
    return QPDFObjectHandle::newName("/" + n);
}

// Null means there is no base encoding to name, which simpleEncoding() handles separately.
const char* encodingName(SimpleEncoding e) {
    switch (e) {
    case SimpleEncoding::WinAnsi: return "WinAnsiEncoding";
    case SimpleEncoding::MacRoman: return "MacRomanEncoding";
    case SimpleEncoding::Standard: return "StandardEncoding";
    case SimpleEncoding::MacExpert: return "MacExpertEncoding";
    case SimpleEncoding::None: break;
    }
    return nullptr;
}

QPDFObjectHandle newFont(const char* subtype, const std::string& baseFont) {
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", name("Font"));
    font.replaceKey("/Subtype", name(subtype));
    font.replaceKey("/BaseFont", name(baseFont));
    return font;
}

// The handle is passed by value but refers to the caller's dictionary, so the keys appear there.
// LastChar follows from the count: 95 widths starting at 32 end at 126. An empty list leaves out
// all three keys, since they only make sense together.
void addWidths(QPDFObjectHandle font, int firstChar, const std::vector<double>& widths) {
    if (widths.empty())
        return;
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(firstChar));
    font.replaceKey("/LastChar",
                    QPDFObjectHandle::newInteger(firstChar + static_cast<long long>(widths.size()) - 1));
    font.replaceKey("/Widths", BuildContext::numbers(widths));
}

} // namespace

// Gives one of three results: a plain name when there are no differences, a null object when there
// is no base encoding either, or else a dictionary. Callers that may pass neither must test for
// null before setting /Encoding. The differences are the inside of a PDF array without its
// brackets, such as "65 /A /B".
QPDFObjectHandle FontWriter::simpleEncoding(SimpleEncoding encoding, const std::string& differences) {
    const char* base = encodingName(encoding);
    if (differences.empty())
        return base ? name(base) : QPDFObjectHandle::newNull();
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", name("Encoding"));
    if (base)
        dict.replaceKey("/BaseEncoding", name(base));
    dict.replaceKey("/Differences", context_.parse("[" + differences + "]", "/Differences"));
    return dict;
}

// codeBytes is the length of a character code in the text: 1 for simple fonts and 2 for the Type0
// font. An empty map adds no entry.
void FontWriter::addToUnicode(QPDFObjectHandle font, const ToUnicodeMap& map, int codeBytes) {
    if (!map.empty())
        font.replaceKey("/ToUnicode", context_.newStream(toUnicodeCMap(map, codeBytes)));
}

// With a file the box and heights are measured and rounded to whole units; with null, fixed
// figures are used so that a font without a program still has a complete descriptor. ItalicAngle
// and StemV are the same constants in both cases.
QPDFObjectHandle FontWriter::descriptor(const std::string& fontName, const FontFile* file, int flags) {
    QPDFObjectHandle fd = QPDFObjectHandle::newDictionary();
    fd.replaceKey("/Type", name("FontDescriptor"));
    fd.replaceKey("/FontName", name(fontName));
    fd.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    if (file) {
        fd.replaceKey("/FontBBox", BuildContext::numbers({std::round(file->bbox(0)), std::round(file->bbox(1)),
                                                          std::round(file->bbox(2)), std::round(file->bbox(3))}));
        fd.replaceKey("/Ascent", QPDFObjectHandle::newInteger(std::lround(file->ascent())));
        fd.replaceKey("/Descent", QPDFObjectHandle::newInteger(std::lround(file->descent())));
        fd.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(std::lround(file->capHeight())));
    } else {
        fd.replaceKey("/FontBBox", BuildContext::numbers({-200, -250, 1200, 950}));
        fd.replaceKey("/Ascent", QPDFObjectHandle::newInteger(880));
        fd.replaceKey("/Descent", QPDFObjectHandle::newInteger(-120));
        fd.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(700));
    }
    fd.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    fd.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    return fd;
}

void FontWriter::embed(QPDFObjectHandle fd, const std::string& program) {
    QPDFObjectHandle stream = context_.newStream(program);
    // Length1 is the size of the font program before compression, so it is taken from the program
    // and not from the stream as written.
    stream.getDict().replaceKey("/Length1",
                                QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));
    fd.replaceKey("/FontFile2", stream);
}

QPDFObjectHandle FontWriter::build(const StandardFont& standard) {
    QPDFObjectHandle font = newFont("Type1", standard.baseFont);
    QPDFObjectHandle encoding = simpleEncoding(standard.encoding, standard.differences);
    if (!encoding.isNull())
        font.replaceKey("/Encoding", encoding);
    // Without widths in the request the font gets no width keys, and a reader must use its
    // built-in metrics for the standard font.
    addWidths(font, standard.firstChar, standard.widths);
    addToUnicode(font, standard.toUnicode, 1);
    context_.merge(font, standard.extra, "font dictionary");
    return font;
}

QPDFObjectHandle FontWriter::build(const TrueTypeFont& request) {
    // A file named in the request wins over the machine's default font. An empty path from the
    // lookup means that no font was found.
    std::filesystem::path path = request.file.empty() ? latinFontPath() : request.file;
    if (path.empty())
        throw std::runtime_error("PdfBuilder: no TrueType font on this machine");
    FontFile file(path);
    // Codes are single bytes, and unicodeOf() converts exactly one byte. The check also ensures
    // that the loop below runs at least once.
    if (request.firstChar < 0 || request.lastChar > 255 || request.firstChar > request.lastChar)
        throw std::runtime_error("PdfBuilder: TrueType font codes must lie within 0..255");

    std::vector<double> widths;
    std::set<unsigned> glyphs;
    for (int code = request.firstChar; code <= request.lastChar; ++code) {
        // A character that the font lacks maps to glyph 0, so its width is that of glyph 0, which
        // then also joins the subset.
        unsigned glyph = file.glyphFor(unicodeOf(request.encoding, code));
        glyphs.insert(glyph);
        widths.push_back(std::round(file.advance(glyph)));
    }
    const std::string baseFont = request.baseFont.empty() ? file.postScriptName() : request.baseFont;
    QPDFObjectHandle font = newFont("TrueType", baseFont);
    QPDFObjectHandle encoding = simpleEncoding(request.encoding, request.differences);
    if (!encoding.isNull())
        font.replaceKey("/Encoding", encoding);
    addWidths(font, request.firstChar, widths);
    // Flag value 32 marks the font as nonsymbolic, meaning that it uses the standard Latin
    // character set.
    QPDFObjectHandle fd = descriptor(baseFont, &file, 32);
    embed(fd, request.subset ? subsetTrueType(file.bytes(), glyphs) : file.bytes());
    font.replaceKey("/FontDescriptor", context_.pdf().makeIndirectObject(fd));
    addToUnicode(font, request.toUnicode, 1);
    context_.merge(font, request.extra, "font dictionary");
    return font;
}

// Nothing is embedded here, so the descriptor is built without a file and takes its fixed metrics
// and the flags from the request.
QPDFObjectHandle FontWriter::build(const NonEmbeddedFont& request) {
    QPDFObjectHandle font = newFont(request.subtype.c_str(), request.baseFont);
    QPDFObjectHandle encoding = simpleEncoding(request.encoding, request.differences);
    if (!encoding.isNull())
        font.replaceKey("/Encoding", encoding);
    std::vector<double> widths = request.widths;
    // Default widths run up to code 126: firstChar 32 gives 127 - 32 = 95 entries of 500. The
    // lower bound of 1 keeps the count from reaching zero or going negative, which would turn into
    // a huge size in the cast.
    if (widths.empty())
        widths.assign(static_cast<std::size_t>(std::max(1, 127 - request.firstChar)), 500);
    addWidths(font, request.firstChar, widths);
    font.replaceKey("/FontDescriptor",
                    context_.pdf().makeIndirectObject(descriptor(request.baseFont, nullptr, request.flags)));
    addToUnicode(font, request.toUnicode, 1);
    context_.merge(font, request.extra, "font dictionary");
    return font;
}

// Builds two dictionaries: a CIDFont with the metrics and font program, and a Type0 parent that
// holds the encoding and points to it. The file is opened only for embedding; otherwise the
// pointer stays null and descriptor() uses its fixed metrics.
QPDFObjectHandle FontWriter::build(const CidFont& request) {
    const bool identity = request.encoding == "Identity-H" || request.encoding == "Identity-V";
    std::unique_ptr<FontFile> file;
    if (request.embed) {
        std::filesystem::path path = request.file.empty() ? japaneseFontPath() : request.file;
        if (path.empty())
            throw std::runtime_error("PdfBuilder: no Japanese TrueType font on this machine");
        file = std::make_unique<FontFile>(path);
    }
    std::string baseFont = request.baseFont;
    if (baseFont.empty())
        baseFont = file ? file->postScriptName() : "IPAGothic";

    QPDFObjectHandle cid = newFont("CIDFontType2", baseFont);
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    // An explicit ordering wins. Otherwise the identity encodings get Identity and any other
    // encoding is taken to be a Japanese one.
    std::string ordering = request.ordering.empty() ? (identity ? "Identity" : "Japan1") : request.ordering;
    info.replaceKey("/Ordering", QPDFObjectHandle::newString(ordering));
    // A negative supplement means unset, so that an explicit 0 can be told apart from it. The
    // default depends on the ordering settled above: 6 for Japan1, 0 for the rest.
    int supplement = request.supplement >= 0 ? request.supplement : (ordering == "Japan1" ? 6 : 0);
    info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(supplement));
    cid.replaceKey("/CIDSystemInfo", info);
    cid.replaceKey("/DW", BuildContext::number(request.defaultWidth));
    // Raw PDF text takes priority over the width map, which lets a caller write forms of /W that
    // cidWidths() doesn't produce.
    if (!request.rawW.empty())
        cid.replaceKey("/W", context_.parse(request.rawW, "/W"));
    else if (!request.widths.empty())
        cid.replaceKey("/W", cidWidths(request.widths));
    if (!request.rawW2.empty())
        cid.replaceKey("/W2", context_.parse(request.rawW2, "/W2"));

    QPDFObjectHandle fd = descriptor(baseFont, file.get(), 4);
    if (file) {
        // The keys of both maps are used directly as glyph numbers, which matches the Identity
        // CIDToGIDMap set below. A CID that appears in neither map isn't requested from the
        // subsetter.
        std::set<unsigned> glyphs;
        for (const auto& entry : request.widths)
            glyphs.insert(entry.first);
        for (const auto& entry : request.toUnicode)
            glyphs.insert(entry.first);
        // If the request names no glyphs there is nothing to choose a subset by, so the whole font
        // is embedded.
        bool whole = !request.subset || glyphs.empty();
        embed(fd, whole ? file->bytes() : subsetTrueType(file->bytes(), glyphs));
        // Each CID is its own glyph number, so a subset has to keep the glyph numbers of the full
        // font.
        cid.replaceKey("/CIDToGIDMap", name("Identity"));
    }
    cid.replaceKey("/FontDescriptor", context_.pdf().makeIndirectObject(fd));
    context_.merge(cid, request.descendantExtra, "CIDFont dictionary");

    // A Type0 name joins the CIDFont name and the CMap name: IPAGothic with 90ms-RKSJ-H becomes
    // IPAGothic-90ms-RKSJ-H. For the identity encodings the plain name is used.
    std::string type0Name = identity ? baseFont : baseFont + "-" + request.encoding;
    QPDFObjectHandle font = newFont("Type0", type0Name);
    font.replaceKey("/Encoding", name(request.encoding));
    QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
    descendants.appendItem(context_.pdf().makeIndirectObject(cid));
    font.replaceKey("/DescendantFonts", descendants);
    addToUnicode(font, request.toUnicode, 2);
    context_.merge(font, request.extra, "font dictionary");
    return font;
}

// Relies on the map being sorted by CID. Widths {1: 500, 2: 600, 5: 1000} come out as [1 [500 600]
// 5 [1000]].
QPDFObjectHandle FontWriter::cidWidths(const std::map<std::uint32_t, double>& widths) {
    // Runs of consecutive CIDs share one entry: c [w1 w2 ...].
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    for (auto it = widths.begin(); it != widths.end();) {
        std::vector<double> run{std::round(it->second)};
        std::uint32_t first = it->first, last = it->first;
        // This loop moves the outer iterator past the run, which is why the outer loop has no step
        // of its own.
        for (++it; it != widths.end() && it->first == last + 1; ++it, ++last)
            run.push_back(std::round(it->second));
        w.appendItem(QPDFObjectHandle::newInteger(first));
        w.appendItem(BuildContext::numbers(run));
    }
    return w;
}

// A Type 3 font draws its glyphs with content streams and has no /BaseFont, so it doesn't start
// from newFont().
QPDFObjectHandle FontWriter::build(const Type3Font& request) {
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", name("Font"));
    font.replaceKey("/Subtype", name("Type3"));
    font.replaceKey("/FontBBox", BuildContext::rect(request.fontBBox));
    font.replaceKey("/FontMatrix", BuildContext::numbers({request.fontMatrix.begin(), request.fontMatrix.end()}));
    // The first and last codes are read from the map further down, which must not be empty by
    // then.
    if (request.glyphs.empty())
        throw std::runtime_error("PdfBuilder: a Type 3 font needs at least one glyph");

    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    // Sorts the glyphs by code for the encoding and widths. If two glyphs share a code the later
    // one wins there, although each distinct name still gets its own procedure. The pointers refer
    // to the request, which outlives this call.
    std::map<int, const Type3Glyph*> byCode;
    for (const auto& glyph : request.glyphs) {
        std::string proc = glyph.proc;
        if (proc.empty()) {
            std::ostringstream def;
            // The default drawing is a filled square of 750 units; d1 first declares the advance
            // and a bounding box that matches the square.
            def << glyph.width << " 0 0 0 750 750 d1 0 0 750 750 re f";
            proc = def.str();
        }
        procs.replaceKey("/" + glyph.name, context_.newStream(proc));
        byCode[glyph.code] = &glyph;
    }
    font.replaceKey("/CharProcs", procs);

    std::string differences;
    // Every code is written out, so gaps need no special care: codes 65 and 68 give "65 /A 68 /D
    // ".
    for (const auto& [code, glyph] : byCode)
        differences += std::to_string(code) + " /" + glyph->name + " ";
    font.replaceKey("/Encoding", simpleEncoding(SimpleEncoding::None, differences));
    const int first = byCode.begin()->first, last = byCode.rbegin()->first;
    // Codes between the first and last that have no glyph keep width 0: 65 and 68 give four
    // widths, with the middle two 0.
    std::vector<double> widths(static_cast<std::size_t>(last - first + 1), 0);
    for (const auto& [code, glyph] : byCode)
        widths[static_cast<std::size_t>(code - first)] = glyph->width;
    addWidths(font, first, widths);
    if (request.resources)
        font.replaceKey("/Resources", context_.resources(*request.resources));
    addToUnicode(font, request.toUnicode, 1);
    context_.merge(font, request.extra, "font dictionary");
    return font;
}

char32_t FontWriter::unicodeOf(SimpleEncoding encoding, int code) {
    // Every encoding other than MacRoman is read as windows-1252, including None.
    const char* converter = encoding == SimpleEncoding::MacRoman ? "macintosh" : "windows-1252";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(converter, &status), ucnv_close);
    if (U_FAILURE(status))
        return static_cast<char32_t>(code);
    char byte = static_cast<char>(code);
    UChar out[2];
    int32_t n = ucnv_toUChars(conv.get(), out, 2, &byte, 1, &status);
    // Falls back to the code itself unless the byte became exactly one UTF-16 unit. With WinAnsi,
    // code 0x80 gives U+20AC, the euro sign, where the bare number would be a control character.
    return U_SUCCESS(status) && n == 1 ? static_cast<char32_t>(out[0]) : static_cast<char32_t>(code);
}

} // namespace testsupport
