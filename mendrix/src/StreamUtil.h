// Small helpers on streams shared by several rules.
#pragma once

#include <string>
#include <string_view>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFFixUpNS {

// The stream's /Filter is /LZWDecode or an array that holds it.
bool hasLZWFilter(const QXPDFNS::QXPDFObject& stream);
// Stores under owner[key] a new indirect stream of the old one's decoded data, without
// /Filter and with every other entry of the old dictionary (its /DecodeParms included). False,
// and nothing changed, when the data cannot be decoded.
bool replaceWithoutFilter(QXPDFNS::QXPDF& document, QXPDFNS::QXPDFObject& owner, const std::string& key,
                          const QXPDFNS::QXPDFObject& stream);

// A new indirect stream of the document holding the bytes (unfiltered); null on failure.
QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> newStream(QXPDFNS::QXPDF& document, const std::string& data);
// The bytes Flate-compressed (zlib format, as /FlateDecode reads them).
std::string flateCompress(std::string_view data);
// Re-stores an image stream's data without the filters a level forbids: the general filters
// (LZW among them) are undone and the samples Flate-compressed; data the PDF layer leaves
// encoded (JPEG, JPEG 2000, JBIG2, CCITT) keeps only its own filter and parameters. Every other
// entry of the dictionary (/SMask, /Mask, /Decode, /ColorSpace ...) stays, and the object keeps
// its number, so every use sees the new data. False, and nothing changed, when the data cannot
// be read.
bool reencodeImageStream(QXPDFNS::QXPDFObject& stream);

} // namespace QXPDFFixUpNS
