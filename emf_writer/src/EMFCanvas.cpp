#include "EMFCanvas.h"

namespace Sorrindel {

namespace {
// The reference device's surface; figures may lie beyond it, it only fixes the units.
constexpr double kSurfaceMm = 508.0;
} // namespace

EMFCanvas::EMFCanvas(double dotsPerInch)
    : m_dotsPerInch(dotsPerInch), m_writer(QXEMFNS::QXEmfDevice::atResolution(dotsPerInch, kSurfaceMm, kSurfaceMm)) {}

int32_t EMFCanvas::toDevice(double v) const { return QXEMFNS::saturatedInt32(v * m_dotsPerInch / kPointsPerInch); }

bool EMFCanvas::open(const std::string& path, std::string& error) {
    if (m_file.open(path)) return true;
    error = m_file.error();
    return false;
}

bool EMFCanvas::close(std::string& error) {
    if (m_file.commit(m_writer.finish())) return true;
    error = m_file.error();
    return false;
}

} // namespace Sorrindel
