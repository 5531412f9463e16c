/*
 * Builds the exception that KOLT_THROW raises and sorts its result code into a general error
 * category. The public constructor composes a message from the code and the throwing place, then
 * delegates to the protected one, which looks up the category.
 */
#include "kolt_error.h"

#include <string>

#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

QXCommonNS::QXErrorCategory KOLT_ErrorCategory(int result) {
    using QXCommonNS::QXErrorCategory;
    switch (result) {
    case KOLT_DOCUMENT_OPEN_ERROR:
    case KOLT_PDF_READ_ERROR:
        return QXErrorCategory::Input;
    case KOLT_PASSWORD_ERROR:
        return QXErrorCategory::Password;
    case KOLT_SVG_ERROR:
    case KOLT_DOCUMENT_WRITE_ERROR:
    case KOLT_OUTFOLDER_ERROR:
        return QXErrorCategory::Output;
    case KOLT_CANCELED:
        return QXErrorCategory::Cancelled;
    case KOLT_PAGE_ERROR: // a page past its budget
    case KOLT_SECTION_ERROR:
    case KOLT_FRAME_ERROR:
    case KOLT_PARAGRAPH_ERROR:
    case KOLT_TEXTLINE_ERROR:
    case KOLT_TEXT_ERROR:
    case KOLT_FONT_ERROR:
    case KOLT_GRAPHIC_ERROR:
    case KOLT_TABLE_ERROR:
    case KOLT_ROW_ERROR: // a model object that could not be made
        return QXErrorCategory::Limit;
    // Any code without a case above lands here, so a new result code counts as Internal until it
    // is listed.
    default:
        return QXErrorCategory::Internal;
    }
}

namespace {

std::string Where(const char* source, int line) {
    return std::string(source ? source : "?") + ":" + std::to_string(line);
}

} // namespace

CKOLT_ANALYZER_Error::CKOLT_ANALYZER_Error(int c, const char* s, int l)
    : CKOLT_ANALYZER_Error(c, s, l, "analyser step failed with code " + std::to_string(c) + " at " + Where(s, l)) {
}

// The source pointer is kept, not copied, so it must outlive the exception, as the __FILE__
// literal does.
CKOLT_ANALYZER_Error::CKOLT_ANALYZER_Error(int c, const char* s, int l, const std::string& reason)
    : QXError(KOLT_ErrorCategory(c), c, reason), code(c), source(s), line(l) {
}

} // namespace KOLT_ANALYZER
