#include "PictureBounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "PictureScaler.h"
#include "qxpdf/QXPDFLib.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXRenderNS {

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

// Operators read on a page (its forms included) before the walk gives up being sure.
constexpr long long kMaxOperators = 5'000'000;

// Where and how large an image is drawn, over all its uses.
struct PictureUse {
    UserRect box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double width = 0, height = 0; // device pixels its own width and height span, at most
    QXPtr<QXPDFImage> image;
};

void addUse(const QXCommonNS::QXTransMatrix& m, double scale, PictureUse& use) {
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        const auto p = m.translateD(x, y);
        use.box.x1 = std::min(use.box.x1, p.x);
        use.box.y1 = std::min(use.box.y1, p.y);
        use.box.x2 = std::max(use.box.x2, p.x);
        use.box.y2 = std::max(use.box.y2, p.y);
    }
    const auto o = m.translateD(0, 0), ex = m.translateD(1, 0), ey = m.translateD(0, 1);
    use.width = std::max(use.width, std::hypot(ex.x - o.x, ex.y - o.y) * scale);
    use.height = std::max(use.height, std::hypot(ey.x - o.x, ey.y - o.y) * scale);
}

bool isApart(const UserRect& a, const UserRect& b) { return a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1; }

long long declaredPixels(const QXPDFImage& image) { return (long long)image.getWidth() * image.getHeight(); }

// Sizes come from the file: their product is taken in doubles, which cannot overflow.
bool isLarge(long long width, long long height) {
    return width > 0 && height > 0 && double(width) * double(height) > double(kBoundFloor);
}

// A 1 x 1 picture in place of the stream's: a blank one, which paints only where the picture
// did, or (paintsNothing) an image mask whose one sample paints nothing, so that what lies under
// the picture shows.
void replaceByOnePixel(QPDFObjectHandle stream, bool paintsNothing = false) {
    QPDFObjectHandle dict = stream.getDict();
    for (const char* key : {"/SMask", "/Mask", "/Decode", "/ImageMask", "/SMaskInData", "/Alternates", "/Intent"})
        dict.removeKey(key);
    stream.replaceStreamData(std::string("\xFF", 1), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(1));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(1));
    if (paintsNothing) {
        dict.removeKey("/ColorSpace");
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
        dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
        return;
    }
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
}

ImageLayout layoutOf(const QXPDFImage& image) {
    const auto& space = image.getColorSpace();
    ImageLayout layout;
    layout.width = image.getWidth();
    layout.height = image.getHeight();
    layout.components = image.isImageMask() ? 1 : space->getColorComponentCount();
    layout.bitsPerComponent = image.isImageMask() ? 1 : image.getBitsPerComponent();
    layout.indexed = space->getFamily() == QXPDFNameEnum::Indexed;
    return layout;
}

// The picture's soft mask, when it is a large image of its own.
QPDFObjectHandle largeSoftMask(const QXPDFImage& image, long long& width, long long& height) {
    QXPtr<QXPDFObject> smask = image.getSMask();
    if (!smask || !smask->isStream()) return QPDFObjectHandle();
    QPDFObjectHandle stream = qpdfHandle(smask->getHandle());
    QPDFObjectHandle dict = stream.getDict();
    width = dict.getKey("/Width").isInteger() ? dict.getKey("/Width").getIntValue() : 0;
    height = dict.getKey("/Height").isInteger() ? dict.getKey("/Height").getIntValue() : 0;
    if (isLarge(width, height)) return stream;
    width = height = 0;
    return QPDFObjectHandle();
}

// Whether the picture may be drawn as the rule allows, scaling it (and its soft mask) down to
// the size drawn where that pays; tooCostly tells a refusal for the memory its decoding needs.
PictureFit fit(const PictureUse& use, bool& changed, bool& tooCostly) {
    const QXPDFImage& image = *use.image;
    long long maskWidth = 0, maskHeight = 0;
    QPDFObjectHandle mask = largeSoftMask(image, maskWidth, maskHeight);
    if (isBeyondAnyPage(image.getWidth(), image.getHeight()) || isBeyondAnyPage(maskWidth, maskHeight))
        return PictureFit::Refused;
    tooCostly = true;
    const int width = int(std::min<double>(image.getWidth(), std::ceil(use.width)));
    const int height = int(std::min<double>(image.getHeight(), std::ceil(use.height)));
    QXPtr<QXPDFObject> stream = image.getQXPDFObject();
    if (isLarge(image.getWidth(), image.getHeight()) && (long long)width * height * 2 < declaredPixels(image) && !image.isImageMask() &&
        stream && stream->isStream()) {
        const ScaleResult scaled = scaleImageStream(qpdfHandle(stream->getHandle()), layoutOf(image), width, height);
        if (scaled == ScaleResult::TooCostly) return PictureFit::Refused;
        changed = changed || scaled == ScaleResult::Scaled;
    }
    if (mask.isStream() && (long long)width * height * 2 < maskWidth * maskHeight) {
        const ImageLayout layout{int(maskWidth), int(maskHeight), 1,
                                 mask.getDict().getKey("/BitsPerComponent").isInteger()
                                     ? int(mask.getDict().getKey("/BitsPerComponent").getIntValue())
                                     : 8,
                                 false};
        const ScaleResult scaled = scaleImageStream(mask, layout, width, height);
        if (scaled == ScaleResult::TooCostly) return PictureFit::Refused;
        changed = changed || scaled == ScaleResult::Scaled;
    }
    return PictureFit::AsTheyAre;
}

} // namespace

