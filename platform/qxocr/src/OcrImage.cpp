/*
 * Keeps one Leptonica image per object and offers the steps around reading a page: import from
 * pixel buffers, rotation, skew and rule detection, cropping and JPEG export. The pixel importers
 * all produce an 8-bit grey image, or an empty object when the input is unusable. Steps that look
 * for skew or rules first reduce the page to black and white with toBinary, and the temporary
 * images are freed by PixHolder on every way out. Turning, cropping and rule removal return a new
 * object, while paintWhite and setResolution change the image in place. Every method accepts an
 * empty object and answers with an empty or neutral value.
 */
#include "qxocr/OcrImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

namespace QXOCRNS {

OcrImage::OcrImage() = default;
// Takes ownership: the destructor destroys this pointer, so the caller must neither keep nor
// destroy it. Null makes an empty image.
OcrImage::OcrImage(Pix* adopted) : m_pix(adopted) {}
OcrImage::~OcrImage() {
    if (m_pix) pixDestroy(&m_pix);
}
// Clearing the source keeps the two destructors from destroying the same Pix.
OcrImage::OcrImage(OcrImage&& other) noexcept : m_pix(other.m_pix) { other.m_pix = nullptr; }
OcrImage& OcrImage::operator=(OcrImage&& other) noexcept {
    // Without this test a self-move would destroy the image and leave the object empty.
    if (this != &other) {
        if (m_pix) pixDestroy(&m_pix);
        m_pix = other.m_pix;
        other.m_pix = nullptr;
    }
    return *this;
}

namespace {

// Owns a Leptonica image for the length of a step.
struct PixHolder {
    Pix* p = nullptr;
    explicit PixHolder(Pix* pix) : p(pix) {}
    ~PixHolder() {
        if (p) pixDestroy(&p);
    }
    // A copy would hold the same pointer and destroy it a second time.
    PixHolder(const PixHolder&) = delete;
    PixHolder& operator=(const PixHolder&) = delete;
    Pix* release() {
        Pix* r = p;
        p = nullptr;
        return r;
    }
};

// Returns a new one-bit image that the caller must destroy, or null on failure. The Otsu call
// needs an 8-bit input, which is what the importers create.
Pix* toBinary(Pix* grey) {
    Pix* bin = nullptr;
    // One tile over the whole page: Otsu's threshold, made a little local by the smoothing.
    if (pixOtsuAdaptiveThreshold(grey, 2000, 2000, 0, 0, 0.0f, nullptr, &bin) != 0) return nullptr;
    return bin;
}

} // namespace

OcrImage OcrImage::fromArgb32(const uint8_t* pixels, int width, int height, int stride, int dpi) {
    // Rows may be padded but not shorter than four bytes a pixel.
    if (!pixels || !ocrSizeUsable(width, height) || stride < width * 4) return OcrImage();
    Pix* pix = pixCreate(width, height, 8);
    if (!pix) return OcrImage();
    pixSetResolution(pix, dpi, dpi);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; ++y) {
        // The source advances in bytes and the target in 32-bit words, so stride and wpl are not
        // interchangeable. Widening y first keeps the offset of a large page from overflowing int.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        l_uint32* line = data + static_cast<size_t>(y) * wpl;
        for (int x = 0; x < width; ++x) SET_DATA_BYTE(line, x, ocrGreyOfArgb32(row[x]));
    }
    return OcrImage(pix);
}

OcrImage OcrImage::fromGray8(const uint8_t* pixels, int width, int height, int stride, int dpi) {
    if (!pixels || !ocrSizeUsable(width, height) || stride < width) return OcrImage();
    Pix* pix = pixCreate(width, height, 8);
    if (!pix) return OcrImage();
    pixSetResolution(pix, dpi, dpi);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        l_uint32* line = data + static_cast<size_t>(y) * wpl;
        // Leptonica keeps the leftmost pixel in the most significant byte of each word. On a
        // little-endian machine that is not memory order, so a plain copy of the row would shuffle
        // the pixels in groups of four.
        for (int x = 0; x < width; ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    return OcrImage(pix);
}

OcrImage OcrImage::fromPixels(const OcrPixels& image) {
    // The grey buffer has no row padding, so the width doubles as the stride.
    return image.empty() ? OcrImage() : fromGray8(image.grey.data(), image.width, image.height, image.width, image.dpi);
}

int OcrImage::width() const { return m_pix ? static_cast<int>(pixGetWidth(m_pix)) : 0; }
int OcrImage::height() const { return m_pix ? static_cast<int>(pixGetHeight(m_pix)) : 0; }
// The horizontal value stands for both directions, since the importers and setResolution set the
// two alike.
int OcrImage::resolution() const { return m_pix ? static_cast<int>(pixGetXRes(m_pix)) : 0; }
void OcrImage::setResolution(int dpi) {
    if (m_pix) pixSetResolution(m_pix, dpi, dpi);
}

uint8_t OcrImage::pixel(int x, int y) const {
    // Anything outside the image reads as white, so callers may sample past the edge without
    // clipping first.
    if (!m_pix || x < 0 || y < 0 || x >= width() || y >= height()) return 255;
    l_uint32 v = 255;
    pixGetPixel(m_pix, x, y, &v);
    return static_cast<uint8_t>(v);
}

// Compares each pixel with the first one and stops at the first difference. It goes by width
// rather than by whole words, because the padding bytes at the end of a row are not part of the
// picture.
bool OcrImage::isUniform() const {
    if (!m_pix || pixGetDepth(m_pix) != 8) return false;
    l_uint32* data = pixGetData(m_pix);
    const int w = width(), h = height(), wpl = pixGetWpl(m_pix);
    const l_uint32 first = GET_DATA_BYTE(data, 0);
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        for (int x = 0; x < w; ++x)
            if (GET_DATA_BYTE(line, x) != first) return false;
    }
    return true;
}

