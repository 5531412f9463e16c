/*
 * Opens a PDF from a path or a stream, keeps the options and passwords for later steps and tests
 * pages by their content. Both opens read the whole input into memory and go on in openBytes,
 * which sets document and source in the shared QXOCRIRISImpl only on success. The page tests need
 * that document: they pass through requireDocument, then guardedPageTest, which fetches the
 * content and runs the test given to it. The user password must be set before the open that needs
 * it.
 */
#include "vistrel/QXOCRIRIS.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "ContentWalk.h"
#include "QXOCRIRISImpl.h"

namespace QXOCRIRISNS {

using QXCommonNS::QXPtr;

// Without a NUL the whole string is taken; with one, the characters a, b, NUL, c give "ab".
icu::UnicodeString untilNul(const std::u16string& text) {
    const size_t end = text.find(u'\0');
    const size_t n = end == std::u16string::npos ? text.size() : end;
    return icu::UnicodeString(text.data(), static_cast<int32_t>(n));
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    untilNul(text).toUTF8String(out);
    return out;
}

namespace {

// Files above this are refused when read whole.
constexpr std::streamoff kMaxSource = std::streamoff(2) << 30;

bool readAll(std::istream& in, std::string& out) {
    out.clear();
    char buffer[1 << 16];
    // The last block is usually short, which makes read fail though bytes arrived, so gcount is
    // asked too: 100000 bytes come as 65536 and then 34464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after the append, so a refused input leaves what was read so far in out.
        if (static_cast<std::streamoff>(out.size()) > kMaxSource) return false;
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // end.
    return !in.bad();
}

} // namespace

QXPDFNS::QXPDF& QXOCRIRISImpl::requireDocument(QXOIRError& error) {
    if (!document || !document->isOpen()) {
        // The code is set on the caller's object as well as thrown, so both carry it. The return
        // below is reached only with an open document.
        error.setErrorCode(OIR_PDF_NULL);
        error.throwError();
    }
    return *document;
}

namespace {

// Opens the bytes as the plug-in's document; errors as the open operations report them.
void openBytes(QXOCRIRISImpl& impl, std::shared_ptr<const std::string> bytes, QXOIRError& error) {
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    // The plug-in reads a few objects of each page and writes through QPDF.
    doc->setSpreadLargeObjectStreams(true);
    int result = doc->beginMemory(bytes->data(), bytes->size());
    if (result == QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED) {
        // The password is tried only when the file asks for one. Failure here throws, while other
        // open failures only set a code and return.
        result = doc->setPassword(impl.userPassword);
        if (result != 0) {
            // Missing or wrong: the document stays closed.
            error.setErrorCode(impl.userPassword.isEmpty() ? OIR_PASSWORD_REQUIRED : OIR_PASSWORD_INCORRECT);
            error.throwError();
        }
    }
    if (result != 0) {
        error.setErrorCode(OIR_OPEN_UNEXPECTED);
        return;
    }
    impl.document = doc;
    // Moving the shared pointer leaves the string where it is, so the address given to beginMemory
    // stays valid while source holds it.
    impl.source = std::move(bytes);
}

} // namespace

QXOCRIRIS::QXOCRIRIS() : m_impl(std::make_unique<QXOCRIRISImpl>()) {}
QXOCRIRIS::~QXOCRIRIS() = default;

void QXOCRIRIS::setPdfPassword(std::u16string& password, QXOIRError&) { m_impl->userPassword = untilNul(password); }
void QXOCRIRIS::setOwnerPassword(std::u16string& password, QXOIRError&) { m_impl->ownerPassword = untilNul(password); }

void QXOCRIRIS::OIR_OpenPdf(std::u16string& path, QXOIRError& error) {
    error.clear();
    if (m_impl->fileOpened) {
        error.setErrorCode(OIR_CANT_CREATE_FSTREAM);
        return;
    }
    const std::string utf8 = toUtf8(path);
    std::ifstream in(utf8, std::ios::binary);
    auto bytes = std::make_shared<std::string>();
    if (!in || !readAll(in, *bytes)) {
        error.setErrorCode(OIR_CANT_CREATE_FSTREAM);
        return;
    }
    // Set once the file has been read: an unreadable path leaves the flag alone and another may be
    // tried, but after this point a further open by path is refused.
    m_impl->fileOpened = true;
    m_impl->sourcePath = utf8;
    openBytes(*m_impl, std::move(bytes), error);
}

void QXOCRIRIS::OIR_OpenPdf(std::istream& stream, QXOIRError& error) {
    error.clear();
    auto bytes = std::make_shared<std::string>();
    if (!readAll(stream, *bytes)) {
        error.setErrorCode(OIR_CANT_CREATE_FSTREAM);
        return;
    }
    openBytes(*m_impl, std::move(bytes), error);
}

void QXOCRIRIS::OIR_SetOCROption(const OCROPT& options, QXOIRError& error) {
    error.clear();
    m_impl->ocrGiven = options;
    // The caller's resolution is replaced: options asking for 600 are stored with 300, in both
    // copies.
    m_impl->ocrGiven.resolution = 300;
    m_impl->ocrInUse = m_impl->ocrGiven;
}

void QXOCRIRIS::OIR_SetPdfOutOption(const PDFOUTOPT& options, QXOIRError& error) {
    error.clear();
    m_impl->output = options;
}

namespace {

// The page's editable content; the page number is checked (1 to the page count).
QXPtr<QXPDFEditNS::QXPDFEditContent> pageContent(QXPDFNS::QXPDF& document, int page,
                                                 QXPtr<QXPDFEditNS::QXPDFEditPage>& edit) {
    // Pages count from 1, so in a document of 5 pages both 0 and 6 are refused, with the number in
    // the message.
    if (page < 1 || page > document.getPageCount())
        throw QXOIRError(OIR_PAGE_NOT_FOUND, 0, icu::UnicodeString::fromUTF8(std::to_string(page)), {}, {}, {});
    QXPtr<QXPDFNS::QXPDFPage> p = document.getPage(page);
    // Handed back through the reference, so that the caller holds the edit page while it works on
    // the content.
    edit = QXPtr<QXPDFEditNS::QXPDFEditPage>(new QXPDFEditNS::QXPDFEditPage(QXPtr<QXPDFNS::QXPDF>(&document), p));
    return edit->getContent(0xFFFFFFFFu);
}

// Runs a page test; every failure inside becomes code 1025, set and thrown.
template <typename Test>
bool guardedPageTest(QXPDFNS::QXPDF& document, int page, QXOIRError& error, Test test) {
    try {
        QXPtr<QXPDFEditNS::QXPDFEditPage> edit;
        QXPtr<QXPDFEditNS::QXPDFEditContent> content = pageContent(document, page, edit);
        // A page without content draws nothing: it passes both tests.
        if (!content) return true;
        return test(*content);
    } catch (const std::exception&) {
        error.setErrorCode(OIR_UNEXPECTED_EXCEPTION);
        // throwError does not return, so this path needs no result.
        error.throwError();
    }
}

} // namespace

bool QXOCRIRISImpl::isImagePage(int page, QXOIRError& error) {
    QXPDFNS::QXPDF& doc = requireDocument(error);
    return guardedPageTest(doc, page, error,
                           [](QXPDFEditNS::QXPDFEditContent& c) { return ContentWalk::isOnlyImageContent(c); });
}

bool QXOCRIRISImpl::isInvisibleTextPage(int page, QXOIRError& error) {
    error.clear();
    QXPDFNS::QXPDF& doc = requireDocument(error);
    return guardedPageTest(doc, page, error,
                           [](QXPDFEditNS::QXPDFEditContent& c) { return ContentWalk::isTextInvisibleContent(c); });
}

bool QXOCRIRISImpl::needsRecognition(int page, QXOIRError& error) {
    error.clear();
    QXPDFNS::QXPDF& doc = requireDocument(error);
    // One parse of the content for both tests.
    return guardedPageTest(doc, page, error, [](QXPDFEditNS::QXPDFEditContent& c) {
        // The second walk runs only when the first test fails.
        return ContentWalk::isOnlyImageContent(c) || ContentWalk::isTextInvisibleContent(c);
    });
}

std::vector<QXPDFNS::QXPDFRect> QXOCRIRISImpl::textRects(int page, QXOIRError& error) {
    error.clear();
    QXPDFNS::QXPDF& doc = requireDocument(error);
    std::vector<QXPDFNS::QXPDFRect> rects;
    // The test serves only to collect: its result is ignored, and true is returned to suit
    // guardedPageTest. A page without content leaves rects empty.
    guardedPageTest(doc, page, error, [&](QXPDFEditNS::QXPDFEditContent& c) {
        ContentWalk::collectTextRects(c, rects);
        return true;
    });
    return rects;
}

bool QXOCRIRIS::OIR_IsImagePage(int page, QXOIRError& error) { return m_impl->isImagePage(page, error); }
bool QXOCRIRIS::OIR_IsInvisibleTextPage(int page, QXOIRError& error) { return m_impl->isInvisibleTextPage(page, error); }

void QXOCRIRIS::OIR_ImagePageAnalyze(OIRProgressFunc progress, QXOIRError& error) { m_impl->analyze(progress, error); }

void QXOCRIRIS::OIR_OutputPdf(std::ostream& out, QXOIRError& error) { m_impl->outputToStream(out, error); }
void QXOCRIRIS::OIR_OutputPdf(QXOIRError& error) { m_impl->outputToPath(error); }

// Negative counts are stored as 0, the field's initial value.
void QXOCRIRIS::setWorkerCount(int workers) { m_impl->workers = workers < 0 ? 0 : workers; }

} // namespace QXOCRIRISNS