bool isBeyondAnyPage(long long width, long long height) {
    return width > 0 && height > 0 && double(width) * double(height) > kMaxPicturePixels;
}

PictureFit boundPictures(QXPDF& pdf, double scale, const UserRect* keep, std::vector<LeftOutPicture>* leftOut) {
    QXPtr<QXPDFPage> page = pdf.getPage(1);
    if (!page || !(scale > 0)) return PictureFit::AsTheyAre;
    std::map<std::pair<int, int>, PictureUse> uses; // large image XObjects by object
    std::vector<QXPtr<QXPDFContent>> contents{page->beginContent()};
    long long operators = 0;
    while (!contents.empty()) {
        QXPtr<QXPDFContent> content = contents.back();
        QXPtr<QXPDFOperator> op = content->nextOperator(OC_All);
        if (!op) {
            contents.pop_back();
            continue;
        }
        if (++operators > kMaxOperators) break;
        if (QXPtr<QXPDFOperatorXObjectForm> form = op) {
            if (QXPtr<QXPDFForm> f = form->getForm())
                if (QXPtr<QXPDFContent> inner = page->beginContent(f.get(), content.get())) contents.push_back(inner);
            continue;
        }
        if (QXPtr<QXPDFOperatorInlineImageData> inlined = op) {
            // Inline images are drawn as they are; only one beyond any page is refused.
            QXPtr<QXPDFImage> image = inlined->getImage();
            if (image && isBeyondAnyPage(image->getWidth(), image->getHeight())) {
                PictureUse use;
                addUse(content->getGraphicState()->getCTM(), scale, use);
                if (!keep || !isApart(use.box, *keep)) return PictureFit::Refused;
            }
            continue;
        }
        QXPtr<QXPDFOperatorXObjectImage> x = op;
        if (!x) continue;
        const QXPDFObjectIdPair id = x->getObjectId();
        auto it = uses.find({id.objectNumber, id.generation});
        if (it == uses.end()) {
            QXPtr<QXPDFImage> image = x->getImage();
            if (!image) continue;
            long long maskWidth = 0, maskHeight = 0;
            const bool maskLarge = largeSoftMask(*image, maskWidth, maskHeight).isStream();
            if (!isLarge(image->getWidth(), image->getHeight()) && !maskLarge) continue;
            // An image that is no object of its own cannot be told apart from others: kept whole.
            if (!id.isIndirect()) {
                if (isBeyondAnyPage(image->getWidth(), image->getHeight())) return PictureFit::Refused;
                continue;
            }
            it = uses.emplace(std::pair{id.objectNumber, id.generation}, PictureUse{}).first;
            it->second.image = image;
        }
        addUse(content->getGraphicState()->getCTM(), scale, it->second);
    }
    // A walk cut short cannot be sure of every use: pictures are then only refused or scaled,
    // never blanked.
    const bool walked = contents.empty();
    bool changed = false;
    for (auto& [id, use] : uses) {
        if (keep && walked && isApart(use.box, *keep)) {
            QXPtr<QXPDFObject> stream = use.image->getQXPDFObject();
            if (stream && stream->isStream()) {
                replaceByOnePixel(qpdfHandle(stream->getHandle()));
                changed = true;
            }
            continue;
        }
        bool tooCostly = false;
        if (fit(use, changed, tooCostly) != PictureFit::Refused) continue;
        QXPtr<QXPDFObject> stream = use.image->getQXPDFObject();
        if (!leftOut || !stream || !stream->isStream()) return PictureFit::Refused;
        replaceByOnePixel(qpdfHandle(stream->getHandle()), true);
        leftOut->push_back({id.first, id.second, use.image->getWidth(), use.image->getHeight(), tooCostly});
        changed = true;
    }
    return changed ? PictureFit::Bounded : PictureFit::AsTheyAre;
}

} // namespace QXRenderNS
