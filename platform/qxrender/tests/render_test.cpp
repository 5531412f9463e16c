// Opening, page sizes and rotation, page images in every format and colour type, clips,
// hidden text, non-text and artifacts, drawing into a caller's surface.
#include <gtest/gtest.h>

#include <atomic>
#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <sstream>
#include <thread>

#include "qxrender/PDFDocument.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/DeclaredImages.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/PictureOverWords.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace QXRenderNS;
namespace ts = testsupport;

// fontconfig keeps a pattern poppler's font lookup made for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A 200 x 100 pt page: a red box (10,10)-(50,30) and black "XXXX" at (100,50), 20 pt.
std::string samplePdf(ts::Page page = {}, const std::string& red = "1 0 0 rg 10 10 40 20 re f",
                      const std::string& text = "BT /F1 20 Tf 100 50 Td (XXXX) Tj ET") {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    if (!page.mediaBox) page.mediaBox = ts::Rect{0, 0, 200, 100};
    page.contents = {red + "\n0 g " + text};
    b.addPage(page);
    return b.bytes();
}

bool openBytes(PDFDocument& doc, const std::string& bytes, std::u16string password = {}) {
    std::istringstream in(bytes);
    return doc.openDocument(in, password);
}

struct Png {
    int width = 0, height = 0, bitDepth = 0, colorType = -1;
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Png readPng(const std::string& bytes) {
    Png png;
    if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return png;
    png.bitDepth = uint8_t(bytes[24]);
    png.colorType = uint8_t(bytes[25]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return png;
    image.format = PNG_FORMAT_RGBA;
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) return png;
    png.width = int(image.width);
    png.height = int(image.height);
    return png;
}

struct Jpeg {
    int width = 0, height = 0, components = 0;
};

Jpeg readJpeg(const std::string& bytes) {
    Jpeg out;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        out.width = int(cinfo.image_width);
        out.height = int(cinfo.image_height);
        out.components = cinfo.num_components;
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;
const TwipRect kWhole{0, 0, 4000, 2000};

std::string png(PDFDocument& doc, int dpi, const std::string& size = "100%", int colorType = 0,
                TwipRect clip = kWhole, int pageHeight = 0) {
    std::ostringstream out;
    EXPECT_TRUE(doc.makePngPage(1, dpi, size, pageHeight, colorType, clip, out));
    return out.str();
}

bool isDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 128 && ((rgb >> 8) & 0xFF) < 128 && (rgb & 0xFF) < 128; }

// Whether any pixel of the box (image pixels) is dark.
bool anyDark(const Png& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isDark(p.at(x, y))) return true;
    return false;
}

} // namespace

TEST(PDFDocument, OpensFilesAndStreamsWithPasswords) {
    ts::TempDir dir;
    ts::PdfBuilder b;
    b.addPage({});
    b.addPage({});
    const auto plain = b.write(dir, "plain.pdf");
    b.encrypt({.userPassword = "user", .ownerPassword = "owner"});
    const auto locked = b.write(dir, "locked.pdf");

    PDFDocument doc;
    EXPECT_FALSE(doc.isOpen());
    EXPECT_EQ(doc.getPageCount(), 0);
    ASSERT_TRUE(doc.openDocument(plain.string()));
    EXPECT_EQ(doc.getPageCount(), 2);
    EXPECT_FALSE(doc.openDocument(locked.string()));
    EXPECT_FALSE(doc.isOpen());
    EXPECT_FALSE(doc.openDocument(locked.string(), u"wrong"));
    EXPECT_TRUE(doc.openDocument(locked.string(), u"user"));
    EXPECT_TRUE(doc.openDocument(locked.string(), u"owner"));
    EXPECT_EQ(doc.getPageCount(), 2);
    doc.closeDocument();
    EXPECT_FALSE(doc.isOpen());
    EXPECT_FALSE(doc.openDocument((dir.path() / "missing.pdf").string()));
    EXPECT_FALSE(openBytes(doc, "not a pdf"));
    EXPECT_FALSE(openBytes(doc, ""));
    EXPECT_FALSE(doc.setPageRotation(1, 90));
    std::ostringstream out;
    EXPECT_FALSE(doc.makePngPage(1, 72, "100%", 0, 0, kWhole, out));
}

TEST(PDFDocument, BytesHandedOverAreReadWhereTheyAreAndKeptWhileOpen) {
    // A locked document: opened from the caller's bytes it draws what reading them from a
    // stream does, holding those bytes rather than a copy until it is closed; a refusal keeps
    // nothing.
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .contents = {"1 0 0 rg 10 10 40 20 re f"}});
    b.addPage({});
    b.encrypt({.userPassword = "user", .ownerPassword = "owner"});
    const auto bytes = std::make_shared<const std::string>(b.bytes());
    PDFDocument shared, read;
    EXPECT_FALSE(shared.openDocument(std::shared_ptr<const std::string>(), u"user"));
    EXPECT_FALSE(shared.openDocument(bytes, u"wrong"));
    EXPECT_FALSE(shared.openDocument(std::make_shared<const std::string>("not a pdf")));
    EXPECT_EQ(bytes.use_count(), 1);
    ASSERT_TRUE(shared.openDocument(bytes, u"user"));
    EXPECT_GT(bytes.use_count(), 1);
    EXPECT_EQ(shared.getPageCount(), 2);
    ASSERT_TRUE(openBytes(read, *bytes, u"user"));
    EXPECT_EQ(png(shared, 72), png(read, 72));
    shared.closeDocument();
    EXPECT_EQ(bytes.use_count(), 1);
}

TEST(PDFDocument, ADocumentTheToolkitLoadedIsReadThroughThatReading) {
    // A locked document of two pages of different sizes: the renderer opened on the toolkit's
    // reading holds that reading and its bytes, sees its pages and sizes, and draws what
    // opening the bytes draws; a document never loaded cannot be opened.
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .contents = {"1 0 0 rg 10 10 40 20 re f"}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 300, 400}});
    b.encrypt({.userPassword = "user", .ownerPassword = "owner"});
    const auto bytes = std::make_shared<const std::string>(b.bytes());
    auto reading = std::make_shared<QXToolkitNS::PtlPDFDocument>();
    PDFDocument shared, read;
    EXPECT_FALSE(shared.openDocument(std::shared_ptr<QXToolkitNS::PtlPDFDocument>(), u"user"));
    EXPECT_FALSE(shared.openDocument(reading, u"user"));
    reading->setPassword(QXToolkitNS::PtlParamString(u"user"));
    reading->load(bytes);
    const long readingUses = reading.use_count(), bytesUses = bytes.use_count();
    ASSERT_TRUE(shared.openDocument(reading, u"user"));
    EXPECT_GT(reading.use_count(), readingUses);
    ASSERT_TRUE(openBytes(read, *bytes, u"user"));
    ASSERT_EQ(shared.getPageCount(), reading->getPageCount());
    for (int page = 1; page <= shared.getPageCount(); ++page) {
        const QXToolkitNS::PtlRect box = reading->getPages().get(page - 1).getCropBox();
        EXPECT_NEAR(shared.getPageSize(page).cx, box.getWidth() / 25.4 * 1440, 1);
        EXPECT_NEAR(shared.getPageSize(page).cy, box.getHeight() / 25.4 * 1440, 1);
        EXPECT_EQ(shared.getPageSize(page).cx, read.getPageSize(page).cx);
    }
    EXPECT_EQ(png(shared, 72), png(read, 72));
    // The drawing read the toolkit's bytes where they are.
    EXPECT_GT(bytes.use_count(), bytesUses);
    shared.closeDocument();
    EXPECT_EQ(reading.use_count(), readingUses);
    EXPECT_EQ(bytes.use_count(), bytesUses);
}

