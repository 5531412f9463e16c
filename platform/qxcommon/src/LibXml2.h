// libxml2's functions, from the library opened when the first XML text is parsed: a run that
// parses none (a text export reads its settings from an INI file and its recordings from memory)
// does not load libxml2 and what it pulls in.
#pragma once

#include <string>

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

namespace QXCommonNS::detail {

struct LibXml2 {
    decltype(&::xmlInitParser) xmlInitParser;
    decltype(&::xmlCreatePushParserCtxt) xmlCreatePushParserCtxt;
    decltype(&::xmlCtxtUseOptions) xmlCtxtUseOptions;
    decltype(&::xmlParseChunk) xmlParseChunk;
    decltype(&::xmlStopParser) xmlStopParser;
    decltype(&::xmlCtxtGetLastError) xmlCtxtGetLastError;
    decltype(&::xmlSAX2GetLineNumber) xmlSAX2GetLineNumber;
    decltype(&::xmlFreeDoc) xmlFreeDoc;
    decltype(&::xmlFreeParserCtxt) xmlFreeParserCtxt;
    decltype(&::xmlSetGenericErrorFunc) xmlSetGenericErrorFunc;
    decltype(&::__xmlGenericError) genericError;
    decltype(&::__xmlGenericErrorContext) genericErrorContext;
};

// libxml2, loaded on the first call; null when it cannot be loaded, with the reason in error.
const LibXml2* loadLibXml2(std::string& error);

} // namespace QXCommonNS::detail
