/*
 * Answers the calls of a PDF walk from the state its session holds. Calls look up that state
 * through held() and run on the open document; with none open they give a neutral value such as 0,
 * -1, null or an empty record. A walk opens a document, begins a page, calls LoadContents until it
 * returns QXPW_ContentEnd and fetches the record of each item in between. Records handed out from
 * an open document belong to its state, so closing it or opening another ends them.
 */
#include "pathwen/QXPDFExplorer.h"

#include <exception>

#include "qxcommon/QXError.h"

#include "DocumentQueries.h"
#include "OutlineTableBuilder.h"
#include "QXPDFExplorerLib.h"
#include "SessionState.h"
#include "ThreadReader.h"

using Pathwen::QXPDFExplorerLib;

namespace {

// Runs f on the open document's state; `fallback` when none is open or the document fails.
template <class R, class F>
R withState(Pathwen::SessionState& held, R fallback, F&& f) {
    QXPDFExplorerLib* s = held.document.get();
    if (!s) return fallback;
    try {
        return f(*s);
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

// Explorers made without a session share the session of their thread, and with it one open
// document.
Pathwen::SessionState& QXPDFExplorer::held() {
    return (m_session ? *m_session : QXPDFExplorerSession::ofThisThread()).state();
}

namespace {

// Opens into a fresh document state of the session; open(state) opens the PDF.
template <class Open>
int openFresh(Pathwen::SessionState& h, int& passwordFlags, Open&& open) {
    passwordFlags = 0;
    try {
        // Made first, so that a throw here leaves the old document open. Once that is reset it
        // stays gone: a failed open leaves the new state in its place, which is what lets
        // SetPassword reach the PDF after a password was asked for.
        auto fresh = std::make_unique<QXPDFExplorerLib>();
        h.document.reset(); // the old document is closed before the new state takes its place
        h.document = std::move(fresh);
        return open(*h.document);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

int QXPDFExplorer::OpenPdfFile(std::istream& in, int& passwordFlags, int) {
    return openFresh(held(), passwordFlags, [&](QXPDFExplorerLib& s) { return s.open(in, passwordFlags); });
}

int QXPDFExplorer::OpenPdfFile(std::shared_ptr<QXPDFNS::QXPDFParse> pdf, int& passwordFlags) {
    return openFresh(held(), passwordFlags, [&](QXPDFExplorerLib& s) { return s.open(std::move(pdf), passwordFlags); });
}

int QXPDFExplorer::SetPassword(int kind, const icu::UnicodeString& password) {
    return withState(held(), -1, [&](QXPDFExplorerLib& s) {
        if (!s.pdf) return -1;
        return kind == 1 ? s.pdf->setOwnerPassword(password) : s.pdf->setPassword(password);
    });
}

bool QXPDFExplorer::IsCopyProtected() {
    return withState(held(), false, [](QXPDFExplorerLib& s) { return s.pdf && !s.pdf->isContentCopyingAllowed(true); });
}

unsigned QXPDFExplorer::GetPdfVersion() {
    return withState(held(), 0u, [](QXPDFExplorerLib& s) {
        const unsigned v = s.pdf ? s.pdf->getPDFVersion() : 0;
        // A version outside 100 to 107, such as 200, is answered with 0, just as when no document
        // is open.
        return v >= 100 && v <= 107 ? v : 0u;
    });
}

int QXPDFExplorer::GetPageCount() {
    return withState(held(), 0, [](QXPDFExplorerLib& s) { return s.pdf ? s.pdf->getPageCount() : 0; });
}

// Like setIgnorePagination and SetTargetBoxType, this writes to the open document's state: without
// one the call is lost, and the next open starts from the defaults.
void QXPDFExplorer::setIsClippingText(bool on) {
    if (QXPDFExplorerLib* s = held().document.get()) s->clippingText = on;
}

void QXPDFExplorer::setIgnorePagination(bool on) {
    if (QXPDFExplorerLib* s = held().document.get()) s->ignorePagination = on;
}

// Record pointers handed out earlier dangle after this. Closing with nothing open is no error.
int QXPDFExplorer::ClosePdfFile() {
    held().document.reset();
    return 0;
}

void QXPDFExplorer::SetTargetBoxType(TargetBoxType box) {
    if (QXPDFExplorerLib* s = held().document.get()) s->space.setTargetBoxType(box);
}

int QXPDFExplorer::BeginPage(int pageNo) {
    return withState(held(), -1, [&](QXPDFExplorerLib& s) { return s.beginPage(pageNo); });
}

// Leaves the page, its walk and its records in place; the next BeginPage drops the old walk.
int QXPDFExplorer::EndPage() {
    return 0;
}

int QXPDFExplorer::GetRotate() {
    return withState(held(), 0, [](QXPDFExplorerLib& s) { return s.space.rotation(); });
}

double QXPDFExplorer::GetPageWidth() {
    return withState(held(), 0.0, [](QXPDFExplorerLib& s) { return s.space.pageWidth(); });
}

double QXPDFExplorer::GetPageHeight() {
    return withState(held(), 0.0, [](QXPDFExplorerLib& s) { return s.space.pageHeight(); });
}

double QXPDFExplorer::GetMediaWidth() {
    return withState(held(), 0.0, [](QXPDFExplorerLib& s) { return s.space.mediaWidth(); });
}

double QXPDFExplorer::GetMediaHeight() {
    return withState(held(), 0.0, [](QXPDFExplorerLib& s) { return s.space.mediaHeight(); });
}

// Does not go through withState, because a failure has more to do than give a value: it is noted
// in walkError and the walk is dropped. QXPW_ContentEnd thus also follows an error, and
// HasWalkError tells the two apart.
ContentType QXPDFExplorer::LoadContents(unsigned mask) {
    QXPDFExplorerLib* s = held().document.get();
    if (!s) return QXPW_ContentEnd;
    try {
        return s->walker.load(*s, mask);
    } catch (const std::exception&) {
        // The page ends here; what was handed out before stays good.
        s->walkError = true;
        s->resetWalk();
        return QXPW_ContentEnd;
    }
}

CQXPW_Text* QXPDFExplorer::GetText() {
    Pathwen::SessionState& h = held();
    return h.document ? &h.document->text : &h.noText;
}

CQXPW_Graphic* QXPDFExplorer::GetGraphic() {
    Pathwen::SessionState& h = held();
    return h.document ? &h.document->graphic : &h.noGraphic;
}

CQXPW_Image* QXPDFExplorer::GetImage() {
    Pathwen::SessionState& h = held();
    QXPDFExplorerLib* s = h.document.get();
    if (!s) return &h.noImage;
    // The image's bytes are made when the record is first asked for.
    try {
        s->walker.fillImageData(s->image);
    } catch (const std::exception&) {
        // The walk is not reset for a failed image. Clearing data and size along with the bytes
        // keeps the record from pointing at released memory.
        s->walkError = true;
        s->walker.releaseImage();
        s->image.data = nullptr;
        s->image.dataSize = 0;
    }
    return &s->image;
}

// BeginPage clears the flag, so it speaks for the current page; a failed image sets it as well as
// a failed walk.
bool QXPDFExplorer::HasWalkError() {
    QXPDFExplorerLib* s = held().document.get();
    return s && s->walkError;
}

CQXPW_DocInfo* QXPDFExplorer::GetDocumentInfo() {
    Pathwen::SessionState& h = held();
    QXPDFExplorerLib* s = h.document.get();
    if (!s) return &h.noDocInfo;
    try {
        if (s->pdf) Pathwen::DocumentQueries::readInfo(*s->pdf, s->docInfo);
    } catch (const std::exception&) { // what was read stays
        QXCommonNS::reportCurrentException("The document information cannot be read");
    }
    return &s->docInfo;
}

int QXPDFExplorer::GetMetaData(const unsigned char** data) {
    return withState(held(), 0, [&](QXPDFExplorerLib& s) {
        if (!s.pdf) return 0;
        QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> bytes = Pathwen::DocumentQueries::metadata(*s.pdf);
        if (!bytes || bytes->getSize() > 0x7fffffff) return 0;
        // Holding the buffer keeps the pointer valid after the return, until the next call that
        // hands out bytes replaces it. The size was checked against 2147483647 because it is
        // returned as an int.
        s.heldBytes = bytes;
        if (data) *data = bytes->getData();
        return static_cast<int>(bytes->getSize());
    });
}

int QXPDFExplorer::GetMetaData(unsigned char** data) {
    const unsigned char* p = nullptr;
    const int n = GetMetaData(&p);
    if (n > 0 && data) *data = const_cast<unsigned char*>(p);
    return n;
}

int QXPDFExplorer::GetEmbeddedFileCount() {
    return withState(held(), 0, [](QXPDFExplorerLib& s) {
        return s.pdf ? Pathwen::DocumentQueries::embeddedFileCount(*s.pdf) : 0;
    });
}

int QXPDFExplorer::GetEmbeddedFile(int i, icu::UnicodeString& name, icu::UnicodeString& attachedName,
                                   const unsigned char** data) {
    return withState(held(), 0, [&](QXPDFExplorerLib& s) {
        if (!s.pdf) return 0;
        // Read into locals, so name and attachedName stay as they were when the file is not found.
        // They are set before the bytes are checked, so a result of 0 may still come with both
        // names.
        icu::UnicodeString n, fileName;
        QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> bytes;
        if (!Pathwen::DocumentQueries::embeddedFile(*s.pdf, i, n, fileName, bytes)) return 0;
        name = n;
        attachedName = fileName;
        if (!bytes || bytes->getSize() > 0x7fffffff) return 0;
        s.heldBytes = bytes;
        if (data) *data = bytes->getData();
        return static_cast<int>(bytes->getSize());
    });
}

int QXPDFExplorer::GetEmbeddedFile(int i, icu::UnicodeString& name, icu::UnicodeString& attachedName,
                                   unsigned char** data) {
    const unsigned char* p = nullptr;
    const int n = GetEmbeddedFile(i, name, attachedName, &p);
    if (n > 0 && data) *data = const_cast<unsigned char*>(p);
    return n;
}

int QXPDFExplorer::GetThreadsCount() {
    return withState(held(), 0, [](QXPDFExplorerLib& s) { return Pathwen::ThreadReader::count(s); });
}

CQXPW_Thread QXPDFExplorer::GetThread(int i) {
    CQXPW_Thread empty;
    empty.threadNo = i;
    return withState(held(), empty, [&](QXPDFExplorerLib& s) { return Pathwen::ThreadReader::read(s, i); });
}

// Fills the table that GetOutline searches, so it has to run first.
int QXPDFExplorer::GetOutlineCount() {
    return withState(held(), 0, [](QXPDFExplorerLib& s) {
        if (!s.pdf) return 0;
        try {
            return Pathwen::OutlineTableBuilder::build(*s.pdf, s.space.targetBoxType(), s.outlineTable);
        } catch (const std::exception&) {
            // A half-built table must not be left for GetOutline; rethrowing then lets withState
            // answer 0.
            s.outlineTable.clear();
            throw;
        }
    });
}

CQXPW_Outline* QXPDFExplorer::GetOutline(int i) {
    QXPDFExplorerLib* s = held().document.get();
    if (!s) return nullptr;
    // i is a key of the table, and an unknown one gives null. The record found still belongs to
    // the table.
    auto it = s->outlineTable.find(i);
    return it == s->outlineTable.end() ? nullptr : it->second.get();
}
