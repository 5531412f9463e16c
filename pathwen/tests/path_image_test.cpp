// Painted paths, their bounds, clipping paths and images.
#include "WalkerFixture.h"
#include "testsupport/DeclaredImages.h"

#include <png.h>
#include <zlib.h>

#include <qxpdf/QXPDFName.h>

using namespace PathwenTest;
using testsupport::PdfBuilder;

namespace {

// Feeds short content streams to the walker and checks the graphics and images it hands back: path
// operators, bounds, paint types, graphics state, image placement and image bytes. Path tests
// mostly go through onlyGraphic, which expects a single painted path; image tests add an XObject
// or inline image and inspect the records and bytes collected by walk. Coordinates are in page
// space, y down from the top of an 842-high page, so y0 is the upper edge and y1 the lower. Image
// bytes come out as PNG or JPEG, and small PNG helpers here read them back for comparison.
CQXPW_Operator line(double x, double y) { return {0, QXPW_OpLineTo, 1, x, y}; }
CQXPW_Operator move(double x, double y) { return {0, QXPW_OpMoveTo, 1, x, y}; }

CQXPW_Graphic onlyGraphic(const std::string& content, testsupport::Page page = {}) {
    OpenPdf doc(onePage(content, std::move(page)));
    const PageWalk w = doc.walk();
    // A non-fatal check, because ASSERT cannot be used in a function that returns a value. The
    // next line therefore handles an empty walk itself and returns a blank graphic instead of
    // indexing into nothing.
    EXPECT_EQ(w.graphics.size(), 1u);
    return w.graphics.empty() ? CQXPW_Graphic{} : w.graphics[0];
}

TEST(PathwenPaths, ClosedStroke) {
    const CQXPW_Graphic g = onlyGraphic("10 10 m 100 10 l 100 100 l s");
    // The s operator closes the path before stroking, which shows up as a fourth operator, a line
    // back to the start at 842 - 10 = 832.
    EXPECT_EQ(g.path, (std::vector<CQXPW_Operator>{move(10, 832), line(100, 832), line(100, 742), line(10, 832)}));
    EXPECT_EQ(g.paintType, QXPW_PaintStroke);
    EXPECT_DOUBLE_EQ(g.x0, 10);
    EXPECT_DOUBLE_EQ(g.y0, 742);
    EXPECT_DOUBLE_EQ(g.x1, 100);
    EXPECT_DOUBLE_EQ(g.y1, 832);
}

TEST(PathwenPaths, ExplicitCloseIsNotDoubled) {
    const CQXPW_Graphic g = onlyGraphic("10 10 m 100 10 l 100 100 l h s");
    EXPECT_EQ(g.path, (std::vector<CQXPW_Operator>{move(10, 832), line(100, 832), line(100, 742), line(10, 832)}));
}

TEST(PathwenPaths, PaintTypes) {
    struct Case {
        const char* op;
        int paint;
        size_t segments; // for 0 0 m 10 0 l 10 10 l
    };
    // The paint types are written as plain numbers, so renumbering the constants would fail here.
    // Only s, b and b* close the path and have four segments; the fills keep three, as the implied
    // closing edge of a fill is not recorded.
    for (Case c : {Case{"S", 9, 3}, Case{"s", 9, 4}, Case{"f", 13, 3}, Case{"F", 13, 3}, Case{"f*", 14, 3},
                   Case{"B", 15, 3}, Case{"b", 15, 4}, Case{"B*", 17, 3}, Case{"b*", 17, 4}}) {
        const CQXPW_Graphic g = onlyGraphic(std::string("0 0 m 10 0 l 10 10 l ") + c.op);
        EXPECT_EQ(g.paintType, c.paint) << c.op;
        EXPECT_EQ(g.path.size(), c.segments) << c.op;
    }
    OpenPdf doc(onePage("0 0 m 10 0 l n"));
    EXPECT_TRUE(doc.walk().graphics.empty());
}

TEST(PathwenPaths, RectangleSizeIsAVector) {
    const CQXPW_Graphic g = onlyGraphic("0 0 100 50 re f");
    ASSERT_EQ(g.path.size(), 1u);
    EXPECT_EQ(g.path[0].kind, QXPW_OpRectangle);
    EXPECT_EQ(g.path[0].pointCount, 2);
    EXPECT_DOUBLE_EQ(g.path[0].x1, 0);
    EXPECT_DOUBLE_EQ(g.path[0].y1, 842);
    // x2 and y2 hold the size, not the opposite corner. Height 50 points up the page and so
    // becomes -50, which is why the bounds have to be put in order: 842 - 50 = 792 is y0 and 842
    // is y1.
    EXPECT_DOUBLE_EQ(g.path[0].x2, 100);
    EXPECT_DOUBLE_EQ(g.path[0].y2, -50);
    EXPECT_DOUBLE_EQ(g.x0, 0);
    EXPECT_DOUBLE_EQ(g.y0, 792);
    EXPECT_DOUBLE_EQ(g.x1, 100);
    EXPECT_DOUBLE_EQ(g.y1, 842);
}

TEST(PathwenPaths, BoundsAnywhereOnThePage) {
    // Bounds start from nothing: paths far right, far left or above the page keep their own.
    testsupport::Page wide{.mediaBox = testsupport::Rect{0, 0, 1500, 842}};
    CQXPW_Graphic g = onlyGraphic("1100 10 m 1200 20 l S", wide);
    EXPECT_DOUBLE_EQ(g.x0, 1100);
    EXPECT_DOUBLE_EQ(g.x1, 1200);
    g = onlyGraphic("-50 10 m -20 20 l S");
    // Bounds that started from 0 would report x1 as 0 here instead of -20.
    EXPECT_DOUBLE_EQ(g.x0, -50);
    EXPECT_DOUBLE_EQ(g.x1, -20);
    g = onlyGraphic("10 900 m 20 950 l S");
    EXPECT_DOUBLE_EQ(g.y0, -108);
    EXPECT_DOUBLE_EQ(g.y1, -58);
}

TEST(PathwenPaths, CurveBoundsIgnoreControlPoints) {
    const CQXPW_Graphic g = onlyGraphic("0 0 m 50 200 50 200 100 0 c S");
    ASSERT_EQ(g.path.size(), 2u);
    EXPECT_EQ(g.path[1].kind, QXPW_OpCurveTo);
    EXPECT_EQ(g.path[1].pointCount, 3);
    // Only end points count, so the bounds are flat at 842 although the curve itself rises to user
    // y 150, page y 692. Code using these bounds must not take them for the painted extent of a
    // curve.
    EXPECT_DOUBLE_EQ(g.y0, 842);
    EXPECT_DOUBLE_EQ(g.y1, 842);
    EXPECT_DOUBLE_EQ(g.x1, 100);
}

TEST(PathwenPaths, CurveShorthands) {
    CQXPW_Graphic g = onlyGraphic("10 10 m 20 20 30 10 v S");
    ASSERT_EQ(g.path.size(), 2u);
    // Both shorthands are stored as full three-point curves: v repeats the current point (10, 832)
    // as first control point, and y, below, repeats the end point (30, 832) as second.
    EXPECT_EQ(g.path[1], (CQXPW_Operator{0, QXPW_OpCurveTo, 3, 10, 832, 20, 822, 30, 832}));
    g = onlyGraphic("10 10 m 20 20 30 10 y S");
    EXPECT_EQ(g.path[1], (CQXPW_Operator{0, QXPW_OpCurveTo, 3, 20, 822, 30, 832, 30, 832}));
}

TEST(PathwenPaths, TrailingMoveDoesNotCount) {
    const CQXPW_Graphic g = onlyGraphic("10 10 m 20 20 l 500 500 m S");
    // The last move stays in the path as its third operator but does not stretch the bounds to
    // 500.
    EXPECT_DOUBLE_EQ(g.x1, 20);
    EXPECT_EQ(g.path.size(), 3u);
}

TEST(PathwenPaths, GraphicsStateOfThePath) {
    // The matrix scales by 2 across and 3 up. The width becomes 1.5 x 2 = 3, not 4.5, since the
    // vertical scale is not consulted, and the dash array stays unscaled.
    const CQXPW_Graphic g = onlyGraphic("2 0 0 3 0 0 cm 1.5 w 1 J 2 j [3 1] 0 d 1 0 0 RG 0 0 1 rg 0 0 10 10 re B");
    EXPECT_DOUBLE_EQ(g.state.lineWidth, 3); // width x the larger of abs(a) and abs(b)
    EXPECT_EQ(g.state.dashArray, (std::vector<double>{3, 1}));
    EXPECT_EQ(g.state.strokeColor.rgb, 0xFF0000u);
    EXPECT_EQ(g.state.fillColor.rgb, 0x0000FFu);
    EXPECT_EQ(g.state.lineCap, 1);
    EXPECT_EQ(g.state.lineJoin, 2);
    EXPECT_FALSE(g.state.fillIsPattern);
}

TEST(PathwenPaths, ClipWithoutPaintingIsNoItem) {
    OpenPdf doc(onePage("0 0 100 100 re W n"));
    const PageWalk w = doc.walk();
    EXPECT_EQ(w.results, (std::vector<int>{0}));
}

TEST(PathwenImages, XObjectPlacement) {
    // The same image is drawn upright and then flipped. Both matrices cover user y 50 to 150, so
    // both records must have the box 842 - 150 = 692 to 842 - 50 = 792.
    PdfBuilder pdf = onePage("q 200 0 0 100 50 50 cm /Im0 Do Q q 200 0 0 -100 50 150 cm /Im0 Do Q");
    pdf.addImage("Im0", testsupport::Image{.width = 4, .height = 2});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.images.size(), 2u);
    for (const CQXPW_Image& im : w.images) {
        EXPECT_DOUBLE_EQ(im.x0, 50);
        EXPECT_DOUBLE_EQ(im.y0, 692);
        EXPECT_DOUBLE_EQ(im.x1, 250);
        EXPECT_DOUBLE_EQ(im.y1, 792);
        EXPECT_EQ(im.width, 4);
        EXPECT_EQ(im.height, 2);
        EXPECT_GT(im.objectNo, 0);
        EXPECT_EQ(im.colorSpace, static_cast<int>(QXPDFNS::QXPDFNameEnum::DeviceRGB));
    }
    // The matrix is reported in user space, without the turn to top-down y that the box has been
    // through.
    EXPECT_EQ(w.images[0].matrix, (CQXPW_TransMatrix{200, 0, 0, 100, 50, 50}));
    EXPECT_DOUBLE_EQ(w.images[1].matrix.d, -100);
    // In the flipped image the matrix origin is at user y 150, so the diagonal starts at page y
    // 692 and ends at 792.
    EXPECT_DOUBLE_EQ(w.images[1].diagY0, 692);
    EXPECT_DOUBLE_EQ(w.images[1].diagY1, 792);
}

