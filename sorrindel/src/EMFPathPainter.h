// Replays walker paths on the canvas and paints them with pens and brushes made from the
// record's graphics state; also turns clipping records into clipping paths.
#pragma once

#include <cstdint>
#include <vector>

#include <pathwen/QXPWRecords.h>

#include "EMFCanvas.h"

namespace Sorrindel {

class EMFPathPainter {
public:
    explicit EMFPathPainter(EMFCanvas& canvas) : m_canvas(canvas) {}

    // Intersects the clipping region with each clipping in order (nonzero or even-odd as the
    // clipping says; other kinds are skipped). The caller brackets this with a saved state.
    void clip(const CQXPW_ClipList& clips);

    // Paints one graphic by its paint type. The record is only read.
    void paint(const CQXPW_Graphic& graphic);

    // Replays `path` into the open path bracket; true when a rectangle thinner than 1 pt was
    // drawn as a line instead.
    bool replay(const std::vector<CQXPW_Operator>& path);

    // The pen of a state: trunc(width × scale), at least 1; dashes as user style entries.
    QXEMFNS::QXEmfPen penFor(double lineWidth, const std::vector<double>& dashes, uint32_t colorRef) const;

private:
    // True when `path` holds a rectangle thinner than 1 pt, which replay draws as a line.
    static bool drawsHairline(const std::vector<CQXPW_Operator>& path);
    void flushCurves();
    uint32_t selectPen(const QXEMFNS::QXEmfPen& pen);
    uint32_t selectBrush(const QXCommonNS::QXColor& color);
    void release(uint32_t object, uint32_t stock);

    EMFCanvas& m_canvas;
    std::vector<QXEMFNS::QXEmfPoint> m_curves; // Bézier points waiting to be written as one record
    QXEMFNS::QXEmfPoint m_position;            // current device position while replaying
};

} // namespace Sorrindel
