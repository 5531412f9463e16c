// Builds small PDF documents for tests, in memory, with QPDF doing the writing.
//
// Everything is described by plain structs (use C++20 designated initialisers) and turned into
// PDF objects only when bytes() or write() is called, so a builder can be reused, copied and
// written again with other options (for instance once plain and once encrypted).
//
//   testsupport::PdfBuilder pdf;
//   pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
//   pdf.addPage({.rotate = 90, .contents = {"BT /F1 12 Tf 72 720 Td (Hello) Tj ET"}});
//   std::string bytes = pdf.bytes();
//
// Text parameters (titles, document information, file names, ToUnicode values) are UTF-8.
//
// Raw PDF text ("<< /CA 0.5 >>", "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]") is accepted almost
// everywhere as an escape hatch. Inside raw text two tokens name objects of the document:
//   {{page:N}}  the page object of page N (1-based), see pageRef()
//   {{ref:N}}   the object behind Ref{N}, see objRef()
// Raw dictionaries merged into a built object (the `extra` fields, Resources::merge) replace its
// keys; a null value removes a key ("<< /MediaBox null >>" makes a page without a media box).
// Errors in a description (unparsable raw text, missing font file, bad page number) throw
// std::runtime_error when the document is built.
#pragma once

#include "testsupport_export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/PdfDamage.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextEncoding.h"

class QPDF;

namespace testsupport {

// A PDF rectangle [x0 y0 x1 y1], written in the given order (reversed corners stay reversed).
struct TESTSUPPORT_EXPORT Rect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// An indirect object described through one PdfBuilder (font, image, form, raw object...).
// Only meaningful for the builder (or a copy of it) that made it.
struct TESTSUPPORT_EXPORT Ref {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Ref&) const = default;
};

// Tokens for raw PDF text: the page object of page pageNo (1-based), and the object of a Ref.
TESTSUPPORT_EXPORT std::string pageRef(int pageNo);
TESTSUPPORT_EXPORT std::string objRef(Ref ref);

// A resource value: an object of the builder or raw PDF text (tokens allowed).
struct TESTSUPPORT_EXPORT ResourceValue {
    ResourceValue(Ref r) : ref(r) {}
    ResourceValue(std::string text) : raw(std::move(text)) {}
    ResourceValue(const char* text) : raw(text) {}
    Ref ref{};
    std::string raw{};
};

// The content of a /Resources dictionary.
class TESTSUPPORT_EXPORT Resources {
public:
    struct Entry {
        std::string category; // "Font", "XObject", "ExtGState", ...
        std::string name;     // resource name without the slash
        ResourceValue value;
    };

    Resources& font(std::string name, ResourceValue value);
    Resources& xobject(std::string name, ResourceValue value);
    Resources& extGState(std::string name, ResourceValue value);
    Resources& colorSpace(std::string name, ResourceValue value);
    Resources& pattern(std::string name, ResourceValue value);
    Resources& shading(std::string name, ResourceValue value);
    Resources& properties(std::string name, ResourceValue value);
    Resources& add(std::string category, std::string name, ResourceValue value);
    // Raw dictionary merged key by key into the resources, e.g. "<< /ProcSet [/PDF /Text] >>".
    Resources& merge(std::string rawDictionary);

    bool empty() const { return entries.empty() && merges.empty(); }

    std::vector<Entry> entries{};
    std::vector<std::string> merges{};
};

// ---------------------------------------------------------------------------------------------
// Pages

struct TESTSUPPORT_EXPORT Page {
    // Absent: inherited from the page tree when it has one, else A4 portrait (0 0 595 842).
    std::optional<Rect> mediaBox{};
    std::optional<Rect> cropBox{}, bleedBox{}, trimBox{}, artBox{};
    // Written as given: negative values and non-multiples of 90 are allowed.
    std::optional<long long> rotate{};
    // One content stream each; more than one makes /Contents an array. None: no /Contents.
    std::vector<std::string> contents{};
    // Absent: the document resources (PdfBuilder::resources()), or nothing when the page tree
    // carries resources so that the page inherits them.
    std::optional<Resources> resources{};
    bool omitResources = false; // write no /Resources at all
    // Annotation dictionaries as raw text, e.g. "<< /Type /Annot /Subtype /Square /Rect [...] >>".
    std::vector<std::string> annotations{};
    // Raw dictionary merged last into the page dictionary (overrides), e.g. "<< /UserUnit 2 >>".
    std::string extra{};
};

