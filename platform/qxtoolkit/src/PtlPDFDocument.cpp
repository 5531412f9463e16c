#include "qxtoolkit/PtlPDFDocument.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <string>
#include <vector>

#include "PtlDocData.h"
#include "QpdfUtil.h"
#include "SignatureCheck.h"
#include "qxpdf/QXPDFObjectStreams.h"
#include "qxpdf/QXPDFWriting.h"

namespace QXToolkitNS {

namespace {

constexpr size_t kMaxPasswordBytes = 127;
constexpr int64_t kReadChunk = 16384;

void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// The password's UTF-8 bytes, wiped when the holder goes.
struct PasswordBytes {
    explicit PasswordBytes(const PtlParamString& s) : bytes(s.toUTF8()) {}
    ~PasswordBytes() { wipe(bytes); }
    void check() const {
        if (bytes.find('\0') != std::string::npos || bytes.size() > kMaxPasswordBytes)
            throw PtlException(PTL_ERR_PASSWORD_UNUSABLE, "the password cannot be used");
    }
    std::string bytes;
};

std::shared_ptr<const std::string> readAll(PtlParamInput& input) {
    if (!input.open()) throw PtlException(PTL_ERR_OPEN, "the PDF input cannot be opened");
    auto bytes = std::make_shared<std::string>();
    try {
        // The size, where the input knows it, sizes the buffer: the bytes are read straight
        // into it, and only what the input holds is allocated.
        const int64_t size = input.seekoff(0, PTL_SEEK_END, 0);
        if (input.seekoff(0, PTL_SEEK_BEGIN, 0) != 0) throw PtlException(PTL_ERR_READ, "the PDF input cannot be positioned");
        if (size > PTL_MAX_INPUT_SIZE) throw PtlException(PTL_ERR_TOO_LARGE, "the PDF is larger than the toolkit accepts");
        if (size > 0) {
            bytes->resize(size_t(size));
            int64_t got = 0;
            while (got < size) {
                const int64_t n = input.read(bytes->data() + got, size - got);
                if (n <= 0) break;
                got += std::min(n, size - got);
            }
            bytes->resize(size_t(got));
        }
        // Whatever the size did not announce (an input that cannot tell its size, or grew).
        char chunk[kReadChunk];
        for (;;) {
            const int64_t n = input.read(chunk, kReadChunk);
            if (n <= 0) break;
            if (int64_t(bytes->size()) + n > PTL_MAX_INPUT_SIZE)
                throw PtlException(PTL_ERR_TOO_LARGE, "the PDF is larger than the toolkit accepts");
            bytes->append(chunk, size_t(std::min(n, kReadChunk)));
        }
    } catch (const std::bad_alloc&) {
        input.close();
        throw PtlException(PTL_ERR_TOO_LARGE, "out of memory reading the PDF");
    } catch (const std::exception&) {
        input.close();
        throw;
    }
    input.close();
    return bytes;
}

// QPDF's output handed to a toolkit output. QPDF writes a token at a time; the output gets
// them in blocks. flush() hands over the rest: finish() does not, QPDF may call it while
// unwinding, where a failure could not be thrown.
class OutputPipeline : public Pipeline {
public:
    static constexpr size_t kBlock = size_t(64) << 10;

