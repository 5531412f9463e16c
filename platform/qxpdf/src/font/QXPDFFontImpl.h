// The data behind a QXPDFFont: everything is read from the font dictionary when the font is
// made (encodings, widths, CMaps); only the fallback through the font program and per-code
// results of composite fonts are filled in on demand.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "CMap.h"
#include "FontProgram.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

class QXPDFFontImpl {
public:
    QXPDFFontType type = QXPDFFontType::Unknown;
    QXPDFName subtype;
    std::string baseFont;
    QXPDFName resourceName;
    std::weak_ptr<QXPDFDocData> doc;
    QPDFObjectHandle dict;
    QXCommonNS::QXPtr<QXPDFFontDescriptor> descriptor;
    int std14 = -1;
    bool symbolic = false;
    bool embedded = false;
    bool vertical = false;
    std::string encodingName;
    std::shared_ptr<const CMap> toUnicode;
    QXPDFRect fontBBox;
    QXCommonNS::QXTransMatrix fontMatrix{0.001f, 0, 0, 0.001f, 0, 0};
    float missingWidth = 0.0f;
    QPDFObjectHandle fontFile; // the embedded program (descriptor's), for the fallback

    // Simple fonts.
    int firstChar = 0, lastChar = -1;
    std::array<float, 256> widths{};
    std::array<std::string, 256> glyphNames;
    bool builtinEncoding = false;          // codes go through the program's own encoding
    QPDFObjectHandle charProcs, resources; // Type 3
    // Codes whose glyph names only carry the code itself ("a16" at code 16), in a font whose
    // unknown names are all named so; read as the base encoding's, else Latin-1's, character.
    std::bitset<256> namedByCode;
    const char* const* baseEncoding = nullptr;

    // Type 0 (encoding, Unicode sources) and CID fonts (metrics).
    std::shared_ptr<const CMap> encoding;
    enum class UnicodeCodes {
        None,
        UCS2,
        UTF16,
        UTF8,
        UTF32
    } unicodeCodes = UnicodeCodes::None;
    std::shared_ptr<const std::vector<char32_t>> cidToUnicode;
    std::string registry, ordering;
    int supplement = 0;
    QXCommonNS::QXPtr<QXPDFCIDFont> descendant;
    float defaultWidth = 1000.0f;
    struct WidthRange {
        uint32_t first, last;
        float w;
    };
    struct VerticalRange {
        uint32_t first, last;
        float w1, vx, vy;
    };
    std::vector<WidthRange> cidWidths;      // sorted by first
    std::vector<VerticalRange> cidVertical; // sorted by first
    float dw2vy = 880.0f, dw2w1 = -1000.0f;
    std::vector<uint16_t> cidToGid; // empty: identity
    bool isCIDType2 = false;

    // Lazily filled.
    mutable bool programTried = false;
    mutable std::unique_ptr<FontProgram> program;
    mutable bool programDataRead = false;
    mutable std::string programData;                 // the embedded program's data until the program is opened
    mutable std::array<std::u16string, 256> unicode; // simple fonts, per code once read
    mutable std::bitset<256> unicodeRead;
    mutable std::bitset<256> unicodeGuessed;                           // read from the code itself for want of a name
    mutable std::unordered_map<uint64_t, std::u16string> unicodeCache; // composite fonts
    mutable bool reverseBuilt = false;
    mutable std::unordered_map<char32_t, QXPDFCharCode> reverse;

    // Guards the lazily filled members: a font may be shared by documents read on several threads.
    mutable std::mutex lazyMutex;

    // Reads the embedded program's data now, to open it later if a code needs it.
    void readProgramData() const;
    const FontProgram* fontProgram() const;
    // The Unicode text of a simple font's code (0 to 255), read on first use.
    const std::u16string& simpleUnicode(unsigned c) const;
    float cidWidth(uint32_t cid) const;
    void cidVerticalMetrics(uint32_t cid, float& w1, float& vx, float& vy) const;
    uint32_t cidOf(uint32_t code, int byteCount) const;
    std::u16string codeUnicode(uint32_t code, int byteCount) const;
    void buildReverse() const;
};

} // namespace QXPDFNS