// The PNG's header: width, height, bit depth and colour type.
struct PngHeader {
    unsigned width = 0, height = 0, depth = 0, colorType = 0;
};

PngHeader pngHeader(const std::string& bytes) {
    PngHeader h;
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The data starts at 16, which puts width at 16, height at 20, depth at 24 and
    // colour type at 25. Anything shorter or without the PNG mark gives zeros.
    if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return h;
    auto u32 = [&](size_t at) {
        // PNG numbers are big-endian. The cast through uint8_t keeps a byte of 0x80 or more from
        // being sign-extended and filling the upper bits.
        return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
               (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
    };
    h.width = u32(16), h.height = u32(20), h.depth = uint8_t(bytes[24]), h.colorType = uint8_t(bytes[25]);
    return h;
}

TEST(PathwenImages, DecodedSamplesAreHandedOnAsPng) {
    struct Case {
        testsupport::Image image;
        unsigned depth, colorType;
    };
    // Plain gray, indexed and mask samples keep their bit depth. CMYK is converted to RGB, and so
    // is gray with a reversed decode array. Width 9 at one bit does not fill whole bytes, so the
    // mask's rows end in padding bits.
    const std::vector<Case> cases = {
        {{.width = 5, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceRGB}, 8, PNG_COLOR_TYPE_RGB},
        {{.width = 5, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceGray, .bitsPerComponent = 4}, 4, PNG_COLOR_TYPE_GRAY},
        {{.width = 5, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceCMYK}, 8, PNG_COLOR_TYPE_RGB},
        {{.width = 5, .height = 3, .bitsPerComponent = 1, .rawColorSpace = "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]"},
         1,
         PNG_COLOR_TYPE_PALETTE},
        {{.width = 9, .height = 3, .imageMask = true}, 1, PNG_COLOR_TYPE_GRAY},
        {{.width = 5, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceGray, .decode = "[1 0]"}, 8, PNG_COLOR_TYPE_RGB},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        PdfBuilder pdf = onePage("q 10 0 0 10 0 0 cm /Im0 Do Q");
        pdf.addImage("Im0", cases[i].image);
        OpenPdf doc(pdf);
        const PageWalk w = doc.walk();
        ASSERT_EQ(w.images.size(), 1u);
        SCOPED_TRACE(i);
        EXPECT_EQ(w.images[0].imageKind, QXPW_ImagePNG);
        const PngHeader h = pngHeader(w.imageBytes[0]);
        EXPECT_EQ(h.width, unsigned(cases[i].image.width));
        EXPECT_EQ(h.height, unsigned(cases[i].image.height));
        EXPECT_EQ(h.depth, cases[i].depth);
        EXPECT_EQ(h.colorType, cases[i].colorType);
        EXPECT_EQ(size_t(w.images[0].dataSize), w.imageBytes[0].size());
    }
}

// The pixels of a PNG as 8-bit RGB, or empty when it cannot be read.
std::string pngPixels(const std::string& bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer from it: 3 x 2
    // pixels in RGB take 18 bytes.
    img.format = PNG_FORMAT_RGB;
    std::string out(PNG_IMAGE_SIZE(img), '\0');
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) out.clear();
    png_image_free(&img);
    return out;
}

