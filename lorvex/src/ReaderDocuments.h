// One document class per file of the set, each holding its model object and binding the root
// element of its file ("contents", "styles", "threads", "outlines", "document" in the PDF-XML
// namespace) to that object's parse. A root of another name loads without error and leaves
// the model empty.
#pragma once

#include "XmlDocument.h"
#include "lorvex/QxpContents.h"
#include "lorvex/QxpDocument.h"
#include "lorvex/QxpOutlines.h"
#include "lorvex/QxpStyles.h"
#include "lorvex/QxpThreads.h"

namespace QXPDFXMLReaderNS {

class ContentXml : public BaseXmlDocument {
public:
    const XmlHandlerMap& getHandlerMap() const override;
    QxpContents contents;
};

class StyleXml : public BaseXmlDocument {
public:
    const XmlHandlerMap& getHandlerMap() const override;
    QxpStyles styles;
};

class ArticleXml : public BaseXmlDocument {
public:
    const XmlHandlerMap& getHandlerMap() const override;
    QxpThreads threads;
};

class OutlineXml : public BaseXmlDocument {
public:
    const XmlHandlerMap& getHandlerMap() const override;
    QxpOutlines outlines;
};

class DocumentXml : public BaseXmlDocument {
public:
    const XmlHandlerMap& getHandlerMap() const override;
    // Hands the reader to the document before loading, for its progress texts.
    void setReader(void* readerImpl) { reader = readerImpl; }
    void loadXml(std::istream* in) override {
        document.setPDFXMLReaderImpl(reader);
        BaseXmlDocument::loadXml(in);
    }
    void loadXml(std::shared_ptr<const QXCommonNS::QXXmlRecording> recording) override {
        document.setPDFXMLReaderImpl(reader);
        BaseXmlDocument::loadXml(std::move(recording));
    }
    QxpDocument document;

private:
    void* reader = nullptr;
};

} // namespace QXPDFXMLReaderNS
