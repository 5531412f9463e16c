// Recognition of a page by layout analysis, without a view: the page is handed to the analyser
// as a one-page PDF, its text, table and image frames become areas in reading order.
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <QList>

#include "corvane/CFrameRect.h"
#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

// A one-page copy could not be made.
class CPageCopyError : public std::runtime_error {
public:
    explicit CPageCopyError(int page) : std::runtime_error("page copy failed"), m_page(page) {}
    int Page() const { return m_page; }

private:
    int m_page;
};

class CLayoutRecognizer {
public:
    // Writes page pageIndex (zero-based) turned by rotation quarter turns as a one-page PDF.
    using PageWriter = std::function<bool(int pageIndex, int rotation, std::ostream& out)>;

    // Conversion option bits of the analyser for text and tables, and for images.
    static constexpr int kTextOptions = 0x8290;
    static constexpr int kImageOptions = 0x8218;

    // options: read at every call (text_dpi, flow, create_imagearea); not owned.
    CLayoutRecognizer(PageWriter writer, const Tallowin::CGleanerOption& options);

    // Text and table frames of the page in reading order; sets the page's tate flag from the
    // writing direction of most runs. keepApart: neighbouring frames are not merged. Throws
    // XML2DOCError or CPageCopyError.
    std::vector<CFrameRect> RecognizeTextByAnalysis(int pageIndex, Tallowin::CGleanerPage& page, bool keepApart);
    // Image frames in reading order; none when the option create_imagearea is 0.
    std::vector<CFrameRect> RecognizeImages(int pageIndex, const Tallowin::CGleanerPage& page, bool keepApart);

    // Areas for ordered frames: ids 1, 2, … in order.
    static QList<Tallowin::CGleanerArea> ImportFrames(const std::vector<CFrameRect>& ordered);
    // Output order 1, 2, … through the text areas and then the image areas.
    static void RenumberOutputOrder(Tallowin::CGleanerPage& page);

    // Replaces the page's text and image areas by recognised ones. On an exception the two
    // lists stay empty and it is passed on.
    void RecognizePage(int pageIndex, Tallowin::CGleanerPage& page, bool keepApart);

private:
    std::vector<CFrameRect> Order(const Tallowin::CGleanerPage& page, std::vector<CFrameRect> frames, bool keepApart) const;

    PageWriter m_writer;
    const Tallowin::CGleanerOption& m_options;
};
