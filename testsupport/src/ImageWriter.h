// Image XObjects: raw samples or JPEG, with soft masks, stencil and colour-key masks.
#pragma once

#include "BuildContext.h"

namespace testsupport {

class ImageWriter {
public:
    explicit ImageWriter(BuildContext& context) : context_(context) {}
    void write(QPDFObjectHandle stream, const Image& image);

private:
    BuildContext& context_;
};

} // namespace testsupport