TEST(PDFDocument, ADocumentOpenedFromAnotherDrawsAsItDoes) {
    // A locked document, turned and with its text hidden: the one opened from it draws the same
    // bytes, and goes on drawing once the first is closed.
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100},
               .contents = {"1 0 0 rg 10 10 40 20 re f 0 g BT /F1 20 Tf 100 50 Td (XXXX) Tj ET"}});
    b.addPage({});
    b.encrypt({.userPassword = "user", .ownerPassword = "owner"});
    PDFDocument doc, copy, before;
    EXPECT_FALSE(copy.shareDocument(doc)) << "nothing open";
    EXPECT_FALSE(copy.prepareDrawing());
    ASSERT_TRUE(openBytes(doc, b.bytes(), u"user"));
    ASSERT_TRUE(before.shareDocument(doc));
    ASSERT_TRUE(before.prepareDrawing());
    ASSERT_TRUE(doc.setPageRotation(1, 90));
    doc.setHideText(true);
    doc.setSmoothing(false, false, true);
    ASSERT_TRUE(copy.shareDocument(doc));
    EXPECT_EQ(copy.getPageCount(), 2);
    EXPECT_EQ(copy.getPageRotation(1), 90);
    const std::string drawn = png(doc, 72);
    EXPECT_NE(png(before, 72), drawn) << "settings as they were when it was opened";
    doc.releaseEngine();
    EXPECT_EQ(png(doc, 72), drawn) << "the engine opened again, turned and with the settings";
    doc.closeDocument();
    EXPECT_EQ(png(copy, 72), drawn) << "its engine made by its first drawing";
    EXPECT_FALSE(copy.shareDocument(doc));
    EXPECT_FALSE(copy.isOpen());
}

TEST(PDFDocument, DocumentsOpenedFromOneAnotherDrawOnThreadsOfTheirOwn) {
    // They share the first one's reading of the file. Parts of turned and upright pages beside a
    // large picture (drawn from copies of the page without it), plain and with the text hidden
    // (from copies without it), drawn on several threads at once while the first document
    // answers sizes and rotations, are what a document of its own draws.
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    b.addImage("Im1", ts::Image{.width = 1000, .height = 600, .colorSpace = ts::ColorSpace::DeviceGray});
    constexpr int kPages = 4;
    for (int i = 0; i < kPages; ++i)
        b.addPage({.mediaBox = ts::Rect{0, 0, 400, 400}, .rotate = i % 2 ? 90 : 0, .contents = {"q 280 0 0 140 60 200 cm /Im1 Do Q 0 g 60 99 280 2 re f BT /F1 20 Tf 100 50 Td (XXXX) Tj ET"}});
    const std::string bytes = b.bytes();
    const TwipRect part{200, 600, 5800, 1600};
    const auto draw = [&part](PDFDocument& doc, int page) {
        std::ostringstream out;
        EXPECT_TRUE(doc.makePngPage(page, 100, "100%", 0, ColorFull, part, out)) << page;
        return out.str();
    };
    std::string alone[2][kPages];
    for (int hidden = 0; hidden < 2; ++hidden) {
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, bytes));
        doc.setHideText(hidden != 0);
        for (int page = 1; page <= kPages; ++page) alone[hidden][page - 1] = draw(doc, page);
    }
    ASSERT_NE(alone[0][0], alone[1][0]) << "the text is in the part";

    PDFDocument first;
    ASSERT_TRUE(openBytes(first, bytes));
    PDFDocument copies[4];
    for (PDFDocument& copy : copies) ASSERT_TRUE(copy.shareDocument(first) && copy.prepareDrawing());
    std::vector<std::thread> threads;
    std::string drawn[4][kPages];
    std::atomic<int> finished{0};
    for (int i = 0; i < 4; ++i) {
        copies[i].setHideText(i % 2 != 0);
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                for (int page = kPages; page >= 1; --page) drawn[i][page - 1] = draw(copies[i], page);
            ++finished;
        });
    }
    while (finished < 4)
        for (int page = 1; page <= kPages; ++page) {
            EXPECT_EQ(first.getPageRotation(page), page % 2 ? 0 : 90);
            EXPECT_EQ(first.getPageSize(page).cx, 8000);
        }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 4; ++i)
        for (int page = 1; page <= kPages; ++page) EXPECT_EQ(drawn[i][page - 1], alone[i % 2][page - 1]) << i << " " << page;
}

TEST(PDFDocument, PageSizesFollowTheRotationShown) {
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .cropBox = ts::Rect{0, 0, 100, 100}, .rotate = 90});
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, b.bytes()));
    struct Case {
        int page;
        int rotation;
        long cx, cy;
    };
    const Case cases[] = {
        {1, -1, 4000, 2000},
        {1, 90, 2000, 4000},
        {1, 180, 4000, 2000},
        {1, 0, 4000, 2000},
        {2, -1, 2000, 2000},
        {2, 0, 2000, 2000},
    };
    for (const Case& c : cases) {
        if (c.rotation >= 0) {
            ASSERT_TRUE(doc.setPageRotation(c.page, c.rotation));
        }
        const TwipSize s = doc.getPageSize(c.page);
        EXPECT_EQ(s.cx, c.cx) << c.page << " " << c.rotation;
        EXPECT_EQ(s.cy, c.cy) << c.page << " " << c.rotation;
    }
    EXPECT_FALSE(doc.setPageRotation(1, 45));
    EXPECT_EQ(doc.getPageSize(3).cx, 0);
    EXPECT_EQ(doc.getPageRotation(2), 0);
}