std::string deflate(const std::string& data) {
    // compressBound gives the worst case; compress then overwrites size with the real length, to
    // which the buffer is cut.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

TEST(PathwenImages, FlateWithPngPredictorsIsWrappedAsItIs) {
    // 3 x 2 RGB: rows led by PNG filter types 0 (none) and 2 (up).
    const std::string row1 = std::string("\x00", 1) + "\x10\x20\x30\x40\x50\x60\x70\x80\x90";
    // Filter type 2 adds the byte above, so 0x01 under 0x10 decodes to 0x11, the start of the
    // second row in expected.
    const std::string row2 = std::string("\x02", 1) + std::string("\x01\x01\x01\x01\x01\x01\x01\x01\x01");
    const std::string expected = "\x10\x20\x30\x40\x50\x60\x70\x80\x90\x11\x21\x31\x41\x51\x61\x71\x81\x91";
    PdfBuilder pdf = onePage("q 10 0 0 10 0 0 cm /Im0 Do /Im1 Do /Im0 Do Q");
    pdf.compress(false);
    // Three RGB columns make 9 bytes, plus one filter byte per row. PNG image data has the same
    // layout, so this stream can go into a PNG without being decoded.
    pdf.resources().xobject(
        "Im0", pdf.stream("<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                          "/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 "
                          "/Columns 3 >> >>",
                          deflate(row1 + row2)));
    // The same pixels without predictors go through decoding and encoding.
    pdf.resources().xobject("Im1", pdf.stream("<< /Type /XObject /Subtype /Image /Width 3 /Height 2 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>",
                                              deflate(expected)));
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w.images[i].imageKind, QXPW_ImagePNG);
        EXPECT_EQ(pngPixels(w.imageBytes[i]), expected) << i;
    }
    EXPECT_NE(w.imageBytes[0].find(deflate(row1 + row2)), std::string::npos); // the stream's own data
    EXPECT_EQ(w.imageBytes[0], w.imageBytes[2]);
}

