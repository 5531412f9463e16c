/*
 * Opens a document and moves its state from page to page. Opening creates the document, sets the
 * colour profiles, begins the parse and turns the passwords found into flags. beginPage goes
 * through loadPage, which drops the old walk before it changes the page, and then starts the new
 * content.
 */
#include "QXPDFExplorerLib.h"

#include <qxcommon/QXName.h>
#include <qxpdf/QXPDFParse.h>

namespace Pathwen {

namespace {

// The PDF layer's reports are not the walker's business: it answers with results.
bool ignoreReport(void*, const QXPDFNS::QXPDFError&) { return false; }

// Makes s's document, its colour profiles set, and opens it with begin (a QXPDF::begin).
template <class Begin>
int openWith(QXPDFExplorerLib& s, int& passwordFlags, Begin&& begin) {
    s.pdf = QXCommonNS::makeQX<QXPDFNS::QXPDF>(ignoreReport, &s);
    passwordFlags = 0;
    s.profiles.load(ColorProfiles::moduleFolder());
    QXPDFNS::QXPDF* pdf = s.pdf.get();
    if (s.profiles.rgb()) pdf->setOutputDeviceRGBColorProfile(s.profiles.rgb());
    if (s.profiles.cmyk()) pdf->setInputDeviceCMYKColorProfile(s.profiles.cmyk());

    const int r = begin(*pdf);
    if (r == QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED) {
        passwordFlags += 2;
        return r;
    }
    if (r != 0) return r;
    // The flags add up: 1 for an owner password, 2 for a user password, 3 for both. When copying
    // is not allowed the return comes early, with 1 alone.
    if (pdf->hasOwnerPassword()) {
        passwordFlags += 1;
        if (!pdf->isContentCopyingAllowed(true)) return QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED;
    }
    if (pdf->hasUserPassword()) passwordFlags += 2;
    return 0;
}

} // namespace

QXPDFExplorerLib::QXPDFExplorerLib() {
    QXCommonNS::QXNameTable::addRefSharedNameTable();
}

QXPDFExplorerLib::~QXPDFExplorerLib() {
    // What may still use shared names is let go first and the name table reference last; the
    // members' own destructors would run only after that release.
    resetWalk();
    outlineTable.clear();
    heldBytes.reset();
    content.reset();
    page.reset();
    pdf.reset();
    profiles.reset();
    QXCommonNS::QXNameTable::releaseSharedNameTable();
}

int QXPDFExplorerLib::open(std::istream& in, int& passwordFlags) {
    return openWith(*this, passwordFlags, [&](QXPDFNS::QXPDF& doc) { return doc.begin(in, true, -1, icu::UnicodeString()); });
}

// The walk only reads: the parse goes back to the handle for its next reader.
int QXPDFExplorerLib::open(std::shared_ptr<QXPDFNS::QXPDFParse> parsed, int& passwordFlags) {
    return openWith(*this, passwordFlags, [&](QXPDFNS::QXPDF& doc) { return doc.begin(std::move(parsed), true); });
}

void QXPDFExplorerLib::resetWalk() {
    formStack.clear();
    pending.clear();
    clipSaveStack.clear();
    clipList.clear();
    marked.clear();
    walker.releaseImage();
    content.reset();
    formObjNo = -1;
}

bool QXPDFExplorerLib::loadPage(int number) {
    resetWalk();
    page.reset();
    pageNo = number;
    if (pdf && number >= 1 && number <= pdf->getPageCount()) page = pdf->getPage(number);
    // Runs with a null page too, for a number outside 1 to the page count.
    space.choose(page.get());
    return static_cast<bool>(page);
}

int QXPDFExplorerLib::beginPage(int number) {
    // Reset before the page is loaded, so a page that fails to load does not keep the previous
    // one's count or error.
    operatorsRead = 0;
    walkError = false;
    if (!loadPage(number)) return -1;
    content = page->beginContent();
    formObjNo = -1;
    return content ? 0 : -1;
}

} // namespace Pathwen
