// Whether a document carries a digital signature.
#pragma once

class QPDF;

namespace QXToolkitNS {

// True when a signature field of the form holds a signature (/FT /Sig with a /V dictionary),
// or the catalog's /Perms holds a /DocMDP signature. Usage-rights signatures (/UR3) alone do
// not count. The field tree is walked with bounded depth and count; a damaged tree reads as far
// as it can.
bool isDigitallySigned(QPDF& pdf);

} // namespace QXToolkitNS
