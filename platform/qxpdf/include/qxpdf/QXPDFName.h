// PDF names: a byte string plus, for the names this layer knows, a fixed enumeration value.
// Content operators are names too (the operator keyword), so one enumeration covers both.
#pragma once

#include "qxpdf_export.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"

namespace QXPDFNS {

// X(identifier, text). Identifiers equal the text where the text is a valid C++ identifier;
// the others: fStar "f*", BStar "B*", bStar "b*", WStar "W*", TStar "T*", Quote "'",
// DoubleQuote "\"", IdentityH "Identity-H", IdentityV "Identity-V".
// The order is fixed: the enumeration values are part of the interface (image colour spaces
// are handed on as these values). Append new names at the end only.
// clang-format off
#define QXPDF_NAME_LIST(X)                                                                   \
    /* general graphics state */                                                             \
    X(w, "w") X(J, "J") X(j, "j") X(M, "M") X(d, "d") X(ri, "ri") X(i, "i") X(gs, "gs")     \
    /* special graphics state */                                                             \
    X(q, "q") X(Q, "Q") X(cm, "cm")                                                          \
    /* path construction */                                                                  \
    X(m, "m") X(l, "l") X(c, "c") X(v, "v") X(y, "y") X(h, "h") X(re, "re")                 \
    /* path painting */                                                                      \
    X(S, "S") X(s, "s") X(f, "f") X(F, "F") X(fStar, "f*") X(B, "B") X(BStar, "B*")         \
    X(b, "b") X(bStar, "b*") X(n, "n")                                                       \
    /* clipping */                                                                           \
    X(W, "W") X(WStar, "W*")                                                                 \
    /* text objects, state, positioning, showing */                                          \
    X(BT, "BT") X(ET, "ET")                                                                  \
    X(Tc, "Tc") X(Tw, "Tw") X(Tz, "Tz") X(TL, "TL") X(Tf, "Tf") X(Tr, "Tr") X(Ts, "Ts")     \
    X(Td, "Td") X(TD, "TD") X(Tm, "Tm") X(TStar, "T*")                                       \
    X(Tj, "Tj") X(TJ, "TJ") X(Quote, "'") X(DoubleQuote, "\"")                               \
    /* Type 3 glyphs */                                                                      \
    X(d0, "d0") X(d1, "d1")                                                                  \
    /* colour */                                                                             \
    X(CS, "CS") X(cs, "cs") X(SC, "SC") X(SCN, "SCN") X(sc, "sc") X(scn, "scn")             \
    X(G, "G") X(g, "g") X(RG, "RG") X(rg, "rg") X(K, "K") X(k, "k")                         \
    /* shading, inline images, XObjects, marked content, compatibility */                   \
    X(sh, "sh") X(BI, "BI") X(ID, "ID") X(EI, "EI") X(Do, "Do")                              \
    X(MP, "MP") X(DP, "DP") X(BMC, "BMC") X(BDC, "BDC") X(EMC, "EMC") X(BX, "BX") X(EX, "EX") \
    /* colour space families */                                                              \
    X(DeviceGray, "DeviceGray") X(DeviceRGB, "DeviceRGB") X(DeviceCMYK, "DeviceCMYK")        \
    X(CalGray, "CalGray") X(CalRGB, "CalRGB") X(Lab, "Lab") X(ICCBased, "ICCBased")          \
    X(Indexed, "Indexed") X(Pattern, "Pattern") X(Separation, "Separation")                  \
    X(DeviceN, "DeviceN")                                                                    \
    /* inline image abbreviations */                                                         \
    X(BPC, "BPC") X(IM, "IM") X(DecodeAbbrev, "D") X(I, "I") X(H, "H") X(RGB, "RGB")         \
    X(CMYK, "CMYK") X(AHx, "AHx") X(A85, "A85") X(LZW, "LZW") X(Fl, "Fl") X(RL, "RL")        \
    X(CCF, "CCF") X(DCT, "DCT") X(Intent, "Intent") X(L, "L")                                \
    /* filters */                                                                            \
    X(ASCIIHexDecode, "ASCIIHexDecode") X(ASCII85Decode, "ASCII85Decode")                    \
    X(LZWDecode, "LZWDecode") X(FlateDecode, "FlateDecode")                                  \
    X(RunLengthDecode, "RunLengthDecode") X(CCITTFaxDecode, "CCITTFaxDecode")                \
    X(JBIG2Decode, "JBIG2Decode") X(DCTDecode, "DCTDecode") X(JPXDecode, "JPXDecode")        \
    X(Crypt, "Crypt")                                                                        \
    /* common keys and types */                                                              \
    X(Type, "Type") X(Subtype, "Subtype") X(Filter, "Filter") X(DecodeParms, "DecodeParms")  \
    X(Length, "Length") X(Width, "Width") X(Height, "Height")                                \
    X(BitsPerComponent, "BitsPerComponent") X(ColorSpace, "ColorSpace")                      \
    X(ImageMask, "ImageMask") X(Mask, "Mask") X(SMask, "SMask") X(Decode, "Decode")          \
    X(Interpolate, "Interpolate") X(XObject, "XObject") X(Image, "Image") X(Form, "Form")    \
    X(PS, "PS") X(Font, "Font") X(ExtGState, "ExtGState") X(Shading, "Shading")              \
    X(Properties, "Properties") X(ProcSet, "ProcSet") X(Resources, "Resources")              \
    X(BBox, "BBox") X(Matrix, "Matrix") X(Group, "Group")                                    \
    /* fonts */                                                                              \
    X(Type0, "Type0") X(Type1, "Type1") X(MMType1, "MMType1") X(Type3, "Type3")              \
    X(TrueType, "TrueType") X(CIDFontType0, "CIDFontType0") X(CIDFontType2, "CIDFontType2")  \
    X(FontDescriptor, "FontDescriptor") X(Encoding, "Encoding") X(ToUnicode, "ToUnicode")    \
    X(BaseFont, "BaseFont") X(DescendantFonts, "DescendantFonts") X(Widths, "Widths")        \
    X(FirstChar, "FirstChar") X(LastChar, "LastChar") X(Differences, "Differences")          \
    X(BaseEncoding, "BaseEncoding") X(StandardEncoding, "StandardEncoding")                  \
    X(WinAnsiEncoding, "WinAnsiEncoding") X(MacRomanEncoding, "MacRomanEncoding")            \
    X(MacExpertEncoding, "MacExpertEncoding") X(PDFDocEncoding, "PDFDocEncoding")            \
    X(IdentityH, "Identity-H") X(IdentityV, "Identity-V") X(Identity, "Identity")            \
    X(CIDSystemInfo, "CIDSystemInfo") X(DW, "DW") X(DW2, "DW2") X(W2, "W2")                  \
    X(CIDToGIDMap, "CIDToGIDMap") X(FontFile, "FontFile") X(FontFile2, "FontFile2")          \
    X(FontFile3, "FontFile3") X(FontMatrix, "FontMatrix") X(FontBBox, "FontBBox")            \
    X(CharProcs, "CharProcs")                                                                \
    /* ExtGState keys and values */                                                          \
    X(LW, "LW") X(LC, "LC") X(LJ, "LJ") X(ML, "ML") X(RI, "RI") X(OP, "OP") X(op, "op")      \
    X(OPM, "OPM") X(CA, "CA") X(ca, "ca") X(BM, "BM") X(AIS, "AIS") X(TK, "TK") X(FL, "FL")  \
    X(None, "None") X(Normal, "Normal") X(Compatible, "Compatible") X(Multiply, "Multiply")  \
    X(Screen, "Screen") X(Overlay, "Overlay") X(Darken, "Darken") X(Lighten, "Lighten")      \
    X(ColorDodge, "ColorDodge") X(ColorBurn, "ColorBurn") X(HardLight, "HardLight")          \
    X(SoftLight, "SoftLight") X(Difference, "Difference") X(Exclusion, "Exclusion")          \
    X(Hue, "Hue") X(Saturation, "Saturation") X(Color, "Color") X(Luminosity, "Luminosity")  \
    X(AbsoluteColorimetric, "AbsoluteColorimetric")                                          \
    X(RelativeColorimetric, "RelativeColorimetric") X(Perceptual, "Perceptual")              \
    /* marked content, structure, navigation */                                              \
    X(Artifact, "Artifact") X(Pagination, "Pagination") X(ActualText, "ActualText")          \
    X(Alt, "Alt") X(MCID, "MCID") X(Span, "Span") X(OC, "OC")                                \
    X(Catalog, "Catalog") X(Pages, "Pages") X(Page, "Page") X(Kids, "Kids")                  \
    X(Parent, "Parent") X(Count, "Count") X(Contents, "Contents") X(Rotate, "Rotate")        \
    X(MediaBox, "MediaBox") X(CropBox, "CropBox") X(BleedBox, "BleedBox")                    \
    X(TrimBox, "TrimBox") X(ArtBox, "ArtBox") X(Outlines, "Outlines") X(First, "First")      \
    X(Last, "Last") X(Next, "Next") X(Prev, "Prev") X(Title, "Title") X(Dest, "Dest")        \
    X(Dests, "Dests") X(Names, "Names") X(A, "A") X(GoTo, "GoTo")                \
    X(GoToR, "GoToR") X(URI, "URI") X(Launch, "Launch") X(XYZ, "XYZ") X(Fit, "Fit")          \
    X(FitH, "FitH") X(FitV, "FitV") X(FitR, "FitR") X(FitB, "FitB") X(FitBH, "FitBH")        \
    X(FitBV, "FitBV") X(EmbeddedFiles, "EmbeddedFiles") X(EmbeddedFile, "EmbeddedFile")      \
    X(Filespec, "Filespec") X(EF, "EF") X(UF, "UF") X(Info, "Info") X(Metadata, "Metadata")  \
    X(Threads, "Threads") X(Version, "Version")
// clang-format on

enum class QXPDFNameEnum : int32_t {
    Unknown = 0,
#define QXPDF_NAME_ENUM_ENTRY(id, text) id,
    QXPDF_NAME_LIST(QXPDF_NAME_ENUM_ENTRY)
#undef QXPDF_NAME_ENUM_ENTRY
    EnumCount
};

// A PDF name as its decoded bytes (no leading slash, #xx escapes resolved). Names this layer
// knows also carry their QXPDFNameEnum value; every other name has Unknown. The empty name
// ("no name") compares equal to QXPDFNameEnum::Unknown and reports isEmpty().
class QXPDF_EXPORT QXPDFName {
public:
    QXPDFName() = default;
    QXPDFName(QXPDFNameEnum value);
    explicit QXPDFName(std::string_view bytes);
    static QXPDFName fromQXName(const QXCommonNS::QXName& name);

