// The page space of the walker: points, origin at the top-left corner of the page's target
// box, x to the right, y downwards, the page's /Rotate applied. Chooses the target box of a
// page and maps user-space points, boxes and vectors into that space.
#pragma once

#include <qxcommon/QXTransMatrix.h>

#include "pathwen/QXPWRecords.h"

namespace QXPDFNS {
class QXPDFPage;
}

namespace Pathwen {

// An affine matrix in double precision, [a b c d e f] as in PDF: (x, y) -> (a x + c y + e,
// b x + d y + f). Products apply the left factor first.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine from(const QXCommonNS::QXTransMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
    Affine operator*(const Affine& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c,
                c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    double x(double px, double py) const { return a * px + c * py + e; }
    double y(double px, double py) const { return b * px + d * py + f; }
};

struct PagePoint {
    double x = 0, y = 0;
};

// (x0, y0, x1, y1): minimum x, minimum y, maximum x, maximum y.
struct PageBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class PageSpace {
public:
    // Takes effect at the next choose().
    void setTargetBoxType(int type) { m_targetBoxType = type; }
    int targetBoxType() const { return m_targetBoxType; }

    // Reads the page's rotation and boxes and sets the geometry; without a page, every size is 0.
    void choose(const QXPDFNS::QXPDFPage* page);

    // /Rotate brought into 0, 90, 180 or 270 (other values count as 0).
    int rotation() const { return m_rotation; }
    double mediaWidth() const { return m_mediaWidth; }
    double mediaHeight() const { return m_mediaHeight; }
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    double boxLeft() const { return m_boxLeft; }
    double boxTop() const { return m_boxTop; }
    double boxRight() const { return m_boxRight; }
    double boxBottom() const { return m_boxBottom; }
    // The lower-left corner of the media box in user space.
    double originX() const { return m_originX; }
    double originY() const { return m_originY; }

    // User space to rotated page space (still y up, origin at the media box's corner).
    const Affine& rotationMatrix() const { return m_rotationMatrix; }

    // p mapped by M x R into the page space.
    PagePoint mapPoint(const Affine& m, double x, double y) const;
    // The corners (0,0), (1,0), (1,1), (0,1) mapped by mapPoint, as a box.
    PageBox mapUnitBox(const Affine& m) const;
    // The corners (0,0) and (1,1) alone.
    PageBox mapDiagonal(const Affine& m) const;
    // M x R, without the shift to the target box's corner.
    CQXPW_TransMatrix pageMatrix(const Affine& m) const;
    // A size vector (w, h) mapped by the linear part of M x R, y negated for page space.
    PagePoint mapVector(const Affine& m, double w, double h) const;

    // The rotation normalised as above; a value that is not a multiple of 90 gives 0.
    static int normalizeRotation(long long rotate);

private:
    void applyBox(double x0, double y0, double x1, double y1);

    int m_targetBoxType = 0;
    int m_rotation = 0;
    double m_mediaWidth = 0, m_mediaHeight = 0;
    double m_boxLeft = 0, m_boxTop = 0, m_boxRight = 0, m_boxBottom = 0;
    double m_pageWidth = 0, m_pageHeight = 0;
    double m_originX = 0, m_originY = 0;
    Affine m_rotationMatrix;
};

} // namespace Pathwen
