/*
 * Lets the PDF toolkit read from and write to standard C++ streams, and loads and saves a document
 * through those adapters. Open reads from the path set earlier and Load from the caller's stream;
 * both close any file input first, apply the stored password and fill m_document, which Save then
 * writes out. The adapters report stream failures as -1 or false, while an exception from the
 * toolkit passes out of Open, Load and Save.
 */
#include "corvane_docsvc/KeldTool.h"

#include <algorithm>

namespace Keld {

namespace {

QXToolkitNS::PtlParamString toParam(const QString& s) {
    return QXToolkitNS::PtlParamString(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}

} // namespace

// Measures the stream by seeking to its end and leaves it there, so a read before a seek returns
// -1. A stream that cannot be measured gets size 0, which makes each read return -1.
inbuf::inbuf(std::istream* stream) : m_stream(stream) {
    if (!m_stream) return;
    try {
        m_stream->seekg(0, std::ios::end);
        const std::streamoff end = m_stream->tellg();
        m_size = end > 0 ? int64_t(end) : 0;
    } catch (const std::exception&) {
        m_size = 0;
    }
    m_stream->clear();
}

int64_t inbuf::read(void* buffer, int64_t length) {
    if (!m_stream || !buffer || length <= 0) return -1;
    try {
        const std::streamoff pos = m_stream->tellg();
        if (pos < 0 || int64_t(pos) >= m_size) return -1;
        // Clamped to what is left: at position 90 of 100, a request for 64 reads 10.
        const int64_t n = std::min(length, m_size - int64_t(pos));
        m_stream->read(static_cast<char*>(buffer), std::streamsize(n));
        const int64_t got = int64_t(m_stream->gcount());
        if (got <= 0) return -1;
        m_stream->clear(m_stream->rdstate() & ~std::ios::eofbit);
        return got;
    } catch (const std::exception&) {
        return -1;
    }
}

int64_t inbuf::seekoff(int64_t offset, int direction, int) {
    if (!m_stream) return -1;
    try {
        // Offset 0 from the current position is a pure query and leaves the stream's state alone.
        if (!(offset == 0 && direction == QXToolkitNS::PTL_SEEK_CURRENT)) {
            std::ios::seekdir dir;
            switch (direction) {
            case QXToolkitNS::PTL_SEEK_BEGIN: dir = std::ios::beg; break;
            case QXToolkitNS::PTL_SEEK_CURRENT: dir = std::ios::cur; break;
            case QXToolkitNS::PTL_SEEK_END: dir = std::ios::end; break;
            default: return int64_t(m_stream->tellg());
            }
            // A failed earlier read would otherwise make seekg do nothing.
            m_stream->clear();
            m_stream->seekg(std::streamoff(offset), dir);
        }
        const std::streamoff pos = m_stream->tellg();
        return pos < 0 ? -1 : int64_t(pos);
    } catch (const std::exception&) {
        return -1;
    }
}

bool outbuf::close() {
    if (!m_stream) return false;
    try {
        m_stream->flush();
    } catch (const std::exception&) {
        return false;
    }
    return bool(*m_stream);
}

int64_t outbuf::write(const void* data, int64_t length) {
    if (!m_stream || !data || length <= 0) return -1;
    try {
        m_stream->write(static_cast<const char*>(data), std::streamsize(length));
    } catch (const std::exception&) {
        return -1;
    }
    // All or nothing: a partial write is reported as -1, not as a count.
    return *m_stream ? length : -1;
}

KeldTool::KeldTool() = default;

KeldTool::~KeldTool() {
    CloseInput();
    m_streamOutput.reset();
    m_streamInput.reset();
}

void KeldTool::SetPath(const QString& path) { m_path = toParam(path); }

// Takes effect at the next Open or Load, which hand the password over before loading.
void KeldTool::SetPassword(const QString& password) { m_password = toParam(password); }

void KeldTool::CloseInput() {
    if (m_fileInput) {
        m_fileInput->close();
        m_fileInput.reset();
    }
    m_loaded = false;
}

void KeldTool::Open() {
    CloseInput();
    m_fileInput = std::make_unique<QXToolkitNS::PtlParamInput>(m_path);
    auto document = std::make_shared<QXToolkitNS::PtlPDFDocument>();
    document->setPassword(m_password);
    document->load(*m_fileInput);
    // Reached only if load did not throw; otherwise m_loaded stays false from CloseInput.
    m_document = std::move(document);
    m_loaded = true;
}

void KeldTool::Load(std::istream& in) {
    CloseInput();
    // The adapter holds a plain pointer to the caller's stream and stays in m_streamInput after
    // this call returns.
    m_streamInput = std::make_unique<inbuf>(&in);
    auto document = std::make_shared<QXToolkitNS::PtlPDFDocument>();
    document->setPassword(m_password);
    document->load(*m_streamInput);
    m_document = std::move(document);
    m_loaded = true;
}

void KeldTool::Save(std::ostream& out) {
    m_streamOutput = std::make_unique<outbuf>(&out);
    m_document->save(*m_streamOutput);
}

} // namespace Keld
