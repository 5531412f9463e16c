// The hidden state of a reader: its options, its current file set and the five documents that
// hold the model.
#pragma once

#include <istream>
#include <memory>

#include <unicode/unistr.h>

#include "ReaderDocuments.h"
#include "TemporaryXml.h"
#include "lorvex/QXPDFXMLReader.h"

namespace QXPDFXMLReaderNS {

class PDFXMLReaderImpl {
public:
    PDFXMLReaderImpl();
    virtual ~PDFXMLReaderImpl();
    PDFXMLReaderImpl(const PDFXMLReaderImpl&) = delete;
    PDFXMLReaderImpl& operator=(const PDFXMLReaderImpl&) = delete;

    // The PDF of the stream, or of parsed when it is not null.
    void open(std::istream* pdf, std::shared_ptr<QXPDFNS::QXPDFParse> parsed = nullptr);
    void loadCatalogXML(const icu::UnicodeString& catalogPath);
    // Removes the folder of the current file set, if any, and forgets the set.
    void reset();
    void newTemporary(TemporaryXml::Storage storage = TemporaryXml::Storage::Folder);
    icu::UnicodeString getCatalogPath() const;
    icu::UnicodeString getFilePath(const icu::UnicodeString& fileId) const;

    // Sends a progress text to the listener when its level admits it; a listener that returns
    // false ends the load with XML2DOCError 1100.
    void notify(int level, const icu::UnicodeString& text);

    ReaderMessageListener* listener = nullptr;
    std::shared_ptr<TemporaryXml> temporary;
    icu::UnicodeString password;
    int option = 0;
    int targetOption = 0;
    bool inMemory = false;
    bool picturesOnly = false;
    std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> walked;
    std::unique_ptr<ContentXml> contentXml;
    std::unique_ptr<StyleXml> styleXml;
    std::unique_ptr<ArticleXml> articleXml;
    std::unique_ptr<OutlineXml> outlineXml;
    std::unique_ptr<DocumentXml> documentXml;

private:
    // Empties the five model objects in place, so that references to them stay valid.
    void clearModel();
    void loadFileSet();
    // Loads one listed file into its document; nothing happens for an empty href.
    void loadListedFile(BaseXmlDocument& document, const icu::UnicodeString& href);
    [[noreturn]] static void throwLoadError(int code);
};

} // namespace QXPDFXMLReaderNS
