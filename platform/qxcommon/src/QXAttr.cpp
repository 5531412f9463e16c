/*
 * Joins an attribute's prefix and local name into its qualified name, and recognises namespace
 * declarations by their namespace URI, not their prefix.
 */
#include "qxcommon/QXAttr.h"

#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS {

QXName QXAttr::getNodeName() const {
    if (m_prefix.isEmpty()) return m_localName;
    icu::UnicodeString name = m_prefix.toString();
    name += u':';
    name += m_localName.toString();
    return QXName(name);
}

bool QXAttr::isNamespaceDeclaration() const {
    return m_namespaceURI.toString() == QXXmlNames::XMLNS_NAMESPACE;
}

} // namespace QXCommonNS