TEST(PDFDocument, PngSizeAndColourTypes) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    struct SizeCase {
        int dpi;
        const char* size;
        int w, h;
    };
    for (SizeCase c : {SizeCase{72, "100%", 200, 100}, SizeCase{144, "100%", 400, 200}, SizeCase{72, "50%", 100, 50},
                       SizeCase{72, "2.0", 400, 200}, SizeCase{300, "80px", 80, 40}}) {
        Png p = readPng(png(doc, c.dpi, c.size));
        EXPECT_EQ(p.width, c.w) << c.dpi << c.size;
        EXPECT_EQ(p.height, c.h) << c.dpi << c.size;
    }
    struct ColourCase {
        int type;
        int pngType;
        int depth;
    };
    for (ColourCase c : {ColourCase{0, PNG_COLOR_TYPE_RGB, 8}, ColourCase{1, PNG_COLOR_TYPE_PALETTE, 8},
                         ColourCase{2, PNG_COLOR_TYPE_GRAY, 8}, ColourCase{3, PNG_COLOR_TYPE_GRAY, 1},
                         ColourCase{4, PNG_COLOR_TYPE_GRAY, 8}}) {
        Png p = readPng(png(doc, 72, "100%", c.type));
        ASSERT_EQ(p.width, 200) << c.type;
        EXPECT_EQ(p.colorType, c.pngType) << c.type;
        EXPECT_EQ(p.bitDepth, c.depth) << c.type;
        // The red box: red in colour, mid grey in grey, black in black and white.
        const uint32_t box = p.at(30, 80);
        if (c.type <= 1) {
            EXPECT_EQ(box, kRed) << c.type;
        } else if (c.type == 2 || c.type == 4) {
            EXPECT_NEAR(int(box & 0xFF), 76, 2) << c.type;
        } else if (c.type == 3) {
            EXPECT_EQ(box, 0u);
        }
        EXPECT_EQ(p.at(5, 5), kWhite) << c.type;
    }
    std::ostringstream out;
    EXPECT_FALSE(doc.makePngPage(1, 72, "bogus", 0, 0, kWhole, out));
    EXPECT_FALSE(doc.makePngPage(1, 100000, "100%", 0, 0, kWhole, out));                   // far too many pixels
    EXPECT_FALSE(doc.makePngPage(1, 72, "100%", 0, 0, TwipRect{100, 100, 100, 500}, out)); // no width
}

TEST(PDFDocument, ClipsAreMeasuredUpFromThePageBottom) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    // The red box (10,10)-(50,30) in user space: y up from the bottom, in twips.
    const TwipRect box{200, 200, 1000, 600};
    Png p = readPng(png(doc, 72, "100%", 0, box));
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 20);
    EXPECT_EQ(p.at(1, 1), kRed);
    EXPECT_EQ(p.at(38, 18), kRed);
    // Measured against a page given as 1000 twips higher, the same numbers lie 50 pt lower.
    Png shifted = readPng(png(doc, 72, "100%", 0, TwipRect{200, 1200, 1000, 1600}, 3000));
    EXPECT_EQ(shifted.at(20, 10), kRed);
}

TEST(PDFDocument, ClipsCutFromAKeptPageImageMatchTheirOwnDrawing) {
    // Clips whose corners fall between pixels at 150 dpi, each drawn alone and cut from one
    // drawing of the page, in every raster format.
    const std::string bytes = samplePdf();
    PDFDocument alone, kept;
    ASSERT_TRUE(openBytes(alone, bytes));
    ASSERT_TRUE(openBytes(kept, bytes));
    ASSERT_TRUE(kept.keepPageImage(1, 150, "100%", 0, kWhole));
    const TwipRect clips[] = {{213, 117, 1109, 707}, {1931, 947, 3571, 1489}, {0, 0, 4000, 2000}};
    for (const TwipRect& clip : clips) {
        std::ostringstream a, b;
        ASSERT_TRUE(alone.makePngPage(1, 150, "100%", 0, ColorFull, clip, a));
        ASSERT_TRUE(kept.makePngPage(1, 150, "100%", 0, ColorFull, clip, b));
        EXPECT_EQ(a.str(), b.str()) << clip.left;
        for (int colorType : {Color256, ColorGray, ColorMono}) {
            std::ostringstream c, d;
            ASSERT_TRUE(alone.makePngPage(1, 150, "100%", 0, colorType, clip, c));
            ASSERT_TRUE(kept.makePngPage(1, 150, "100%", 0, colorType, clip, d));
            EXPECT_EQ(c.str(), d.str()) << clip.left << " colour type " << colorType;
        }
        std::ostringstream e, f;
        ASSERT_TRUE(alone.makeBmpPage(1, 150, "100%", clip, e));
        ASSERT_TRUE(kept.makeBmpPage(1, 150, "100%", clip, f));
        EXPECT_EQ(e.str(), f.str()) << clip.left;
    }
    // The box cut from the page image is where the page has it.
    const Png box = readPng(png(kept, 150, "100%", 0, TwipRect{200, 200, 1000, 600}));
    EXPECT_EQ(box.at(3, 3), kRed);
    EXPECT_EQ(box.at(box.width - 3, box.height - 3), kRed);

    // A clip drawn for later encoding reads the page image where it lies: the page drawn again
    // (turned) meanwhile, the kept image dropped, or the engine let go, leaves it what it was.
    DrawnImage drawn;
    ASSERT_TRUE(kept.drawImage(1, 150, "100%", 0, ColorFull, clips[0], drawn));
    EXPECT_TRUE(drawn.readsPageImage());
    ASSERT_TRUE(kept.setPageRotation(1, 180));
    ASSERT_TRUE(kept.keepPageImage(1, 150, "100%", 0, kWhole));
    kept.dropPageImage();
    kept.releaseEngine();
    std::ostringstream later, own;
    ASSERT_TRUE(drawn.writePng(later));
    ASSERT_TRUE(alone.makePngPage(1, 150, "100%", 0, ColorFull, clips[0], own));
    EXPECT_EQ(later.str(), own.str());
    drawn.release();
    EXPECT_FALSE(drawn.readsPageImage());
}

