// Checks of the file's own bytes that the object library repairs quietly on reading: the
// cross-reference sections, the separators around object headers, stream keywords and lengths,
// hex strings, names, and the size limits of numbers, strings and names. What is found goes
// through the worker's parser listener under the parser's numbers for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace QXPDFFixUpNS {

class QXPDFFixdUpPDF;

// The limits of a level on single tokens.
struct TokenLimits {
    double largestReal;   // magnitude
    size_t longestString; // bytes
    bool namesMustBeUtf8;
};

TokenLimits tokenLimitsOf(const QXPDFFixdUpPDF& worker);

// The whole file as written (objects, cross-reference sections, trailers). Objects are judged
// only where the cross-reference data places them (object number to file offset): others are
// not part of the document.
void scanFileSyntax(QXPDFFixdUpPDF& worker, const std::string& bytes, const std::map<int, int64_t>& objectOffsets);

// The tokens of decoded data holding PDF objects or operators (a content stream, an object
// stream): only the limits on numbers, strings and names.
void scanTokenLimits(QXPDFFixdUpPDF& worker, const std::string& data);

// The limits inside the document's decoded streams: page contents, forms, tiling patterns and
// object streams (numbers, strings, names), and the CIDs of embedded CMaps.
void scanStreamLimits(QXPDFFixdUpPDF& worker);

} // namespace QXPDFFixUpNS
