/*
 * Chooses an ICU converter name and byte-order mark for an encoding index, then sends UTF-16 text
 * through that converter to a stream that is committed or discarded. The mark, the written text
 * and the final flush all take the same path through Convert, which sets m_failed on the first
 * error. From then on further text is ignored and a commit turns into a discard. m_done marks the
 * end, so neither outcome can follow the other.
 */
#include "EncodedTextFile.h"

#include <cerrno>
#include <filesystem>

#include <QFileInfo>

#include <unicode/ucnv.h>

#include "gleaner/GleanerTypes.h"
#include "qxcommon/QXSafeOFStream.h"

namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kShiftJis = "windows-31j";
constexpr const char* kUtf16Le = "UTF-16LE";
constexpr const char* kUtf16Be = "UTF-16BE";

} // namespace

TextFileEncoding MainFileEncoding(bool html, int encoding) {
    // HTML is UTF-8 without a mark, whatever the index says.
    if (html) return {kUtf8, false};
    switch (encoding) {
    case Tallowin::GleanerEncodingUtf8Bom: return {kUtf8, true};
    case Tallowin::GleanerEncodingShiftJis: return {kShiftJis, false};
    case Tallowin::GleanerEncodingUtf16Le: return {kUtf16Le, true};
    case Tallowin::GleanerEncodingUtf16Be: return {kUtf16Be, true};
    default: return {kUtf8, false};
    }
}

TextFileEncoding CsvFileEncoding(int encoding, int csvEncoding) {
    switch (encoding) {
    case Tallowin::GleanerEncodingUtf8: return {kUtf8, csvEncoding == 0};
    case Tallowin::GleanerEncodingUtf8Bom: return {kUtf8, true};
    case Tallowin::GleanerEncodingShiftJis: return {kShiftJis, false};
    case Tallowin::GleanerEncodingUtf16Le: return {kUtf16Le, true};
    case Tallowin::GleanerEncodingUtf16Be: return {csvEncoding == 1 ? kUtf16Be : kUtf16Le, true};
    default: return {kUtf8, false};
    }
}

CEncodedTextFile::CEncodedTextFile(const QString& path, TextFileEncoding encoding, bool deferSync) : m_path(path) {
    UErrorCode status = U_ZERO_ERROR;
    m_converter = ucnv_open(encoding.converter, &status);
    if (U_FAILURE(status) || !m_converter) {
        // Without a converter no stream is made: m_out stays null, IsOpen() and Good() are false,
        // and m_error stays 0.
        m_converter = nullptr;
        m_failed = true;
        return;
    }
    if (std::string_view(encoding.converter) == kShiftJis) {
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(m_converter, "?", 1, &status);
    }
    // The stream's calls set errno only when they fail: it is read right after the first
    // failure, so that the export can say why.
    errno = 0;
    m_out = std::make_unique<QXCommonNS::QXSafeOFStream>(
        std::filesystem::path(path.toStdU16String()), false,
        deferSync ? QXCommonNS::QXSafeOFStream::Sync::Scratch : QXCommonNS::QXSafeOFStream::Sync::Durable);
    if (!m_out->isOpen()) {
        m_error = QFileInfo(path).isDir() ? EISDIR : errno;
        m_failed = true;
        return;
    }
    if (encoding.bom) {
        static constexpr char16_t kByteOrderMark = u'\uFEFF';
        // The mark is converted like any text, so U+FEFF comes out as EF BB BF in UTF-8 and as FF
        // FE in UTF-16LE.
        Convert(&kByteOrderMark, &kByteOrderMark + 1, false);
    }
}

CEncodedTextFile::~CEncodedTextFile() {
    Discard();
    if (m_converter) ucnv_close(m_converter);
}

bool CEncodedTextFile::IsOpen() const { return m_out && m_out->isOpen() && !m_done; }

bool CEncodedTextFile::Good() const { return !m_failed && m_out && m_out->good(); }

void CEncodedTextFile::Write(const QString& text) {
    if (m_failed || m_done || text.isEmpty()) return;
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.utf16());
    Convert(begin, begin + text.size(), false);
}

void CEncodedTextFile::Convert(const char16_t* begin, const char16_t* end, bool flush) {
    if (m_failed || !m_converter || !m_out) return;
    char buffer[4096];
    const UChar* source = begin;
    for (;;) {
        char* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter, &target, buffer + sizeof buffer, &source, end, nullptr, flush, &status);
        errno = 0;
        m_out->write(buffer, target - buffer);
        if (!m_out->good()) {
            m_error = errno;
            m_failed = true;
            return;
        }
        // A full buffer is an ICU failure code too, so it is tested before U_FAILURE. source has
        // moved past what was taken and the next pass goes on from there: 3000 kanji of three
        // UTF-8 bytes each need three passes for their 9000 bytes.
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) m_failed = true;
        return;
    }
}

bool CEncodedTextFile::Commit() {
    if (m_done) return false;
    static const char16_t none[1] = {0};
    // An empty range with flush set makes the converter give up what it held back, such as a high
    // surrogate whose other half never came.
    Convert(none, none, true);
    // Set before the outcome is known, so a failed commit cannot be tried again.
    m_done = true;
    if (m_failed || !m_out) {
        if (m_out) m_out->discard();
        return false;
    }
    errno = 0;
    if (m_out->commit()) return true;
    m_error = errno;
    return false;
}

void CEncodedTextFile::Discard() {
    if (m_done) return;
    m_done = true;
    if (m_out) m_out->discard();
}