TEST(PathwenImages, JpegStaysJpeg) {
    PdfBuilder pdf = onePage("q 10 0 0 10 0 0 cm /Im0 Do Q");
    pdf.addImage("Im0", testsupport::Image{.width = 16, .height = 16, .jpeg = true});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.images.size(), 1u);
    EXPECT_EQ(w.images[0].imageKind, QXPW_ImageJPEG);
    ASSERT_GE(w.imageBytes[0].size(), 2u);
    EXPECT_EQ(uint8_t(w.imageBytes[0][0]), 0xFF);
    EXPECT_EQ(uint8_t(w.imageBytes[0][1]), 0xD8);
}

// Samples whose data cannot hold them (300 deflated bytes declaring 9000 x 9000 RGB) are not
// decoded: the record keeps its place and size with a one-pixel PNG, instead of hundreds of MB
// of padding. Data that can hold its samples, however few bytes it takes, is decoded as before.
TEST(PathwenImages, SamplesTheDataCannotHoldAreNotDecoded) {
    PdfBuilder pdf = onePage("q 10 0 0 10 0 0 cm /Im0 Do Q q 10 0 0 10 20 0 cm /Im1 Do Q");
    pdf.resources().xobject("Im0", testsupport::declaredImage(pdf, testsupport::DeclaredKind::Flate, 9000, 9000));
    // 600 x 600 gray samples of one byte need 360,000 bytes, exactly what is supplied, so this
    // image has to be decoded however small the equal bytes become when compressed.
    pdf.addImage("Im1", testsupport::Image{.width = 600, .height = 600, .colorSpace = testsupport::ColorSpace::DeviceGray, .samples = std::string(600 * 600, '\x80')});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.images.size(), 2u);
    // The record keeps the declared width although its PNG is tiny, so the size of the pixels must
    // not be derived from the record here.
    EXPECT_EQ(w.images[0].width, 9000);
    EXPECT_EQ(w.images[0].imageKind, QXPW_ImagePNG);
    EXPECT_GT(w.images[0].dataSize, 0);
    EXPECT_LT(w.images[0].dataSize, 1000);
    EXPECT_EQ(w.images[1].imageKind, QXPW_ImagePNG);
    EXPECT_GT(w.images[1].dataSize, 0);
}

