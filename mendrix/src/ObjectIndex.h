// The document's objects as the per-object pass sees them: every indirect object reachable
// from the trailer, in object-number order. Objects no longer referenced (replaced by a
// repair, or left unused in the file) are not part of the document that is written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

class ObjectIndex {
public:
    // Walks the objects reachable from the trailer (bounded in count).
    void rebuild(QPDF& qpdf);
    int getObjectCount() const { return int(m_objects.size()); }
    QPDFObjGen getObjectByIndex(int index) const { return m_objects.at(size_t(index)); }

private:
    std::vector<QPDFObjGen> m_objects;
};

// Byte offsets of the objects stored uncompressed in the file (from the cross-reference data).
std::map<int, int64_t> objectOffsets(QPDF& qpdf);
// Whether an indirect object ("n g obj") starts at that byte offset of the file.
bool objectStartsAt(const std::string& bytes, int64_t offset);

} // namespace QXPDFFixUpNS
