/*
 * Reads values out of QPDF objects by testing the type first and answering a mismatch with null,
 * an empty string, zero or nullopt, so lookups can be chained without a test at each step. Page
 * attributes pass through inherited, then through box or number, and end in a default where the
 * value is unusable.
 */
#include "QpdfUtil.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace QXToolkitNS::qpdfutil {

namespace {
// Counts the nodes looked at, the page included. It also ends a chain of direct objects, which the
// set of seen object ids does not cover.
constexpr int kMaxParentDepth = 64;
} // namespace

QPDFObjectHandle get(const QPDFObjectHandle& dict, const std::string& key) {
    QPDFObjectHandle d = dict;
    if (!d.isDictionary() || !d.hasKey(key)) return QPDFObjectHandle::newNull();
    return d.getKey(key);
}

std::string name(const QPDFObjectHandle& h) {
    QPDFObjectHandle o = h;
    return o.isName() ? o.getName() : std::string();
}

std::optional<double> number(const QPDFObjectHandle& h) {
    QPDFObjectHandle o = h;
    if (!o.isNumber()) return std::nullopt;
    const double v = o.getNumericValue();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

int arraySize(const QPDFObjectHandle& h) {
    QPDFObjectHandle o = h;
    return o.isArray() ? o.getArrayNItems() : 0;
}

QPDFObjectHandle at(const QPDFObjectHandle& h, int i) {
    QPDFObjectHandle o = h;
    if (!o.isArray() || i < 0 || i >= o.getArrayNItems()) return QPDFObjectHandle::newNull();
    return o.getArrayItem(i);
}

std::optional<Box> box(const QPDFObjectHandle& h) {
    if (arraySize(h) != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        auto n = number(at(h, i));
        // One entry that is no number, or is beyond 1e7 either way, discards the whole array.
        if (!n || std::fabs(*n) > 1e7) return std::nullopt;
        v[i] = *n;
    }
    // The corners may come in any order: [612 792 0 0] gives 0 0 612 792. A box without area is
    // still returned, so callers test isEmpty themselves.
    return Box{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

QPDFObjectHandle inherited(const QPDFObjectHandle& page, const std::string& key) {
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < kMaxParentDepth && node.isDictionary(); ++depth) {
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        if (node.hasKey(key)) {
            QPDFObjectHandle v = node.getKey(key);
            // A null value counts as absent, and the search goes on with the parent.
            if (!v.isNull()) return v;
        }
        node = get(node, "/Parent");
    }
    return QPDFObjectHandle::newNull();
}

Box mediaBox(const QPDFObjectHandle& page) {
    auto b = box(inherited(page, "/MediaBox"));
    if (!b || b->isEmpty()) return Box{0, 0, 612, 792};
    return *b;
}

Box cropBox(const QPDFObjectHandle& page) {
    const Box media = mediaBox(page);
    auto b = box(inherited(page, "/CropBox"));
    if (!b) return media;
    Box c{std::max(b->x0, media.x0), std::max(b->y0, media.y0), std::min(b->x1, media.x1),
          std::min(b->y1, media.y1)};
    // A crop box from x 700 to 800 on a 612 wide page is clipped to x0 700 and x1 612, which is
    // empty, so the media box stands in.
    return c.isEmpty() ? media : c;
}

int rotation(const QPDFObjectHandle& page) {
    auto r = number(inherited(page, "/Rotate"));
    // The range test comes before the cast because converting a double that long long cannot hold
    // is undefined.
    if (!r || *r != std::floor(*r) || std::fabs(*r) > 1e6) return 0;
    const long long deg = static_cast<long long>(*r);
    if (deg % 90 != 0) return 0;
    // The remainder keeps the sign in C++, so 360 is added: -90 becomes 270, and 450 becomes 90.
    return int(((deg % 360) + 360) % 360);
}

} // namespace QXToolkitNS::qpdfutil
