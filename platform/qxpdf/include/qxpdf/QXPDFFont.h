// Fonts of a document: shown bytes to character codes, codes to Unicode, glyph widths and the
// font descriptor. A document makes one QXPDFFont per font dictionary and keeps it, so parsed
// encodings and CMaps are built once; the predefined CMaps and CID-to-Unicode tables of
// poppler-data (/usr/share/poppler) are loaded once per process and name.
//
// Text mapping order for every font: the /ToUnicode CMap; then, for simple fonts, the encoding
// (base encoding, /Differences, glyph names through the Adobe Glyph List and uniXXXX/uXXXX
// names, the built-in encodings of Symbol and ZapfDingbats, the font program's own cmap or
// glyph names for embedded symbolic fonts); for Type 0 fonts, a predefined Unicode CMap
// (UniJIS-UCS2-H ...) read backwards, else the CID through the character collection's
// CID-to-Unicode table (vertical presentation forms such as U+FE11 read as the ordinary
// punctuation), else (Identity with an embedded TrueType program) the program's cmap. A
// /ToUnicode given as the name Identity-H or Identity-V means the codes are UCS-2.
// Last, names that only carry their code ("a16" at 16) read as it; a code still unmapped is U+FFFF.
#pragma once

#include "qxpdf_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFNS {

class QXPDFFontImpl;

enum class QXPDFFontType : int {
    Unknown = 0,
    Type1 = 1,
    MMType1 = 2,
    TrueType = 3,
    Type3 = 4,
    Type0 = 5,
    CIDFontType0 = 6,
    CIDFontType2 = 7,
};

// One character code of shown bytes: its value and the number of bytes it took.
struct QXPDF_EXPORT QXPDFCharCode {
    uint32_t code = 0;
    int32_t byteCount = 1;
};

// One glyph of shown bytes, in thousandths of text space (unscaled by the font size):
// advance = the glyph's width (horizontal: w0 x 1000; vertical: -w1 x 1000, so positive going
// down); spacing = what is added after it: horizontal (Tc + Tw) x 1000 / size minus the TJ
// adjustment that follows it, vertical the TJ adjustment minus (Tc + Tw) x 1000 / size
// (Tw only after the single-byte code 32). The distance to the next glyph origin in text space
// is (advance + spacing) x size / 1000 (x horizontal scaling in horizontal writing).
struct QXPDF_EXPORT QXPDFGlyphPosition {
    float advance = 0.0f;
    float spacing = 0.0f;
    int32_t byteCount = 1;
    uint32_t code = 0;
};

class QXPDF_EXPORT QXPDFFontDescriptor : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFFontDescriptor, QXCommonNS::QXRCObject, 0x51D00040)
public:
    enum Flags : uint32_t {
        FixedPitch = 1u << 0,
        Serif = 1u << 1,
        Symbolic = 1u << 2,
        Script = 1u << 3,
        Nonsymbolic = 1u << 5,
        Italic = 1u << 6,
        AllCap = 1u << 16,
        SmallCap = 1u << 17,
        ForceBold = 1u << 18,
    };
    // The kind of embedded font program.
    enum FontFileType : int {
        NoFontFile = 0,
        Type1File = 1,
        TrueTypeFile = 2,
        Type1CFile = 3,
        CIDType0CFile = 4,
        OpenTypeFile = 5,
        UnknownFontFile = 6
    };

    QXPDFFontDescriptor() = default;
    explicit QXPDFFontDescriptor(const QXPDFObject& dict);

    const icu::UnicodeString& getFontName() const { return m_fontName; }
    const icu::UnicodeString& getFontFamily() const { return m_fontFamily; }
    uint32_t getFlags() const { return m_flags; }
    int getFontWeight() const { return m_weight; } // 0 when absent
    float getItalicAngle() const { return m_italicAngle; }
    float getAscent() const { return m_ascent; }
    float getDescent() const { return m_descent; }
    float getCapHeight() const { return m_capHeight; }
    float getXHeight() const { return m_xHeight; }
    float getStemV() const { return m_stemV; }
    float getMissingWidth() const { return m_missingWidth; }
    const QXPDFRect& getFontBBox() const { return m_bbox; }
    bool isSymbolic() const { return (m_flags & Symbolic) != 0; }
    bool isFixedPitch() const { return (m_flags & FixedPitch) != 0; }
    bool isSerif() const { return (m_flags & Serif) != 0; }
    bool isItalic() const { return (m_flags & Italic) != 0; }
    // The embedded font program (a stream), null when not embedded or the document is closed.
    QXCommonNS::QXPtr<QXPDFObject> getFontFile() const;
    FontFileType getFontFileType() const { return m_fontFileType; }
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const;
    // The font program's decoded data (bounded); false when none.
    bool getFontFileData(std::string& out) const;

    // Used for the standard 14 fonts, which have no descriptor in the file.
    void setMetrics(uint32_t flags, float italicAngle, float ascent, float descent, const QXPDFRect& bbox,
                    int weight, const icu::UnicodeString& fontName, const icu::UnicodeString& family);

