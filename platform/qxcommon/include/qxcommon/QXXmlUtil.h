// The factories of the XML writer and pull parser.
#pragma once

#include "qxcommon_export.h"

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXXmlParser.h"
#include "qxcommon/QXXmlSerializer.h"

namespace QXCommonNS {

struct QXCOMMON_EXPORT QXXmlUtil {
    static QXPtr<QXXmlSerializer> createXmlSerializer();
    static QXPtr<QXXmlParser> createXmlParser();
};

} // namespace QXCommonNS