TEST(PDFDocument, PartsBesideALargePictureAreDrawnAsTheWholePageHasThem) {
    // A crop box away from the origin; a picture of 600 000 pixels over the upper part, a rule
    // below it. A part far from the picture is drawn from a copy of the page whose picture is
    // blank; a part that reaches into it by a few points still shows it.
    ts::PdfBuilder b;
    b.addImage("Im1", ts::Image{.width = 1000, .height = 600, .colorSpace = ts::ColorSpace::DeviceGray});
    b.addPage({.mediaBox = ts::Rect{0, 0, 400, 400},
               .cropBox = ts::Rect{50, 50, 350, 350},
               .contents = {"q 280 0 0 140 60 200 cm /Im1 Do Q 0 g 60 99 280 2 re f"}});
    const std::string bytes = b.bytes();
    PDFDocument alone, kept;
    ASSERT_TRUE(openBytes(alone, bytes));
    ASSERT_TRUE(openBytes(kept, bytes));
    // The shown page is the crop box, 300 pt square: twips up from its bottom.
    const TwipRect rule{200, 900, 5800, 1100}, intoPicture{200, 2600, 5800, 3060};
    ASSERT_TRUE(kept.keepPageImage(1, 150, "100%", 0, TwipRect{0, 0, 6000, 6000}));
    for (const TwipRect& clip : {rule, intoPicture}) {
        std::ostringstream a, k;
        ASSERT_TRUE(alone.makePngPage(1, 150, "100%", 0, ColorFull, clip, a));
        ASSERT_TRUE(kept.makePngPage(1, 150, "100%", 0, ColorFull, clip, k));
        EXPECT_EQ(a.str(), k.str()) << clip.top;
    }
    const Png rulePart = readPng(png(alone, 150, "100%", 0, rule));
    EXPECT_TRUE(anyDark(rulePart, 0, 0, rulePart.width, rulePart.height));
}

// Whether memory no one can reach any more has been lost so far (false without LeakSanitizer).
bool leaked() {
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

// Poppler's cairo output loses a drawing-sized mask surface when a tiling pattern's cell sets a
// soft mask, and a pattern for every picture wider than cairo's largest surface: such pages are
// drawn from copies that draw the same without them.
TEST(PDFDocument, PagesPopplerLosesMemoryOnAreDrawnTheSameWithoutLoss) {
    struct Case {
        const char* name;
        std::string pdf;
        uint32_t left, right; // the colours at the middle of the page's halves
    };
    std::vector<Case> cases;
    {
        // A red cell shown through a mask that is white on the left half, black on the right.
        ts::PdfBuilder b;
        const ts::Ref mask = b.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] "
                                      "/Group << /S /Transparency /CS /DeviceGray >> >>",
                                      "0 g 0 0 200 100 re f 1 g 0 0 100 100 re f");
        const ts::Ref cell = b.stream("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                      "/BBox [0 0 200 100] /XStep 200 /YStep 100 /Resources << /ExtGState << "
                                      "/M << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G " +
                                          ts::objRef(mask) + " >> >> >> >> >>",
                                      "/M gs 1 0 0 rg 0 0 200 100 re f");
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100},
                   .contents = {"/Pattern cs /P scn 0 0 200 100 re f"},
                   .resources = ts::Resources().pattern("P", cell)});
        cases.push_back({"soft mask in a tiling pattern", b.bytes(), kRed, kWhite});
    }
    {
        // A JPEG 40 000 pixels wide drawn 200 points wide, beside a red box.
        ts::PdfBuilder b;
        b.addImage("Im", ts::Image{.width = 40000, .height = 16, .colorSpace = ts::ColorSpace::DeviceGray, .jpeg = true});
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100},
                   .contents = {"q 100 0 0 20 100 40 cm /Im Do Q 1 0 0 rg 0 0 100 100 re f"}});
        cases.push_back({"large JPEG drawn scaled down", b.bytes(), kRed, kWhite});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, c.pdf));
        for (int i = 0; i < 2; ++i) {
            const Png page = readPng(png(doc, 72));
            ASSERT_EQ(page.width, 200);
            EXPECT_EQ(page.at(50, 50), c.left);
            EXPECT_EQ(page.at(150, 50), c.right);
        }
        // A small part of the page, drawn from a copy without the pictures outside it.
        DrawnImage part;
        EXPECT_TRUE(doc.drawImage(1, 150, "100%", 0, ColorFull, TwipRect{200, 200, 600, 600}, part));
        part.release();
        doc.closeDocument();
        EXPECT_FALSE(leaked());
    }
}

// Poppler refuses a page with more than 10,000 annotations: such a page is drawn from a copy the
// toolkit makes with the first annotations.
TEST(PDFDocument, APagePopplerRefusesIsDrawnFromACopy) {
    ts::PdfBuilder b;
    const ts::Ref link = b.object("<< /Type /Annot /Subtype /Link /Rect [150 10 160 20] /Border [0 0 0] >>");
    std::string annots = "<< /Annots [";
    for (int i = 0; i < 32768; ++i) annots += ts::objRef(link) + " ";
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .contents = {"1 0 0 rg 10 10 40 20 re f"}, .extra = annots + "] >>"});
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, b.bytes()));
    const Png page = readPng(png(doc, 72));
    ASSERT_EQ(page.width, 200);
    EXPECT_EQ(page.at(30, 80), kRed);
}

// A page is looked through for what Poppler's cairo output loses memory on as far as the first
// annotations a copy of it looks at: a page with more is drawn from a copy, which draws none
// past them, so the page shows the same whether drawn whole or without hidden content.
TEST(PDFDocument, AnnotationsPastThoseACopyLooksAtAreNotDrawn) {
    constexpr uint32_t kBlue = 0x0000FF;
    constexpr int kRead = QXToolkitNS::PtlPages::kMaxAnnotationsRead;
    for (int count : {kRead, kRead + 1}) {
        SCOPED_TRACE(count);
        ts::PdfBuilder b;
        const ts::Ref huge = b.image({.width = 40000, .height = 16, .colorSpace = ts::ColorSpace::DeviceGray, .jpeg = true});
        const auto square = [&b](const std::string& rect, const std::string& content, const std::string& resources) {
            const ts::Ref look =
                b.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 40 20] /Resources << " + resources + " >> >>", content);
            return ts::objRef(b.object("<< /Type /Annot /Subtype /Square /F 4 /Rect " + rect + " /AP << /N " + ts::objRef(look) + " >> >>"));
        };
        // The first annotation and the last: blue boxes, the last with a picture wider than
        // cairo's largest surface.
        std::string annots = "<< /Annots [" + square("[10 40 50 60]", "0 0 1 rg 0 0 40 20 re f", "") + " ";
        const std::string link = ts::objRef(b.object("<< /Type /Annot /Subtype /Link /Rect [90 10 100 20] /Border [0 0 0] >>"));
        for (int i = 2; i < count; ++i) annots += link + " ";
        annots += square("[150 40 190 60]", "0 0 1 rg 0 0 40 20 re f q 40 0 0 20 0 0 cm /Im Do Q", "/XObject << /Im " + ts::objRef(huge) + " >>");
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .contents = {"1 0 0 rg 10 10 40 20 re f"}, .extra = annots + "] >>"});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        for (bool hideText : {false, true}) {
            SCOPED_TRACE(hideText);
            doc.setHideText(hideText);
            const Png page = readPng(png(doc, 72));
            ASSERT_EQ(page.width, 200);
            EXPECT_EQ(page.at(30, 80), kRed);
            EXPECT_EQ(page.at(30, 50), kBlue);
            EXPECT_EQ(page.at(170, 50), count > kRead ? kWhite : kBlue);
        }
        doc.closeDocument();
        EXPECT_FALSE(leaked());
    }
}