private:
    icu::UnicodeString m_fontName, m_fontFamily;
    uint32_t m_flags = 0;
    int m_weight = 0;
    float m_italicAngle = 0, m_ascent = 0, m_descent = 0, m_capHeight = 0, m_xHeight = 0, m_stemV = 0;
    float m_missingWidth = 0;
    QXPDFRect m_bbox;
    FontFileType m_fontFileType = NoFontFile;
    // Handles only: fonts are cached by their document, which must not be kept alive by them.
    std::weak_ptr<QXPDFDocData> m_doc;
    QXPDFHandle m_dictHandle;
    QXPDFHandle m_fontFileHandle;
};

class QXPDF_EXPORT QXPDFFont : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFFont, QXCommonNS::QXRCObject, 0x51D00041)
public:
    ~QXPDFFont() override;

    // Makes the font for a font dictionary (use QXPDF/QXPDFContent, which cache fonts per
    // document; this builds a new one each time). Never null: a damaged dictionary gives a font
    // that maps nothing and has default widths.
    static QXCommonNS::QXPtr<QXPDFFont> create(const QXPDFObject& fontDict, const QXPDFName& resourceName = QXPDFName());

    QXPDFFontType getType() const;
    QXPDFName getSubtype() const;
    // /BaseFont as text (subset prefix kept); for Type 3 fonts /Name when present.
    icu::UnicodeString getBaseFont() const;
    // The font's name without a subset prefix ("ABCDEF+").
    icu::UnicodeString getFontName() const;
    // The resource name under which the font was first met (empty when made from a dictionary).
    const QXPDFName& getResourceName() const;
    // One of the 14 standard names ("Times-Roman" ...) when the font is one of them or a known
    // alias (Arial, TimesNewRoman, CourierNew ... with style suffixes); else empty.
    icu::UnicodeString getStandard14Name() const;
    // "WinAnsiEncoding", "MacRomanEncoding", "StandardEncoding", "Identity-H", "90ms-RKSJ-H",
    // "Custom" for a /Differences encoding without base, "BuiltIn" for the font's own.
    icu::UnicodeString getEncodingName() const;

    bool isVertical() const;
    bool isSymbolic() const;
    bool isEmbedded() const;
    bool isNeedEmbed() const { return !isEmbedded(); }
    bool isMultiByte() const; // Type 0

    // The descriptor (for Type 0 fonts the descendant's); for a standard 14 font without one,
    // a descriptor made from the built-in metrics. May be null for other fonts without one.
    QXCommonNS::QXPtr<QXPDFFontDescriptor> getDescriptor() const;
    QXCommonNS::QXPtr<QXPDFObject> getDictionary() const;
    QXPDFObjectIdPair getObjectId() const;

    // Splits shown bytes into character codes (by the CMap's codespace ranges for Type 0 fonts;
    // one byte per code for simple fonts). Bytes that fit no range make a code of their own.
    void splitCodes(std::string_view bytes, std::vector<QXPDFCharCode>& out) const;
    // Unicode text of shown bytes; countsPerCode gets, per code, the UTF-16 units it gave.
    // False only when there is nothing to map (empty bytes). Unmapped codes give U+FFFF.
    bool getUnicodeString(std::string_view bytes, icu::UnicodeString& out,
                          std::vector<int>* countsPerCode = nullptr) const;
    // The Unicode text of one code (may be empty or several units; U+FFFF when unmapped). For
    // Type 0 fonts the code's length is the shortest codespace range that holds it.
    icu::UnicodeString getCodeUnicode(uint32_t code) const;
    // True when a simple font's code has text only from the code itself: its symbolic program
    // names no character for it, or its glyph name only carries the code ("a16"), and it was read so.
    bool isUnicodeGuessed(uint32_t code) const;
    // The CID of a code (Type 0 fonts, length as above); the code itself for simple fonts.
    uint32_t getCID(uint32_t code) const;

    // Horizontal width of a code in thousandths of text space (Type 3 widths go through the
    // FontMatrix).
    float getGlyphWidth(uint32_t code) const;
    // Vertical metrics of a code in thousandths: w1y (negative, down) and the position vector.
    void getVerticalMetrics(uint32_t code, float& w1, float& vx, float& vy) const;
    // /MissingWidth of the descriptor (simple fonts) or /DW (Type 0); thousandths.
    float getMissingWidth() const;

    // Glyph records for shown bytes (see QXPDFGlyphPosition), appended to `out`; returns the
    // total advance plus spacing in thousandths of text space.
    float makeGlyphPosition(std::string_view bytes, float fontSize, float charSpacing, float wordSpacing,
                            std::vector<QXPDFGlyphPosition>& out) const;

    // Encodes Unicode text as shown bytes of this font (the reverse of the text mapping).
    // False when a character has no code; `bytes` then holds the codes of the others.
    bool makeObjectString(const icu::UnicodeString& text, std::string& bytes) const;

    // Type 3: the FontMatrix; other fonts: [0.001 0 0 0.001 0 0].
    QXCommonNS::QXTransMatrix getFontMatrix() const;
    // /FontBBox of Type 3 fonts or the descriptor's; empty when absent.
    QXPDFRect getFontBBox() const;

    // CID fonts and Type 0 fonts: the character collection (empty for simple fonts).
    bool getCIDSystemInfo(icu::UnicodeString& registry, icu::UnicodeString& ordering, int& supplement) const;

    const QXPDFFontImpl& impl() const { return *m_impl; }