// An image's bytes are made when its record is asked for: a walk that only counts images (or
// skips some) decodes nothing it does not ask for, and what it asks for is whole.
TEST(PathwenImages, BytesAreMadeForTheImagesAskedFor) {
    PdfBuilder pdf = onePage("q 10 0 0 10 0 0 cm /Im0 Do Q q 20 0 0 20 50 50 cm /Im1 Do Q "
                             "q 20 0 0 10 5 5 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x20\x30\x40 EI Q");
    pdf.addImage("Im0", testsupport::Image{.width = 4, .height = 2});
    pdf.addImage("Im1", testsupport::Image{.width = 16, .height = 16, .jpeg = true});
    const PageWalk all = OpenPdf(pdf).walk();
    ASSERT_EQ(all.images.size(), 3u);

    OpenPdf doc(pdf);
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    std::vector<std::string> asked;
    int images = 0;
    for (int r; (r = doc.x.LoadContents()) != QXPW_ContentEnd;) {
        // images++ runs only when r is an image, because of the short-circuit. For the first image
        // it compares 0 and skips; from then on images - 1 is the index of the current image in
        // the full walk.
        if (r != QXPW_ContentImage || images++ == 0) continue; // the first image is never asked for
        const CQXPW_Image* im = doc.x.GetImage();
        ASSERT_NE(im->data, nullptr);
        asked.emplace_back(reinterpret_cast<const char*>(im->data), size_t(im->dataSize));
        // Asking again gives the same bytes.
        EXPECT_EQ(doc.x.GetImage()->data, im->data);
        EXPECT_EQ(doc.x.GetImage()->imageKind, all.images[size_t(images - 1)].imageKind);
    }
    doc.x.EndPage();
    EXPECT_EQ(images, 3);
    EXPECT_EQ(asked, (std::vector<std::string>{all.imageBytes[1], all.imageBytes[2]}));
}

TEST(PathwenImages, InlineImage) {
    // The clip set before q still applies inside it, which gives the image its one clip. The space
    // after \x40 ends the hex escape; a hex digit there would be read as part of it.
    OpenPdf doc(onePage("0 0 100 50 re W n q 20 0 0 10 5 5 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x20\x30\x40 EI Q"));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.images.size(), 1u);
    const CQXPW_Image& im = w.images[0];
    // An inline image has no object number, and its record leaves width, height and colour space
    // at 0 although the dictionary gives 2 x 2 gray; the real size has to be read from the PNG.
    // Placement works as for other images: y1 is 842 - 5 = 837.
    EXPECT_EQ(im.objectNo, -1);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
    EXPECT_EQ(im.colorSpace, 0);
    EXPECT_EQ(im.imageKind, QXPW_ImagePNG);
    EXPECT_EQ(im.clips.size(), 1u);
    EXPECT_DOUBLE_EQ(im.x0, 5);
    EXPECT_DOUBLE_EQ(im.y1, 837);
}

TEST(PathwenImages, ArtifactImagesAreStillHandedOut) {
    // Marking content as an artifact does not filter out the images inside it.
    PdfBuilder pdf = onePage("/Artifact << /Type /Pagination >> BDC q 10 0 0 10 0 0 cm /Im0 Do Q EMC");
    pdf.addImage("Im0", testsupport::Image{});
    OpenPdf doc(pdf);
    EXPECT_EQ(doc.walk().images.size(), 1u);
}

} // namespace
