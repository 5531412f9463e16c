// The size texts of page images: "N%", a plain factor, or "Npx".
#pragma once

#include <string>

namespace QXRenderNS {

// The scale the text asks for, given the image's width in pixels at scale 1; 0 when the text
// is not a size text or asks for nothing (an empty text means 1).
double scaleFromSizeText(const std::string& text, double widthAtScaleOne);

} // namespace QXRenderNS
