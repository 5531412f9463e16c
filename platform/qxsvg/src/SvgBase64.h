// Base64 (RFC 4648, with padding) for data: URIs.
#pragma once

#include <cstddef>
#include <string>

namespace QXSvgNS {

std::string QXSvgBase64(const unsigned char* data, size_t size);

} // namespace QXSvgNS
