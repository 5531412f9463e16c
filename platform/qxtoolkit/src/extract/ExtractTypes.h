// Working records of the text extraction.
#pragma once

#include <string>
#include <vector>

#include "qxtoolkit/KeldTool_ExtractText.h"

namespace QXToolkitNS::extract {

// An axis-aligned box, y up.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    double area() const { return width() > 0 && height() > 0 ? width() * height() : 0.0; }
    double intersectionArea(const Box& o) const;
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    void add(const Box& o);
    static Box around(const QXQuad& q);
};

// Reading directions in view space: the way glyphs advance along a line.
enum Direction : int {
    LeftToRight = 0, // horizontal text
    TopToBottom = 1, // vertical writing: columns follow right to left
    RightToLeft = 2, // text turned half round
    BottomToTop = 3, // text turned a quarter round anticlockwise
};

// A box in a direction's own frame: u grows along a line, w grows towards earlier lines.
struct LineBox {
    double u0 = 0, u1 = 0, w0 = 0, w1 = 0;
    static LineBox of(const Box& viewBox, Direction d);
};

struct Glyph {
    std::u16string text; // the Unicode the glyph stands for, filtered
    QXQuad quad;         // user space
    Box view;            // view space
    Direction direction = LeftToRight;
    double size = 0;     // the em, in view space
    double tracking = 0; // character spacing after the glyph along the line, view space
    int order = 0;       // place in the content
};

struct Line {
    std::vector<int> glyphs; // indices into the glyph list, in reading order along the line
    Direction direction = LeftToRight;
    Box view;
};

} // namespace QXToolkitNS::extract
