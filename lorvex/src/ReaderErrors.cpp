#include "lorvex/XML2DOCError.h"

#include "tesselin/KOLT_Converter.h"

namespace QXPDFXMLReaderNS {

namespace {

const char* const kOtherText = "Other processing errors.";

} // namespace

QXCommonNS::QXErrorCategory XML2DOCError::categoryOf(int code) {
    using QXCommonNS::QXErrorCategory;
    switch (code) {
    case XML2DOC_INTERRUPTED: return QXErrorCategory::Cancelled;
    case XML2DOC_OPEN_ERROR: return QXErrorCategory::Argument;
    case XML2DOC_NO_CATALOG:
    case XML2DOC_NO_STYLE:
    case XML2DOC_NO_DOCUMENT:
    case XML2DOC_FILE_UNREADABLE:
    case XML2DOC_MALFORMED_XML: return QXErrorCategory::Input;
    default: return KOLT_ANALYZER::KOLT_ErrorCategory(code);
    }
}

XML2DOCError XML2DOCError::fromConversionResult(int result) {
    static const char* const texts[] = {
        nullptr,
        "DOCUMENT File open errors.",
        "Password is required.",
        "PDF File read errors.",
        "Page processing errors.",
        "Section processing errors.",
        "frame processing errors.",
        "Paragraph processing errors.",
        "Text Line processing errors.",
        "Text processing errors.",
        "Font processing errors.",
        "Graphic processing errors.",
        "Table processing errors.",
        "Row processing errors.",
        "SVG processing errors.",
        "DOCUMENT File write errors.",
        "OutFolder errors.",
    };
    const bool known = result >= 1 && result < static_cast<int>(sizeof(texts) / sizeof(texts[0]));
    return XML2DOCError(result, known ? texts[result] : kOtherText);
}

XML2DOCError XML2DOCError::fromReaderCode(int code) {
    switch (code) {
    case XML2DOC_OPEN_ERROR: return XML2DOCError(code, "DOCUMENT File open errors.");
    case XML2DOC_NO_CATALOG: return XML2DOCError(code, "There is no catalog XML information.");
    case XML2DOC_NO_STYLE: return XML2DOCError(code, "There is no style XML information.");
    case XML2DOC_NO_DOCUMENT: return XML2DOCError(code, "There is no document XML information.");
    case XML2DOC_FILE_UNREADABLE: return XML2DOCError(code, "A file listed in the catalog XML cannot be read.");
    case XML2DOC_MALFORMED_XML: return XML2DOCError(code, "XML File parse errors.");
    case XML2DOC_INTERRUPTED: return XML2DOCError(code, "Interruption by user.");
    default: return XML2DOCError(code, kOtherText);
    }
}

} // namespace QXPDFXMLReaderNS
