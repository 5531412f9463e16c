/*
 * Turns an error code into a category and a readable message, and holds both for callers that
 * either inspect the error or catch it. setErrorCode looks up the pattern, fills in its argument
 * and hands the result to the base class through assign. clear brings the object back to
 * OIR_NOERROR, so one object can serve several calls in turn.
 */
#include "vistrel/QXOIRError.h"

namespace QXOCRIRISNS {

namespace {

// Null means that the code has no text of its own, as with OIR_CANCELLED or OIR_OPEN_UNEXPECTED;
// setErrorCode then falls back to a general message with the number.
const char16_t* textOf(OIRErrorCode code) {
    switch (code) {
    case OIR_PASSWORD_REQUIRED: return u"Password is required";
    case OIR_PASSWORD_INCORRECT: return u"Password is incorrect";
    case OIR_PAGE_NOT_FOUND: return u"Not found page : {0}";
    case OIR_CONTENT_PARSE_FAILED: return u"Content parse has failed : {0}";
    case OIR_PDF_FATAL: return u"QXPDF Fatal Error";
    case OIR_PDF_NULL: return u"QXPDF_NULL";
    case OIR_EDIT_CONTENT_NULL: return u"QXPDFEdit contentPtr null";
    case OIR_CANT_CREATE_FSTREAM: return u"Cant create fStream";
    case OIR_CANT_CREATE_OFSTREAM: return u"Cant creat ofstream";
    case OIR_CANT_MAKE_TEMPFILE: return u"Can not make tempFile";
    case OIR_CANT_CREATE_RASTER: return u"Cant create raster";
    case OIR_OUTPUT_OPTION_NULL: return u"output opt null";
    case OIR_CANT_REMOVE_FILE: return u"cant remove file";
    case OIR_ENGINE_ERROR: return u"EX Lib Error";
    case OIR_COMMON_FATAL: return u"QXError fatal";
    case OIR_CANT_OPEN_TEMPLATE: return u"Can not open template file";
    case OIR_OWNER_PASSWORD_NEEDED: return u"Need collect owner password";
    case OIR_CANT_LOAD_TEMPLATE: return u"Cant load template";
    default: return nullptr;
    }
}

QXCommonNS::QXErrorCategory categoryOf(OIRErrorCode code) {
    using QXCommonNS::QXErrorCategory;
    switch (code) {
    case OIR_PASSWORD_REQUIRED:
    case OIR_PASSWORD_INCORRECT:
    case OIR_OWNER_PASSWORD_NEEDED: return QXErrorCategory::Password;
    case OIR_PAGE_NOT_FOUND:
    case OIR_OUTPUT_OPTION_NULL: return QXErrorCategory::Argument;
    case OIR_CONTENT_PARSE_FAILED:
    case OIR_PDF_FATAL:
    case OIR_PDF_NULL:
    case OIR_PAGE_CONTENT_NULL:
    case OIR_EDIT_CONTENT_NULL:
    case OIR_CANT_OPEN_TEMPLATE:
    case OIR_CANT_LOAD_TEMPLATE:
    case OIR_OPEN_UNEXPECTED: return QXErrorCategory::Input;
    case OIR_CANT_CREATE_FSTREAM:
    case OIR_CANT_CREATE_OFSTREAM:
    case OIR_CANT_MAKE_TEMPFILE:
    case OIR_CANT_REMOVE_FILE: return QXErrorCategory::Output;
    case OIR_CANCELLED: return QXErrorCategory::Cancelled;
    // Takes in OIR_NOERROR too, so the category alone does not show that something failed.
    default: return QXErrorCategory::Internal;
    }
}

icu::UnicodeString format(const char16_t* pattern, const icu::UnicodeString& argument) {
    icu::UnicodeString text(pattern);
    text.findAndReplace(u"{0}", argument);
    return text;
}

} // namespace

QXOIRError::QXOIRError() : QXError(categoryOf(OIR_NOERROR), OIR_NOERROR, std::string()) {}
// Stores the code and category with an empty text; no pattern is looked up here, unlike in the
// longer constructor.
QXOIRError::QXOIRError(OIRErrorCode code) : QXError(categoryOf(code), code, std::string()) {}
QXOIRError::QXOIRError(OIRErrorCode code, int64_t extra, const icu::UnicodeString& text1,
                       const icu::UnicodeString& text2, const icu::UnicodeString& text3,
                       const icu::UnicodeString& text4)
    : QXError(categoryOf(code), code, std::string()), m_extra(extra) {
    // Replaces the empty text given to the base above. m_extra is not touched by this call.
    setErrorCode(code, text1, text2, text3, text4);
}
QXOIRError::~QXOIRError() = default;

// Only text1 can reach the message; the other texts are ignored. OIR_PAGE_NOT_FOUND with "7" gives
// "Not found page : 7".
void QXOIRError::setErrorCode(OIRErrorCode code, const icu::UnicodeString& text1, const icu::UnicodeString&,
                              const icu::UnicodeString&, const icu::UnicodeString&) {
    if (code == OIR_NOERROR) {
        m_message.remove();
    } else if (const char16_t* pattern = textOf(code)) {
        const bool takesArgument = code == OIR_PAGE_NOT_FOUND || code == OIR_CONTENT_PARSE_FAILED;
        m_message = format(pattern, takesArgument ? text1 : icu::UnicodeString());
    } else {
        // For example, code 1025 gives "SYSTEM ERROR: Unknown error 1025".
        m_message = format(u"SYSTEM ERROR: Unknown error {0}", icu::UnicodeString::fromUTF8(std::to_string(code)));
    }
    std::string what;
    m_message.toUTF8String(what);
    // The base gets the same message in UTF-8, so m_message and the base text have to change
    // together, as they do in clear.
    assign(categoryOf(code), code, what);
}

void QXOIRError::clear() {
    m_message.remove();
    assign(categoryOf(OIR_NOERROR), OIR_NOERROR, std::string());
}

// Throws a copy, so the caller's object keeps its code and message.
void QXOIRError::throwError() const { throw QXOIRError(*this); }

} // namespace QXOCRIRISNS
