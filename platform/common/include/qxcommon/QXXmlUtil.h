// The factories of the XML writer and pull parser.
#pragma once

#include "QXRCObject.h"
#include "QXXmlParser.h"
#include "QXXmlSerializer.h"

namespace QXCommonNS {

struct QXXmlUtil {
    static QXPtr<QXXmlSerializer> createXmlSerializer();
    static QXPtr<QXXmlParser> createXmlParser();
};

} // namespace QXCommonNS
