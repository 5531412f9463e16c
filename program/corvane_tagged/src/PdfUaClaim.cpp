// The PDF/UA claim of a document's XMP metadata. The structure a tagged copy gets is this
// writer's, not the one the claim was made for, so the copy must not keep it.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include "TaggerState.h"

namespace tagged {

namespace {
const std::string kPdfUaNamespace = "http://www.aiim.org/pdfua/ns/id/";

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t NameEnd(const std::string& text, size_t at) {
    while (at < text.size() && IsNameChar(text[at])) ++at;
    return at;
}

// At text[at] an attribute's "= 'value'" (spaces allowed): the position after its closing
// quote, the value in value; npos when there is none.
size_t QuotedValueEnd(const std::string& text, size_t at, std::string& value) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return std::string::npos;
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::string::npos;
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string::npos) return std::string::npos;
    value = text.substr(at + 1, close - at - 1);
    return close + 1;
}

// The prefixes the packet binds to the PDF/UA identification namespace.
std::vector<std::string> PrefixesOf(const std::string& xmp) {
    std::vector<std::string> prefixes;
    for (size_t at = xmp.find("xmlns:"); at != std::string::npos; at = xmp.find("xmlns:", at + 1)) {
        const size_t start = at + 6, end = NameEnd(xmp, start);
        std::string value;
        if (end > start && QuotedValueEnd(xmp, end, value) != std::string::npos && value == kPdfUaNamespace)
            prefixes.push_back(xmp.substr(start, end - start));
    }
    return prefixes;
}

// Start of the blanks before at.
size_t BlanksBefore(const std::string& text, size_t at) {
    while (at > 0 && IsSpace(text[at - 1])) --at;
    return at;
}

// Removes the properties of one prefix: elements, empty or with text, and attributes.
void RemoveProperties(std::string& xmp, const std::string& prefix) {
    const std::string open = "<" + prefix + ":";
    for (size_t at = xmp.find(open); at != std::string::npos; at = xmp.find(open, at)) {
        const size_t nameEnd = NameEnd(xmp, at + open.size());
        const size_t tagEnd = xmp.find('>', nameEnd);
        if (nameEnd == at + open.size() || tagEnd == std::string::npos) break;
        size_t end = tagEnd + 1;
        if (xmp[tagEnd - 1] != '/') {
            const std::string close = "</" + xmp.substr(at + 1, nameEnd - at - 1);
            const size_t closeAt = xmp.find(close, tagEnd);
            const size_t closeEnd = closeAt == std::string::npos ? closeAt : xmp.find('>', closeAt);
            if (closeEnd == std::string::npos) break;
            end = closeEnd + 1;
        }
        const size_t from = BlanksBefore(xmp, at);
        xmp.erase(from, end - from);
        at = from;
    }
    const std::string attribute = prefix + ":";
    for (size_t at = xmp.find(attribute); at != std::string::npos; at = xmp.find(attribute, at + 1)) {
        if (at == 0 || !IsSpace(xmp[at - 1])) continue;
        const size_t nameEnd = NameEnd(xmp, at + attribute.size());
        std::string value;
        const size_t end = QuotedValueEnd(xmp, nameEnd, value);
        if (nameEnd == at + attribute.size() || end == std::string::npos) continue;
        const size_t from = BlanksBefore(xmp, at);
        xmp.erase(from, end - from);
        at = from;
    }
}
} // namespace

std::string WithoutPdfUaClaim(const std::string& xmp) {
    std::string out = xmp;
    // The namespace binding stays: harmless without its properties.
    for (const std::string& prefix : PrefixesOf(xmp)) RemoveProperties(out, prefix);
    return out;
}

void DropPdfUaClaim(QPDF& pdf) {
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) return;
    std::string xmp;
    try {
        const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_all);
        xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception&) {
        return; // a packet that cannot be read claims nothing anyone reads
    }
    const std::string cleaned = WithoutPdfUaClaim(xmp);
    if (cleaned != xmp)
        metadata.replaceStreamData(cleaned, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

} // namespace tagged
