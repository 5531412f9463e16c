// Parsed documents left by readers that changed nothing, for the next open of the same bytes
// in this process: a page copy read by the analyser and then by the text extraction is parsed
// (and its fonts read) once. A document is handed to one opener only, so no two users ever
// share a QPDF object. Thread-safe.
#pragma once

#include <memory>
#include <string>

namespace QXPDFNS {

class QXPDFDocData;

class KeptParses {
public:
    // A few documents, small enough not to weigh on memory: the oldest goes first.
    static constexpr int kMaxDocuments = 2;
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    // Keeps doc (its last user gone) when it opened and was read without a warning or report,
    // unencrypted; repair is the setting it was opened with.
    static void keep(std::shared_ptr<QXPDFDocData> doc, bool repair);
    // The kept document parsed from exactly bytes with repair, taken out of the store; null
    // when there is none.
    static std::shared_ptr<QXPDFDocData> take(const std::string& bytes, bool repair);
};

} // namespace QXPDFNS
