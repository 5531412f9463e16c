// The metafile being drawn: its record writer, its output file (written beside the target and
// renamed over it when complete) and the points-to-device scale.
#pragma once

#include <memory>
#include <string>

#include <qxcommon/QXSafeOFStream.h>
#include <qxemf/QXEmfWriter.h>

namespace Sorrindel {

class EMFCanvas {
public:
    // A reference device of `dotsPerInch`: dotsPerInch / 72 device units per point.
    explicit EMFCanvas(double dotsPerInch);

    // Opens the output file beside `path`; false with `error` when it cannot be made.
    bool open(const std::string& path, std::string& error);
    // Finishes the metafile and moves it into place; false with `error` when that fails.
    bool close(std::string& error);

    QXEMFNS::QXEmfWriter& writer() { return m_writer; }
    double scale() const { return m_dotsPerInch / kPointsPerInch; }

    // trunc(v × scale), saturated to the 32-bit range (0 for NaN). Worked out as
    // v × dpi / 72 so that whole points on the device grid stay exact.
    int32_t toDevice(double v) const;
    QXEMFNS::QXEmfPoint point(double x, double y) const { return {toDevice(x), toDevice(y)}; }

private:
    static constexpr double kPointsPerInch = 72.0;
    double m_dotsPerInch;
    QXEMFNS::QXEmfWriter m_writer;
    std::unique_ptr<QXCommonNS::QXSafeOFStream> m_file; // dropped unfinished, it leaves nothing behind
};

} // namespace Sorrindel
