// The state behind one QXOCRIRIS object: the document, its source bytes, passwords, options,
// the font cache shared by the writers and the bookkeeping of one analysis run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFTypes.h"
#include "vistrel/QXOCRIRIS.h"
#include "FontChooser.h"
#include "ZoneTemplate.h"

namespace QXOCRIRISNS {


class QXOCRIRISImpl {
public:
    icu::UnicodeString userPassword;
    icu::UnicodeString ownerPassword;
    bool fileOpened = false;                   // a path open took place (a second one is refused)
    std::shared_ptr<const std::string> source; // the document's bytes as read
    std::string sourcePath;                    // UTF-8, when opened by path
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> document;
    FontCache fonts;
    bool documentChanged = false;
    OCROPT ocrGiven;
    OCROPT ocrInUse;
    PDFOUTOPT output;
    std::vector<int> processedPages;
    ZoneTemplate zoneTemplate;
    int workers = 0;

    QXPDFNS::QXPDF& requireDocument(QXOIRError& error);

    // Page tests.
    bool isImagePage(int page, QXOIRError& error);
    bool isInvisibleTextPage(int page, QXOIRError& error);
    // Either of the two: the page is recognised when its pages are chosen by content.
    bool needsRecognition(int page, QXOIRError& error);
    // The rectangles of the page's old text (page space).
    std::vector<QXPDFNS::QXPDFRect> textRects(int page, QXOIRError& error);

    void analyze(OIRProgressFunc progress, QXOIRError& error);

    void outputToStream(std::ostream& out, QXOIRError& error);
    void outputToPath(QXOIRError& error);
};

// UTF-16 text up to its first NUL.
icu::UnicodeString untilNul(const std::u16string& text);
std::string toUtf8(const std::u16string& text);

} // namespace QXOCRIRISNS
