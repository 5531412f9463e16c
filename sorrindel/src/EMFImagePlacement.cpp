#include "EMFImagePlacement.h"

#include <cmath>
#include <numbers>

namespace Sorrindel {

double EMFImagePlacement::width() const { return std::hypot(acrossX, acrossY); }
double EMFImagePlacement::height() const { return std::hypot(downX, downY); }

std::optional<EMFImagePlacement> placeImage(const CQXPW_Image& image, int rotation) {
    const CQXPW_TransMatrix& m = image.matrix;
    for (double v : {m.a, m.b, m.c, m.d, image.diagX0, image.diagY0, image.diagX1, image.diagY1})
        if (!std::isfinite(v)) return std::nullopt;

    // The matrix maps the unit square to PDF space (y up); page space has y down and is
    // shifted to the target box, so the unit vectors become (a, -b) and (c, -d) and the shift
    // is found from the mapped diagonal: (0,0) is the corner of the diagonal box on the side
    // that (1,1) is not.
    const double ux = m.a, uy = -m.b; // unit x of the image
    const double vx = m.c, vy = -m.d; // unit y of the image (towards its top row)
    const double zeroX = (ux + vx >= 0) ? image.diagX0 : image.diagX1;
    const double zeroY = (uy + vy >= 0) ? image.diagY0 : image.diagY1;

    EMFImagePlacement p;
    p.originX = zeroX + vx; // the top row lies at unit y = 1
    p.originY = zeroY + vy;
    p.acrossX = ux;
    p.acrossY = uy;
    p.downX = -vx;
    p.downY = -vy;
    if (p.width() < 1.0 || p.height() < 1.0) return std::nullopt;
    // Edges (nearly) parallel: the image would be a line.
    const double cross = p.acrossX * p.downY - p.acrossY * p.downX;
    if (std::fabs(cross) < 1e-6 * p.width() * p.height()) return std::nullopt;

    const int turn = rotation % 360;
    if (turn != 0) {
        const double t = turn * std::numbers::pi / 180.0;
        const double c = std::cos(t), s = std::sin(t);
        auto turnVector = [&](double& x, double& y) {
            const double nx = x * c - y * s;
            y = x * s + y * c;
            x = nx;
        };
        // Clockwise on the page, whose y axis points down.
        turnVector(p.acrossX, p.acrossY);
        turnVector(p.downX, p.downY);
        const auto snap = [](double& v) { if (std::fabs(v) < 1e-9) v = 0; };
        for (double* v : {&p.acrossX, &p.acrossY, &p.downX, &p.downY}) snap(*v);
    }
    return p;
}

} // namespace Sorrindel