protected:
    explicit QXPDFFont(std::unique_ptr<QXPDFFontImpl> impl);
    std::unique_ptr<QXPDFFontImpl> m_impl;
};

// Type 1, MMType1, TrueType and Type 3 fonts.
class QXPDF_EXPORT QXPDFSimpleFont : public QXPDFFont {
    QX_DECLARE_TYPE(QXPDFSimpleFont, QXPDFFont, 0x51D00042)
public:
    explicit QXPDFSimpleFont(std::unique_ptr<QXPDFFontImpl> impl);
    int getFirstChar() const;
    int getLastChar() const;
    // The widths of codes 0 to 255 in thousandths of text space.
    void getWidths(std::vector<float>& out) const;
    // The glyph name the encoding gives a code (empty when none).
    std::string getDifferenceName(uint32_t code) const;
};

class QXPDF_EXPORT QXPDFFontType3 : public QXPDFSimpleFont {
    QX_DECLARE_TYPE(QXPDFFontType3, QXPDFSimpleFont, 0x51D00043)
public:
    explicit QXPDFFontType3(std::unique_ptr<QXPDFFontImpl> impl);
    // The glyph procedure of a code (a stream), null when none.
    QXCommonNS::QXPtr<QXPDFObject> getCharProc(uint32_t code) const;
    QXCommonNS::QXPtr<QXPDFObject> getResources() const;
};

// The descendant of a Type 0 font.
class QXPDF_EXPORT QXPDFCIDFont : public QXPDFFont {
    QX_DECLARE_TYPE(QXPDFCIDFont, QXPDFFont, 0x51D00044)
public:
    explicit QXPDFCIDFont(std::unique_ptr<QXPDFFontImpl> impl);
    float getDefaultWidth() const; // /DW, 1000 by default
};

class QXPDF_EXPORT QXPDFFontType0 : public QXPDFFont {
    QX_DECLARE_TYPE(QXPDFFontType0, QXPDFFont, 0x51D00045)
public:
    explicit QXPDFFontType0(std::unique_ptr<QXPDFFontImpl> impl);
    QXCommonNS::QXPtr<QXPDFCIDFont> getDescendantFont() const;
    // The encoding CMap's name ("Identity-H", "UniJIS-UCS2-H", or the embedded CMap's /CMapName).
    icu::UnicodeString getCMapName() const;
};

} // namespace QXPDFNS
