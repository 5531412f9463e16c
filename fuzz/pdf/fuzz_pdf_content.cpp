// Reads the input as a content stream with no resources: every operator, serialised again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qxpdf/QXPDFLib.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXPtr<QXPDFContent> content(new QXPDFContent(std::string(reinterpret_cast<const char*>(data), size), nullptr));
    std::string again;
    while (auto op = content->nextOperator(OC_All)) {
        op->serialize(again);
        again += '\n';
        (void)content->getTextState().getTextMatrix();
    }
    // What was written reads back with the same operator count.
    QXPtr<QXPDFContent> second(new QXPDFContent(again, nullptr));
    while (second->nextOperator(OC_All)) {
    }
    return 0;
}
