/*
 * Opens a PDF from a stream, a memory block or a shared parse, then hands out its pages, objects
 * and fonts and writes it back. The begin functions first close what was open, then set the bytes
 * and the repair setting and pass to open(), which parses them into the document data. When a
 * password is missing the bytes stay, so that setting a password can parse them again. A failed
 * attempt leaves an already open document in place. Closing may return an unchanged document to
 * the shared parse for a later open.
 */
#include "qxpdf/QXPDF.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Pl_OStream.hh>

#include <cstring>
#include <iterator>

#include "PdfUtil.h"
#include "QXPDFDocData.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFParse.h"
#include "qxpdf/QXPDFQPDF.h"
#include "qxpdf/QXPDFWriting.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Overwrites a password copy before it is freed.
void wipe(std::string& s) {
    // Writes through volatile may not be optimised away, as plain writes to memory about to be
    // freed could be. The loop has to run before clear(), which sets the size to 0.
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

} // namespace

// Returns null for success and for codes without a text here, such as QXPDF_ERR_NOT_OPEN, so test
// the result before printing it.
const char* openFailureReason(int result) {
    switch (result) {
    case QXPDF_ERR_READ: return "the file cannot be read";
    case QXPDF_ERR_DAMAGED: return "not a PDF, or damaged beyond repair";
    case QXPDF_ERR_UNSUPPORTED: return "encrypted in a way that is not supported";
    case QXPDF_ERR_TOO_LARGE: return "larger than 2 GiB";
    case QXPDF_ERR_PASSWORD_NEEDED: return "a password is needed (--password)";
    case QXPDF_ERR_PASSWORD_WRONG: return "the password was not accepted";
    default: return nullptr;
    }
}

QXPDF::QXPDF(QXPDFErrorListener listener, void* userData) : m_listener(listener), m_userData(userData) {}

QXPDF::~QXPDF() { close(); }

// The listener is stored for later opens and also passed to the document already open, which has
// its own setting.
void QXPDF::setErrorListener(QXPDFErrorListener listener, void* userData) {
    m_listener = listener;
    m_userData = userData;
    if (m_doc) m_doc->setListener(listener, userData);
}

void QXPDF::setOutputDeviceRGBColorProfile(std::istream* profile) { m_rgbProfile = profile; }
void QXPDF::setInputDeviceCMYKColorProfile(std::istream* profile) { m_cmykProfile = profile; }

// A negative length reads to the end of the stream. Otherwise length is an upper bound: asking for
// 1000 bytes where 600 remain yields 600 and is no error. m_bytes is set only after reading
// succeeds, so after a read failure setPassword() answers QXPDF_ERR_NOT_OPEN.
int QXPDF::begin(std::istream& in, bool repair, long long length, const icu::UnicodeString& password) {
    // Must come before m_repair changes, because close() hands the old document on together with
    // the setting it was parsed with.
    close();
    auto bytes = std::make_shared<std::string>();
    try {
        if (length >= 0) {
            if (static_cast<unsigned long long>(length) > QXPDF_MAX_FILE_SIZE) return m_lastError = QXPDF_ERR_TOO_LARGE;
            bytes->resize(static_cast<size_t>(length));
            in.read(bytes->data(), length);
            bytes->resize(static_cast<size_t>(in.gcount()));
        } else {
            char buf[65536];
            // The last, partial read fails but still delivers bytes, hence the gcount test. 70000
            // bytes arrive as 65536, then 4464 from a failed read, and the next round gets 0 and
            // stops.
            while (in.read(buf, sizeof buf) || in.gcount() > 0) {
                // Tested before appending, so the buffer does not grow past the limit.
                if (bytes->size() + static_cast<size_t>(in.gcount()) > QXPDF_MAX_FILE_SIZE)
                    return m_lastError = QXPDF_ERR_TOO_LARGE;
                bytes->append(buf, static_cast<size_t>(in.gcount()));
            }
        }
    } catch (std::exception&) {
        return m_lastError = QXPDF_ERR_READ;
    }
    // Only bad() counts as an error; reaching the end early sets the eof and fail bits in normal
    // use.
    if (in.bad()) return m_lastError = QXPDF_ERR_READ;
    m_bytes = std::move(bytes);
    m_repair = repair;
    return m_lastError = open(password, false);
}

