// Pages of a toolkit document: boxes, rotation, and copies between documents.
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>

#include "PageCopy.h"
#include "PtlDocData.h"
#include "QpdfUtil.h"
#include "SignatureCheck.h"
#include "qxtoolkit/PtlPDFDocument.h"

namespace QXToolkitNS {

namespace {

// Scales all four corners from points by 25.4/72, so a box 612 points wide comes out 215.9 mm
// wide.
PtlRect toMillimetres(const qpdfutil::Box& b) {
    return PtlRect(b.x0 * kMmPerPoint, b.y0 * kMmPerPoint, b.x1 * kMmPerPoint, b.y1 * kMmPerPoint);
}

} // namespace

PtlPage::PtlPage(std::shared_ptr<PtlDocData> doc, int index) : m_doc(std::move(doc)), m_index(index) {}

QPDF& PtlPage::getQPDF() const { return *m_doc->qpdf; }

// The index is looked up again at each call, so a PtlPage stands for a position, not for one page
// object: after pages are removed or inserted it yields whatever now sits there. A page tree that
// cannot be read ends in the same PTL_ERR_ARGUMENT as an index out of range.
QPDFObjectHandle PtlPage::getObject() const {
    try {
        const auto& pages = m_doc->pages();
        if (m_index >= 0 && size_t(m_index) < pages.size()) return pages[size_t(m_index)];
    } catch (const std::exception&) {
    }
    throw PtlException(PTL_ERR_ARGUMENT, "the page is not in the document");
}

PtlRect PtlPage::getCropBox() const { return toMillimetres(qpdfutil::cropBox(getObject())); }

PtlRect PtlPage::getMediaBox() const { return toMillimetres(qpdfutil::mediaBox(getObject())); }

PtlSize PtlPage::getSize() const {
    const PtlRect r = getMediaBox();
    return PtlSize{r.getWidth(), r.getHeight()};
}

int PtlPage::getRotateNative() const { return qpdfutil::rotation(getObject()); }

void PtlPage::setRotate(int degrees) {
    if (degrees % 90 != 0) throw PtlException(PTL_ERR_ARGUMENT, "a page turns by quarter turns only");
    QPDFObjectHandle page = getObject();
    // The double remainder brings negative and large angles into 0..270: -90 gives -90 + 360 =
    // 270, and 450 gives 90 + 360 = 450, then 90. The key goes on the page itself, so it overrides
    // a rotation inherited from the page tree.
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(((degrees % 360) + 360) % 360));
}

int PtlPages::getCount() const {
    try {
        return int(m_doc->pages().size());
    } catch (const std::exception&) {
        // With a count of 0, get() refuses every index, so an unreadable page tree surfaces there
        // as an argument error.
        return 0;
    }
}

PtlPage PtlPages::get(int index) const {
    if (index < 0 || index >= getCount()) throw PtlException(PTL_ERR_ARGUMENT, "no page has that index");
    return PtlPage(m_doc, index);
}

void PtlPages::append(const PtlPage& page, int flags) {
    const auto& source = page.getDocData();
    QPDFObjectHandle object = page.getObject();
    if (!(flags & PTL_APPEND_ALLOW_SIGNED) && isDigitallySigned(*source->qpdf)) throw PtlException(PTL_ERR_SIGNED, "pages of a signed PDF are not copied");
    try {
        // Fonts are shared only between two documents; a page appended to its own document gets no
        // share. The share is kept by the source, so later appends from it find the same one.
        const bool share = (flags & PTL_APPEND_SHARE_FONTS) && source != m_doc;
        if (share && !source->fontShare) source->fontShare = QXPDFNS::QXPDFFontShare::create();
        appendPageCopy(*m_doc->qpdf, *source->qpdf, object, share ? source->fontShare.get() : nullptr);
    } catch (const std::bad_alloc&) {
        throw PtlException(PTL_ERR_TOO_LARGE, "out of memory copying the page");
    } catch (const std::exception&) {
        throw PtlException(PTL_ERR_DAMAGED, "the page cannot be copied");
    }
    if (source != m_doc) {
        // A source is listed once however many of its pages are appended. Holding it here keeps
        // its QPDF alive until this document is written, even when the caller has let go of it.
        if (std::find(m_doc->sources.begin(), m_doc->sources.end(), source) == m_doc->sources.end())
            m_doc->sources.push_back(source);
        // The version only rises: a target at 104 taking a page from a 2.0 source (200) becomes
        // 200, which writeDocument passes on as "2.0".
        m_doc->minimumVersion = std::max(m_doc->minimumVersion, PtlDocProperty(source).getVersion());
    }
}

void PtlPages::writeCopy(int index, int quarterTurns, PtlParamOutput& output) {
    // A fresh document now and then keeps what the copies leave behind bounded.
    constexpr int kCopiesPerTarget = 32;
    const QPDFObjectHandle object = get(index).getObject();
    if (isDigitallySigned(*m_doc->qpdf)) throw PtlException(PTL_ERR_SIGNED, "pages of a signed PDF are not copied");
    // Copies 1 to 32 go through one target; the 33rd finds the counter at 32 and starts a new one.
    if (!m_doc->copyTarget || m_doc->copiesThroughTarget >= kCopiesPerTarget) {
        m_doc->copyTarget = PtlDocData::makeEmpty();
        m_doc->copiesThroughTarget = 0;
    }
    if (!m_doc->fontShare) m_doc->fontShare = QXPDFNS::QXPDFFontShare::create();
    const std::shared_ptr<PtlDocData> target = m_doc->copyTarget;
    ++m_doc->copiesThroughTarget;
    try {
        // The page of the last copy leaves the page tree; what only it used is no longer
        // reachable and is not written.
        QPDFPageDocumentHelper pages(*target->qpdf);
        // getAllPages() returns a list of its own, so removing pages while looping over it is
        // sound.
        for (QPDFPageObjectHelper& page : pages.getAllPages()) pages.removePage(page);
        appendPageCopy(*target->qpdf, *m_doc->qpdf, object, m_doc->fontShare.get());
        target->minimumVersion = std::max(target->minimumVersion, PtlDocProperty(m_doc).getVersion());
        // The tree was emptied above, so the new copy is page 0. The turn is added to the copy's
        // own rotation and leaves the source page as it was: 270 plus one quarter turn is 360,
        // stored as 0.
        PtlPage copy(target, 0);
        copy.setRotate(copy.getRotateNative() + quarterTurns * 90);
    } catch (const PtlException&) { // part of a page may be in the target: it goes
        m_doc->copyTarget.reset();
        throw;
    } catch (const std::bad_alloc&) {
        m_doc->copyTarget.reset();
        throw PtlException(PTL_ERR_TOO_LARGE, "out of memory copying the page");
    } catch (const std::exception&) {
        m_doc->copyTarget.reset();
        throw PtlException(PTL_ERR_DAMAGED, "the page cannot be copied");
    }
    // This stands outside the try block: a failing output reports its own error and the target
    // stays for the next copy.
    writeDocument(*target, output);
}

} // namespace QXToolkitNS
