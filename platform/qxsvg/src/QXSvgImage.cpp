/*
 * Identifies image bytes by their leading signature, names the matching MIME type for a data: URI,
 * and judges whether a file name may be linked from a drawing.
 */
#include "qxsvg/QXSvgImage.h"

#include <cstring>

namespace QXSvgNS {

QXSvgImageFormat QXSvgSniffImageFormat(const unsigned char* data, size_t size) {
    if (!data)
        return QXSvgImageFormat::Unknown;
    // The size is tested first, so memcmp does not read past a buffer shorter than the signature.
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return QXSvgImageFormat::PNG;
    if (starts("\xff\xd8\xff", 3))
        return QXSvgImageFormat::JPEG;
    if (starts("BM", 2) && size >= 26)
        return QXSvgImageFormat::BMP;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return QXSvgImageFormat::GIF;
    return QXSvgImageFormat::Unknown;
}

const char* QXSvgImageMimeType(QXSvgImageFormat format) {
    switch (format) {
    case QXSvgImageFormat::PNG: return "image/png";
    case QXSvgImageFormat::JPEG: return "image/jpeg";
    case QXSvgImageFormat::BMP: return "image/bmp";
    case QXSvgImageFormat::GIF: return "image/gif";
    default: return "";
    }
}

bool QXSvgIsSafeLinkName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return false;
    size_t segmentStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // The position after the last character counts as a '/', so the final segment is checked
        // like the others: "a/.." fails on "..", and "a/" fails on an empty segment.
        const char c = i < name.size() ? name[i] : '/';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\' || c == ':')
            return false;
        if (c == '/') {
            const std::string segment = name.substr(segmentStart, i - segmentStart);
            if (segment.empty() || segment == "..")
                return false;
            segmentStart = i + 1;
        }
    }
    return true;
}

} // namespace QXSvgNS
