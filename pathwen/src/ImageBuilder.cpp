/*
 * Makes image records in two steps, so that image data is decoded just for records whose bytes are
 * asked for. build() fills in the placement and keeps the operator in m_pending; fillData() later
 * turns that operator into bytes, as a PNG where it can. The record points into m_bytes, which has
 * to stay in place while the record is used. Results for indirect image objects go into a cache
 * limited by size, so an image drawn repeatedly is not decoded anew while its entry lasts.
 */
#include "ImageBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GraphicStateRecord.h"
#include "PngEncoder.h"
#include "qximage/ImageEncoder.h"

namespace Pathwen {

using QXPDFNS::QXPDFImageDataKind;

int ImageBuilder::imageKindOf(QXPDFImageDataKind kind) {
    switch (kind) {
    case QXPDFImageDataKind::JPEG: return QXPW_ImageJPEG;
    default: return QXPW_ImageOther;
    }
}

namespace {

// Whether the image's encoded data cannot hold the samples it declares: no general filter makes
// more than these many bytes of one (deflate 1032, LZW a string of 4096 per 9-bit code, run
// length 64 per two bytes, "z" four per one), so the samples of such an image are mostly
// missing and not decoded (a 1 KB file would otherwise cost the whole declared size).
bool cannotHoldSamples(const QXPDFNS::QXPDFImage& picture) {
    using QXPDFNS::QXPDFNameEnum;
    // Filters work in a chain, so their factors multiply: ASCII85Decode followed by FlateDecode
    // gives 4 * 1032 = 4128.
    double ratio = 1;
    for (const QXPDFNS::QXPDFName& f : picture.getFilters()) {
        if (f == QXPDFNameEnum::FlateDecode) ratio *= 1032;
        else if (f == QXPDFNameEnum::LZWDecode) ratio *= 4096;
        else if (f == QXPDFNameEnum::RunLengthDecode) ratio *= 64;
        else if (f == QXPDFNameEnum::ASCII85Decode) ratio *= 4;
        else if (f != QXPDFNameEnum::ASCIIHexDecode) return false; // left encoded: nothing decoded
    }
    const auto& space = picture.getColorSpace();
    // An unknown colour space gives 0 components, and the answer is then no, as for other images
    // whose size cannot be worked out.
    const int n = picture.isImageMask() ? 1 : (space ? space->getColorComponentCount() : 0);
    const int bpc = picture.isImageMask() ? 1 : picture.getBitsPerComponent();
    if (picture.isInline() || n <= 0 || bpc <= 0 || picture.getWidth() <= 0 || picture.getHeight() <= 0) return false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> stream = picture.getQXPDFObject();
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> length = stream ? stream->getKey(QXPDFNS::QXPDFName("Length")) : nullptr;
    if (!length || !length->isNumber()) return false;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes. Working in double keeps
    // huge declared sizes from overflowing.
    const double needed = std::ceil(double(picture.getWidth()) * n * bpc / 8) * double(picture.getHeight());
    // A gray 8-bit image of 10000 x 10000 needs 100,000,000 bytes. With FlateDecode and a Length
    // of 1000, at most (1000 + 1024) * 1032 = 2,088,768 are allowed for, so the answer is yes. A
    // negative Length counts as 0.
    return needed > (double(std::max<long long>(length->getInteger(), 0)) + 1024) * ratio;
}

} // namespace

void ImageBuilder::place(const QXPDFNS::QXPDFGraphicState& state, const PageSpace& space, const ItemHead& head,
                         const CQXPW_ClipList& clipList, CQXPW_Image& image) {
    // Resets the whole record, so it must come before any field is set; nothing of the previous
    // image remains, its data pointer included.
    image = CQXPW_Image{};
    image.pageNo = head.pageNo;
    image.formObjNo = head.formObjNo;
    image.opeNo = head.opeNo;
    fillGraphicState(state, image.state);
    const Affine ctm = Affine::from(state.getCTM());
    const PageBox box = space.mapUnitBox(ctm);
    image.x0 = box.x0, image.y0 = box.y0, image.x1 = box.x1, image.y1 = box.y1;
    const PageBox diag = space.mapDiagonal(ctm);
    image.diagX0 = diag.x0, image.diagY0 = diag.y0, image.diagX1 = diag.x1, image.diagY1 = diag.y1;
    image.matrix = space.pageMatrix(ctm);
    image.clips = clipList;
}

void ImageBuilder::setBytes(CQXPW_Image& image) {
    // dataSize is a 32-bit field: larger data is dropped, and the record then has a null pointer
    // and size 0.
    if (m_bytes->getSize() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) m_bytes->bytes().clear();
    image.data = m_bytes->isEmpty() ? nullptr : m_bytes->getData();
    image.dataSize = static_cast<int32_t>(m_bytes->getSize());
}

void ImageBuilder::setData(const QXPDFNS::QXPDFImage* picture, QXPDFImageDataKind kind, CQXPW_Image& image) {
    // Decoded samples are handed on as a PNG file, so that every image is a complete file.
    if (kind == QXPDFImageDataKind::Raw && picture) {
        // The encoder reads m_bytes while it writes, hence the second buffer. If encoding fails,
        // m_bytes keeps the samples and imageKind keeps its earlier value.
        auto png = QXCommonNS::makeQX<QXPDFNS::QXPDFBuffer>();
        if (PngEncoder::encode(*picture, m_bytes->view(), png->bytes())) {
            m_bytes = png;
            image.imageKind = QXPW_ImagePNG;
        }
    } else {
        image.imageKind = imageKindOf(kind);
    }
    setBytes(image);
}

// Results above a quarter of CacheBytes are not kept, so that one large image does not push out
// many small ones.
void ImageBuilder::remember(const ObjectKey& key, const Encoded& e) {
    const size_t size = e.bytes->getSize();
    if (size > CacheBytes / 4) return;
    // Entries leave in the order they came in; using one does not renew its place.
    while (m_cacheSize + size > CacheBytes && !m_cacheOrder.empty()) {
        auto it = m_cache.find(m_cacheOrder.front());
        m_cacheSize -= it->second.bytes->getSize();
        m_cache.erase(it);
        m_cacheOrder.pop_front();
    }
    // Order and size change just when the key is new. So each key stands once in m_cacheOrder, the
    // lookup during eviction finds its entry, and m_cacheSize matches the entries held.
    if (m_cache.emplace(key, e).second) {
        m_cacheOrder.push_back(key);
        m_cacheSize += size;
    }
}

bool ImageBuilder::build(const QXPDFNS::QXPDFOperator& op, const QXPDFNS::QXPDFGraphicState& state,
                         const PageSpace& space, const ItemHead& head, const CQXPW_ClipList& clipList,
                         CQXPW_Image& image) {
    release();
    if (op.isA(QXPDFNS::QXPDFOperatorXObjectImage::TYPE_ID)) {
        const auto& x = static_cast<const QXPDFNS::QXPDFOperatorXObjectImage&>(op);
        place(state, space, head, clipList, image);
        image.width = x.getWidth();
        image.height = x.getHeight();
        image.objectNo = x.getObjectId().objectNumber;
        image.colorSpace = x.getColorSpace().getValue();
        // The operator is kept for fillData(); the record has its place and size but no bytes yet.
        m_pending = const_cast<QXPDFNS::QXPDFOperator*>(&op);
        return true;
    }
    if (op.isA(QXPDFNS::QXPDFOperatorInlineImageData::TYPE_ID)) {
        place(state, space, head, clipList, image);
        // Inline images have no object number. Their width and height keep the defaults set by
        // place().
        image.objectNo = -1;
        m_pending = const_cast<QXPDFNS::QXPDFOperator*>(&op);
        return true;
    }
    return false;
}

void ImageBuilder::fillData(CQXPW_Image& image) {
    if (!m_pending) return;
    // Taken out of m_pending at once, so a second call for the same record returns without making
    // the bytes again.
    const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op = std::move(m_pending);
    m_pending = nullptr;
    if (op->isA(QXPDFNS::QXPDFOperatorXObjectImage::TYPE_ID)) {
        const auto& x = static_cast<const QXPDFNS::QXPDFOperatorXObjectImage&>(*op);
        const QXPDFNS::QXPDFObjectIdPair id = x.getObjectId();
        const ObjectKey key{id.objectNumber, id.generation};
        // An id that is not indirect does not identify one image, so such images are neither
        // looked up here nor remembered below.
        if (auto it = m_cache.find(key); id.isIndirect() && it != m_cache.end()) {
            m_bytes = it->second.bytes;
            image.imageKind = it->second.kind;
            setBytes(image);
            return;
        }
        QXCommonNS::QXPtr<QXPDFNS::QXPDFImage> picture = x.getImage();
        // A new buffer rather than a cleared one, because the cache may still hold the old one.
        m_bytes = QXCommonNS::makeQX<QXPDFNS::QXPDFBuffer>();
        // The order matters: wrapping and the size check both come before getResultStream(), so
        // that it is not run on images they settle.
        if (picture && PngEncoder::wrapFlateData(*picture, m_bytes->bytes())) {
            image.imageKind = QXPW_ImagePNG;
            setBytes(image);
        } else if (picture && cannotHoldSamples(*picture)) {
            // One white pixel stands for it (samples past the data read as all bits set), so
            // that the picture keeps its place; drawings show what its data holds.
            static const uint8_t white = 0xFF;
            QXImageNS::ImageRows one;
            one.width = one.height = 1;
            one.colorType = QXImageNS::ImageRows::Gray;
            one.data = &white;
            one.rowBytes = 1;
            if (QXImageNS::WritePng(one, QXImageNS::PngSettings{}, m_bytes->bytes())) image.imageKind = QXPW_ImagePNG;
            setBytes(image);
        } else {
            const QXPDFImageDataKind kind = x.getResultStream(*m_bytes);
            setData(picture.get(), kind, image);
        }
        // Done last, since setData() may have replaced m_bytes and the image kind is settled by
        // now.
        if (id.isIndirect()) remember(key, Encoded{m_bytes, image.imageKind});
        return;
    }
    // build() stores two operator types, so what remains here is inline image data. Without an
    // object id it is not cached.
    const auto& inl = static_cast<const QXPDFNS::QXPDFOperatorInlineImageData&>(*op);
    m_bytes = QXCommonNS::makeQX<QXPDFNS::QXPDFBuffer>();
    const QXPDFImageDataKind kind = inl.getResultStream(*m_bytes);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFImage> picture = inl.getImage();
    setData(picture.get(), kind, image);
}

} // namespace Pathwen
