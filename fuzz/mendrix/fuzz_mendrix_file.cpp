// Checks the input as a PDF file at a PDF/A level (the first byte picks it): the raw scans of
// the header, the cross-reference sections and the token syntax see the bytes as they are.
// Odd first bytes repair instead of checking, and write the result into memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mendrix/QXPDFFixUp.h"

using QXPDFFixUpNS::QXPDFFixUp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QXPDFFixUp::PDFA_TYPE levels[] = {QXPDFFixUp::PDFA_1A, QXPDFFixUp::PDFA_1B, QXPDFFixUp::PDFA_2A,
                                                   QXPDFFixUp::PDFA_2B, QXPDFFixUp::PDFA_2U, QXPDFFixUp::PDFA_3A,
                                                   QXPDFFixUp::PDFA_3B, QXPDFFixUp::PDFA_3U};
    if (size < 1) return 0;
    const QXPDFFixUp::PDFA_TYPE level = levels[(data[0] >> 1) % 8];
    const bool fix = data[0] & 1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    QXCommonNS::QXPtr<QXPDFFixUp> fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
    const bool clean = fix ? fixUp->fixUpPDFA(level, &in) : fixUp->validatePDFA(level, &in);
    // A clean answer has no finding; findings come one per code.
    const auto findings = fixUp->getError();
    if (clean && !findings.empty()) {
        bool real = false;
        for (const auto& f : findings) real = real || f.code != 0;
        if (real) {
            std::fprintf(stderr, "clean with findings\n");
            std::abort();
        }
    }
    for (size_t i = 1; i < findings.size(); ++i)
        if (findings[i - 1].code >= findings[i].code) {
            std::fprintf(stderr, "findings not one per code, sorted\n");
            std::abort();
        }
    return 0;
}
