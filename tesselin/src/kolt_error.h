// The record an analyser step throws when it cannot go on.
#pragma once

namespace KOLT_ANALYZER {

struct CKOLT_ANALYZER_Error {
    int code;           // a KOLT_ERROR value
    const char* source; // the throwing source file
    int line;

    CKOLT_ANALYZER_Error(int c, const char* s, int l) : code(c), source(s), line(l) {}
};

} // namespace KOLT_ANALYZER

#define KOLT_THROW(code) throw ::KOLT_ANALYZER::CKOLT_ANALYZER_Error((code), __FILE__, __LINE__)
