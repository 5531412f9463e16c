// The toolkit's one exception type and its error codes.
#pragma once

#include "qxtoolkit_export.h"

#include <string>

#include "qxcommon/QXError.h"

namespace QXToolkitNS {

enum PtlErrorCode : int {
    PTL_ERR_INTERNAL = 1,    // an unexpected failure inside the toolkit
    PTL_ERR_OPEN = 2,        // the input or output could not be opened
    PTL_ERR_READ = 3,        // reading the input failed
    PTL_ERR_WRITE = 4,       // writing the output failed
    PTL_ERR_DAMAGED = 5,     // not a PDF, or damaged beyond repair
    PTL_ERR_UNSUPPORTED = 6, // e.g. a security handler other than the standard one
    PTL_ERR_TOO_LARGE = 7,   // input above the size the toolkit accepts
    PTL_ERR_NOT_LOADED = 8,  // the document holds nothing to work on
    PTL_ERR_ARGUMENT = 9,    // a page index out of range, a rotation not a quarter turn ...
    // Password refusals: the caller may ask for another password.
    PTL_ERR_PASSWORD_REQUIRED = 110,  // encrypted; the empty password does not open it
    PTL_ERR_PASSWORD_INCORRECT = 111, // the password matches neither password
    PTL_ERR_PASSWORD_UNUSABLE = 112,  // the password holds a NUL or is longer than 127 bytes
    PTL_ERR_SIGNED = 120,             // pages of a digitally signed document are not copied
};

class QXTOOLKIT_EXPORT PtlException : public QXCommonNS::QXError {
public:
    PtlException(int code, const std::string& message) : QXError(categoryOf(code), code, message) {}
    // Where the code alone does not tell (an output that cannot be opened).
    PtlException(QXCommonNS::QXErrorCategory category, int code, const std::string& message)
        : QXError(category, code, message) {}
    int getErrorCode() const { return errorCode(); }
    // True for the codes 110 to 112.
    bool isPasswordRefusal() const { return errorCode() >= 110 && errorCode() <= 112; }

    static QXCommonNS::QXErrorCategory categoryOf(int code) {
        using QXCommonNS::QXErrorCategory;
        switch (code) {
        case PTL_ERR_OPEN:
        case PTL_ERR_READ:
        case PTL_ERR_DAMAGED:
        case PTL_ERR_NOT_LOADED: return QXErrorCategory::Input;
        case PTL_ERR_WRITE: return QXErrorCategory::Output;
        case PTL_ERR_UNSUPPORTED:
        case PTL_ERR_SIGNED: return QXErrorCategory::Unsupported;
        case PTL_ERR_TOO_LARGE: return QXErrorCategory::Limit;
        case PTL_ERR_ARGUMENT: return QXErrorCategory::Argument;
        case PTL_ERR_PASSWORD_REQUIRED:
        case PTL_ERR_PASSWORD_INCORRECT:
        case PTL_ERR_PASSWORD_UNUSABLE: return QXErrorCategory::Password;
        default: return QXErrorCategory::Internal;
        }
    }
};

} // namespace QXToolkitNS