TEST(PDFDocument, AFailedDrawingSaysWhy) {
    PDFDocument doc;
    DrawnImage image;
    EXPECT_FALSE(doc.drawImage(1, 72, "100%", 0, ColorFull, kWhole, image));
    EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::Unreadable);
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    const struct {
        int page, dpi;
        DrawFailure why;
    } cases[] = {{1, 72, DrawFailure::None}, {2, 72, DrawFailure::Unreadable}, {1, 100000, DrawFailure::TooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(doc.drawImage(c.page, c.dpi, "100%", 0, ColorFull, kWhole, image), c.why == DrawFailure::None);
        EXPECT_EQ(doc.lastDrawFailure(), c.why);
        std::ostringstream svg;
        if (c.dpi == 72) {
            EXPECT_EQ(doc.makeSvgPage(c.page, kWhole, svg), c.why == DrawFailure::None);
            EXPECT_EQ(doc.lastDrawFailure(), c.why);
        }
    }
    // A stream that fails is a failed write: the drawing did not fail.
    std::ostringstream closed;
    closed.setstate(std::ios::badbit);
    EXPECT_FALSE(doc.makePngPage(1, 72, "100%", 0, ColorFull, kWhole, closed));
    EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::None);
}

// A picture declaring 20000 x 20000 pixels in a few hundred bytes, over the upper half of three
// pages, whatever its data: more pixels than any page image holds. Every page image made for a
// file that would show it is refused at once, saying so; a part of the page away from it, and a
// page without it, are drawn.
TEST(PDFDocument, APictureBeyondWhatAnyPageShowsIsRefusedWhereItIsShown) {
    using ts::DeclaredKind;
    for (DeclaredKind kind : {DeclaredKind::Jpeg, DeclaredKind::ProgressiveJpeg, DeclaredKind::JpegHeaderOnly,
                              DeclaredKind::Flate, DeclaredKind::Ccitt, DeclaredKind::Jbig2, DeclaredKind::Jpx}) {
        SCOPED_TRACE(int(kind));
        ts::PdfBuilder b;
        b.resources().xobject("Im1", ts::declaredImage(b, kind, 20000, 20000));
        for (int i = 0; i < 3; ++i)
            b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200},
                       .contents = {"q 180 0 0 90 10 100 cm /Im1 Do Q 0 g 10 10 180 20 re f"}});
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200}, .contents = {"0 g 10 10 180 20 re f"}});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        const TwipRect whole{0, 0, 4000, 4000}, bar{100, 100, 3900, 700};
        DrawnImage image;
        for (int page = 1; page <= 3; ++page) {
            EXPECT_FALSE(doc.drawImage(page, 150, "100%", 0, ColorFull, whole, image));
            EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
        }
        std::ostringstream svg, bmp;
        EXPECT_FALSE(doc.makeSvgPage(2, whole, svg));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
        EXPECT_FALSE(doc.makeBmpPage(3, 72, "100%", whole, bmp));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
        for (int page : {2, 4}) {
            std::ostringstream out;
            ASSERT_TRUE(doc.makePngPage(page, 72, "100%", 0, ColorFull, page == 4 ? whole : bar, out)) << page;
            const Png p = readPng(out.str());
            EXPECT_TRUE(anyDark(p, 0, 0, p.width, p.height)) << page;
        }
    }
}

// A drawing of the page to show or read it (the view, thumbnails, OCR) leaves out a picture
// beyond what any page image can show, or one whose decoding takes more memory than a drawing
// may, and draws the rest: the page's words, and in the picture's place what lies under it (a
// blue box; white beside it). Each is named with the pixels it declares. A page image of the
// picture for a file is still refused.
TEST(PDFDocument, ADrawingOfThePageLeavesOutAPictureBeyondAnyPageAndDrawsTheRest) {
    using ts::DeclaredKind;
    const struct {
        DeclaredKind kind;
        int side;
        bool tooCostly;
    } cases[] = {{DeclaredKind::Jpeg, 20000, false}, {DeclaredKind::JpegHeaderOnly, 20000, false}, {DeclaredKind::Flate, 20000, false}, {DeclaredKind::Ccitt, 20000, false}, {DeclaredKind::Jbig2, 20000, false}, {DeclaredKind::Jpx, 20000, false}, {DeclaredKind::ProgressiveJpeg, 10000, true}};
    constexpr uint32_t kBlue = 0x0000FF;
    const auto rgb = [](const RasterImage& r, int x, int y) { return r.pixel(x, y) & 0xFFFFFF; };
    const auto anyDarkIn = [](const RasterImage& r, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (isDark(r.pixel(x, y) & 0xFFFFFF)) return true;
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The picture over (20, 10)-(180, 100) of a 200 pt page, the words' baseline at 160.
        ts::PdfBuilder b;
        ts::addPictureOverWords(b, {.width = 200, .height = 200, .kind = c.kind, .side = c.side, .fontSize = 24});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        const auto leftOutNamed = [&] {
            ASSERT_EQ(doc.leftOutPictures().size(), 1u);
            const LeftOutPicture& p = doc.leftOutPictures()[0];
            EXPECT_GT(p.object, 0);
            EXPECT_EQ(p.width, c.side);
            EXPECT_EQ(p.height, c.side);
            EXPECT_EQ(p.tooCostly, c.tooCostly);
        };
        // The whole page at 72 dpi, and the picture's band of it at 144 dpi.
        RasterImage page, part;
        ASSERT_TRUE(doc.renderPage(1, 72, "100%", nullptr, page));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::None);
        leftOutNamed();
        ASSERT_EQ(page.width, 200);
        EXPECT_EQ(rgb(page, 50, 50), kBlue);
        EXPECT_EQ(rgb(page, 190, 50), kWhite);
        EXPECT_TRUE(anyDarkIn(page, 20, 140, 140, 165));
        const TwipRect pictureBand{0, 2000, 4000, 3800};
        ASSERT_TRUE(doc.renderPage(1, 144, "100%", &pictureBand, part));
        leftOutNamed();
        EXPECT_EQ(rgb(part, 100, 90), kBlue);
        EXPECT_EQ(rgb(part, 390, 90), kWhite);
        // Into a caller's surface, as the page is shown, a pixel a point.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
        cairo_t* cr = cairo_create(surface);
        doc.setDeviceDpi(72);
        EXPECT_TRUE(doc.drawPage(1, cr, 0, 0, 1.0));
        cairo_surface_flush(surface);
        const auto at = [&](int x, int y) {
            const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
            return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        };
        EXPECT_EQ(at(50, 50), kBlue);
        EXPECT_EQ(at(190, 50), kWhite);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        leftOutNamed();
        // The picture's own image for a file is refused, and names nothing left out.
        DrawnImage image;
        EXPECT_FALSE(doc.drawImage(1, 72, "100%", 0, ColorFull, pictureBand, image));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
        EXPECT_TRUE(doc.leftOutPictures().empty());
        std::ostringstream out;
        EXPECT_FALSE(doc.makePngPage(1, 72, "100%", 0, ColorFull, pictureBand, out));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
        // Its words alone are drawn as any page's.
        const TwipRect words{200, 400, 3800, 1400};
        EXPECT_TRUE(doc.makePngPage(1, 72, "100%", 0, ColorFull, words, out));
    }
}