int QXPDF::beginMemory(const void* data, size_t size, const icu::UnicodeString& password, bool repair) {
    close();
    if (size > QXPDF_MAX_FILE_SIZE) return m_lastError = QXPDF_ERR_TOO_LARGE;
    try {
        // The data is copied, so the caller may free its memory once this returns.
        m_bytes = std::make_shared<std::string>(static_cast<const char*>(data), size);
    } catch (std::exception&) {
        return m_lastError = QXPDF_ERR_READ;
    }
    m_repair = repair;
    return m_lastError = open(password, false);
}

int QXPDF::begin(std::shared_ptr<QXPDFParse> pdf, bool repair) {
    close();
    if (!pdf) return m_lastError = QXPDF_ERR_READ;
    if (pdf->bytes()->size() > QXPDF_MAX_FILE_SIZE) return m_lastError = QXPDF_ERR_TOO_LARGE;
    // Shares the parse's bytes without copying them. They are read before pdf is moved from, and
    // m_parse is set before open(), which asks it for a kept document.
    m_bytes = pdf->bytes();
    m_repair = repair;
    m_parse = std::move(pdf);
    return m_lastError = open(icu::UnicodeString(), false);
}

// Tries to replace doc with a parse of the bytes that spreadObjectStreams returns. With no such
// bytes, an exception or a single warning, doc stays the normal parse, so this step cannot make an
// open fail by a std::exception from parsing.
void QXPDF::readSpread(std::shared_ptr<QXPDFDocData>& doc) {
    std::shared_ptr<const std::string> spread = spreadObjectStreams(doc->qpdf(), *m_bytes, m_spreadMinObjects);
    if (!spread) return;
    // processMemoryFile does not copy its buffer, so the document data is given the new bytes to
    // hold for as long as the QPDF object uses them.
    auto lazy = std::make_shared<QXPDFDocData>(spread, m_listener, m_userData);
    try {
        lazy->qpdf().setAttemptRecovery(m_repair);
        lazy->qpdf().processMemoryFile("input", spread->data(), spread->size());
        if (lazy->qpdf().anyWarnings()) return;
    } catch (std::exception&) {
        return;
    }
    doc = std::move(lazy);
}