// Attributes of the root /Pages node that pages inherit.
struct TESTSUPPORT_EXPORT PageTree {
    std::optional<Rect> mediaBox{}, cropBox{}, bleedBox{}, trimBox{}, artBox{};
    std::optional<long long> rotate{};
    std::optional<Resources> resources{};
    // Above 0: pages hang under intermediate /Pages nodes of this many kids each.
    int kidsPerNode = 0;
    std::string extra{}; // raw dictionary merged into the root /Pages node
};

// ---------------------------------------------------------------------------------------------
// Fonts. Every font may carry a ToUnicode map (code -> UTF-8 text) written as a /ToUnicode CMap;
// codes are one byte for simple fonts and two bytes for Type0 fonts.

using ToUnicodeMap = std::map<std::uint32_t, std::string>;

enum class SimpleEncoding {
    None,
    WinAnsi,
    MacRoman,
    Standard,
    MacExpert
};

// One of the standard 14 fonts (no descriptor, no font file).
struct TESTSUPPORT_EXPORT StandardFont {
    std::string baseFont = "Helvetica";
    SimpleEncoding encoding = SimpleEncoding::WinAnsi; // None: no /Encoding
    // Body of a /Differences array, e.g. "65 /Alpha /Beta"; makes /Encoding a dictionary with
    // the encoding above as /BaseEncoding.
    std::string differences{};
    int firstChar = 32;
    std::vector<double> widths{}; // written with /FirstChar and /LastChar when not empty
    ToUnicodeMap toUnicode{};
    std::string extra{}; // raw dictionary merged into the font dictionary
};

// A simple TrueType font embedded as /FontFile2, with /Widths measured from the font.
struct TESTSUPPORT_EXPORT TrueTypeFont {
    std::filesystem::path file{}; // empty: latinFontPath()
    std::string baseFont{};       // empty: the font's PostScript name
    SimpleEncoding encoding = SimpleEncoding::WinAnsi;
    std::string differences{};
    int firstChar = 32, lastChar = 255;
    // Embed only the glyphs of codes firstChar..lastChar (glyph ids unchanged).
    bool subset = true;
    ToUnicodeMap toUnicode{};
    std::string extra{};
};

// A simple font that names a font without embedding it: descriptor only.
struct TESTSUPPORT_EXPORT NonEmbeddedFont {
    std::string subtype = "TrueType"; // or "Type1"
    std::string baseFont = "Arial";
    SimpleEncoding encoding = SimpleEncoding::WinAnsi;
    std::string differences{};
    int firstChar = 32;
    std::vector<double> widths{}; // empty: 500 for every code from firstChar to 126
    int flags = 32;               // /Flags of the descriptor (32: non-symbolic)
    ToUnicodeMap toUnicode{};
    std::string extra{};
};

// A Type0 font with a CIDFontType2 descendant.
struct TESTSUPPORT_EXPORT CidFont {
    std::filesystem::path file{}; // empty: japaneseFontPath()
    bool embed = true;            // false: descriptor only, no /FontFile2 (file is not read)
    // Embed only glyph 0 and the CIDs named in widths and toUnicode (glyph ids unchanged);
    // with both empty the whole font is embedded.
    bool subset = true;
    // CMap name: "Identity-H", "Identity-V" or a predefined one ("UniJIS-UCS2-H", "90ms-RKSJ-H"...).
    std::string encoding = "Identity-H";
    std::string baseFont{}; // empty: the font's PostScript name, or "IPAGothic" when not embedded
    // /CIDSystemInfo; empty ordering: "Identity" for Identity-H/V, "Japan1" otherwise.
    std::string ordering{};
    int supplement = -1;                      // -1: 0 for Identity, 6 for Japan1
    double defaultWidth = 1000;               // /DW
    std::map<std::uint32_t, double> widths{}; // /W, CID -> width (EncodedText::widths fits here)
    std::string rawW{};                       // raw /W array, replaces widths
    std::string rawW2{};                      // raw /W2 array for vertical writing
    ToUnicodeMap toUnicode{};                 // empty: no /ToUnicode (EncodedText::toUnicode fits)
    std::string extra{};                      // raw dictionary merged into the Type0 dictionary
    std::string descendantExtra{};            // ... and into the CIDFont dictionary
};

