/*
 * Sets up the one model host the fuzzers share, with its settings in a temporary folder, and
 * writes input files into that folder.
 */
#include "ModelFuzzHost.h"

#include <cstdio>
#include <cstdlib>

#include <QFile>

namespace CorvaneFuzz {

ModelFuzzHost::ModelFuzzHost() {
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        std::abort();
    }
    m_host = std::make_unique<Tallowin::CGleanerBasicHost>(m_dir.filePath("settings/Corvane.ini"));
    // Only a plain pointer is handed over; m_host keeps ownership.
    Tallowin::SetGleanerHost(m_host.get());
}

bool ModelFuzzHost::writeFile(const QString& name, const uint8_t* data, size_t size) const {
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // QFile::write returns the bytes written or -1, so a short write also counts as failure.
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace CorvaneFuzz
