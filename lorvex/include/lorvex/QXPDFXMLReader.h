// Lorvex, the PDF-XML reader: runs the layout analyser on a PDF into a private temporary
// folder and loads the PDF-XML file set written there into the Qxp* element model; or loads
// an existing file set named by its catalog file.
//
//   QXPDFXMLReaderNS::QXPDFXMLReader reader;
//   reader.setOption(0x8290);
//   reader.open(&pdfStream);                 // throws XML2DOCError
//   const QxpDocument& doc = reader.getDocument();
//
// The model lives as long as the reader; a caller that keeps part of it copies it (copies are
// deep). Destroying or reopening the reader removes the temporary folder of its conversion.
#pragma once

#include "lorvex_export.h"

#include <istream>
#include <memory>

#include <unicode/unistr.h>

#include "lorvex/QxpContents.h"
#include "lorvex/QxpDocument.h"
#include "lorvex/QxpOutlines.h"
#include "lorvex/QxpStyles.h"
#include "lorvex/QxpThreads.h"
#include "lorvex/XML2DOCError.h"

namespace KOLT_ANALYZER {
class KOLT_WalkedPdf;
}
namespace QXPDFNS {
class QXPDFParse;
}

namespace QXPDFXMLReaderNS {

// Levels are compared as numbers: a text of level L reaches a listener whose level is L or
// more. Every text the reader sends has level 2.
enum ReaderListenerLevel : int32_t {
    ReaderListenerLevelNone = 0,
    ReaderListenerLevelError = 1,
    ReaderListenerLevelInfo = 2,
};

// Receives the reader's progress texts; returning false from onMessage interrupts the load
// with XML2DOCError 1100.
class LORVEX_EXPORT ReaderMessageListener {
public:
    ReaderMessageListener() = default;
    ReaderMessageListener(const ReaderMessageListener& other) = default;
    ReaderMessageListener& operator=(const ReaderMessageListener& other) = default;
    virtual ~ReaderMessageListener() = default;

    // Never called by the reader.
    virtual bool onMessage(const wchar_t* text) { return true; }
    // The text in the process code page (UTF-8).
    virtual bool onMessage(const char* text) { return true; }

    ReaderListenerLevel getLogLevel() const { return level; }
    void setLogLevel(ReaderListenerLevel newLevel) { level = newLevel; }

private:
    ReaderListenerLevel level = ReaderListenerLevelInfo;
};

class PDFXMLReaderImpl;

class LORVEX_EXPORT QXPDFXMLReader {
public:
    QXPDFXMLReader();
    ~QXPDFXMLReader();
    QXPDFXMLReader(const QXPDFXMLReader&) = delete;
    QXPDFXMLReader& operator=(const QXPDFXMLReader&) = delete;

    // KOLT_ConversionOption bits handed to the analyser.
    void setOption(int options);
    // Page box handed to the analyser (0 the crop box).
    void setTargetOption(int box);
    void setPassword(const icu::UnicodeString& password);
    void setPassword(const char* password);
    // Not owned; must outlive every later load. Null removes it.
    void setMessageListener(ReaderMessageListener* listener);
    // The analyser keeps its walk of the PDF there, or reads it back when an earlier
    // conversion of the same PDF kept it (tesselin/KOLT_WalkedPdf.h). Null walks the PDF.
    void setWalkedPdf(std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> walked);
    // The analyser's file set stays in memory instead of a temporary folder: open writes no
    // file, and getCatalogPath and getFilePath then stay empty. The analyser cannot keep EMF
    // figures in memory: options asking for them fail with XML2DOCError 16.
    void setInMemory(bool inMemory);
    // The analyser's document keeps only the pages, sections and the frames of images and
    // figures: text and table frames are left out (the styles may then list fewer styles).
    void setPicturesOnly(bool picturesOnly);

    // Converts the PDF read from the stream (which stays the caller's) and loads the result.
    // Each load starts from an empty model and a new temporary folder; the previous folder is
    // removed first. Throws XML2DOCError; the model then holds what was loaded before the
    // failure.
    void open(std::istream* pdf);
    // The same for the PDF a parse handle holds (qxpdf/QXPDFParse.h): the analyser takes the
    // parse a reader before left in it instead of parsing the bytes again, and gives it back.
    void open(std::shared_ptr<QXPDFNS::QXPDFParse> pdf);
    void open(const icu::UnicodeString& path);
    void open(const char* path);
    // Loads an existing file set through its catalog file; the set's folder is only read.
    void loadCatalogXML(const icu::UnicodeString& catalogPath);
    void loadCatalogXML(const char* catalogPath);

    // Empty before the first load.
    icu::UnicodeString getCatalogPath() const;
    // The path of the catalog entry with that id ("f3", a frame's file id) inside the set's
    // folder; empty when no entry has the id or its file is missing or lies outside the folder.
    icu::UnicodeString getFilePath(const icu::UnicodeString& fileId) const;

    QxpContents& getContents();
    QxpStyles& getStyles();
    QxpThreads& getThreads();
    QxpOutlines& getOutlines();
    QxpDocument& getDocument();

private:
    std::unique_ptr<PDFXMLReaderImpl> impl;
};

} // namespace QXPDFXMLReaderNS