// Parses m_bytes afresh on each call, except when a kept document is taken, and assigns m_doc only
// on success. With ownerOnly, a password that opens the file merely as the user password is
// refused.
int QXPDF::open(const icu::UnicodeString& password, bool ownerOnly) {
    if (!m_bytes) return QXPDF_ERR_NOT_OPEN;
    // True until a document has opened or a password was found to be needed. Later calls leave
    // both password flags alone, so m_needsUserPassword stays true after the right password is
    // given.
    const bool first = !m_doc && !m_needsUserPassword;
    if (first && password.isEmpty() && !ownerOnly && m_parse) {
        if (std::shared_ptr<QXPDFDocData> kept = m_parse->take(m_repair)) {
            // The kept document was read under an earlier open, so it needs this object's
            // listener. The password flags remain false, as close() left them.
            kept->setListener(m_listener, m_userData);
            m_doc = std::move(kept);
            return QXPDF_OK;
        }
    }
    std::string pw = toUtf8(password);
    auto doc = std::make_shared<QXPDFDocData>(m_bytes, m_listener, m_userData);
    int result = QXPDF_OK;
    try {
        // Has to precede processMemoryFile, which decides on recovery while it reads the
        // cross-reference data.
        doc->qpdf().setAttemptRecovery(m_repair);
        doc->qpdf().processMemoryFile("input", m_bytes->data(), m_bytes->size(), pw.c_str());
        // QPDF accepts either password when parsing, so the owner match needs its own test.
        if (ownerOnly && !doc->qpdf().ownerPasswordMatched()) {
            result = QXPDF_ERR_PASSWORD_WRONG;
        } else {
            // Before the pages are read: finding them would read the whole stream.
            if (m_spreadLarge) readSpread(doc);
            doc->loadPages();
            // A true result fails the open even though QPDF threw nothing.
            if (doc->drainWarnings()) result = QXPDF_ERR_DAMAGED;
        }
    } catch (QPDFExc& e) {
        // QPDFExc and bad_alloc are caught ahead of std::exception, their base, or their own error
        // codes would be lost. An empty password gives "needed", a non-empty one "wrong".
        if (e.getErrorCode() == qpdf_e_password)
            result = password.isEmpty() ? QXPDF_ERR_PASSWORD_NEEDED : QXPDF_ERR_PASSWORD_WRONG;
        else if (e.getErrorCode() == qpdf_e_unsupported)
            result = QXPDF_ERR_UNSUPPORTED;
        else
            result = QXPDF_ERR_DAMAGED;
    } catch (std::bad_alloc&) {
        result = QXPDF_ERR_TOO_LARGE;
    } catch (std::exception&) {
        result = QXPDF_ERR_DAMAGED;
    }
    // The handlers above set result instead of returning, so the copy is wiped after a failed
    // parse too.
    wipe(pw);
    if (result == QXPDF_ERR_PASSWORD_NEEDED && first) {
        m_needsUserPassword = true;
        m_ownerPasswordSet = true; // cannot be known before the user password is given
    }
    // Returns before m_doc is touched: a wrong password given to an open document leaves that
    // document open.
    if (result != QXPDF_OK) return result;
    if (first) {
        // Opened without a password: an owner password exists when the empty one is not it.
        m_needsUserPassword = false;
        m_ownerPasswordSet = doc->qpdf().isEncrypted() && !doc->qpdf().ownerPasswordMatched();
    }
    m_doc = std::move(doc);
    return QXPDF_OK;
}

// Returns to the unopened state, handing the document to m_parse first when it qualifies. One
// parsed from spread bytes does not, since its bytes are not m_bytes. A second call finds null
// pointers and changes nothing.
void QXPDF::close() {
    // Handed on only when nothing else holds the document: an object handed out could still use it.
    if (m_parse && m_doc && m_doc.use_count() == 1 && !m_doc->changed() && m_doc->readCleanly() &&
        m_doc->bytes() == m_bytes)
        m_parse->give(std::move(m_doc), m_repair);
    m_parse.reset();
    m_doc.reset();
    m_bytes.reset();
    m_needsUserPassword = false;
    m_ownerPasswordSet = false;
}

bool QXPDF::isOpen() const { return m_doc != nullptr; }

// Compares the pointers, not the contents: readSpread gives its document a buffer of its own.
bool QXPDF::isReadSpread() const { return m_doc && m_doc->bytes() != m_bytes; }

// On success m_doc is a new parse, while pages and objects handed out earlier still belong to the
// previous one.
int QXPDF::setPassword(const icu::UnicodeString& password) {
    if (!m_bytes) return m_lastError = QXPDF_ERR_NOT_OPEN;
    int r = open(password, false);
    // Here the caller did supply a password, even if an empty one, so "needed" is reported as
    // "wrong".
    if (r == QXPDF_ERR_PASSWORD_NEEDED) r = QXPDF_ERR_PASSWORD_WRONG;
    return m_lastError = r;
}

int QXPDF::setOwnerPassword(const icu::UnicodeString& password) {
    if (!m_bytes) return m_lastError = QXPDF_ERR_NOT_OPEN;
    int r = open(password, true);
    if (r == QXPDF_ERR_PASSWORD_NEEDED) r = QXPDF_ERR_PASSWORD_WRONG;
    return m_lastError = r;
}

bool QXPDF::isEncrypted() const {
    // Without a document, a file still waiting for its password counts as encrypted.
    if (!m_doc) return m_needsUserPassword;
    try {
        return m_doc->qpdf().isEncrypted();
    } catch (std::exception&) {
        return false;
    }
}

