/*
 * Collects EMF records in memory and writes them to the output file in one go when closed. Until
 * then the file object only holds the place for the result.
 */
#include "EMFCanvas.h"

namespace Sorrindel {

namespace {
// The reference device's surface; figures may lie beyond it, it only fixes the units.
constexpr double kSurfaceMm = 508.0;
} // namespace

EMFCanvas::EMFCanvas(double dotsPerInch)
    : m_dotsPerInch(dotsPerInch), m_writer(QXEMFNS::QXEmfDevice::atResolution(dotsPerInch, kSurfaceMm, kSurfaceMm)) {}

// At 960 dpi, 1.5 points give 1440 / 72 = 20 and 1 point gives 13.
int32_t EMFCanvas::toDevice(double v) const { return QXEMFNS::saturatedInt32(v * m_dotsPerInch / kPointsPerInch); }

bool EMFCanvas::open(const std::string& path, std::string& error) {
    m_file = std::make_unique<QXCommonNS::QXSafeOFStream>(path);
    if (m_file->isOpen()) return true;
    // The message is read before the file object that holds it is dropped.
    error = m_file->getErrorMessage();
    m_file.reset();
    return false;
}

bool EMFCanvas::close(std::string& error) {
    if (!m_file) {
        error = "no file is open";
        return false;
    }
    const std::vector<uint8_t> bytes = m_writer.finish();
    m_file->write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const bool written = m_file->commit();
    if (!written) error = m_file->getErrorMessage().empty() ? "cannot write the file" : m_file->getErrorMessage();
    m_file.reset();
    return written;
}

} // namespace Sorrindel
