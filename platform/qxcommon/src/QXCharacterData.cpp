/*
 * Supplies the fixed node names of text and comment nodes, each built once.
 */
#include "qxcommon/QXCharacterData.h"

namespace QXCommonNS {

QXName QXText::getNodeName() const {
    static const QXName name(u"#text");
    return name;
}

QXName QXComment::getNodeName() const {
    static const QXName name(u"#comment");
    return name;
}

} // namespace QXCommonNS