bool QXPDF::hasOwnerPassword() const { return m_ownerPasswordSet; }

bool QXPDF::hasUserPassword() const {
    if (m_needsUserPassword) return true;
    if (!m_doc) return false;
    // Opened with a password the user password was needed; opened without, it was empty.
    return false;
}

QXPDFPasswordMatch QXPDF::getPasswordMatched() const {
    if (!m_doc) return QXPDFPasswordMatch::None;
    try {
        if (!m_doc->qpdf().isEncrypted()) return QXPDFPasswordMatch::None;
        // The owner test comes first, so a password that matches as both is reported as Owner.
        if (m_doc->qpdf().ownerPasswordMatched()) return QXPDFPasswordMatch::Owner;
        if (m_doc->qpdf().userPasswordMatched()) return QXPDFPasswordMatch::User;
    } catch (std::exception&) {
    }
    return QXPDFPasswordMatch::None;
}

bool QXPDF::isContentCopyingAllowed(bool ownerOverrides) const {
    if (!m_doc) return false;
    try {
        int R = 0, P = 0;
        // Fills R and P as well; P is meaningful only when the document is encrypted.
        if (!m_doc->qpdf().isEncrypted(R, P)) return true;
        if (ownerOverrides && m_doc->qpdf().ownerPasswordMatched()) return true;
        // Permission bits are numbered from 1, so bit 5 has the value 16. P = -4 has it set and
        // allows copying; P = -20 has it clear and does not.
        return (P & (1 << 4)) != 0; // bit 5: copy or extract text and graphics
    } catch (std::exception&) {
        return false;
    }
}

// Gives major * 100 + minor: "1.7" becomes 107 and "2.0" becomes 200. The result is 0 for no
// document, unreadable text or a version outside 1.0 to 1.9 and 2.0.
unsigned QXPDF::getPDFVersion() const {
    if (!m_doc) return 0;
    auto parse = [](const std::string& v) -> unsigned {
        // The length is tested first, so the three characters exist when read; what follows them
        // is ignored.
        if (v.size() < 3 || v[1] != '.' || v[0] < '1' || v[0] > '9' || v[2] < '0' || v[2] > '9') return 0;
        return unsigned(v[0] - '0') * 100 + unsigned(v[2] - '0');
    };
    unsigned version = 0;
    try {
        version = parse(m_doc->qpdf().getPDFVersion());
        std::string catalogVersion = util::name(util::get(m_doc->qpdf().getRoot(), "Version"));
        unsigned cv = parse(catalogVersion);
        // The catalog can only raise the version: header 1.4 with catalog 1.7 gives 107, header
        // 1.7 with catalog 1.4 stays 107. If reading the catalog throws, the header's version
        // stands.
        if (cv > version) version = cv;
    } catch (std::exception&) {
    }
    if ((version >= 100 && version <= 109) || version == 200) return version;
    return 0;
}

int QXPDF::getPageCount() const { return m_doc ? static_cast<int>(m_doc->pages().size()) : 0; }

QXPtr<QXPDFPage> QXPDF::getPage(int n) const {
    // Pages count from 1, while the vector counts from 0.
    if (!m_doc || n < 1 || n > getPageCount()) return nullptr;
    return QXPtr<QXPDFPage>(new QXPDFPage(m_doc, m_doc->pages()[size_t(n - 1)], n));
}

int QXPDF::getPageNumber(int objectNumber, int generation) const {
    if (!m_doc) return 0;
    // A negative generation means the page is looked up by object number alone.
    if (generation >= 0) return m_doc->pageNumberOf(QPDFObjGen(objectNumber, generation));
    return m_doc->pageNumberOfObject(objectNumber);
}

QXPtr<QXPDFObject> QXPDF::getTrailer() const {
    if (!m_doc) return nullptr;
    try {
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_doc->qpdf().getTrailer()));
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFObject> QXPDF::getCatalog() const {
    if (!m_doc) return nullptr;
    try {
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_doc->qpdf().getRoot()));
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFObject> QXPDF::getDocumentInfo() const {
    if (!m_doc) return nullptr;
    try {
        QPDFObjectHandle info = util::get(m_doc->qpdf().getTrailer(), "Info");
        if (!info.isDictionary()) return nullptr;
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, info));
    } catch (std::exception&) {
        return nullptr;
    }
}