    explicit OutputPipeline(PtlParamOutput& out) : Pipeline("toolkit output", nullptr), m_out(out) {
        m_buffer.reserve(kBlock);
    }
    void write(unsigned char const* data, size_t len) override {
        if (m_buffer.size() + len > kBlock) {
            flush();
            if (len >= kBlock) return pass(data, len);
        }
        m_buffer.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    void flush() {
        pass(reinterpret_cast<const unsigned char*>(m_buffer.data()), m_buffer.size());
        m_buffer.clear();
    }

private:
    void pass(unsigned char const* data, size_t len) {
        while (len > 0) {
            const size_t n = std::min(len, size_t(1) << 30);
            if (m_out.write(data, int64_t(n)) != int64_t(n)) throw PtlException(PTL_ERR_WRITE, "writing the PDF failed");
            data += n;
            len -= n;
        }
    }

    PtlParamOutput& m_out;
    std::string m_buffer;
};

std::unique_ptr<QPDF> newReading() {
    auto qpdf = std::make_unique<QPDF>();
    qpdf->setSuppressWarnings(true);
    qpdf->setAttemptRecovery(true);
    return qpdf;
}

// A file whose objects sit in a very large object stream is read from its spread bytes, each
// object when it is needed; as it is when they cannot be read cleanly.
void readSpread(PtlDocData& doc) {
    std::shared_ptr<const std::string> spread = QXPDFNS::spreadObjectStreams(*doc.qpdf, *doc.bytes);
    if (!spread) return;
    std::unique_ptr<QPDF> qpdf = newReading();
    try {
        qpdf->processMemoryFile("input", spread->data(), spread->size());
    } catch (const std::exception&) {
        return;
    }
    if (qpdf->anyWarnings()) return;
    doc.spread = std::move(spread);
    doc.qpdf = std::move(qpdf);
}

std::unique_ptr<PtlEncrypt> readEncryption(QPDF& pdf) {
    int R = 0, P = 0;
    if (!pdf.isEncrypted(R, P)) return nullptr;
    const std::string filter = qpdfutil::name(qpdfutil::get(qpdfutil::get(pdf.getTrailer(), "/Encrypt"), "/Filter"));
    if (filter != "/Standard") return std::make_unique<PtlEncryptOther>(PtlEncrypt::FilterUnknown);
    // With the owner and the user password equal, the one given matches both.
    const bool distinctOwner = !(pdf.ownerPasswordMatched() && pdf.userPasswordMatched());
    return std::make_unique<PtlEncryptStandard>(distinctOwner, R, unsigned(P));
}

} // namespace

void writeDocument(PtlDocData& doc, PtlParamOutput& output) {
    if (!output.open()) throw PtlException(QXCommonNS::QXErrorCategory::Output, PTL_ERR_OPEN, "the PDF output cannot be opened");
    try {
        QXPDFNS::prepareTrailerForWriting(*doc.qpdf);
        QPDFWriter writer(*doc.qpdf);
        OutputPipeline pipe(output);
        writer.setOutputPipeline(&pipe);
        writer.setPreserveEncryption(doc.loaded);
        // The spread objects go back into object streams (of QPDF's size).
        if (doc.spread) writer.setObjectStreamMode(qpdf_o_generate);
        if (doc.minimumVersion > 0) writer.setMinimumPDFVersion(versionText(doc.minimumVersion));
        writer.write();
        pipe.flush();
    } catch (const PtlException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw PtlException(PTL_ERR_TOO_LARGE, "out of memory writing the PDF");
    } catch (const std::exception&) {
        throw PtlException(PTL_ERR_WRITE, "the PDF cannot be written");
    }
    if (!output.close()) throw PtlException(PTL_ERR_WRITE, "the PDF output cannot be completed");
}

PtlPDFDocument::PtlPDFDocument() : m_doc(PtlDocData::makeEmpty()), m_pages(m_doc) {}

PtlPDFDocument::~PtlPDFDocument() = default;

void PtlPDFDocument::reset() {
    m_doc = PtlDocData::makeEmpty();
    m_pages = PtlPages(m_doc);
    m_encrypt.reset();
}

void PtlPDFDocument::setPassword(const PtlParamString& password) { m_password = password; }

void PtlPDFDocument::load(PtlParamInput& input) {
    // An unusable password is refused before the input is read.
    PasswordBytes(m_password).check();
    load(readAll(input));
}

void PtlPDFDocument::load(std::shared_ptr<const std::string> bytes) {
    PasswordBytes password(m_password);
    password.check();
    if (!bytes) bytes = std::make_shared<const std::string>();

    auto doc = std::make_shared<PtlDocData>();
    doc->bytes = bytes;
    doc->loaded = true;
    try {
        doc->qpdf = newReading();
        doc->qpdf->processMemoryFile("input", bytes->data(), bytes->size(), password.bytes.c_str());
        readSpread(*doc);
        doc->pages();
        doc->minimumVersion = PtlDocProperty(doc).getVersion();
        m_encrypt = readEncryption(*doc->qpdf);
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            if (password.bytes.empty()) throw PtlException(PTL_ERR_PASSWORD_REQUIRED, "the PDF needs a password");
            throw PtlException(PTL_ERR_PASSWORD_INCORRECT, "the password is not correct");
        }
        if (e.getErrorCode() == qpdf_e_unsupported) throw PtlException(PTL_ERR_UNSUPPORTED, "the PDF uses an unsupported feature");
        throw PtlException(PTL_ERR_DAMAGED, "the PDF cannot be read");
    } catch (const PtlException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw PtlException(PTL_ERR_TOO_LARGE, "out of memory reading the PDF");
    } catch (const std::exception&) {
        throw PtlException(PTL_ERR_DAMAGED, "the PDF cannot be read");
    }
    m_doc = std::move(doc);
    m_pages = PtlPages(m_doc);
}

std::shared_ptr<const std::string> PtlPDFDocument::getLoadedBytes() const { return m_doc->bytes; }

void PtlPDFDocument::save(PtlParamOutput& output) { writeDocument(*m_doc, output); }

bool PtlPDFDocument::isEncrypted() const { return m_encrypt != nullptr; }

const PtlEncrypt* PtlPDFDocument::getEncrypt() const { return m_encrypt.get(); }

bool PtlPDFDocument::hasOwnerAuthority() const {
    if (!m_encrypt) return true;
    try {
        return m_doc->qpdf->ownerPasswordMatched();
    } catch (const std::exception&) {
        return false;
    }
}

bool PtlPDFDocument::isDigitallySigned() const {
    try {
        return m_doc->loaded && QXToolkitNS::isDigitallySigned(*m_doc->qpdf);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// False when the bytes hold no "%PDF-M.m" where readers look for it: QPDF then reads the
// file as PDF 1.2, which its header does not say.
bool hasVersionHeader(const std::string* bytes) {
    if (!bytes) return true;
    const size_t at = bytes->substr(0, 1024).find("%PDF-");
    return at != std::string::npos && versionCode(bytes->substr(at + 5, 3)) > 0;
}

} // namespace

int PtlDocProperty::getVersion() const {
    try {
        const int header = hasVersionHeader(m_doc->bytes.get()) ? versionCode(m_doc->qpdf->getPDFVersion()) : 0;
        const std::string catalog = qpdfutil::name(qpdfutil::get(m_doc->qpdf->getRoot(), "/Version"));
        const int fromCatalog = catalog.size() > 1 ? versionCode(catalog.substr(1)) : 0;
        return std::max({header, fromCatalog, m_doc->minimumVersion});
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace QXToolkitNS
