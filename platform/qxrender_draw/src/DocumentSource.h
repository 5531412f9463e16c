// The PDF behind a renderer document: its bytes, poppler's document over them, the page
// rotations read through the toolkit, and the one-page copies rewritten to leave things out.
#pragma once

#include <list>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CairoLeaks.h"
#include "ContentFilter.h"
#include "PictureBounds.h"
#include "PictureCulling.h"
#include "PopplerHandles.h"
#include "qxrender/RenderEngine.h"
#include "qxrender/SharedReading.h"

namespace QXRenderNS {

class DocumentSource {
public:
    static constexpr size_t kMaxBytes = kMaxDocumentBytes;
    // Rewritten pages kept at once.
    static constexpr size_t kMaxFilteredPages = 4;
    // A copy of a page costs about what decoding this many picture pixels does.
    static constexpr long long kMinBlankedPixels = 500000;

    DocumentSource() = default;
    ~DocumentSource();

    // parsed: the toolkit's reading of the same bytes, or null to read them when needed.
    bool open(std::shared_ptr<const std::string> bytes, const std::u16string& password,
              std::shared_ptr<SharedReading> parsed);
    int pageCount() const;
    // Page pageNo (1-based) as poppler holds it, from the document itself or from a copy
    // rewritten by the rules and so that Poppler's cairo output loses no memory drawing it;
    // null when it cannot be had.
    PopplerPagePtr page(int pageNo, const HideRules& rules);
    // The page's own /Rotate (0 when it cannot be read).
    int ownRotation(int pageNo);
    // Page pageNo from a copy (drawn without loss, as above) whose pictures drawn wholly
    // outside keep (user space) are blank, for a drawing of no more than keep; null when the
    // page has too few such pictures or cannot be read to be sure.
    PopplerPagePtr pageShowing(int pageNo, const UserRect& keep);

    // Whether page pageNo has an image (its forms' included) of more than kBoundFloor pixels,
    // which a drawing may have to bound (PictureBounds.h).
    bool hasLargePictures(int pageNo);
    // Page pageNo for a drawing at scale device pixels a point of the part keep (user space;
    // null: all of it), from a copy rewritten by the rules, drawn without loss and with its
    // large pictures bounded: AsTheyAre (out untouched) when no picture needs it, Refused when
    // the part shows a picture beyond what any page can show. A copy that cannot be had gives
    // AsTheyAre. With leftOut, such pictures are left out of the copy and named there instead
    // (Refused only when that copy cannot be had).
    PictureFit boundedPage(int pageNo, const HideRules& rules, double scale, const UserRect* keep, PopplerPagePtr& out,
                           std::vector<LeftOutPicture>* leftOut = nullptr);

private:
    struct Filtered {
        std::shared_ptr<const std::string> bytes;
        GBytesPtr gbytes;
        PopplerDocPtr doc;
    };
    // The pixels of the pictures in the page's resources (forms' own not counted).
    long long picturePixels(int pageNo);
    // What drawing the page as it is would lose to Poppler's cairo output.
    CairoLeaks leaksOf(int pageNo);
    // Whether the document has optional content, which a copy of a page alone would lose.
    bool hasLayers();
    // A one-page copy of page pageNo, rewritten; false when rewrite or the copy fails.
    bool rewrittenCopy(int pageNo, const std::function<bool(QXPDFNS::QXPDF&)>& rewrite, std::string& out);
    static PopplerDocPtr openPoppler(const std::shared_ptr<const std::string>& bytes, GBytesPtr& gbytes,
                                     const std::string& password);
    SharedReading* toolkitSource();
    PopplerDocument* filtered(int pageNo, const HideRules& rules);

    std::shared_ptr<const std::string> m_bytes;
    QXToolkitNS::PtlParamString m_password;
    GBytesPtr m_gbytes;
    PopplerDocPtr m_doc;
    std::shared_ptr<SharedReading> m_source;
    bool m_sourceFailed = false;
    std::map<int, int> m_ownRotation;
    std::map<std::pair<int, int>, Filtered> m_filtered;
    std::list<std::pair<int, int>> m_filteredOrder; // oldest first
    // The pages of a document Poppler cannot read as a whole (each drawn from a copy).
    int m_copiedPages = 0;
    int m_hasLayers = -1; // whether the document has optional content (-1: not asked yet)
    std::map<int, CairoLeaks> m_leaks;
    std::map<int, bool> m_largePictures;
    // The last bounded drawing's page and what it was asked for, kept for the next drawing of it.
    struct Bounded {
        int pageNo = 0;
        int rules = -1;
        double scale = 0;
        bool whole = true;
        UserRect keep;
        bool leavesOut = false;
        PictureFit fit = PictureFit::AsTheyAre;
        PopplerPagePtr page;
        std::vector<LeftOutPicture> leftOut;
    };
    Bounded m_bounded;
    // The page drawn last, kept for the next drawing of it: poppler reads the page's text
    // along with the first drawing of a page object, and only then.
    int m_lastPageNo = 0;
    int m_lastRules = -1;
    PopplerPagePtr m_lastPage;
};

} // namespace QXRenderNS