    QXPDFNameEnum getEnum() const { return m_enum; }
    int getValue() const { return static_cast<int>(m_enum); }
    const std::string& getText() const { return m_text; }
    bool isEmpty() const { return m_text.empty(); }

    // The name as text: its bytes read as UTF-8, falling back to Latin-1 for invalid UTF-8.
    icu::UnicodeString toString() const;
    QXCommonNS::QXName toQXName() const;

    bool operator==(const QXPDFName& o) const {
        return m_enum == o.m_enum && (m_enum != QXPDFNameEnum::Unknown || m_text == o.m_text);
    }
    bool operator!=(const QXPDFName& o) const { return !(*this == o); }
    bool operator==(QXPDFNameEnum e) const { return m_enum == e && (e != QXPDFNameEnum::Unknown || m_text.empty()); }
    bool operator!=(QXPDFNameEnum e) const { return !(*this == e); }
    bool operator<(const QXPDFName& o) const { return m_text < o.m_text; }

    // The text of a known name ("" for Unknown and EnumCount).
    static const char* enumText(QXPDFNameEnum value);
    // The enumeration value of a name's bytes (Unknown when the name is not in the table).
    static QXPDFNameEnum lookup(std::string_view bytes);

private:
    QXPDFNameEnum m_enum = QXPDFNameEnum::Unknown;
    std::string m_text;
};

} // namespace QXPDFNS
