#include "ReaderDocuments.h"

namespace QXPDFXMLReaderNS {

namespace {

template <class Doc, class Model, Model Doc::*member>
void parseInto(BaseXmlDocument& document, XmlElement* element, bool skip) {
    (static_cast<Doc&>(document).*member).parse(element, skip);
}

template <class Doc, class Model, Model Doc::*member, NameId root>
const XmlHandlerMap& mapOf(const BaseXmlDocument& base) {
    static const XmlHandlerEntry entries[] = {{N_NAMESPACE, root, &parseInto<Doc, Model, member>},
                                              {0, 0, nullptr}};
    static const XmlHandlerMap map{&base.BaseXmlDocument::getHandlerMap(), entries};
    return map;
}

} // namespace

const XmlHandlerMap& ContentXml::getHandlerMap() const {
    return mapOf<ContentXml, QxpContents, &ContentXml::contents, E_contents>(*this);
}

const XmlHandlerMap& StyleXml::getHandlerMap() const {
    return mapOf<StyleXml, QxpStyles, &StyleXml::styles, E_styles>(*this);
}

const XmlHandlerMap& ArticleXml::getHandlerMap() const {
    return mapOf<ArticleXml, QxpThreads, &ArticleXml::threads, E_threads>(*this);
}

const XmlHandlerMap& OutlineXml::getHandlerMap() const {
    return mapOf<OutlineXml, QxpOutlines, &OutlineXml::outlines, E_outlines>(*this);
}

const XmlHandlerMap& DocumentXml::getHandlerMap() const {
    return mapOf<DocumentXml, QxpDocument, &DocumentXml::document, E_document>(*this);
}

} // namespace QXPDFXMLReaderNS