// An inline image beyond any page image, in the page's content or a form's, refuses the drawing
// as one in an image object does, instead of being decoded whole at its declared size.
TEST(PDFDocument, AnInlineImageBeyondAnyPageRefusesTheDrawing) {
    const std::string inlined = "q 100 0 0 100 50 50 cm BI /W 20000 /H 20000 /CS /RGB /BPC 8 /F /DCT ID " +
                                ts::declaredJpeg(20000, 20000) + " EI Q";
    for (const bool inForm : {false, true}) {
        SCOPED_TRACE(inForm);
        ts::PdfBuilder b;
        std::string contents = "0 0 1 rg 0 0 40 40 re f " + inlined;
        if (inForm) {
            b.resources().xobject("Fm1", b.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] >>", inlined));
            contents = "0 0 1 rg 0 0 40 40 re f /Fm1 Do";
        }
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200}, .contents = {contents}});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        std::ostringstream out;
        EXPECT_FALSE(doc.makePngPage(1, 72, "100%", 0, ColorFull, kWhole, out));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
    }
}

// Sizes from the file are taken as they are without overflowing: a picture of negative sizes is
// no picture beyond any page (Poppler draws nothing of it), one of 5 billion pixels a side is,
// and is left out; the rest of the page is drawn either way.
TEST(PDFDocument, PictureSizesPastAnyIntegerOrBelowZeroAreWeighedSafely) {
    const struct {
        const char* size;
        bool leftOut;
    } cases[] = {{"/Width -20000 /Height -20000", false}, {"/Width 5000000000 /Height 5000000000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ts::PdfBuilder b;
        b.resources().xobject("Im1", b.stream(std::string("<< /Type /XObject /Subtype /Image ") + c.size +
                                                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>",
                                              ts::declaredJpeg(64, 64)));
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200},
                   .contents = {"0 0 1 rg 0 0 40 40 re f q 100 0 0 100 50 50 cm /Im1 Do Q"}});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        RasterImage page;
        ASSERT_TRUE(doc.renderPage(1, 72, "100%", nullptr, page));
        EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::None);
        EXPECT_EQ(doc.leftOutPictures().empty(), !c.leftOut);
        EXPECT_EQ(page.pixel(10, 190) & 0xFFFFFF, 0x0000FFu);
    }
}

// In a document with layers a page is never drawn from a copy of it alone, which would show its
// hidden layers: a picture of 16 to 120 million pixels is drawn as it is, one beyond any page
// image refuses the drawing. The hidden layer (red over the whole page) never shows.
TEST(PDFDocument, APageOfADocumentWithLayersIsNotDrawnFromACopy) {
    const struct {
        int side;
        bool drawn;
    } cases[] = {{5000, true}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        ts::PdfBuilder b;
        const ts::Ref layer = b.object("<< /Type /OCG /Name (Hidden) >>");
        b.catalog("OCProperties", "<< /OCGs [" + ts::objRef(layer) + "] /D << /OFF [" + ts::objRef(layer) + "] >> >>");
        b.resources().xobject("Im1", ts::declaredImage(b, ts::DeclaredKind::Jpeg, c.side, c.side));
        b.resources().properties("L1", layer);
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200},
                   .contents = {"/OC /L1 BDC 1 0 0 rg 0 0 200 200 re f EMC q 100 0 0 100 50 50 cm /Im1 Do Q"}});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        RasterImage page;
        EXPECT_EQ(doc.renderPage(1, 72, "100%", nullptr, page), c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(doc.lastDrawFailure(), DrawFailure::PictureTooLarge);
            continue;
        }
        EXPECT_EQ(page.pixel(10, 10) & 0xFFFFFF, kWhite);
        EXPECT_TRUE(doc.leftOutPictures().empty());
    }
}

// A picture of far more pixels than a drawing shows is handed to the drawing scaled down to the
// size shown: it looks as it does drawn from its own samples. Pictures of 4100 x 4000 pixels
// over a 200 pt page drawn at 36 dpi, dark on the left and light on the right, in the layouts
// samples come in; one whose data ends a quarter of the way down reads white below that (as
// samples past the data read), and a JPEG of a frame header alone reads white.
TEST(PDFDocument, LargePicturesAreDrawnFromTheirSamplesScaledToTheSizeShown) {
    constexpr int kWidth = 4100, kHeight = 4000;
    // Rows of `bits`-bit samples, the left half all 0 and the right half all 1s.
    const auto halves = [](int components, int bits, int rows) {
        const size_t rowBytes = (size_t(kWidth) * size_t(components) * size_t(bits) + 7) / 8;
        std::string row(rowBytes, '\0');
        for (size_t bit = size_t(kWidth / 2) * size_t(components) * size_t(bits);
             bit < size_t(kWidth) * size_t(components) * size_t(bits); ++bit)
            row[bit / 8] = char(uint8_t(row[bit / 8]) | (0x80 >> (bit % 8)));
        std::string all;
        for (int y = 0; y < rows; ++y) all += row;
        return all;
    };
    struct Case {
        const char* name;
        ts::Image image;
        uint32_t left, right, bottom; // colours at the middle of each half's upper part, and below
        bool frameAlone = false;      // a JPEG of 9999 x 9999 pixels of a frame header alone instead
    };
    const Case cases[] = {
        {"gray 8", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .samples = halves(1, 8, kHeight)}, 0x000000, 0xFFFFFF, 0},
        {"gray 1", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .bitsPerComponent = 1, .samples = halves(1, 1, kHeight)}, 0x000000, 0xFFFFFF, 0},
        {"gray 16", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .bitsPerComponent = 16, .samples = halves(1, 16, kHeight)}, 0x000000, 0xFFFFFF, 0},
        {"indexed 1", {.width = kWidth, .height = kHeight, .bitsPerComponent = 1, .samples = halves(1, 1, kHeight), .rawColorSpace = "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]"}, 0xFF0000, 0x0000FF, 0},
        {"decoded inverted", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .samples = halves(1, 8, kHeight), .decode = "[1 0]"}, 0xFFFFFF, 0x000000, 0},
        {"jpeg", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .samples = halves(1, 8, kHeight), .jpeg = true}, 0x000000, 0xFFFFFF, 0},
        {"data ends", {.width = kWidth, .height = kHeight, .colorSpace = ts::ColorSpace::DeviceGray, .samples = halves(1, 8, kHeight / 4)}, 0x000000, 0xFFFFFF, 0xFFFFFF},
        {"frame alone", {}, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, true},
    };
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder b;
        if (c.frameAlone) b.resources().xobject("Im1", ts::declaredImage(b, ts::DeclaredKind::JpegHeaderOnly, 9999, 9999));
        else b.addImage("Im1", c.image);
        b.addPage({.mediaBox = ts::Rect{0, 0, 200, 200}, .contents = {"q 200 0 0 200 0 0 cm /Im1 Do Q"}});
        PDFDocument doc;
        ASSERT_TRUE(openBytes(doc, b.bytes()));
        std::ostringstream out;
        ASSERT_TRUE(doc.makePngPage(1, 36, "100%", 0, ColorFull, TwipRect{0, 0, 4000, 4000}, out));
        const Png p = readPng(out.str());
        ASSERT_EQ(p.width, 100);
        EXPECT_TRUE(near(p.at(20, 10), c.left)) << std::hex << p.at(20, 10);
        EXPECT_TRUE(near(p.at(80, 10), c.right)) << std::hex << p.at(80, 10);
        if (c.bottom) {
            EXPECT_TRUE(near(p.at(20, 90), c.bottom)) << std::hex << p.at(20, 90);
        }
    }
}

