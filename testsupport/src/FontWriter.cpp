#include "FontWriter.h"

#include <stdexcept>

namespace testsupport {

namespace {

QPDFObjectHandle name(const std::string& n)
{
    return QPDFObjectHandle::newName("/" + n);
}

const char* encodingName(SimpleEncoding e)
{
    switch (e) {
    case SimpleEncoding::WinAnsi: return "WinAnsiEncoding";
    case SimpleEncoding::MacRoman: return "MacRomanEncoding";
    case SimpleEncoding::Standard: return "StandardEncoding";
    case SimpleEncoding::MacExpert: return "MacExpertEncoding";
    case SimpleEncoding::None: break;
    }
    return nullptr;
}

QPDFObjectHandle newFont(const char* subtype, const std::string& baseFont)
{
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", name("Font"));
    font.replaceKey("/Subtype", name(subtype));
    font.replaceKey("/BaseFont", name(baseFont));
    return font;
}

void addWidths(QPDFObjectHandle font, int firstChar, const std::vector<double>& widths)
{
    if (widths.empty())
        return;
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(firstChar));
    font.replaceKey("/LastChar",
                    QPDFObjectHandle::newInteger(firstChar + static_cast<long long>(widths.size()) - 1));
    font.replaceKey("/Widths", BuildContext::numbers(widths));
}

}  // namespace

QPDFObjectHandle FontWriter::simpleEncoding(SimpleEncoding encoding, const std::string& differences)
{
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

void FontWriter::addToUnicode(QPDFObjectHandle font, const ToUnicodeMap& map, int codeBytes)
{
    (void)codeBytes;
    if (!map.empty())
        throw std::runtime_error("PdfBuilder: ToUnicode not available yet");
}

QPDFObjectHandle FontWriter::build(const StandardFont& spec)
{
    QPDFObjectHandle font = newFont("Type1", spec.baseFont);
    QPDFObjectHandle encoding = simpleEncoding(spec.encoding, spec.differences);
    if (!encoding.isNull())
        font.replaceKey("/Encoding", encoding);
    addWidths(font, spec.firstChar, spec.widths);
    addToUnicode(font, spec.toUnicode, 1);
    context_.merge(font, spec.extra, "font dictionary");
    return font;
}

QPDFObjectHandle FontWriter::build(const TrueTypeFont&)
{
    throw std::runtime_error("PdfBuilder: TrueType fonts not available yet");
}

QPDFObjectHandle FontWriter::build(const NonEmbeddedFont&)
{
    throw std::runtime_error("PdfBuilder: non-embedded fonts not available yet");
}

QPDFObjectHandle FontWriter::build(const CidFont&)
{
    throw std::runtime_error("PdfBuilder: CID fonts not available yet");
}

QPDFObjectHandle FontWriter::build(const Type3Font&)
{
    throw std::runtime_error("PdfBuilder: Type 3 fonts not available yet");
}

}  // namespace testsupport
