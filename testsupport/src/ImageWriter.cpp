#include "ImageWriter.h"

#include <stdexcept>

namespace testsupport {

std::string patternSamples(int width, int height, int components, int bitsPerComponent)
{
    throw std::runtime_error("PdfBuilder: patterns not available yet");
}

void ImageWriter::write(QPDFObjectHandle, const Image&)
{
    throw std::runtime_error("PdfBuilder: images not available yet");
}

}  // namespace testsupport
