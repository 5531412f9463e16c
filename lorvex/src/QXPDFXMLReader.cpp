/*
 * Forwards the public calls to PDFXMLReaderImpl, which holds the options, the file set and the
 * model. The setters only store a value, so they have to be called before the open() they should
 * affect, and they stay in force for later ones. The model getters return references into the
 * implementation: they remain usable across loads while the reader lives, but show the new content
 * after each load.
 */
#include "lorvex/QXPDFXMLReader.h"

#include <qxcommon/QXString.h>
#include <qxcommon/QXUri.h>

#include "PDFXMLReaderImpl.h"

namespace QXPDFXMLReaderNS {

namespace {

icu::UnicodeString fromProcessCodePage(const char* text) {
    // A null pointer becomes an empty string, and other text is read as UTF-8.
    return text ? QXCommonNS::fromUTF8(text) : icu::UnicodeString();
}

} // namespace

QXPDFXMLReader::QXPDFXMLReader() : impl(std::make_unique<PDFXMLReaderImpl>()) {}

QXPDFXMLReader::~QXPDFXMLReader() = default;

void QXPDFXMLReader::setOption(int options) {
    impl->option = options;
}

void QXPDFXMLReader::setTargetOption(int box) {
    impl->targetOption = box;
}

void QXPDFXMLReader::setPassword(const icu::UnicodeString& password) {
    impl->password = password;
}

void QXPDFXMLReader::setPassword(const char* password) {
    impl->password = fromProcessCodePage(password);
}

void QXPDFXMLReader::setMessageListener(ReaderMessageListener* listener) {
    // The pointer is not owned: the listener has to outlive every load that may report to it, and
    // null turns messages off.
    impl->listener = listener;
}

void QXPDFXMLReader::setWalkedPdf(std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> walked) {
    impl->walked = std::move(walked);
}

void QXPDFXMLReader::setInMemory(bool inMemory) {
    impl->inMemory = inMemory;
}

void QXPDFXMLReader::setPicturesOnly(bool picturesOnly) {
    impl->picturesOnly = picturesOnly;
}

void QXPDFXMLReader::open(std::istream* pdf) {
    impl->open(pdf);
}

void QXPDFXMLReader::open(std::shared_ptr<QXPDFNS::QXPDFParse> pdf) {
    // The stream is null here, as the parsed PDF takes its place.
    impl->open(nullptr, std::move(pdf));
}

void QXPDFXMLReader::open(const icu::UnicodeString& path) {
    std::unique_ptr<std::istream> in;
    // An empty path leaves the stream null. The call still goes on, so the previous file set and
    // model are already gone when the load fails.
    if (!path.isEmpty())
        in.reset(QXCommonNS::QXUri(path, QXCommonNS::QXUriTypeFilePath).getIStream());
    // The stream is owned here and closed on return, so nothing may read from it after open()
    // ends.
    impl->open(in.get());
}

void QXPDFXMLReader::open(const char* path) {
    open(fromProcessCodePage(path));
}

void QXPDFXMLReader::loadCatalogXML(const icu::UnicodeString& catalogPath) {
    impl->loadCatalogXML(catalogPath);
}

void QXPDFXMLReader::loadCatalogXML(const char* catalogPath) {
    loadCatalogXML(fromProcessCodePage(catalogPath));
}

icu::UnicodeString QXPDFXMLReader::getCatalogPath() const {
    return impl->getCatalogPath();
}

icu::UnicodeString QXPDFXMLReader::getFilePath(const icu::UnicodeString& fileId) const {
    return impl->getFilePath(fileId);
}

QxpContents& QXPDFXMLReader::getContents() {
    return impl->contentXml->contents;
}

QxpStyles& QXPDFXMLReader::getStyles() {
    return impl->styleXml->styles;
}

QxpThreads& QXPDFXMLReader::getThreads() {
    // Empty before the first load, and also when the catalog lists no article file.
    return impl->articleXml->threads;
}

QxpOutlines& QXPDFXMLReader::getOutlines() {
    return impl->outlineXml->outlines;
}

QxpDocument& QXPDFXMLReader::getDocument() {
    return impl->documentXml->document;
}

} // namespace QXPDFXMLReaderNS
