// Turns the events of one parsed document into nodes made by the document's factories.
#pragma once

#include <vector>

#include "XmlEventSource.h"
#include "XmlEventStore.h"
#include "qxcommon/QXDocument.h"

namespace QXCommonNS::detail {

// The top-level nodes (the root element, comments and processing instructions around it).
// Throws QXXmlException when the input is refused or the document makes no element.
std::vector<QXPtr<QXNode>> buildXmlTree(QXDocument& document, XmlEventSource& source);
// The same of events kept in memory (a recorded document).
std::vector<QXPtr<QXNode>> buildXmlTree(QXDocument& document, const XmlEventStore& events);

} // namespace QXCommonNS::detail
