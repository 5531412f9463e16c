#include "ModelFixture.h"

#include <climits>
#include <cmath>

#include "brasken_common/CRVCommon.h"
#include "gleaner/GleanerGeometry.h"

namespace Tallowin::test {
namespace {

using PageGeometry = ModelTest;

CGleanerPage a4(int orgRotate = 0, int userRotate = 0) {
    CGleanerPage p;
    p.page_width_mm = 210;
    p.page_height_mm = 297;
    p.page_org_rotate = orgRotate;
    p.page_rotate = userRotate;
    return p;
}

TEST_F(PageGeometry, DisplaySizeFollowsRotationAndResolution) {
    const std::tuple<int, int, int, int, int> cases[] = {
        {0, 0, 400, 3307, 4677},
        {1, 0, 400, 4677, 3307},
        {0, 1, 400, 4677, 3307},
        {1, 1, 400, 3307, 4677},
        {0, 0, 300, 2480, 3507},
    };
    for (const auto& [org, user, dpi, w, h] : cases) {
        CGleanerPage p = a4(org, user);
        p.SetDisplayDpi(dpi, true);
        EXPECT_EQ(p.page_width, w) << org << user << dpi;
        EXPECT_EQ(p.page_height, h);
    }
}

TEST_F(PageGeometry, TotalRotation) {
    EXPECT_EQ(a4(3, 2).GetRotation(), 1);
    EXPECT_EQ(a4(1, 3).GetRotation(), 0);
    EXPECT_EQ(a4(7, 2).GetRotation(), 2);
}

TEST_F(PageGeometry, ResolutionChangeScalesAreasAndDividers) {
    CGleanerPage p = a4();
    p.SetDisplayDpi(400, false);
    CGleanerArea area;
    area.rect = GleanerRect(100, 200, 1000, 1200);
    area.is_table = 1;
    area.table.x = {300, 880};
    area.table.y = {-5, 500};
    area.char_boxes = {GleanerRect(1, 1, 2, 2)};
    p.text_areas = {area};
    p.image_areas = {area};
    p.SetDisplayDpi(300, true);
    const CGleanerArea& t = p.text_areas[0];
    EXPECT_EQ(t.rect, GleanerRect(75, 150, 750, 900));
    EXPECT_NEAR(t.table.x[0], 225, 0.1);
    EXPECT_NEAR(t.table.x[1], 660, 0.1);
    EXPECT_EQ(t.table.y[0], 375.0f); // outside the area: to its middle
    EXPECT_NEAR(t.table.y[1], 375, 0.1);
    EXPECT_TRUE(t.char_boxes.isEmpty());
    EXPECT_EQ(p.image_areas[0].rect, GleanerRect(75, 150, 750, 900));
    EXPECT_FALSE(p.image_areas[0].char_boxes.isEmpty()); // only text areas drop their boxes
}

TEST_F(PageGeometry, ReloadingAtTheSameResolutionNeverMovesAreas) {
    // 25 mm is 393.70 units at 400 dpi: scaling by the size over its truncation would
    // push coordinates above 280 one unit further on every reload.
    CGleanerPage p;
    p.page_width_mm = 25;
    p.page_height_mm = 25;
    p.page_rotate = 1;
    p.SetDisplayDpi(400, false);
    ASSERT_EQ(p.page_width, 393);
    CGleanerArea area;
    area.rect = GleanerRect(300, 310, 390, 392);
    area.table.x = {10.5f};
    p.range_areas = {area};
    for (int reload = 0; reload < 50; ++reload) p.SetDisplayDpi(400, true);
    EXPECT_EQ(p.range_areas[0].rect, area.rect);
    EXPECT_EQ(p.range_areas[0].table.x, area.table.x);
    // Going to another resolution and back comes home again.
    p.SetDisplayDpi(200, true);
    p.SetDisplayDpi(400, true);
    EXPECT_NEAR(p.range_areas[0].rect.left, 300, 2);
    EXPECT_NEAR(p.range_areas[0].table.x[0], 10.5, 0.1);
}

TEST_F(PageGeometry, AreasOfAPageWithoutSizeStayFinite) {
    CGleanerPage p = a4();
    CGleanerArea area;
    area.rect = GleanerRect(1, 2, 3, 4);
    p.text_areas = {area};
    p.SetDisplayDpi(400, true); // display size was 0
    EXPECT_EQ(p.text_areas[0].rect, area.rect);
    p.SetDisplayDpi(0, true); // no resolution: nothing changes
    EXPECT_EQ(p.page_width, 3307);
}

TEST_F(PageGeometry, RoundingAndScaling) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-1.5), -1);
    EXPECT_EQ(RoundHalfUp(1e300), INT_MAX);
    EXPECT_EQ(ScaleAreaRect(GleanerRect(3, -3, 3, -3), 0.5, 0.5), GleanerRect(2, -1, 2, -1));
}

TEST_F(PageGeometry, DisplayToPdfAndMillimetres) {
    CGleanerPage p = a4();
    const GleanerRectF pdf = DispRectToPdfRect(p, GleanerRectF(0, 0, 400, 400), 400);
    EXPECT_NEAR(pdf.left, 0, 1e-3);
    EXPECT_NEAR(pdf.right, 72, 1e-3);
    EXPECT_NEAR(pdf.top, 843.31, 0.01);
    EXPECT_NEAR(pdf.bottom, 771.31, 0.01);
    const GleanerRectF mm = DispRectToMmRect(p, GleanerRectF(0, 400, 0, 400), 400);
    EXPECT_NEAR(mm.top, 272.1, 1e-3);
    EXPECT_NEAR(DispRectToMmRect(p, GleanerRectF(200, 0, 0, 0), 200).left, 25.4, 1e-3);
}

TEST_F(PageGeometry, PdfToDisplayRoundTripsEveryRotation) {
    // A box at the top-left corner of the page as displayed must come back there.
    const GleanerRectF crop(0, 841.89f, 595.28f, 0); // left, top, right, bottom (y up)
    for (int org = 0; org < 4; ++org) {
        for (int user = 0; user < 4; ++user) {
            CGleanerPage p = a4(org, user);
            const GleanerRectF page = PdfRectToPageRect(p, crop, GleanerRectF(100, 200, 110, 220));
            const GleanerRectF disp = PageRectToDispRect(p, page, 400);
            // Widths survive every turn; the extraction region is never inverted in size.
            EXPECT_NEAR(std::fabs(disp.right - disp.left) + std::fabs(disp.bottom - disp.top),
                        CRVCommon::pt2Disp(10, 400) + CRVCommon::pt2Disp(20, 400), 0.5)
                << org << user;
        }
    }
    // Unrotated: y flips about the page height, and the extraction region comes back
    // where the box was, half a millimetre higher.
    CGleanerPage p = a4();
    const GleanerRectF page = PdfRectToPageRect(p, crop, GleanerRectF(100, 200, 110, 220));
    EXPECT_NEAR(page.left, 100, 1e-3);
    EXPECT_NEAR(page.top, 841.89 - 220, 1e-2);
    EXPECT_NEAR(page.bottom, 841.89 - 200, 1e-2);
    const GleanerRectF back = DispRectToPdfRect(p, PageRectToDispRect(p, page, 400), 400);
    const float halfMm = 72.0f / 25.4f / 2;
    EXPECT_NEAR(back.left, 100, 0.01);
    EXPECT_NEAR(back.right, 110, 0.01);
    EXPECT_NEAR(back.top, 220 + halfMm, 0.01);
    EXPECT_NEAR(back.bottom, 200 + halfMm, 0.01);
}

} // namespace
} // namespace Tallowin::test
