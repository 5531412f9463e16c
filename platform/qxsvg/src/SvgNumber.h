// Numbers as SVG attributes and path data hold them.
#pragma once

#include <string>

namespace QXSvgNS {

// v with at most three decimals, trailing zeros dropped, "-0" written as "0"; independent of
// the process locale. v must be finite.
void QXSvgAppendNumber(std::string& out, double v);
std::string QXSvgNumber(double v);

} // namespace QXSvgNS
