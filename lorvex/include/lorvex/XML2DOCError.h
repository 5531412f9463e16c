// The one exception the PDF-XML reader throws for failures it detects itself: a conversion
// result of the analyser, a missing input, a missing or unreadable file of the set, or a load
// interrupted by the listener. The message depends only on the code; what() gives it too.
#pragma once

#include "lorvex_export.h"

#include <string>

#include "qxcommon/QXError.h"

namespace QXPDFXMLReaderNS {

// Codes the reader raises besides the analyser's own results (1 to 19).
enum XML2DOCErrorCode : int {
    XML2DOC_OPEN_ERROR = 100,      // open() received no input stream
    XML2DOC_NO_CATALOG = 201,      // the catalog file cannot be opened
    XML2DOC_NO_STYLE = 203,        // the catalog lists no STYLE file
    XML2DOC_NO_DOCUMENT = 204,     // the catalog lists no DOCUMENT file
    XML2DOC_FILE_UNREADABLE = 205, // a listed file is missing, unreadable or outside the set's folder
    XML2DOC_MALFORMED_XML = 206,   // a file of the set is not well-formed XML (or is refused)
    XML2DOC_INTERRUPTED = 1100,    // the listener refused a progress text
};

// Its category: cancelled for 1100, else from the code (input, output, password ...).
struct LORVEX_EXPORT XML2DOCError : QXCommonNS::QXError {
    int code = 0;
    std::string message;

    XML2DOCError() : XML2DOCError(0, std::string()) {}
    XML2DOCError(int code, std::string message)
        : QXError(categoryOf(code), code, message), code(code), message(std::move(message)) {}

    int getCode() const { return code; }
    const std::string& getMessage() const { return message; }

    static QXCommonNS::QXErrorCategory categoryOf(int code);

    // The error for an analyser result (KOLT_ERROR): its own text for 1 to 16, the general
    // text for any other value.
    static XML2DOCError fromConversionResult(int result);
    // The error for one of the reader's own codes above; any other code gets the general text.
    static XML2DOCError fromReaderCode(int code);
};

} // namespace QXPDFXMLReaderNS
