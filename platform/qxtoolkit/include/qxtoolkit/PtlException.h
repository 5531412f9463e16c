// The toolkit's one exception type and its error codes.
#pragma once

#include "qxtoolkit_export.h"

#include <exception>
#include <string>

namespace QXToolkitNS {

enum PtlErrorCode : int {
    PTL_ERR_INTERNAL = 1,        // an unexpected failure inside the toolkit
    PTL_ERR_OPEN = 2,            // the input or output could not be opened
    PTL_ERR_READ = 3,            // reading the input failed
    PTL_ERR_WRITE = 4,           // writing the output failed
    PTL_ERR_DAMAGED = 5,         // not a PDF, or damaged beyond repair
    PTL_ERR_UNSUPPORTED = 6,     // e.g. a security handler other than the standard one
    PTL_ERR_TOO_LARGE = 7,       // input above the size the toolkit accepts
    PTL_ERR_NOT_LOADED = 8,      // the document holds nothing to work on
    PTL_ERR_ARGUMENT = 9,        // a page index out of range, a rotation not a quarter turn ...
    // Password refusals: the caller may ask for another password.
    PTL_ERR_PASSWORD_REQUIRED = 110,  // encrypted; the empty password does not open it
    PTL_ERR_PASSWORD_INCORRECT = 111, // the password matches neither password
    PTL_ERR_PASSWORD_UNUSABLE = 112,  // the password holds a NUL or is longer than 127 bytes
    PTL_ERR_SIGNED = 120,        // pages of a digitally signed document are not copied
};

class QXTOOLKIT_EXPORT PtlException : public std::exception {
public:
    PtlException(int code, std::string message) : m_code(code), m_message(std::move(message)) {}
    int getErrorCode() const { return m_code; }
    const char* what() const noexcept override { return m_message.c_str(); }
    // True for the codes 110 to 112.
    bool isPasswordRefusal() const { return m_code >= 110 && m_code <= 112; }

private:
    int m_code;
    std::string m_message;
};

} // namespace QXToolkitNS
