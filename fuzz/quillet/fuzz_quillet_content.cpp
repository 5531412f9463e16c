// Reads the input as a content stream into an editable content, writes it back, removes some
// elements (chosen by the input's first byte) and writes it again. Every write must keep q/Q,
// BT/ET and marked content balanced, and what is written must read back as the same drawing
// operators when it is parsed and written once more.
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFLib.h"
#include "quillet/QXPDFEditContent.h"
#include "QXPDFEditContentImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

void checkBalanced(const std::string& text) {
    QXPtr<QXPDFContent> c(new QXPDFContent(text, nullptr));
    int q = 0, marks = 0;
    bool inText = false;
    while (auto op = c->nextOperator(OC_All)) {
        switch (op->getOperatorEnum()) {
        case QXPDFNameEnum::q: ++q; break;
        case QXPDFNameEnum::Q:
            if (--q < 0) std::abort();
            break;
        case QXPDFNameEnum::BT:
            if (inText) std::abort();
            inText = true;
            break;
        case QXPDFNameEnum::ET:
            if (!inText) std::abort();
            inText = false;
            break;
        case QXPDFNameEnum::BDC:
        case QXPDFNameEnum::BMC: ++marks; break;
        case QXPDFNameEnum::EMC:
            if (--marks < 0) std::abort();
            break;
        default: break;
        }
    }
    if (q != 0 || marks != 0 || inText)
        std::abort();
}

// Numbers at six significant digits: the reader's numbers beyond double precision need not come
// back bit for bit, and that is not what is checked here.
std::string roundedNumbers(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == '-' || text[j] == '+'))
            ++j;
        if (j == i) {
            out += text[i++];
            continue;
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", std::strtod(text.substr(i, j - i).c_str(), nullptr));
        out += buffer;
        i = j;
    }
    return out;
}

// The drawing operators of a stream, inline images as the samples they draw.
std::vector<std::string> drawing(const std::string& text) {
    const uint32_t drawn = OC_PathPainting | OC_TextShowing | OC_XObjectImage | OC_XObjectForm | OC_XObjectPS |
                           OC_Shading | OC_InlineImage;
    std::vector<std::string> out;
    QXPtr<QXPDFContent> c(new QXPDFContent(text, nullptr));
    while (auto op = c->nextOperator(OC_All)) {
        if (!op->isCategory(drawn))
            continue;
        if (op->getOperatorEnum() != QXPDFNameEnum::ID) {
            out.push_back(roundedNumbers(op->serialize()));
            continue;
        }
        std::string samples;
        const auto kind = static_cast<QXPDFOperatorInlineImageData*>(op.get())->getImage()->getResultStream(samples);
        out.push_back("ID " + std::to_string(int(kind)) + " " + samples);
    }
    return out;
}

QXPtr<QXPDFEditNS::QXPDFEditContent> parsed(std::string text) {
    QXPtr<QXPDFContent> in(new QXPDFContent(std::move(text), nullptr));
    QXPtr<QXPDFEditNS::QXPDFEditContent> content(new QXPDFEditNS::QXPDFEditContent(in));
    content->getImpl()->kind = QXPDFEditNS::QXPDFEditContentImpl::KindPage;
    if (!content->getImpl()->parse(0xFFFFFFFFu))
        return nullptr;
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t skip = size > 0 ? 1 : 0;
    const uint8_t removals = size > 0 ? data[0] : 0;
    auto content = parsed(std::string(reinterpret_cast<const char*>(data + skip), size - skip));
    if (!content)
        return 0;
    const std::string once = content->createQXPDFContent()->getAppendedContent();
    checkBalanced(once);
    if (auto again = parsed(once)) {
        const std::string twice = again->createQXPDFContent()->getAppendedContent();
        if (drawing(twice) != drawing(once))
            std::abort();
    }
    for (int i = 0; i < (removals & 7) && content->getElementCount() > 0; ++i)
        content->removeElement((removals >> 3) % content->getElementCount(), (removals & 0x80) ? 0x4 : 0);
    checkBalanced(content->createQXPDFContent()->getAppendedContent());
    return 0;
}
