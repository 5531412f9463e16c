/*
 * Runs a load from start to end and fills the five documents that hold the model. Both entry
 * points drop the old file set, empty the model and set up a new TemporaryXml; open() then
 * converts a PDF, while loadCatalogXML() names an existing catalog. loadFileSet() reads the
 * catalog first, because its entries give the hrefs of the style, article, outline and document
 * files that follow in that order. A failure leaves by exception, and what was loaded before it
 * stays in the model.
 */
#include "PDFXMLReaderImpl.h"

#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlException.h>
#include <qxcommon/QXXmlRecording.h>

namespace QXPDFXMLReaderNS {

using namespace QXCommonNS;

namespace {

// Reads one file of the set into its document and runs the handlers; a stream that cannot be
// parsed becomes the reader's own error.
void loadStream(BaseXmlDocument& document, std::unique_ptr<std::istream> in) {
    // Only the parsing is covered: an exception from the handlers in parseAll() passes through
    // unchanged.
    try {
        document.loadXml(in.get());
    } catch (const QXXmlException&) {
        throw XML2DOCError::fromReaderCode(XML2DOC_MALFORMED_XML);
    }
    // The tree is complete by now, so the stream is closed before the handlers run and the file is
    // not held open meanwhile.
    in.reset();
    document.parseAll();
}

// The same of a file the conversion recorded in memory: no text is written or parsed.
void loadRecording(BaseXmlDocument& document, std::shared_ptr<const QXXmlRecording> recording) {
    try {
        // The parameter is this function's own share of the recording, so moving it on leaves the
        // caller's pointer intact.
        document.loadXml(std::move(recording));
    } catch (const QXXmlException&) {
        throw XML2DOCError::fromReaderCode(XML2DOC_MALFORMED_XML);
    }
    document.parseAll();
}

} // namespace

PDFXMLReaderImpl::PDFXMLReaderImpl()
    : contentXml(std::make_unique<ContentXml>()), styleXml(std::make_unique<StyleXml>()),
      articleXml(std::make_unique<ArticleXml>()), outlineXml(std::make_unique<OutlineXml>()),
      documentXml(std::make_unique<DocumentXml>()) {
    // The document keeps a pointer back to this object. That pointer stays right because the class
    // can be neither copied nor moved.
    documentXml->setReader(this);
}

PDFXMLReaderImpl::~PDFXMLReaderImpl() {
    // Files of the set do not outlive the reader, so a path from getFilePath() may lead nowhere
    // after this.
    reset();
}

void PDFXMLReaderImpl::reset() {
    // Nothing is held before the first load or after an earlier reset, so repeated calls do
    // nothing. The model is not touched here.
    if (temporary) {
        temporary->removeFolder();
        temporary.reset();
    }
}

void PDFXMLReaderImpl::newTemporary(TemporaryXml::Storage storage) {
    // This overwrites the old set without removing its folder, so callers run reset() first.
    temporary = std::make_shared<TemporaryXml>(storage);
}

icu::UnicodeString PDFXMLReaderImpl::getCatalogPath() const {
    return temporary ? temporary->getCatalogPath() : icu::UnicodeString();
}

icu::UnicodeString PDFXMLReaderImpl::getFilePath(const icu::UnicodeString& fileId) const {
    if (!temporary || fileId.isEmpty())
        return {};
    return temporary->resolveFile(contentXml->contents.getContentById(fileId).getHref());
}

void PDFXMLReaderImpl::notify(int level, const icu::UnicodeString& text) {
    // A listener at level 1 gets texts of level 0 and 1 but not 2. A text held back here cannot
    // interrupt the load, since onMessage() is not called for it.
    if (!listener || listener->getLogLevel() < level)
        return;
    const QXCStr narrow(text);
    if (!listener->onMessage(static_cast<const char*>(narrow)))
        throwLoadError(XML2DOC_INTERRUPTED);
}

void PDFXMLReaderImpl::throwLoadError(int code) {
    throw XML2DOCError::fromReaderCode(code);
}

void PDFXMLReaderImpl::clearModel() {
    // The five objects stay, but their old children are released: a reference taken earlier from
    // getThread(0), for instance, must not be used after this.
    contentXml->contents = QxpContents();
    styleXml->styles = QxpStyles();
    articleXml->threads = QxpThreads();
    outlineXml->outlines = QxpOutlines();
    documentXml->document = QxpDocument();
}

void PDFXMLReaderImpl::open(std::istream* pdf, std::shared_ptr<QXPDFNS::QXPDFParse> parsed) {
    reset();
    clearModel();
    newTemporary(inMemory ? TemporaryXml::Storage::Memory : TemporaryXml::Storage::Folder);
    temporary->setTargetBoxType(targetOption);
    temporary->setPicturesOnly(picturesOnly);
    // The options above have to be set before this call, which does the conversion. The walked PDF
    // is passed as a copy of the pointer and so serves later calls too, whereas parsed is given
    // away.
    temporary->convert(pdf, option, password, walked, std::move(parsed));
    loadFileSet();
}

void PDFXMLReaderImpl::loadCatalogXML(const icu::UnicodeString& catalogPath) {
    reset();
    clearModel();
    // Uses folder storage even when inMemory is set; that option matters only to open().
    newTemporary();
    temporary->setCatalogFile(catalogPath);
    loadFileSet();
}

void PDFXMLReaderImpl::loadListedFile(BaseXmlDocument& document, const icu::UnicodeString& href) {
    // A recorded file is taken first; a stream is opened only when there is no recording for this
    // href.
    if (const auto recording = temporary->recordedFile(href)) {
        loadRecording(document, recording);
        return;
    }
    std::unique_ptr<std::istream> in(temporary->openFile(href));
    if (!in)
        throwLoadError(XML2DOC_FILE_UNREADABLE);
    loadStream(document, std::move(in));
}

void PDFXMLReaderImpl::loadFileSet() {
    if (const auto recording = temporary->recordedCatalog()) {
        notify(ReaderListenerLevelInfo, u"Loading Catalog XML.");
        loadRecording(*contentXml, recording);
    } else {
        std::unique_ptr<std::istream> in(temporary->openCatalog());
        // Checked before the progress text, so a missing catalog gives error 201 without the
        // listener hearing of a load.
        if (!in)
            throwLoadError(XML2DOC_NO_CATALOG);
        notify(ReaderListenerLevelInfo, u"Loading Catalog XML.");
        loadStream(*contentXml, std::move(in));
    }

    // Copies: the entries are looked up once, before any further file is read.
    QxpContents& contents = contentXml->contents;
    const QxpContent style = contents.getContent(ReaderNameTable::text(F_STYLE));
    const QxpContent article = contents.getContent(ReaderNameTable::text(F_ARTICLE));
    const QxpContent outline = contents.getContent(ReaderNameTable::text(F_OUTLINE));
    const QxpContent document = contents.getContent(ReaderNameTable::text(F_DOCUMENT));

    // An empty file type marks an entry the catalog does not list. A catalog without both style
    // and document reports 203, as this test comes first.
    if (style.getFileType().isEmpty())
        throwLoadError(XML2DOC_NO_STYLE);
    notify(ReaderListenerLevelInfo, u"Loading Style XML.");
    loadListedFile(*styleXml, style.getHref());

    // Article and outline are optional: when one is not listed, its model stays empty as
    // clearModel() left it.
    if (!article.getFileType().isEmpty()) {
        notify(ReaderListenerLevelInfo, u"Loading Article XML.");
        loadListedFile(*articleXml, article.getHref());
    }
    if (!outline.getFileType().isEmpty()) {
        notify(ReaderListenerLevelInfo, u"Loading Outline XML.");
        loadListedFile(*outlineXml, outline.getHref());
    }

    // Tested only now, so error 204 arrives after the style and any article and outline have been
    // loaded.
    if (document.getFileType().isEmpty())
        throwLoadError(XML2DOC_NO_DOCUMENT);
    notify(ReaderListenerLevelInfo, u"Loading Document XML.");
    loadListedFile(*documentXml, document.getHref());
}

} // namespace QXPDFXMLReaderNS
