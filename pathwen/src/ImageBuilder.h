// Image operators (Do of an image XObject, inline image data) into image records.
#pragma once

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <qxcommon/QXRCObject.h>
#include <qxpdf/QXPDFGraphicState.h>
#include <qxpdf/QXPDFOperators.h>

#include "ItemHead.h"
#include "PageSpace.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class ImageBuilder {
public:
    // Fills `image` for an image XObject or an inline image, all but its bytes and their kind;
    // false for any other operator. The bytes are made by fillData, when a reader asks for the
    // record: walks that only place images decode none.
    bool build(const QXPDFNS::QXPDFOperator& op, const QXPDFNS::QXPDFGraphicState& state, const PageSpace& space,
               const ItemHead& head, const CQXPW_ClipList& clipList, CQXPW_Image& image);
    // The bytes and kind of the image last built (once; later calls change nothing). They stay
    // valid until the next build or release().
    void fillData(CQXPW_Image& image);
    void release() {
        m_bytes.reset();
        m_pending = nullptr;
    }

    // The record's imageKind for the PDF layer's kind of data.
    static int imageKindOf(QXPDFNS::QXPDFImageDataKind kind);

    // Encoded image XObjects are kept up to this many bytes, so that an image drawn on many pages
    // is decoded once.
    static constexpr size_t CacheBytes = 64u << 20;

private:
    struct Encoded {
        QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> bytes;
        int kind = 0;
    };
    using ObjectKey = std::pair<int, int>;
    void remember(const ObjectKey& key, const Encoded& e);
    void setBytes(CQXPW_Image& image);
    void place(const QXPDFNS::QXPDFGraphicState& state, const PageSpace& space, const ItemHead& head,
               const CQXPW_ClipList& clipList, CQXPW_Image& image);
    void setData(const QXPDFNS::QXPDFImage* picture, QXPDFNS::QXPDFImageDataKind kind, CQXPW_Image& image);

    QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> m_bytes;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> m_pending; // the image whose bytes are not made yet
    std::map<ObjectKey, Encoded> m_cache;
    std::deque<ObjectKey> m_cacheOrder; // oldest first
    size_t m_cacheSize = 0;
};

} // namespace Pathwen
