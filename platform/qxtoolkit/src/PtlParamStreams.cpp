// The file and memory forms of the toolkit's input and output.
#include "qxtoolkit/PtlParam.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include "qxcommon/QXSafeOFStream.h"

namespace QXToolkitNS {

namespace {

// The new position of a seek, or -1 when it falls outside 0..size.
int64_t seekTarget(int64_t offset, int direction, int64_t current, int64_t size) {
    int64_t base = 0;
    switch (direction) {
    case PTL_SEEK_BEGIN: base = 0; break;
    case PTL_SEEK_CURRENT: base = current; break;
    case PTL_SEEK_END: base = size; break;
    default: return -1;
    }
    // The first test compares without adding, so a large offset cannot overflow the sum. Positions
    // past size are left to the callers, which check them. Seeking -30 from the end of 100 bytes
    // gives 70.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0) return -1;
    return base + offset;
}

} // namespace

// ---- file input

struct PtlParamInput::File {
    std::ifstream in;
    int64_t size = 0;
};

PtlParamInput::PtlParamInput() = default;
PtlParamInput::PtlParamInput(const PtlParamString& path) : m_path(path) {}
PtlParamInput::~PtlParamInput() = default;

bool PtlParamInput::open() {
    if (m_path.isEmpty()) return false;
    auto f = std::make_unique<File>();
    f->in.open(m_path.toUTF8(), std::ios::binary);
    if (!f->in) return false;
    f->in.seekg(0, std::ios::end);
    f->size = int64_t(f->in.tellg());
    f->in.seekg(0, std::ios::beg);
    // tellg() gives -1 on failure, which the size test catches. m_file is replaced only after
    // this, once the new stream is measured and back at its start.
    if (f->size < 0 || !f->in) return false;
    m_file = std::move(f);
    return true;
}

bool PtlParamInput::close() {
    m_file.reset();
    return true;
}

int64_t PtlParamInput::read(void* buffer, int64_t length) {
    if (!m_file || !buffer || length <= 0) return -1;
    m_file->in.read(static_cast<char*>(buffer), std::streamsize(length));
    const int64_t got = int64_t(m_file->in.gcount());
    if (m_file->in.bad()) return -1;
    // A read that meets the end sets the fail bit too, and tellg() would then give -1 in a later
    // seek. With 10 bytes left and 16384 asked for, this read returns 10 and the next returns 0.
    if (m_file->in.eof()) m_file->in.clear();
    return got;
}

int64_t PtlParamInput::write(const void*, int64_t) { return -1; }

int64_t PtlParamInput::seekoff(int64_t offset, int direction, int) {
    if (!m_file) return -1;
    const int64_t current = int64_t(m_file->in.tellg());
    const int64_t target = seekTarget(offset, direction, current, m_file->size);
    // The size taken at open is the limit. The end itself is a valid position, where a read
    // returns 0.
    if (target < 0 || target > m_file->size) return -1;
    m_file->in.clear();
    m_file->in.seekg(std::streamoff(target), std::ios::beg);
    return m_file->in ? target : -1;
}

PtlParamString PtlParamInput::getPath() const { return m_path; }

// ---- file output

struct PtlParamOutput::File {
    explicit File(const std::string& path) : out(path) {}
    QXCommonNS::QXSafeOFStream out;
};

PtlParamOutput::PtlParamOutput() = default;
PtlParamOutput::PtlParamOutput(const PtlParamString& path) : m_path(path) {}
PtlParamOutput::~PtlParamOutput() {
    // Only close() commits. An output dropped before that, as when writeDocument throws midway, is
    // discarded.
    if (m_file) m_file->out.discard();
}

bool PtlParamOutput::open() {
    if (m_path.isEmpty()) return false;
    // Opening again gives up what was written since the last open() and not committed.
    if (m_file) m_file->out.discard();
    m_file = std::make_unique<File>(m_path.toUTF8());
    if (!m_file->out.isOpen()) {
        m_file.reset();
        return false;
    }
    return true;
}

bool PtlParamOutput::close() {
    if (!m_file) return false;
    const bool ok = m_file->out.commit();
    // The stream is released whether or not the commit worked, so a second close() returns false.
    m_file.reset();
    return ok;
}

int64_t PtlParamOutput::read(void*, int64_t) { return -1; }

int64_t PtlParamOutput::write(const void* data, int64_t length) {
    if (!m_file || !data || length <= 0) return -1;
    m_file->out.write(static_cast<const char*>(data), std::streamsize(length));
    // The result is the full length or -1, never a partial count; OutputPipeline treats anything
    // but the full length as a failed write.
    return m_file->out ? length : -1;
}

int64_t PtlParamOutput::seekoff(int64_t, int, int) { return -1; }

PtlParamString PtlParamOutput::getPath() const { return m_path; }

// ---- memory

int64_t PtlMemoryInput::read(void* buffer, int64_t length) {
    if (!buffer || length <= 0) return -1;
    const int64_t size = int64_t(m_bytes.size());
    if (m_pos >= size) return 0;
    // The count is cut to what remains: at position 7 of 10 bytes, a request for 5 copies 3.
    const int64_t n = std::min(length, size - m_pos);
    std::memcpy(buffer, m_bytes.data() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

int64_t PtlMemoryInput::seekoff(int64_t offset, int direction, int) {
    const int64_t target = seekTarget(offset, direction, m_pos, int64_t(m_bytes.size()));
    if (target < 0 || target > int64_t(m_bytes.size())) return -1;
    return m_pos = target;
}

int64_t PtlMemoryOutput::write(const void* data, int64_t length) {
    if (!data || length <= 0) return -1;
    try {
        m_bytes.append(static_cast<const char*>(data), size_t(length));
    } catch (const std::exception&) {
        // A failed append leaves the earlier bytes as they were, and running out of memory reaches
        // the caller as -1 instead of an exception.
        return -1;
    }
    return length;
}

} // namespace QXToolkitNS
