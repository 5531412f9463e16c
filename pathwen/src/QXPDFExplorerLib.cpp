#include "QXPDFExplorerLib.h"

#include <qxcommon/QXName.h>

namespace Pathwen {

namespace {

// The PDF layer's reports are not the walker's business: it answers with results.
bool ignoreReport(void*, const QXPDFNS::QXPDFError&) { return false; }

} // namespace

QXPDFExplorerLib::QXPDFExplorerLib() {
    QXCommonNS::QXNameTable::addRefSharedNameTable();
}

QXPDFExplorerLib::~QXPDFExplorerLib() {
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
    pdf = QXCommonNS::makeQX<QXPDFNS::QXPDF>(ignoreReport, this);
    // The walk only reads: a page copy read next by the text extraction need not be parsed again.
    pdf->setKeepParseAtClose(true);
    passwordFlags = 0;
    profiles.load(ColorProfiles::moduleFolder());
    if (profiles.rgb()) pdf->setOutputDeviceRGBColorProfile(profiles.rgb());
    if (profiles.cmyk()) pdf->setInputDeviceCMYKColorProfile(profiles.cmyk());

    const int r = pdf->begin(in, true, -1, icu::UnicodeString());
    if (r == QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED) {
        passwordFlags += 2;
        return r;
    }
    if (r != 0) return r;
    if (pdf->hasOwnerPassword()) {
        passwordFlags += 1;
        if (!pdf->isContentCopyingAllowed(true)) return QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED;
    }
    if (pdf->hasUserPassword()) passwordFlags += 2;
    return 0;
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
    space.choose(page.get());
    return static_cast<bool>(page);
}

int QXPDFExplorerLib::beginPage(int number) {
    operatorsRead = 0;
    walkError = false;
    if (!loadPage(number)) return -1;
    content = page->beginContent();
    formObjNo = -1;
    return content ? 0 : -1;
}

} // namespace Pathwen
