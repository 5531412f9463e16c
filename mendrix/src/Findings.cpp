// Adding, withdrawing and sorting findings.
#include <algorithm>

#include "Messages.h"
#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

void QXPDFFixdUpPDF::addError(int32_t code, int64_t offset) {
    // The list grows in large steps: 500 records first, then, when it holds 500 x n and is full,
    // room for 1000 x n records or twice as many as before, whichever is more (so that a long
    // list is not moved again every 500 records).
    if (errors.empty()) {
        errors.reserve(500);
        errorReserveCount = 1;
    }
    FixUpError e;
    e.code = code;
    auto en = englishMessages.find(code);
    if (en != englishMessages.end()) e.englishMessage = en->second;
    auto ja = japaneseMessages.find(code);
    if (ja != japaneseMessages.end()) e.japaneseMessage = ja->second;
    e.offset = offset;
    errors.push_back(std::move(e));
    if (errors.size() >= size_t(500) * size_t(errorReserveCount)) {
        if (errors.size() == errors.capacity())
            errors.reserve(std::max(size_t(1000) * size_t(errorReserveCount), errors.capacity() * 2));
        ++errorReserveCount;
    }
}

void QXPDFFixdUpPDF::removeError(int64_t offset) {
    auto it = std::find_if(errors.begin(), errors.end(),
                           [&](const FixUpError& e) { return e.code == 110 && e.offset == offset; });
    if (it != errors.end()) errors.erase(it);
}

void QXPDFFixdUpPDF::removeAllErrors(int32_t code) {
    errors.erase(std::remove_if(errors.begin(), errors.end(), [&](const FixUpError& e) { return e.code == code; }),
                 errors.end());
}

std::vector<FixUpError> QXPDFFixdUpPDF::sortedErrors() const {
    std::vector<FixUpError> out = errors;
    std::stable_sort(out.begin(), out.end(), [](const FixUpError& a, const FixUpError& b) { return a.code < b.code; });
    out.erase(std::unique(out.begin(), out.end(), [](const FixUpError& a, const FixUpError& b) { return a.code == b.code; }),
              out.end());
    return out;
}

} // namespace QXPDFFixUpNS
