// The page tree and the page dictionaries.
#pragma once

#include "BuildContext.h"

namespace testsupport {

class PageWriter {
public:
    explicit PageWriter(BuildContext& context) : context_(context) {}
    void writeAll();

private:
    void writePage(QPDFObjectHandle page, const Page& request, QPDFObjectHandle parent);
    void writeTreeAttributes(QPDFObjectHandle root);

    BuildContext& context_;
};

} // namespace testsupport
