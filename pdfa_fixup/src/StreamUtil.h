// Small helpers on streams shared by several rules.
#pragma once

#include <string>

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

} // namespace QXPDFFixUpNS
