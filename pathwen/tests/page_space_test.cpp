// Page set-up: target boxes, rotation and the mapping of user space into page space.
#include "WalkerFixture.h"

using namespace PathwenTest;
using testsupport::Page;
using testsupport::Rect;

namespace {

// Checks how a page's boxes and rotation decide its reported size and where user-space points land
// in page space. A geometry case lists probes; the test paints each as its own tiny path, walks
// page 1 with the case's target box and compares where the path starts. Page point (0, 0) is the
// top-left corner of the chosen box after rotation, with y growing downwards. Two further tests
// cover when a new box choice takes effect and what follows a refused page number.
struct Probe {
    double x, y;   // user space
    double px, py; // expected page point
};

// rotate is the angle expected from the walker, not the page's own entry. Both size pairs, the
// chosen box's and the media box's, are expected after rotation, so a quarter turn swaps width and
// height.
struct GeometryCase {
    const char* name;
    Page page;
    int box;
    int rotate;
    double width, height;
    double mediaWidth, mediaHeight;
    std::vector<Probe> probes;
};

class PathwenPageGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PathwenPageGeometry, SizesAndMappedPoints) {
    const GeometryCase& c = GetParam();
    std::string content;
    // A lone move followed by S yields one graphic with one operator, so graphic i belongs to
    // probe i.
    for (const Probe& p : c.probes) content += std::to_string(p.x) + " " + std::to_string(p.y) + " m S\n";
    OpenPdf doc(onePage(content, c.page));
    ASSERT_EQ(doc.result, 0);
    const PageWalk w = doc.walk(1, QXPDFExplorer::DefaultContentMask, c.box);
    EXPECT_EQ(doc.x.GetRotate(), c.rotate);
    EXPECT_NEAR(doc.x.GetPageWidth(), c.width, 1e-3);
    EXPECT_NEAR(doc.x.GetPageHeight(), c.height, 1e-3);
    EXPECT_NEAR(doc.x.GetMediaWidth(), c.mediaWidth, 1e-3);
    EXPECT_NEAR(doc.x.GetMediaHeight(), c.mediaHeight, 1e-3);
    ASSERT_EQ(w.graphics.size(), c.probes.size());
    for (size_t i = 0; i < c.probes.size(); ++i) {
        ASSERT_EQ(w.graphics[i].path.size(), 1u);
        EXPECT_NEAR(w.graphics[i].path[0].x1, c.probes[i].px, 1e-3) << "probe " << i;
        EXPECT_NEAR(w.graphics[i].path[0].y1, c.probes[i].py, 1e-3) << "probe " << i;
    }
}

const Rect A4{0, 0, 595, 842};
const Rect Crop{50, 50, 545, 792};

