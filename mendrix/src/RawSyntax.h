// Checks of the file's raw bytes that the object parser does not report: the header line and
// the comment of binary bytes after it.
#pragma once

#include <string>

namespace QXPDFFixUpNS {

class QXPDFFixdUpPDF;

struct HeaderInfo {
    long headerOffset = -1;       // where "%PDF-" starts (searched in the first 1024 bytes); -1 none
    std::string version;          // the three characters after "%PDF-"
    bool headerLineClean = false; // "%PDF-n.m" followed directly by the end of the line
    bool binaryComment = false;   // the next line is a comment of at least four bytes above 127
};

HeaderInfo scanHeader(const std::string& bytes);

// Reports what the header scan found through the worker's parser listener: 1134 a header not at
// the start of the file or with more on its line, 1136 no comment of binary bytes after it.
void reportHeaderSyntax(QXPDFFixdUpPDF& worker, const HeaderInfo& header);

} // namespace QXPDFFixUpNS