TEST(PDFDocument, AKeptPageImageServesOnlyTheDrawingItWasMadeFor) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    // Only the red box's part of the page is kept.
    ASSERT_TRUE(doc.keepPageImage(1, 72, "100%", 0, TwipRect{200, 200, 1000, 600}));
    // A clip reaching past it, another scale, hidden text, a turn or a transparent background
    // is drawn on its own and still right.
    EXPECT_TRUE(anyDark(readPng(png(doc, 72)), 100, 30, 170, 50));
    EXPECT_EQ(readPng(png(doc, 144, "100%", 0, TwipRect{200, 200, 1000, 600})).width, 80);
    doc.setHideText(true);
    EXPECT_FALSE(anyDark(readPng(png(doc, 72)), 100, 30, 170, 50));
    doc.setHideText(false);
    std::ostringstream transparent;
    ASSERT_TRUE(doc.makePngPage(1, 72, "100%", 0, ColorFull, kWhole, transparent, true));
    EXPECT_EQ(uint8_t(transparent.str()[25]), 6) << "colour with alpha";
    ASSERT_TRUE(doc.setPageRotation(1, 90));
    EXPECT_EQ(readPng(png(doc, 72, "100%", 0, TwipRect{0, 0, 2000, 4000})).at(20, 30), kRed);
    ASSERT_TRUE(doc.setPageRotation(1, 0));
    // Too large to keep: refused, and drawing goes on as before.
    PDFDocument large;
    ASSERT_TRUE(openBytes(large, samplePdf({.mediaBox = ts::Rect{0, 0, 2000, 2000}})));
    EXPECT_FALSE(large.keepPageImage(1, 300, "100%", 0, TwipRect{0, 0, 40000, 40000}));
    EXPECT_EQ(readPng(png(large, 72, "100%", 0, TwipRect{200, 200, 1000, 600})).at(20, 10), kRed);
    // Another page's region replaces the kept image; dropping it leaves drawing as it was.
    EXPECT_TRUE(doc.keepPageImage(1, 72, "100%", 0, kWhole));
    doc.dropPageImage();
    EXPECT_EQ(readPng(png(doc, 72, "100%", 0, TwipRect{200, 200, 1000, 600})).at(20, 10), kRed);
    EXPECT_FALSE(doc.keepPageImage(2, 72, "100%", 0, kWhole));
}

TEST(PDFDocument, RotationTurnsTheImage) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    ASSERT_TRUE(doc.setPageRotation(1, 90));
    Png p = readPng(png(doc, 72, "100%", 0, TwipRect{0, 0, 2000, 4000}));
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 200);
    // Unturned the box's middle is at (30, 80) from the top left; a quarter turn clockwise
    // brings it to (100 - 80, 30).
    EXPECT_EQ(p.at(20, 30), kRed);
    EXPECT_EQ(p.at(80, 30), kWhite);

    // A page with its own /Rotate 90 shows turned until told otherwise.
    PDFDocument own;
    ASSERT_TRUE(openBytes(own, samplePdf({.rotate = 90})));
    EXPECT_EQ(readPng(png(own, 72, "100%", 0, TwipRect{0, 0, 2000, 4000})).at(20, 30), kRed);
    ASSERT_TRUE(own.setPageRotation(1, 0));
    EXPECT_EQ(readPng(png(own, 72)).at(30, 80), kRed);
}

TEST(PDFDocument, HiddenTextAndHiddenNonTextAreLeftOut) {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    b.addForm("Fm1", {.content = "BT /F1 20 Tf 0 0 Td (XX) Tj ET 0 0 1 rg 0 30 20 10 re f", .bbox = {0, -10, 100, 50}});
    b.addImage("Im1", {.width = 2, .height = 2, .colorSpace = ts::ColorSpace::DeviceGray, .samples = std::string(4, '\0')});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100},
               .contents = {"1 0 0 rg 10 10 40 20 re f 0 g BT /F1 20 Tf 100 50 Td (XXXX) Tj ET "
                            "q 1 0 0 1 100 5 cm /Fm1 Do Q q 20 0 0 20 10 60 cm /Im1 Do Q "
                            "BT /F1 20 Tf 0 0 Td 2 Tr 110 80 Td (X) ' ET"}});
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, b.bytes()));
    // Text at (100..180, 50..64) of user space: image rows 36..50; form text rows 81..95.
    auto textShown = [](const Png& p) { return anyDark(p, 102, 38, 170, 49); };
    auto formTextShown = [](const Png& p) { return anyDark(p, 102, 82, 125, 94); };
    auto imageShown = [](const Png& p) { return isDark(p.at(20, 30)); }; // image (10..30, 60..80)

    Png all = readPng(png(doc, 72));
    EXPECT_TRUE(textShown(all));
    EXPECT_TRUE(formTextShown(all));
    EXPECT_TRUE(imageShown(all));
    EXPECT_EQ(all.at(30, 80), kRed);
    EXPECT_EQ(all.at(110, 60), 0x0000FFu); // the form's blue box

    doc.setHideText(true);
    Png noText = readPng(png(doc, 72));
    EXPECT_FALSE(textShown(noText));
    EXPECT_FALSE(formTextShown(noText));
    EXPECT_TRUE(imageShown(noText));
    EXPECT_EQ(noText.at(30, 80), kRed);
    EXPECT_EQ(noText.at(110, 60), 0x0000FFu);

    doc.setHideText(false);
    doc.setHideNonText(true);
    Png onlyText = readPng(png(doc, 72));
    EXPECT_TRUE(textShown(onlyText));
    EXPECT_TRUE(formTextShown(onlyText));
    EXPECT_FALSE(imageShown(onlyText));
    EXPECT_EQ(onlyText.at(30, 80), kWhite);
    EXPECT_EQ(onlyText.at(110, 60), kWhite);
}