// At 90 degrees user x and y change places, so (595, 0) lands on (0, 595); at 270 degrees (0, 0)
// lands on (842, 595). Angles are normalised: -270 and 450 both act as 90, and 45, not being a
// quarter turn, counts as 0. With the crop box, (545, 50) gives 545 - 50 = 495 and 792 - 50 = 742.
// A missing bleed box falls back to the media box, even with a smaller crop box present.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PathwenPageGeometry,
    ::testing::Values(
        GeometryCase{"A4", {}, QXPW_CropBox, 0, 595, 842, 595, 842, {{0, 0, 0, 842}, {595, 842, 595, 0}}},
        GeometryCase{"Rotate90", {.rotate = 90}, QXPW_CropBox, 90, 842, 595, 842, 595, {{0, 0, 0, 0}, {595, 0, 0, 595}, {0, 842, 842, 0}}},
        GeometryCase{"RotateMinus270", {.rotate = -270}, QXPW_CropBox, 90, 842, 595, 842, 595, {{0, 0, 0, 0}, {595, 0, 0, 595}}},
        GeometryCase{"Rotate450", {.rotate = 450}, QXPW_CropBox, 90, 842, 595, 842, 595, {{595, 0, 0, 595}}},
        GeometryCase{"Rotate180", {.rotate = 180}, QXPW_CropBox, 180, 595, 842, 595, 842, {{0, 0, 595, 0}}},
        GeometryCase{"RotateMinus180", {.rotate = -180}, QXPW_CropBox, 180, 595, 842, 595, 842, {{0, 0, 595, 0}}},
        GeometryCase{"Rotate270", {.rotate = 270}, QXPW_CropBox, 270, 842, 595, 842, 595, {{0, 0, 842, 595}}},
        GeometryCase{"RotateMinus90", {.rotate = -90}, QXPW_CropBox, 270, 842, 595, 842, 595, {{0, 0, 842, 595}}},
        GeometryCase{"RotateNotQuarter", {.rotate = 45}, QXPW_CropBox, 0, 595, 842, 595, 842, {{0, 0, 0, 842}}},
        GeometryCase{"CropBox", {.cropBox = Crop}, QXPW_CropBox, 0, 495, 742, 595, 842, {{50, 792, 0, 0}, {545, 50, 495, 742}}},
        GeometryCase{"CropBoxRotate180", {.cropBox = Crop, .rotate = 180}, QXPW_CropBox, 180, 495, 742, 595, 842, {{545, 50, 0, 0}}},
        GeometryCase{"CropBoxRotate90", {.cropBox = Crop, .rotate = 90}, QXPW_CropBox, 90, 742, 495, 842, 595, {{50, 50, 0, 0}}},
        GeometryCase{"MediaBoxChosen", {.cropBox = Crop}, QXPW_MediaBox, 0, 595, 842, 595, 842, {{50, 792, 50, 50}}},
        GeometryCase{"MissingBleedBoxGivesMedia", {.cropBox = Crop}, QXPW_BleedBox, 0, 595, 842, 595, 842, {{0, 0, 0, 842}}},
        GeometryCase{"TrimBox", {.trimBox = Rect{10, 20, 110, 220}}, QXPW_TrimBox, 0, 100, 200, 595, 842, {{10, 220, 0, 0}}},
        // A media box whose corner is not at (0, 0): measured from that corner.
        GeometryCase{"MediaBoxOrigin", {.mediaBox = Rect{100, 200, 695, 1042}}, QXPW_CropBox, 0, 595, 842, 595, 842, {{100, 200, 0, 842}, {100, 1042, 0, 0}, {695, 200, 595, 842}}},
        GeometryCase{"MediaBoxOriginCrop",
                     {.mediaBox = Rect{-100, -100, 495, 742}, .cropBox = Rect{-50, -50, 445, 692}},
                     QXPW_CropBox,
                     0,
                     495,
                     742,
                     595,
                     842,
                     {{-50, 692, 0, 0}}},
        GeometryCase{"MediaBoxOriginRotate90", {.mediaBox = Rect{100, 200, 695, 1042}, .rotate = 90}, QXPW_CropBox, 90, 842, 595, 842, 595, {{100, 200, 0, 0}, {695, 200, 0, 595}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathwenPageSetUp, BoxTypeTakesEffectAtNextBeginPage) {
    OpenPdf doc(onePage("", {.cropBox = Crop}));
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    doc.x.SetTargetBoxType(QXPW_MediaBox);
    // Still the crop box's width, 545 - 50 = 495: the choice made while the page is open waits for
    // the next BeginPage.
    EXPECT_NEAR(doc.x.GetPageWidth(), 495, 1e-3);
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    EXPECT_NEAR(doc.x.GetPageWidth(), 595, 1e-3);
}

TEST(PathwenPageSetUp, PageOutsideTheDocumentIsRefused) {
    OpenPdf doc(onePage(""));
    EXPECT_EQ(doc.x.BeginPage(0), -1);
    EXPECT_EQ(doc.x.BeginPage(2), -1);
    // After a refused page there is nothing to walk, so LoadContents reports the end at once; a
    // valid page can still be opened afterwards.
    EXPECT_EQ(doc.x.LoadContents(), QXPW_ContentEnd);
    EXPECT_EQ(doc.x.BeginPage(1), 0);
}

} // namespace
