// The OCR characters of the open document's pages: each page is rendered with its own text
// hidden, recognised once per resolution and rotation, and its characters kept in reading order.
#pragma once

#include "corvane_docsvc_export.h"

#include <functional>
#include <memory>
#include <string>

#include <QList>

#include "corvane_docsvc/OcrCharSource.h"

namespace QXOCRNS {
struct OcrPixels;
struct OcrPage;
} // namespace QXOCRNS
namespace Tallowin {
class CGleanerTemplate;
}

class CORVANE_DOCSVC_EXPORT COcrCharCache : public COcrCharSource {
public:
    // The page's one-page copy turned by rotation quarter turns; null when it cannot be made.
    using PageCopies = std::function<std::shared_ptr<const std::string>(int page, int rotation)>;
    // Recognises a page image as it stands (no turning); throws when it cannot.
    using Recognizer = std::function<void(const QXOCRNS::OcrPixels& image, QXOCRNS::OcrPage& result)>;

    // model: the document's pages and options, read at every EnsureOcrChars; not owned.
    COcrCharCache(const Tallowin::CGleanerTemplate& model, PageCopies copies, Recognizer recognise);

    // The page at the model's option text_dpi and the page's page_rotate. Throws CDocsvcError when the
    // copy or the image fails, and what the recogniser throws when it fails; the page then has no
    // entries and the next call tries again.
    void EnsureOcrChars(int page) override;
    QList<OcrCharEntry> GetOcrChars(int page) const override;
    // Forgets every page (the document closes).
    void Clear() { m_entries.clear(); }
    // How many pages were recognised so far.
    int Recognitions() const { return m_recognitions; }

    // The characters of a recognised page: text zones in reading order (the engine's on a
    // horizontal page, each table before the first zone below it; on a page set mostly in
    // vertical writing tier by tier from the top, each tier right to left, then tables), tables
    // cell by cell; each line, word and character in the engine's order. A character gives its
    // whole first code point, its box on the image the engine was given. Latin words are parted
    // by a space, on a line and across lines, zones and cells alike; CJK text stays joined. One
    // entry without a character when there is none.
    static QList<OcrCharEntry> PageChars(const QXOCRNS::OcrPage& result, int page, int dpi, int rotation);
    // The page copy rendered at dpi without its text and artifacts, as the engine reads it.
    static QXOCRNS::OcrPixels TextHiddenImage(const std::string& copy, int dpi);

private:
    const Tallowin::CGleanerTemplate& m_model;
    PageCopies m_copies;
    Recognizer m_recognise;
    QList<OcrCharEntry> m_entries; // the entries of one page stand together
    int m_recognitions = 0;
};
