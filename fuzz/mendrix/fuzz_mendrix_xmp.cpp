// Reads the input as an XMP packet as the metadata rules do. A packet that parses yields its
// properties, and the packet the repairs would write from it parses again to the same ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Metadata.h"

using namespace QXPDFFixUpNS;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    QXCommonNS::QXPtr<QXCommonNS::QXDocument> packet = parsePacket(bytes);
    if (!packet) return 0;
    const QXPDFMetadataInfo info = readMetadataInfo(*packet);
    findRdfRoot(*packet);
    const std::string written = serializePacket(*packet);
    QXCommonNS::QXPtr<QXCommonNS::QXDocument> again = parsePacket(written);
    if (!again) {
        std::fprintf(stderr, "a written packet does not parse:\n%s\n", written.c_str());
        std::abort();
    }
    if (!(readMetadataInfo(*again) == info)) {
        std::fprintf(stderr, "a written packet reads differently:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
