// Recognition of a page by OCR: the page is rendered into an image in the work folder (kept per
// page until the page turns or the options change), the engine's text zones become text frames
// and its table zones table frames with a grid from their cells; frames are ordered as the
// layout analysis orders its own, and image areas still come from the layout analysis.
#pragma once

#include "corvane_recognition_export.h"

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "corvane_recognition/CFrameRect.h"
#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"
#include "gleaner/CGleanerTable.h"

class COcrEngine;
class CLayoutRecognizer;
namespace QXOCRNS {
struct OcrPage;
struct OcrZone;
} // namespace QXOCRNS
class CSharedRenderer;

class CORVANE_RECOGNITION_EXPORT COcrRecognizer {
public:
    // engine: recognises the images; options: read at every call (text_dpi, language); imagePaths:
    // the open document's image of each page (empty: none yet), one entry per page; workFolder:
    // where the images are written. None is owned.
    COcrRecognizer(COcrEngine& engine, const Tallowin::CGleanerOption& options, QStringList& imagePaths,
                   QString workFolder);

    // "OCR_<page number>_tmphidenontext.png" for the zero-based page index.
    static QString PageImageName(int pageIndex);

    // The page's image at text_dpi, turned as the page is shown: the one kept, or rendered now
    // from the renderer document under its lock, without a picture beyond any page image (the
    // rest of the page is read). False when the page is too large to render at that resolution
    // or the image cannot be written.
    bool MakeOcrPageImage(int pageIndex, const Tallowin::CGleanerPage& page, CSharedRenderer& renderer);
    // Deletes the page's image (before the page turns); the entry is emptied also when the file
    // cannot be deleted.
    void RemoveOcrPageImage(int pageIndex);
    // The same for every page (the options changed).
    void RemoveAllOcrPageImages();

    // Text and table frames of the page's image (made by MakeOcrPageImage), ordered by layout;
    // sets the page's tate from the writing direction of most lines' words. keepApart:
    // neighbouring frames are not merged. Throws QXOCRNS::OcrEngineError, or CPageError (NoOcrImage)
    // when there is no image to read.
    std::vector<CFrameRect> RecognizeTextByOcr(int pageIndex, Tallowin::CGleanerPage& page,
                                               const CLayoutRecognizer& layout, bool keepApart);
    // Replaces the page's text and image areas: text and tables by OCR, images by the layout
    // analysis. The text and table areas take their text by OCR (text_ocr), except where the
    // page's own text reads something (see SetTextLayer). On an exception the two lists stay
    // empty and it is passed on.
    void RecognizePage(int pageIndex, Tallowin::CGleanerPage& page, CLayoutRecognizer& layout, bool keepApart);
    // Whether the page's own text reads something inside an area, as the text layer an earlier
    // OCR put on a scan does: such an area keeps reading it, since OCR of the picture under it
    // would give every word twice. Unset: no area has text of its own.
    using TextLayer = std::function<bool(int pageIndex, const Tallowin::CGleanerArea& area)>;
    void SetTextLayer(TextLayer hasText) { m_hasText = std::move(hasText); }

    // The text and table frames of a recognised page, in the engine's order, in pixels of the
    // image it was given (whatever the engine turned to read it); the words of horizontal and vertical text frames are added to the totals.
    static std::vector<CFrameRect> ZoneFrames(const QXOCRNS::OcrPage& result, long long& horizontalRuns,
                                              long long& verticalRuns);
    // The grid of a table zone from its cells, smallest first: a cell that overlaps no column
    // (row) taken so far starts one, whose right (bottom) edge is a divider unless it is the last;
    // a cell across dividers is a merged block.
    static Tallowin::CGleanerTable CellGrid(const QXOCRNS::OcrZone& zone);

private:
    COcrEngine& m_engine;
    const Tallowin::CGleanerOption& m_options;
    QStringList& m_imagePaths;
    QString m_workFolder;
    TextLayer m_hasText;
};
