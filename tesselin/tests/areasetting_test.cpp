// The area-setting file: reading areas, the filter they put on a page, and hostile files.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "kolt_areasetting.h"

using namespace KOLT_ANALYZER;

namespace {

// The reader's return value, message and areas together, so a test can check all three after one
// call.
struct Read {
    bool ok = false;
    std::string message;
    std::vector<std::unique_ptr<CKOLT_Area>> areas;
};

Read Parse(const std::string& xml) {
    Read r;
    std::istringstream in(xml);
    r.ok = KOLT_ReadAreaSettingFile(in, r.areas, r.message);
    return r;
}

// Takes points and writes twentieths of a point, the unit of the file: a left edge of 10 becomes
// "200". The extra text goes into the tag as it stands, so it must be complete attributes.
std::string Area(const std::string& type, int start, int end, double l, double t, double r, double b,
                 const std::string& extra = "") {
    std::ostringstream s;
    s << "<area area-type=\"" << type << "\" start-page-no=\"" << start << "\" end-page-no=\"" << end
      << "\" area-left=\"" << l * 20 << "\" area-top=\"" << t * 20 << "\" area-right=\"" << r * 20
      << "\" area-bottom=\"" << b * 20 << "\" " << extra << "/>";
    return s.str();
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed read the
// test therefore goes on with whatever areas there are.
KOLT_AreaSet SetOf(const std::string& xml) {
    Read r = Parse(xml);
    EXPECT_TRUE(r.ok) << r.message;
    KOLT_AreaSet set;
    // The set takes over ownership, which leaves null pointers behind in r.areas.
    for (auto& a : r.areas)
        set.Add(std::move(a));
    return set;
}

} // namespace

TEST(TesselinAreaSettingFile, ReadsAreasAtAnyDepthInDocumentOrder) {
    Read r = Parse("<?xml version=\"1.0\"?><settings><page><area area-type=\"image-block-photo\" "
                   "start-page-no=\"2\" end-page-no=\"3\" area-left=\"1440\" area-top=\"20\" "
                   "area-right=\"2880\" area-bottom=\"400\" image-file=\"img/photo.png\" "
                   "image-type=\"PNG\"/></page><other/>" +
                   Area("textbox", 1, 1, 0, 0, 10, 10, "writtingMode=\"1\"") +
                   Area("image-inline-gaiji", 1, 1, 0, 0, 10, 10, "inline-image-textLength=\"2\"") +
                   Area("unknown", 1, 1, 0, 0, 10, 10) + "<area/></settings>");
    ASSERT_TRUE(r.ok) << r.message;
    // An area of unknown type and one without attributes are both kept; the page and other
    // elements add nothing.
    ASSERT_EQ(r.areas.size(), 5u);
    const CKOLT_Area& image = *r.areas[0];
    EXPECT_EQ(image.index, 0);
    EXPECT_EQ(image.type, KOLT_AREA_IMAGE);
    EXPECT_EQ(image.startPage, 2);
    EXPECT_EQ(image.endPage, 3);
    // The file's 1440, 20, 2880 and 400 divided by 20.
    EXPECT_EQ(image.box, (KOLT_Box{72, 1, 144, 20}));
    EXPECT_EQ(image.imageFile, u"img/photo.png");
    EXPECT_EQ(image.imageType, 5);
    EXPECT_EQ(r.areas[1]->type, KOLT_AREA_TEXTBOX);
    // The attribute is spelled writtingMode in the file, and the reader has to accept that
    // spelling.
    EXPECT_EQ(r.areas[1]->writingMode, 1);
    EXPECT_EQ(r.areas[2]->type, KOLT_AREA_INLINE_IMAGE);
    EXPECT_EQ(r.areas[2]->textLength, 2);
    EXPECT_EQ(r.areas[3]->type, KOLT_AREA_NONE);
    // Missing attributes read as 0.
    EXPECT_EQ(r.areas[4]->startPage, 0);
    EXPECT_EQ(r.areas[4]->box, KOLT_Box{});
}

TEST(TesselinAreaFilter, BodyAndImageAreasOnTheirPages) {
    KOLT_AreaSet set = SetOf("<a>" + Area("body", 2, 3, 100, 100, 300, 300) +
                             Area("image", 2, 2, 150, 150, 200, 200) + "</a>");
    const KOLT_Box outside{400, 400, 450, 450};
    const KOLT_Box inBody{110, 110, 140, 140};
    const KOLT_Box inImage{160, 160, 190, 190};
    // Pages 1 and 4 lie outside the range of both areas, so nothing is filtered there.
    EXPECT_TRUE(set.PassesAreaFilter(1, outside));
    EXPECT_TRUE(set.PassesAreaFilter(4, outside));
    EXPECT_FALSE(set.PassesAreaFilter(2, outside));
    EXPECT_TRUE(set.PassesAreaFilter(2, inBody));
    // This box lies inside the body area as well; the image area over it still rules it out. On
    // page 3 the image area no longer applies, and the same box passes.
    EXPECT_FALSE(set.PassesAreaFilter(2, inImage));
    EXPECT_TRUE(set.PassesAreaFilter(3, inImage));
}

TEST(TesselinAreaFilter, AnItemInAnyOfSeveralBodyAreasIsKept) {
    KOLT_AreaSet set = SetOf("<a>" + Area("body", 1, 1, 0, 0, 200, 400) +
                             Area("body", 1, 1, 300, 0, 595, 400) + "</a>");
    EXPECT_TRUE(set.PassesAreaFilter(1, {50, 50, 100, 60}));
    EXPECT_TRUE(set.PassesAreaFilter(1, {350, 50, 400, 60}));
    // The box starts at y 500, below both areas, which end at 400.
    EXPECT_FALSE(set.PassesAreaFilter(1, {50, 500, 100, 510}));
}

TEST(TesselinAreaFilter, EdgesMayOvershootByLessThanThreePointSix) {
    KOLT_AreaSet set = SetOf("<a>" + Area("body", 1, 1, 100, 100, 300, 300) + "</a>");
    // The item's box is shrunk by 1 pt before the test.
    EXPECT_TRUE(set.PassesAreaFilter(1, {150, 150, 300 + 3.5 + 1, 200}));
    // 304.6 shrunk by 1 is 303.6, which is 3.6 past the edge and no longer less than the limit.
    // The 304.5 above leaves 3.5 and passes.
    EXPECT_FALSE(set.PassesAreaFilter(1, {150, 150, 300 + 3.6 + 1, 200}));
}

TEST(TesselinAreaSettingFile, HostileOrBrokenFilesAreRefused) {
    // Nested entities: z stands for eight y, and each y for ten x. The file must be refused
    // although the full expansion would still be short.
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"xxxxxxxxxxxxxxxx\">"
        "<!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\"><!ENTITY z \"&y;&y;&y;&y;&y;&y;&y;&y;\">]>"
        "<a><area area-type=\"&z;\"/></a>";
    // The entity refers to a file outside the document, so the reader must refuse it rather than
    // fetch the content.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<a><area image-file=\"&e;\" area-type=\"image\"/></a>";
    // The last path goes down into a, back up, and then one step above its starting folder, so
    // looking only at how a path begins would not catch it.
    const std::string cases[] = {
        bomb,
        external,
        "<a><area area-type=\"body\"",           // cut off
        Area("body", -1, 2, 0, 0, 10, 10),       // negative page
        Area("body", 1, 99999999, 0, 0, 10, 10), // page beyond any PDF
        "<area start-page-no=\"two\"/>",         // not a number
        "<area area-left=\"1e300\"/>",           // out of range
        "<area area-left=\"nan\"/>",
        Area("image", 1, 1, 0, 0, 10, 10, "image-file=\"../outside.png\""),
        Area("image", 1, 1, 0, 0, 10, 10, "image-file=\"/etc/passwd\""),
        Area("image-inline-gaiji", 1, 1, 0, 0, 10, 10, "image-file=\"a/../../b.png\""),
    };
    // A refusal has to give a reason and leave no areas behind, so a caller cannot go on with half
    // a file.
    for (const auto& xml : cases) {
        Read r = Parse(xml);
        EXPECT_FALSE(r.ok) << xml;
        EXPECT_FALSE(r.message.empty()) << xml;
        EXPECT_TRUE(r.areas.empty());
    }
}

TEST(TesselinAreaSettingFile, TooManyAreasAreRefusedQuickly) {
    std::string xml = "<a>";
    xml.reserve(12 * (KOLT_AreaLimits::kMaxAreas + 2));
    // The loop includes the limit itself, which makes one area more than allowed.
    for (int i = 0; i <= KOLT_AreaLimits::kMaxAreas; ++i)
        xml += "<area/>";
    xml += "</a>";
    Read r = Parse(xml);
    EXPECT_FALSE(r.ok);
}
