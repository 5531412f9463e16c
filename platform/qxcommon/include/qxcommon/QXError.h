// The base of each library's own error type: what kind of failure it is (the category), the
// library's code for it and the reason (what(), UTF-8). Libraries throw their own type derived
// from this one, and turn it into their result codes only at their interfaces.
#pragma once

#include "qxcommon_export.h"

#include <stdexcept>
#include <string>

namespace QXCommonNS {

enum class QXErrorCategory {
    Input,       // the input is malformed, damaged or cannot be read
    Output,      // a file or stream cannot be written
    Limit,       // memory, time or a size limit was reached
    Argument,    // the caller asked for something that does not exist or cannot be
    Password,    // the document needs another password
    Unsupported, // a feature the library does not handle
    Cancelled,   // the user or the caller stopped the work
    Internal,    // anything else
};

// "input", "output", "limit", ...
QXCOMMON_EXPORT const char* categoryName(QXErrorCategory category);

class QXCOMMON_EXPORT QXError : public std::runtime_error {
public:
    QXError(QXErrorCategory category, int code, const std::string& reason)
        : std::runtime_error(reason), m_category(category), m_code(code) {}
    ~QXError() override;

    QXErrorCategory category() const noexcept { return m_category; }
    int errorCode() const noexcept { return m_code; }
    const char* reason() const noexcept { return what(); }

protected:
    // For error objects that are filled in step by step before they are thrown.
    void assign(QXErrorCategory category, int code, const std::string& reason) {
        std::runtime_error::operator=(std::runtime_error(reason));
        m_category = category;
        m_code = code;
    }

private:
    QXErrorCategory m_category;
    int m_code;
};

// For handlers at thread, plug-in and process boundaries, inside a catch block: the failure
// in flight as one line ("limit 7: out of memory", "std::bad_alloc", "an unknown exception").
QXCOMMON_EXPORT std::string describeCurrentException();

// Writes "<where>: <describeCurrentException()>" to the standard error. Inside a catch block.
QXCOMMON_EXPORT void reportCurrentException(const char* where);

} // namespace QXCommonNS