// Reduces each row and each column to one 64-bit hash, so that two scan lines can be compared as
// two numbers. Both directions must pass the same two limits: how many lines in succession may
// differ from the one before, and how many different lines there may be in all. A uniform image
// passes as well.
bool OcrImage::isFlatBlocks() const {
    if (!m_pix || pixGetDepth(m_pix) != 8) return false;
    // Blocks make few kinds of scan line, each repeated down the block but for a line or two of
    // smoothing at its edges. A curve or a slant, as nearly every letter has, changes the scan
    // lines line after line, and a scan (however coarse, drawn large) makes far more kinds.
    constexpr size_t kMostKinds = 16;
    constexpr int kMostChangesInARow = 3;
    constexpr uint64_t kPrime = 1099511628211ULL, kBasis = 14695981039346656037ULL;
    // Works on its own copy because it sorts it. The check of neighbours has to come before the
    // sort, which destroys their order. Lines A A B C D E count 0, 1, 2, 3, 4 changes and fail at
    // E.
    const auto flat = [](std::vector<uint64_t> lines) {
        int changes = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            changes = lines[i] == lines[i - 1] ? 0 : changes + 1;
            if (changes > kMostChangesInARow) return false;
        }
        std::sort(lines.begin(), lines.end());
        return static_cast<size_t>(std::unique(lines.begin(), lines.end()) - lines.begin()) <= kMostKinds;
    };
    const l_uint32* data = pixGetData(m_pix);
    const int w = width(), h = height(), wpl = pixGetWpl(m_pix);
    std::vector<uint64_t> rows(static_cast<size_t>(h), kBasis), columns(static_cast<size_t>(w), kBasis);
    int rowChanges = 0;
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        uint64_t& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            const uint64_t v = GET_DATA_BYTE(line, x);
            row = (row ^ v) * kPrime;
            // The column hashes grow by one pixel per row, so a single walk in memory order yields
            // both sets.
            columns[static_cast<size_t>(x)] = (columns[static_cast<size_t>(x)] ^ v) * kPrime;
        }
        // A page of text shows itself within its first line of it.
        rowChanges = y > 0 && row == rows[static_cast<size_t>(y) - 1] ? 0 : rowChanges + (y > 0);
        // The same limit as in the lambda, applied early to save hashing the rest of the page. The
        // first row has no predecessor and counts as no change.
        if (rowChanges > kMostChangesInARow) return false;
    }
    return flat(std::move(rows)) && flat(std::move(columns));
}

// pixCopy duplicates the pixels, whereas pixClone would share them and let paintWhite on the copy
// alter the original.
OcrImage OcrImage::clone() const {
    return m_pix ? OcrImage(pixCopy(nullptr, m_pix)) : OcrImage();
}

void OcrImage::paintWhite(const OcrRect& area) {
    if (!m_pix || area.empty()) return;
    Box* box = boxCreate(area.left, area.top, area.width(), area.height());
    if (!box) return;
    // Leptonica's one bits are black in one-bit images and white in grey ones.
    if (pixGetDepth(m_pix) == 1) pixClearInRect(m_pix, box);
    else pixSetInRect(m_pix, box);
    boxDestroy(&box);
}

OcrImage OcrImage::rotatedQuarters(int quarters) const {
    if (!m_pix) return OcrImage();
    // Brings any count into 0 to 3, the range pixRotateOrth accepts. C++ keeps the sign in a
    // remainder, hence the added 4: -1 becomes 3, and 5 becomes 1.
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0) return clone();
    return OcrImage(pixRotateOrth(m_pix, quarters));
}

OcrImage OcrImage::rotated(double degrees) const {
    if (!m_pix) return OcrImage();
    if (degrees == 0) return clone();
    // Positive degrees turn clockwise. The two zeros keep the canvas at its present size, so
    // corners turned past the edge are lost and the gaps are filled with white.
    Pix* out = pixRotate(m_pix, static_cast<float>(degrees * M_PI / 180.0), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE,
                         0, 0);
    if (out) pixCopyResolution(out, m_pix);
    return OcrImage(out);
}