bool QXPDF::getMetadata(QXPDFBuffer& out) const {
    if (!m_doc) return false;
    try {
        QPDFObjectHandle md = util::get(m_doc->qpdf().getRoot(), "Metadata");
        if (!util::isStream(md)) return false;
        // May return true with data cut short by damage or the size limit, since completeness is
        // not asked for.
        return util::streamData(md, out.bytes(), util::kMaxSmallStreamBytes);
    } catch (std::exception&) {
        return false;
    }
}

QXPtr<QXPDFObject> QXPDF::lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const {
    return dict.getKey(key);
}

QXPtr<QXPDFObject> QXPDF::lookupArray(const QXPDFObject& array, int index) const {
    // An index out of range gives no object, whereas a null element within range gives an object
    // holding null.
    if (index < 0 || index >= util::arraySize(array.getHandle())) return nullptr;
    // The array's own document comes first, as it need not be the one open here; m_doc serves
    // arrays that carry none.
    return QXPtr<QXPDFObject>(new QXPDFObject(array.getDocData() ? array.getDocData() : m_doc,
                                              util::at(array.getHandle(), index)));
}

QXPtr<QXPDFObject> QXPDF::getObjectByObjectID(const QXPDFObjectIdPair& id) const {
    if (!m_doc || id.objectNumber <= 0 || id.generation < 0) return nullptr;
    try {
        QPDFObjectHandle h = m_doc->qpdf().getObjectByID(id.objectNumber, id.generation);
        // QPDF answers an unknown number with a null object, so a missing object and one that is
        // really null both return nullptr.
        if (h.isNull()) return nullptr;
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, h));
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFObject> QXPDF::makeIndirect(const QXPDFObject& object) {
    if (!m_doc) return nullptr;
    try {
        // Marked before the object is made, so close() will not hand this document on even if the
        // next call throws.
        m_doc->markChanged();
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_doc->qpdf().makeIndirectObject(object.getHandle())));
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFFont> QXPDF::getFont(const QXPDFObject& fontDict, const QXPDFName& resourceName) const {
    if (!m_doc || !util::isDict(fontDict.getHandle())) return nullptr;
    try {
        return m_doc->font(fontDict.getHandle(), resourceName.getText());
    } catch (std::exception&) {
        return nullptr;
    }
}

int QXPDF::output(std::ostream& out) {
    if (!m_doc) return m_lastError = QXPDF_ERR_NOT_OPEN;
    try {
        // Works on the trailer of the open document itself, so it has to run before the writer is
        // set up.
        prepareTrailerForWriting(m_doc->qpdf());
        QPDFWriter w(m_doc->qpdf());
        Pl_OStream pipe("output", out);
        w.setOutputPipeline(&pipe);
        w.setPreserveEncryption(true);
        // Documents read from spread bytes get newly generated object streams. For others QPDF's
        // default applies, which keeps the arrangement of the input.
        if (isReadSpread()) w.setObjectStreamMode(qpdf_o_generate);
        w.write();
        // Flushing brings out errors of buffered writes before good() is asked.
        out.flush();
        // Writing resolves objects that were not read before, which can raise new warnings.
        m_doc->drainWarnings();
        return m_lastError = out.good() ? QXPDF_OK : QXPDF_ERR_WRITE;
    } catch (std::exception&) {
        return m_lastError = QXPDF_ERR_WRITE;
    }
}

bool QXPDF::wasRepaired() const { return m_doc && m_doc->warned(); }

// The pointer belongs to the document data: do not keep it past close() or a successful password
// change.
QPDF* qpdfOf(const QXPDF& document) {
    const auto& doc = document.getDocData();
    return doc ? &doc->qpdf() : nullptr;
}

} // namespace QXPDFNS
