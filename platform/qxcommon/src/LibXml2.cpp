/*
 * Opens libxml2 at run time and fills a table of function pointers, keeping the result, good or
 * bad, for later calls.
 */
#include "LibXml2.h"

#include "qxcommon/QXModule.h"

namespace QXCommonNS::detail {

namespace {

struct Loaded {
    LibXml2 functions{};
    bool ok = false;
    std::string error;
};

Loaded load() {
    Loaded l;
    void* library = openSystemLibrary(QXCOMMON_LIBXML2_SONAME, l.error);
    if (!library) return l;
    LibXml2& f = l.functions;
    std::string& e = l.error;
    // The chain stops at the first symbol that is not found, so the error text concerns that
    // symbol and the remaining pointers stay null.
    l.ok = moduleEntry(library, "xmlInitParser", f.xmlInitParser, e) &&
           moduleEntry(library, "xmlCreatePushParserCtxt", f.xmlCreatePushParserCtxt, e) &&
           moduleEntry(library, "xmlCtxtUseOptions", f.xmlCtxtUseOptions, e) &&
           moduleEntry(library, "xmlParseChunk", f.xmlParseChunk, e) && moduleEntry(library, "xmlStopParser", f.xmlStopParser, e) &&
           moduleEntry(library, "xmlCtxtGetLastError", f.xmlCtxtGetLastError, e) &&
           moduleEntry(library, "xmlSAX2GetLineNumber", f.xmlSAX2GetLineNumber, e) &&
           moduleEntry(library, "xmlFreeDoc", f.xmlFreeDoc, e) && moduleEntry(library, "xmlFreeParserCtxt", f.xmlFreeParserCtxt, e) &&
           moduleEntry(library, "xmlSetGenericErrorFunc", f.xmlSetGenericErrorFunc, e) &&
           moduleEntry(library, "__xmlGenericError", f.genericError, e) &&
           moduleEntry(library, "__xmlGenericErrorContext", f.genericErrorContext, e);
    return l;
}

} // namespace

const LibXml2* loadLibXml2(std::string& error) {
    // A function-local static is set up once, even when threads arrive together. A failed load is
    // therefore not tried again: later callers get the same stored error text.
    static const Loaded l = load();
    if (!l.ok) {
        error = l.error;
        return nullptr;
    }
    return &l.functions;
}

} // namespace QXCommonNS::detail
