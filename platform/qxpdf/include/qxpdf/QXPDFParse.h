// A PDF's bytes with the parse the last reader left: its owner (the page job owns the
// one-page copy of its page) hands the handle to each reader in turn (the analyser's walk, then
// the text extraction), and the document is parsed and its fonts read once.
//
// A reader that opens from the handle (QXPDF::begin) takes the parse it holds, or parses the
// bytes when it holds none; when the reader closes, the parse goes back into the handle if the
// reader changed nothing, read the document without a warning, opened it without a password
// and holds nothing of it any longer. A reader that opens while another has the parse parses
// the bytes for itself, so a parse is used by one reader at a time and two readers never share
// a QPDF object. Thread-safe.
#pragma once

#include "qxpdf_export.h"

#include <memory>
#include <mutex>
#include <string>

namespace QXPDFNS {

class QXPDF;
class QXPDFDocData;

class QXPDF_EXPORT QXPDFParse {
public:
    // bytes: the PDF (null counts as empty); shared, never changed.
    explicit QXPDFParse(std::shared_ptr<const std::string> bytes);
    ~QXPDFParse();
    QXPDFParse(const QXPDFParse&) = delete;
    QXPDFParse& operator=(const QXPDFParse&) = delete;

    const std::shared_ptr<const std::string>& bytes() const { return m_bytes; }
    // A parse waits in the handle for the next reader.
    bool holdsParse() const;

private:
    friend class QXPDF;
    // The parse made with repair, taken out of the handle; null when there is none.
    std::shared_ptr<QXPDFDocData> take(bool repair);
    // Keeps doc for the next reader, unless the handle holds one already.
    void give(std::shared_ptr<QXPDFDocData> doc, bool repair);

    const std::shared_ptr<const std::string> m_bytes;
    mutable std::mutex m_mutex;
    std::shared_ptr<QXPDFDocData> m_parse;
    bool m_repair = true; // the setting m_parse was opened with
};

} // namespace QXPDFNS
