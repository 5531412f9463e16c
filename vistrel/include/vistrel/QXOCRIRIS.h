// The OCR plug-in Vistrel: opens a PDF, recognises its image-only pages (or the pages the
// options choose) and writes each one an invisible text layer, optionally with picture zones,
// table text and borders, ruled lines and the page image, then saves the PDF.
//
// Order of use: construct; setPdfPassword (before opening an encrypted document); OIR_OpenPdf;
// OIR_SetOCROption and OIR_SetPdfOutOption; optionally OIR_IsImagePage /
// OIR_IsInvisibleTextPage; OIR_ImagePageAnalyze; OIR_OutputPdf. One object serves one document
// and one thread at a time. Pages are recognised in parallel on worker threads of its own, each
// with its own OCR engine; everything that touches the document stays on the caller's thread.
//
// Every operation records its outcome in the caller's QXOIRError; most failures also throw a
// copy of it. The process locale is never changed.
#pragma once

#include "vistrel_export.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "vistrel/OCROptions.h"
#include "vistrel/QXOIRError.h"

namespace QXOCRIRISNS {

class QXOCRIRISImpl;

// Progress after each visited page: (pages aimed at, pages visited so far). False stops.
using OIRProgressFunc = bool (*)(std::pair<int32_t, int32_t>& progress);

class VISTREL_EXPORT QXOCRIRIS {
public:
    QXOCRIRIS();
    ~QXOCRIRIS();
    QXOCRIRIS(const QXOCRIRIS&) = delete;
    QXOCRIRIS& operator=(const QXOCRIRIS&) = delete;

    // Passwords are kept up to their first NUL character.
    void setPdfPassword(std::u16string& password, QXOIRError& error);
    void setOwnerPassword(std::u16string& password, QXOIRError& error);

    // Opens the document. Code 10 (returned) when the file cannot be read or a file is already
    // open; code 2 or 3 (thrown) when the password is missing or wrong; code 2080 (returned)
    // when the file is no readable PDF.
    void OIR_OpenPdf(std::u16string& path, QXOIRError& error);
    void OIR_OpenPdf(std::istream& stream, QXOIRError& error);

    void OIR_SetOCROption(const OCROPT& options, QXOIRError& error);
    void OIR_SetPdfOutOption(const PDFOUTOPT& options, QXOIRError& error);

    // Page tests (page numbers from 1).
    bool OIR_IsImagePage(int page, QXOIRError& error);
    bool OIR_IsInvisibleTextPage(int page, QXOIRError& error);

    // Recognises the pages of the options' ranges. progress may be null. Set, not thrown: code 16
    // when the engine fails on a page (the run ends there, pages done before keep their text);
    // code 21 when a page's image could not be made (it is left as it was, named on standard
    // error, and the other pages are read).
    void OIR_ImagePageAnalyze(OIRProgressFunc progress, QXOIRError& error);

    // Writes the result (a byte copy of the source when no page was recognised).
    void OIR_OutputPdf(std::ostream& out, QXOIRError& error);
    void OIR_OutputPdf(QXOIRError& error);

    // Worker threads for recognition: 0 (the default) uses every core.
    void setWorkerCount(int workers);

private:
    std::unique_ptr<QXOCRIRISImpl> m_impl;
};

} // namespace QXOCRIRISNS
