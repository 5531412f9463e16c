// The analyser's one error type: what a step throws when it cannot go on. Convert turns it
// into its KOLT_ERROR result.
#pragma once

#include "qxcommon/QXError.h"

namespace KOLT_ANALYZER {

struct CKOLT_ANALYZER_Error : QXCommonNS::QXError {
    int code;           // a KOLT_ERROR value
    const char* source; // the throwing source file
    int line;

    CKOLT_ANALYZER_Error(int c, const char* s, int l);

protected:
    CKOLT_ANALYZER_Error(int c, const char* s, int l, const std::string& reason);
};

} // namespace KOLT_ANALYZER

#define KOLT_THROW(code) throw ::KOLT_ANALYZER::CKOLT_ANALYZER_Error((code), __FILE__, __LINE__)
