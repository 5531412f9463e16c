/*
 * Finds the PDF header in the raw bytes and turns its defects into parser errors. scanHeader fills
 * a HeaderInfo from the bytes alone; reportHeaderSyntax reads that struct and passes up to two
 * errors to the worker's onParserError, so the scan has to run first.
 */
#include "RawSyntax.h"

#include <cstring>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

HeaderInfo scanHeader(const std::string& bytes) {
    HeaderInfo h;
    const size_t limit = std::min<size_t>(bytes.size(), 1024);
    size_t at = std::string::npos;
    // The bound keeps the five-byte compare inside the window: 1019 is the last start that can
    // match.
    for (size_t i = 0; i + 5 <= limit; ++i)
        if (std::memcmp(bytes.data() + i, "%PDF-", 5) == 0) {
            at = i;
            break;
        }
    if (at == std::string::npos) return h;
    h.headerOffset = long(at);
    size_t pos = at + 5;
    // substr stops at the end of the bytes, but pos may then lie past it, so each later read tests
    // pos first.
    h.version = bytes.substr(pos, 3);
    pos += 3;
    h.headerLineClean = pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n');
    while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
    // One end of line (CR, LF or CR LF), then the comment.
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    if (pos < bytes.size() && bytes[pos] == '%') {
        int high = 0;
        for (size_t i = pos + 1; i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n'; ++i)
            if (static_cast<unsigned char>(bytes[i]) > 127) ++high;
        h.binaryComment = high >= 4;
    }
    return h;
}

void reportHeaderSyntax(QXPDFFixdUpPDF& worker, const HeaderInfo& header) {
    // With no header the offset is -1 and both flags are false, so both errors are raised.
    if (header.headerOffset != 0 || !header.headerLineClean) {
        QXPDFNS::QXPDFError e;
        e.code = 1134;
        e.message = "file header not at the start of the file";
        e.offset = header.headerOffset;
        QXPDFFixdUpPDF::onParserError(&worker, e);
    }
    if (!header.binaryComment) {
        QXPDFNS::QXPDFError e;
        e.code = 1136;
        e.message = "no comment of binary bytes after the file header";
        e.offset = header.headerOffset;
        QXPDFFixdUpPDF::onParserError(&worker, e);
    }
}

} // namespace QXPDFFixUpNS
