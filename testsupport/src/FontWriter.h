// Font dictionaries: standard 14, embedded TrueType, non-embedded, Type0/CID and Type 3.
#pragma once

#include "BuildContext.h"

namespace testsupport {

class FontFile;

class FontWriter {
public:
    explicit FontWriter(BuildContext& context) : context_(context) {}

    QPDFObjectHandle build(const StandardFont& font);
    QPDFObjectHandle build(const TrueTypeFont& font);
    QPDFObjectHandle build(const NonEmbeddedFont& font);
    QPDFObjectHandle build(const CidFont& font);
    QPDFObjectHandle build(const Type3Font& font);

private:
    QPDFObjectHandle simpleEncoding(SimpleEncoding encoding, const std::string& differences);
    void addToUnicode(QPDFObjectHandle font, const ToUnicodeMap& map, int codeBytes);
    QPDFObjectHandle descriptor(const std::string& fontName, const FontFile* file, int flags);
    void embed(QPDFObjectHandle descriptor, const std::string& program);
    static QPDFObjectHandle cidWidths(const std::map<std::uint32_t, double>& widths);
    // The character a simple-font code stands for, to measure its width in the font file.
    static char32_t unicodeOf(SimpleEncoding encoding, int code);

    BuildContext& context_;
};

} // namespace testsupport