TEST(PDFDocument, ArtifactsCanBeLeftOutOrKeptAlone) {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    b.addForm("Fm1", {.content = "0 0 1 rg 0 0 20 10 re f", .bbox = {0, 0, 50, 50}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100},
               .contents = {"/Artifact BMC 1 0 0 rg 10 10 40 20 re f q 1 0 0 1 150 10 cm /Fm1 Do Q EMC "
                            "/P << /MCID 0 >> BDC 0 g BT /F1 20 Tf 100 50 Td (XXXX) Tj ET EMC "
                            "q 1 0 0 1 150 60 cm /Fm1 Do Q"}});
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, b.bytes()));
    auto text = [](const Png& p) { return anyDark(p, 102, 38, 170, 49); };
    constexpr uint32_t kBlue = 0x0000FF;

    doc.setArtifactVisible(false);
    Png noArtifacts = readPng(png(doc, 72));
    EXPECT_EQ(noArtifacts.at(30, 80), kWhite);
    EXPECT_EQ(noArtifacts.at(160, 85), kWhite); // the form drawn as an artifact
    EXPECT_EQ(noArtifacts.at(160, 35), kBlue);  // the same form drawn as content
    EXPECT_TRUE(text(noArtifacts));

    doc.setArtifactVisible(true);
    doc.setNonArtifactVisible(false);
    Png onlyArtifacts = readPng(png(doc, 72));
    EXPECT_EQ(onlyArtifacts.at(30, 80), kRed);
    EXPECT_EQ(onlyArtifacts.at(160, 85), kBlue);
    EXPECT_EQ(onlyArtifacts.at(160, 35), kWhite);
    EXPECT_FALSE(text(onlyArtifacts));
}

TEST(PDFDocument, JpegBmpAndSvgImages) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    struct JpegCase {
        int colorType;
        int components;
    };
    for (JpegCase c : {JpegCase{0, 3}, JpegCase{1, 3}, JpegCase{2, 1}, JpegCase{3, 1}}) {
        std::ostringstream out;
        ASSERT_TRUE(doc.makeJpegPage(1, 144, "100%", 0, c.colorType, 80, kWhole, out));
        Jpeg j = readJpeg(out.str());
        EXPECT_EQ(j.width, 400);
        EXPECT_EQ(j.height, 200);
        EXPECT_EQ(j.components, c.components) << c.colorType;
    }

    std::ostringstream bmp;
    ASSERT_TRUE(doc.makeBmpPage(1, 72, "100%", TwipRect{200, 200, 1000, 600}, bmp));
    const std::string b = bmp.str();
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 18), 40u); // width
    EXPECT_EQ(le32(b, 22), 20u); // height
    EXPECT_EQ(uint8_t(b[28]), 24);
    EXPECT_EQ(le32(b, 2), b.size());
    // Bottom-up BGR: the first pixel is red.
    EXPECT_EQ(uint8_t(b[54]), 0);
    EXPECT_EQ(uint8_t(b[56]), 255);
    std::ostringstream thumb;
    ASSERT_TRUE(doc.makeBmpPage(1, 96, "100px", thumb));
    EXPECT_EQ(le32(thumb.str(), 18), 100u);
    EXPECT_EQ(le32(thumb.str(), 22), 50u);

    std::ostringstream svg;
    ASSERT_TRUE(doc.makeSvgPage(1, TwipRect{200, 200, 1000, 600}, svg));
    const std::string s = svg.str();
    EXPECT_NE(s.find("<svg"), std::string::npos);
    EXPECT_NE(s.find("width=\"40"), std::string::npos);
    EXPECT_NE(s.find("height=\"20"), std::string::npos);
}

TEST(PDFDocument, FilesAreWrittenWholeOrNotAtAll) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    ts::TempDir dir;
    const auto target = dir.file("page.png");
    ASSERT_TRUE(doc.makePngPage(1, 72, "100%", kWhole, target.string()));
    std::ifstream in(target, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(readPng(bytes).width, 200);
    // A failing rendering leaves an existing file as it was and adds nothing.
    EXPECT_FALSE(doc.makePngPage(1, 72, "bogus", 0, 0, kWhole, target.string()));
    EXPECT_EQ(std::filesystem::file_size(target), bytes.size());
    EXPECT_FALSE(doc.makePngPage(1, 72, "100%", kWhole, (dir.path() / "no" / "x.png").string()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // A page drawn and then written is the file makePngPage writes of it, in each colour type;
    // an empty drawing, or a file that cannot be made, writes nothing.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    for (int colorType : {ColorFull, Color256, ColorGray, ColorMono, ColorOcr}) {
        SCOPED_TRACE(colorType);
        RasterImage drawn;
        ASSERT_TRUE(doc.renderPage(1, 150, "100%", &kWhole, drawn));
        ASSERT_TRUE(writePngFile(drawn, colorType, 150, dir.file("drawn.png").string()));
        ASSERT_TRUE(doc.makePngPage(1, 150, "100%", 0, colorType, kWhole, target.string()));
        EXPECT_EQ(read(dir.file("drawn.png")), read(target));
    }
    EXPECT_FALSE(writePngFile(RasterImage{}, ColorOcr, 150, dir.file("empty.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.png")));
}

TEST(PDFDocument, DrawsIntoACallersSurface) {
    PDFDocument doc;
    ASSERT_TRUE(openBytes(doc, samplePdf()));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 500, 300);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    doc.setDeviceDpi(144);
    ASSERT_TRUE(doc.drawPage(1, cr, 50, 20, 1.0)); // 2 pixels a point
    cairo_surface_flush(surface);
    auto at = [&](int x, int y) {
        const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(at(50 + 60, 20 + 160), kRed); // the box's middle (30, 80 from the top)
    EXPECT_EQ(at(50 + 4, 20 + 4), kWhite);  // page background
    EXPECT_EQ(at(40, 10), 0x00FF00u);       // outside the page: untouched
    EXPECT_EQ(at(460, 250), 0x00FF00u);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    RasterImage image;
    ASSERT_TRUE(doc.renderPage(1, 72, "100%", nullptr, image));
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.pixel(30, 80) & 0xFFFFFF, kRed);
}
