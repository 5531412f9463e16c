// Font dictionaries: standard 14, embedded TrueType, non-embedded, Type0/CID and Type 3.
#pragma once

#include "BuildContext.h"

namespace testsupport {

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

    BuildContext& context_;
};

}  // namespace testsupport
