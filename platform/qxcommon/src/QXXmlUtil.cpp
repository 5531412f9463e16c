/*
 * Creates the concrete XML writer and pull parser, handing each out as a pointer to its interface.
 */
#include "qxcommon/QXXmlUtil.h"

#include "QXXmlPullParser.h"
#include "QXXmlWriter.h"

namespace QXCommonNS {

QXPtr<QXXmlSerializer> QXXmlUtil::createXmlSerializer() { return QXPtr<QXXmlSerializer>(new detail::QXXmlWriter); }

QXPtr<QXXmlParser> QXXmlUtil::createXmlParser() { return QXPtr<QXXmlParser>(new detail::QXXmlPullParser); }

} // namespace QXCommonNS