struct TESTSUPPORT_EXPORT Type3Glyph {
    std::uint8_t code = 'A';
    std::string name = "A";
    double width = 1000; // in glyph space
    std::string proc{};  // glyph procedure; empty: "<width> 0 0 0 750 750 d1 0 0 750 750 re f"
};

struct TESTSUPPORT_EXPORT Type3Font {
    std::vector<Type3Glyph> glyphs = {Type3Glyph{}};
    std::array<double, 6> fontMatrix = {0.001, 0, 0, 0.001, 0, 0};
    Rect fontBBox = {0, 0, 1000, 1000};
    std::optional<Resources> resources{};
    ToUnicodeMap toUnicode{};
    std::string extra{};
};

// ---------------------------------------------------------------------------------------------
// Images and forms

enum class ColorSpace {
    DeviceGray,
    DeviceRGB,
    DeviceCMYK
};

struct TESTSUPPORT_EXPORT Image {
    int width = 8, height = 8;
    ColorSpace colorSpace = ColorSpace::DeviceRGB;
    int bitsPerComponent = 8;
    // Raw samples, rows padded to whole bytes. Empty: a generated pattern (patternSamples()).
    std::string samples{};
    // Raw colour space replacing colorSpace, e.g. "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]";
    // samples then have one component.
    std::string rawColorSpace{};
    bool jpeg = false; // encode the samples as DCTDecode (8 bits, gray/RGB/CMYK)
    int jpegQuality = 90;
    bool imageMask = false;     // stencil mask: 1 bit, no colour space
    Ref softMask{};             // /SMask: a DeviceGray image
    Ref stencilMask{};          // /Mask: an imageMask image
    std::string colorKeyMask{}; // /Mask as a raw array, e.g. "[0 10 0 10 0 10]"
    std::string decode{};       // raw /Decode array
    std::string extra{};        // raw dictionary merged into the image dictionary
};

// A deterministic test pattern: rows padded to whole bytes, components interleaved.
TESTSUPPORT_EXPORT std::string patternSamples(int width, int height, int components, int bitsPerComponent);

struct TESTSUPPORT_EXPORT Form {
    std::string content{};
    Rect bbox = {0, 0, 100, 100};
    std::optional<std::array<double, 6>> matrix{};
    // Absent: the document resources, so forms registered with addForm() can invoke each other
    // and themselves by name.
    std::optional<Resources> resources{};
    bool omitResources = false; // write no /Resources at all
    std::string extra{};        // raw dictionary merged into the form dictionary
};

// ---------------------------------------------------------------------------------------------
// Document structure

// An explicit destination: [page view...]. page 0 writes null in place of the page.
struct TESTSUPPORT_EXPORT Dest {
    int page = 1;
    std::string view = "/Fit"; // raw, e.g. "/XYZ 72 720 0", "/FitR 10 20 110 220"
};

struct TESTSUPPORT_EXPORT OutlineItem {
    std::string title{};
    std::optional<Dest> dest{};
    std::string namedDest{};   // /Dest (name), see PdfBuilder::namedDestination()
    bool asGoToAction = false; // write the destination as /A << /S /GoTo /D ... >>
    std::string action{};      // raw /A dictionary, replaces the above
    std::vector<OutlineItem> children{};
    bool open = true;    // sign of /Count
    std::string extra{}; // raw dictionary merged into the item
};

enum class OutlineCycle {
    None,
    NextToFirst, // the last top-level item's /Next points back to the first one
    ChildToRoot, // the first leaf's /First points back to the first top-level item
};

struct TESTSUPPORT_EXPORT Bead {
    int page = 1; // 0: the bead has no /P
    Rect rect = {50, 100, 300, 700};
};

struct TESTSUPPORT_EXPORT Thread {
    std::vector<Bead> beads{};
    std::map<std::string, std::string> info{}; // /I entries, e.g. {"Title", "Chapter 1"}
    // Index that the last bead's /N points to: 0 closes the ring as PDF wants; another index
    // makes a chain that cycles without returning to the first bead.
    std::size_t lastNextTo = 0;
};

struct TESTSUPPORT_EXPORT EmbeddedFile {
    std::string name{};     // key in the /EmbeddedFiles name tree
    std::string fileName{}; // /F and /UF of the attached file's dictionary; empty: name
    std::string data{};
    std::string mimeType{}; // /Subtype of the embedded file stream
    std::string description{};
};