// Gives the clockwise turn in degrees that would straighten the page, ready to be passed to
// rotated(). Zero means straight as well as not measurable.
double OcrImage::measureSkew() const {
    if (!m_pix) return 0;
    PixHolder bin(toBinary(m_pix));
    if (!bin.p) return 0;
    l_float32 angle = 0, confidence = 0;
    if (pixFindSkew(bin.p, &angle, &confidence) != 0) return 0;
    // Below these the measurement is noise (Leptonica's own limits for deskewing).
    if (confidence < 3.0f || std::fabs(angle) < 0.1f) return 0;
    return angle;
}

namespace {

// The long rules of a binary image: horizontal, vertical.
void ruleMasks(Pix* bin, int minLength, Pix*& horizontal, Pix*& vertical) {
    horizontal = pixOpenBrick(nullptr, bin, minLength, 1);
    vertical = pixOpenBrick(nullptr, bin, 1, minLength);
}

} // namespace

OcrImage OcrImage::withoutRuledLines() const {
    if (!m_pix) return OcrImage();
    PixHolder bin(toBinary(m_pix));
    // Without a binary image the page is returned as a copy with its rules still in it.
    if (!bin.p) return clone();
    Pix *h = nullptr, *v = nullptr;
    // At 300 dpi this is 100 pixels; the floor of 72 gives 24 when the resolution is missing or
    // tiny.
    const int minLength = std::max(resolution(), 72) / 3; // a third of an inch
    ruleMasks(bin.p, minLength, h, v);
    PixHolder hh(h), vv(v);
    // Both masks were made before either subtraction. Otherwise removing a horizontal rule would
    // cut the vertical ones at each crossing into pieces that might be too short to be found.
    if (h) pixSubtract(bin.p, bin.p, h);
    if (v) pixSubtract(bin.p, bin.p, v);
    // The result is grey in depth only: paper becomes 255 and ink 0, and the shades of the source
    // are gone.
    Pix* grey = pixConvert1To8(nullptr, bin.p, 255, 0);
    if (grey) pixCopyResolution(grey, m_pix);
    return OcrImage(grey);
}

std::vector<OcrRuledLine> OcrImage::findRuledLines(int minLength) const {
    std::vector<OcrRuledLine> lines;
    // A bar of one pixel would keep all the ink as a rule.
    if (!m_pix || minLength < 2) return lines;
    PixHolder bin(toBinary(m_pix));
    if (!bin.p) return lines;
    Pix *h = nullptr, *v = nullptr;
    ruleMasks(bin.p, minLength, h, v);
    PixHolder hh(h), vv(v);
    for (int orientation = 1; orientation <= 2; ++orientation) {
        Pix* mask = orientation == 1 ? h : v;
        if (!mask) continue;
        // Counting diagonal neighbours as connected keeps a slightly slanted rule, which steps
        // from row to row, in one box.
        Boxa* boxes = pixConnComp(mask, nullptr, 8);
        if (!boxes) continue;
        const int n = boxaGetCount(boxes);
        // The cap covers both orientations together and bounds the work on a page of noise;
        // horizontal rules come first.
        for (int i = 0; i < n && lines.size() < 10000; ++i) {
            l_int32 x = 0, y = 0, w = 0, hgt = 0;
            if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &hgt) != 0) continue;
            OcrRuledLine line;
            // The order is top, left, bottom, right, with the last two exclusive: x 10, y 50, w
            // 400, hgt 3 gives {50, 10, 53, 410}.
            line.rect = OcrRect{y, x, y + hgt, x + w};
            line.orientation = orientation;
            line.thickness[0] = hgt;
            line.thickness[1] = w;
            lines.push_back(line);
        }
        boxaDestroy(&boxes);
    }
    return lines;
}

OcrImage OcrImage::extract(const OcrRect& area) const {
    if (!m_pix) return OcrImage();
    // An area that reaches outside is cut to the image, so the result can be smaller than asked
    // for and its origin is the clipped corner.
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(width(), area.right), bottom = std::min(height(), area.bottom);
    if (right <= left || bottom <= top) return OcrImage();
    Box* box = boxCreate(left, top, right - left, bottom - top);
    if (!box) return OcrImage();
    Pix* out = pixClipRectangle(m_pix, box, nullptr);
    boxDestroy(&box);
    return OcrImage(out);
}

std::string OcrImage::encodeJpeg(int quality) const {
    if (!m_pix) return {};
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&data, &size, m_pix, std::clamp(quality, 1, 100), 0) != 0 || !data) return {};
    std::string out(reinterpret_cast<const char*>(data), size);
    // Leptonica allocated the buffer, so its own free function must release it, after the bytes
    // have been copied.
    lept_free(data);
    return out;
}

} // namespace QXOCRNS
