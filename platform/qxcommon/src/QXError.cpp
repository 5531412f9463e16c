/*
 * Turns error categories and caught exceptions into text for messages and standard error.
 */
#include "qxcommon/QXError.h"

#include <cstdio>
#include <exception>

namespace QXCommonNS {

QXError::~QXError() = default;

const char* categoryName(QXErrorCategory category) {
    switch (category) {
    case QXErrorCategory::Input: return "input";
    case QXErrorCategory::Output: return "output";
    case QXErrorCategory::Limit: return "limit";
    case QXErrorCategory::Argument: return "argument";
    case QXErrorCategory::Password: return "password";
    case QXErrorCategory::Unsupported: return "unsupported";
    case QXErrorCategory::Cancelled: return "cancelled";
    case QXErrorCategory::Internal: break;
    }
    // Reached for Internal and for a value outside the enumeration.
    return "internal";
}

// Call this while an exception is being handled: the bare throw rethrows the current one to find
// its type, and with none active it ends the program. A QXError gives category, code and message,
// such as "input 3: bad header".
std::string describeCurrentException() {
    try {
        throw;
    } catch (const QXError& e) {
        return std::string(categoryName(e.category())) + " " + std::to_string(e.errorCode()) + ": " + e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) { // the description is all that is wanted of any other object
        return "an unknown exception";
    }
}

// Needs an active exception too, and writes the line in a single call.
void reportCurrentException(const char* where) {
    const std::string line = std::string(where) + ": " + describeCurrentException() + "\n";
    std::fputs(line.c_str(), stderr);
}

} // namespace QXCommonNS
