#include "InlineImageText.h"

#include <string_view>
#include <vector>

#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFImage.h"

namespace QXPDFEditNS {

using namespace QXPDFNS;

namespace {

// Readers judge a candidate end by this many bytes after it.
constexpr size_t kLookAhead = 64;
// The most zeros added to short samples; an image wanting more is not written.
constexpr size_t kMostFill = size_t(16) << 20;

bool isSpace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool isDelimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

bool plainText(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || isSpace(c); }

const QXPDFOperand* entry(const QXPDFOperand& dictionary, const char* shortKey, const char* longKey) {
    const QXPDFOperand* v = dictionary.find(shortKey);
    return v ? v : dictionary.find(longKey);
}

bool filtered(const QXPDFOperand& dictionary) {
    const QXPDFOperand* filter = entry(dictionary, "F", "Filter");
    return filter && (filter->isName() || (filter->isArray() && !filter->getItems().empty()));
}

int componentsOf(const QXPDFOperatorInlineImageData& image, const QXPDFOperand& space) {
    if (space.isArray())
        return !space.getItems().empty() && (space.getItems()[0].getBytes() == "I" ||
                                             space.getItems()[0].getBytes() == "Indexed")
                   ? 1
                   : 0;
    if (!space.isName())
        return 0;
    const std::string& n = space.getBytes();
    if (n == "G" || n == "DeviceGray" || n == "I" || n == "Indexed")
        return 1;
    if (n == "RGB" || n == "DeviceRGB")
        return 3;
    if (n == "CMYK" || n == "DeviceCMYK")
        return 4;
    if (n == "Pattern")
        return QXPDFColorSpace::device(QXPDFNameEnum::Pattern)->getColorComponentCount();
    // A name of the resources; one the resources lack reads as grey.
    QXCommonNS::QXPtr<QXPDFImage> resolved = image.getImage();
    if (resolved && resolved->getColorSpace())
        return resolved->getColorSpace()->getColorComponentCount();
    return 1;
}

std::string hexOf(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2 + 1);
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    out += '>';
    return out;
}

} // namespace

size_t InlineImageText::sampleSize(const QXPDFOperatorInlineImageData& image) {
    const QXPDFOperand& dictionary = image.getDictionaryOperand();
    if (filtered(dictionary))
        return 0;
    const QXPDFOperand* w = entry(dictionary, "W", "Width");
    const QXPDFOperand* h = entry(dictionary, "H", "Height");
    const QXPDFOperand* bpc = entry(dictionary, "BPC", "BitsPerComponent");
    const QXPDFOperand* mask = entry(dictionary, "IM", "ImageMask");
    const QXPDFOperand* space = entry(dictionary, "CS", "ColorSpace");
    const bool isMask = mask && mask->getBool();
    const long long width = w ? w->getInt() : 0, height = h ? h->getInt() : 0;
    const long long bits = isMask ? 1 : (bpc ? bpc->getInt() : 0);
    const long long components = isMask ? 1 : (space ? componentsOf(image, *space) : 0);
    if (width <= 0 || height <= 0 || bits <= 0 || components <= 0 || width >= (1 << 20) || height >= (1 << 20) ||
        bits > 16)
        return 0;
    return size_t(height) * size_t((width * components * bits + 7) / 8);
}

bool InlineImageText::endLookalikeInside(const std::string& data) {
    // What a reader sees: the data, the end written after it, then white space.
    const std::string text = data + "\nEI" + std::string(kLookAhead, ' ');
    for (size_t p = 0; p + 1 < data.size(); ++p) {
        if (text[p] != 'E' || text[p + 1] != 'I' || (p > 0 && !isSpace(static_cast<unsigned char>(text[p - 1]))))
            continue;
        const auto after = static_cast<unsigned char>(text[p + 2]);
        if (!isSpace(after) && !isDelimiter(after))
            continue;
        bool plain = true;
        for (size_t i = p + 2; i < p + 2 + kLookAhead && plain; ++i)
            plain = plainText(static_cast<unsigned char>(text[i]));
        if (plain)
            return true;
    }
    return false;
}

QXPDFOperand InlineImageText::withHexFilter(const QXPDFOperand& dictionary) {
    std::vector<QXPDFOperand> items;
    bool hasFilter = false;
    const auto& source = dictionary.getItems();
    for (size_t i = 0; i + 1 < source.size(); i += 2) {
        const std::string& key = source[i].getBytes();
        QXPDFOperand value = source[i + 1];
        if (key == "F" || key == "Filter") {
            hasFilter = true;
            std::vector<QXPDFOperand> filters{QXPDFOperand::makeName(std::string_view("AHx"))};
            if (value.isName())
                filters.push_back(value);
            else if (value.isArray())
                filters.insert(filters.end(), value.getItems().begin(), value.getItems().end());
            value = QXPDFOperand::makeArray(std::move(filters));
        } else if (key == "DP" || key == "DecodeParms") {
            std::vector<QXPDFOperand> parameters{QXPDFOperand()};
            if (value.isArray())
                parameters.insert(parameters.end(), value.getItems().begin(), value.getItems().end());
            else
                parameters.push_back(value);
            value = QXPDFOperand::makeArray(std::move(parameters));
        }
        items.push_back(source[i]);
        items.push_back(std::move(value));
    }
    if (!hasFilter) {
        items.push_back(QXPDFOperand::makeName(std::string_view("F")));
        items.push_back(QXPDFOperand::makeName(std::string_view("AHx")));
    }
    return QXPDFOperand::makeDictionary(std::move(items));
}

std::string InlineImageText::of(const QXPDFOperatorInlineImageData& image) {
    QXPDFOperand dictionary = image.getDictionaryOperand();
    std::string data = image.getData();
    bool searched = false;
    if (const size_t size = sampleSize(image)) {
        if (size > data.size() && size - data.size() > kMostFill)
            return std::string();
        data.resize(size, '\0');
    } else {
        searched = true;
        if (endLookalikeInside(data)) {
            dictionary = withHexFilter(dictionary);
            data = hexOf(data);
        }
    }
    QXCommonNS::QXPtr<QXPDFOperatorInlineImageData> written(new QXPDFOperatorInlineImageData(dictionary, data));
    std::string text = "BI " + written->serialize();
    if (searched)
        text += std::string(kLookAhead - 1, ' ');
    return text;
}

} // namespace QXPDFEditNS