enum class Cipher {
    RC4_40,
    RC4_128,
    AES_128,
    AES_256
};

struct TESTSUPPORT_EXPORT Encryption {
    std::string userPassword{}; // empty: opens without a password (owner password only)
    std::string ownerPassword{};
    Cipher cipher = Cipher::AES_256;
    bool allowPrint = true;
    bool allowHighResPrint = true;
    bool allowModify = true;
    bool allowCopy = true; // extraction of text and graphics
    bool allowAccessibility = true;
    bool allowAnnotate = true;
    bool allowFillForms = true;
    bool allowAssemble = true;
    bool encryptMetadata = true;
};

// ---------------------------------------------------------------------------------------------

class TESTSUPPORT_EXPORT PdfBuilder {
public:
    PdfBuilder();
    ~PdfBuilder();
    PdfBuilder(const PdfBuilder&);
    PdfBuilder& operator=(const PdfBuilder&);
    PdfBuilder(PdfBuilder&&) noexcept;
    PdfBuilder& operator=(PdfBuilder&&) noexcept;

    // Pages. addPage returns the 1-based page number.
    int addPage(Page page);
    int pageCount() const;
    PageTree& pageTree();

    // The document resources: used by pages and forms that have none of their own.
    Resources& resources();

    // Objects. Each returns a Ref usable in any Resources or, through objRef(), in raw text.
    // `into` defines an object reserved earlier with newRef() (for cycles between objects).
    Ref newRef();
    Ref font(const StandardFont& request, Ref into = {});
    Ref font(const TrueTypeFont& request, Ref into = {});
    Ref font(const NonEmbeddedFont& request, Ref into = {});
    Ref font(const CidFont& request, Ref into = {});
    Ref font(const Type3Font& request, Ref into = {});
    Ref image(const Image& request, Ref into = {});
    Ref form(const Form& request, Ref into = {});
    Ref object(std::string rawText, Ref into = {}); // any object; dictionaries may be fonts
    Ref stream(std::string rawDictionary, std::string data, Ref into = {});

    // Make an object and list it in the document resources under name.
    template <class FontRequest>
    Ref addFont(std::string name, const FontRequest& request) {
        Ref r = font(request);
        resources().font(std::move(name), r);
        return r;
    }
    Ref addImage(std::string name, const Image& request);
    Ref addForm(std::string name, const Form& request);

    // Document structure.
    PdfBuilder& outlines(std::vector<OutlineItem> items, OutlineCycle cycle = OutlineCycle::None);
    // Named destination in the /Names /Dests tree, or in the catalog's /Dests dictionary.
    PdfBuilder& namedDestination(std::string name, Dest dest, bool inCatalogDests = false);
    PdfBuilder& thread(Thread thread);
    PdfBuilder& embeddedFile(EmbeddedFile file);
    // Above 0: the /EmbeddedFiles tree is split into /Kids leaves of this many names.
    PdfBuilder& embeddedFilesPerLeaf(int names);
    // Document information: text values, UTF-16BE when not plain ASCII. Dates as given
    // ("D:20240102030405+09'00'").
    PdfBuilder& info(std::string key, std::string value);
    PdfBuilder& infoRaw(std::string key, std::string rawValue); // e.g. ("Trapped", "/True")
    PdfBuilder& xmpMetadata(std::string xml);
    // Raw catalog entry, e.g. ("MarkInfo", "<< /Marked true >>"), ("StructTreeRoot", "<<...>>").
    PdfBuilder& catalog(std::string key, std::string rawValue);

    // Output options.
    PdfBuilder& version(std::string version); // "1.3" ... "1.7", "2.0"; default "1.7"
    PdfBuilder& compress(bool on);            // Flate streams (default on)
    PdfBuilder& objectStreams(bool on);       // object and cross-reference streams (default off)
    PdfBuilder& encrypt(Encryption encryption);
    // Called with the finished document just before it is written, for anything else.
    PdfBuilder& onBuild(std::function<void(QPDF&)> hook);

    // Output.
    std::string bytes() const;
    std::filesystem::path write(const std::filesystem::path& file) const;
    std::filesystem::path write(const TempDir& dir, std::string_view fileName) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_{};
};

} // namespace testsupport
