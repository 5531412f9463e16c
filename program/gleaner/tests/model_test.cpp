/*
 * Checks the model's default values, the lookup of pages and rectangles, copying, area colours and
 * the making of file names. Every test gets a new host from the fixture, registered before the
 * test body runs, so the accessors without a host argument start from an empty model. Tests change
 * that model through the references the accessors return and set currentPage on the host where the
 * current page matters.
 */
#include "ModelFixture.h"

#include <QFileInfo>

#include "gleaner/CGleanerColor.h"

namespace Tallowin::test {
namespace {

using ModelData = ModelTest;

TEST_F(ModelData, DefaultsOfANewModel) {
    const CGleanerAppData& d = GetGleanerAppData();
    EXPECT_EQ(d.file_version, 2);
    EXPECT_EQ(d.gleaner_template.file_version, 2);
    EXPECT_EQ(d.from_pdf, 1);
    EXPECT_EQ(d.doc_open, 0);
    EXPECT_EQ(d.text_encoding, 0);
    const CGleanerArea a;
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(a.output_order, -1);
    EXPECT_EQ(a.same_text_omit_ratio, 80);
    EXPECT_EQ(a.text_overlap_ratio, 45);
    EXPECT_EQ(a.text_exclude_ratio, 45);
    EXPECT_EQ(a.one_text_point, 1);
    EXPECT_EQ(a.hit_part, -1);
    const CGleanerOption o;
    EXPECT_EQ(o.language, 47);
    EXPECT_EQ(o.text_dpi, 400);
    EXPECT_EQ(o.file_base, "img");
    EXPECT_TRUE(o.HasSafeValues());
}

TEST_F(ModelData, PagesOutsideTheListAreTheDefaultPage) {
    CGleanerTemplate& t = GetGleanerTemplate();
    EXPECT_EQ(GetPageDataCount(), 0);
    // Addresses are compared, since a new page in the list could hold the same values as the
    // default page.
    EXPECT_EQ(&GetCurrentPageData(), &t.default_page);
    EXPECT_EQ(&GetPageData(0), &t.default_page);
    t.pages.resize(2);
    host->currentPage = 1;
    // With two pages, index 2 is the first one past the end.
    EXPECT_EQ(&GetPageData(2), &t.default_page);
    EXPECT_EQ(&GetPageData(-1), &t.default_page);
    EXPECT_EQ(&GetPageData(1), &t.pages[1]);
    EXPECT_EQ(&GetCurrentPageData(), &t.pages[1]);
}

TEST_F(ModelData, ExtractAndExcludeRectangles) {
    EXPECT_EQ(GetExtractRect(-1), GleanerRect()); // no document: current page −1
    CGleanerTemplate& t = GetGleanerTemplate();
    t.pages.resize(1);
    t.pages[0].page_width = 3307;
    t.pages[0].page_height = 4677;
    host->currentPage = 0;
    // Without a range area the whole page is extracted; without an exclusion, as the next check
    // shows, the rectangle is empty.
    EXPECT_EQ(GetExtractRect(-1), GleanerRect(0, 0, 3307, 4677));
    EXPECT_EQ(GetExcludeRect(0), GleanerRect());
    CGleanerArea r1, r2, e1;
    r1.rect = GleanerRect(1, 2, 3, 4);
    r2.rect = GleanerRect(5, 6, 7, 8);
    e1.rect = GleanerRect(9, 9, 19, 19);
    t.pages[0].range_areas = {r1, r2};
    t.pages[0].exclude_areas = {e1};
    // Of several range areas the first one counts.
    EXPECT_EQ(GetExtractRect(0), r1.rect);
    // A negative index means the current page here, here page 0, unlike GetPageData, where −1
    // gives the default page.
    EXPECT_EQ(GetExcludeRect(-5), e1.rect);
    EXPECT_EQ(GetExtractRect(7), GleanerRect(0, 0, 0, 0)); // the default page is empty
}

TEST_F(ModelData, AHostPassedInIsTheOneRead) {
    // The registered host has no pages; the one passed in has two, its second page shown
    // with a range and an exclusion.
    CGleanerBasicHost other(path("other/Corvane.ini"));
    CGleanerTemplate& t = other.GetGleanerAppData().gleaner_template;
    t.pages.resize(2);
    CGleanerArea range, exclusion;
    range.rect = GleanerRect(1, 2, 3, 4);
    exclusion.rect = GleanerRect(5, 6, 7, 8);
    t.pages[1].range_areas = {range};
    t.pages[1].exclude_areas = {exclusion};
    // The calls with −1 below resolve through this field; index 0 further down reaches the first
    // page regardless of it.
    other.currentPage = 1;

    EXPECT_EQ(&GetCurrentPageData(other), &t.pages[1]);
    EXPECT_EQ(GetExtractRect(other, -1), range.rect);
    EXPECT_EQ(GetExcludeRect(other, -1), exclusion.rect);
    EXPECT_EQ(GetExtractRect(other, 0), GleanerRect(0, 0, 0, 0)); // its first page is empty
    // The accessors without a host read the registered one, untouched.
    EXPECT_EQ(&GetCurrentPageData(), &GetGleanerTemplate().default_page);
    EXPECT_EQ(GetExtractRect(-1), GleanerRect());
    EXPECT_EQ(GetExcludeRect(-1), GleanerRect());
    // Neither creating the other host nor passing it in has replaced the registered one.
    EXPECT_EQ(&GetGleanerHost(), host.get());
}

TEST_F(ModelData, SmallTextLimitFollowsTheOptionsOnlyWhenAsked) {
    CGleanerArea a;
    a.one_text_point = 12;
    CGleanerOption options;
    options.all_text_point = 30;
    // A new area follows the options, and while all_exclude_text is off the limit is 0, although
    // 30 is set.
    EXPECT_EQ(a.GetTextPoint(options), 0);
    options.all_exclude_text = 1;
    EXPECT_EQ(a.GetTextPoint(options), 30);
    a.one_exclude_text = 1;
    // With 1 the area's own 12 wins over the 30 of the options.
    EXPECT_EQ(a.GetTextPoint(options), 12);
    a.one_exclude_text = 2;
    // With 2 the area has no limit even though the options ask for one; an unknown value such as 9
    // gives the same result.
    EXPECT_EQ(a.GetTextPoint(options), 0);
    a.one_exclude_text = 9;
    EXPECT_EQ(a.GetTextPoint(options), 0);
}

TEST_F(ModelData, CopiesAreDeepAndSortGrids) {
    CGleanerArea a = makeArea(GleanerAreaNormal, 3);
    a.table.x = {300, 100, 200};
    a.char_boxes = {GleanerRect(1, 1, 2, 2)};
    const CGleanerArea copy = a;
    // Copying an area sorts the dividers of the copy; the source keeps its order, so a grid can
    // differ from its own copy.
    EXPECT_EQ(copy.table.x, (QList<float>{100, 200, 300}));
    EXPECT_EQ(a.table.x, (QList<float>{300, 100, 200}));
    EXPECT_EQ(copy.char_boxes, a.char_boxes);

    CGleanerPage page;
    page.text_areas = {a};
    page.break_areas = {makeArea(GleanerAreaBreak, 4)};
    CGleanerPage pageCopy = page;
    // QList shares its storage until one side is written to, so the copy has to be changed to
    // prove that the original stays apart. The original's left edge is 30, from seed 3.
    pageCopy.text_areas[0].rect.left = 999;
    pageCopy.break_areas[0].edited_text = "changed";
    EXPECT_NE(page.text_areas[0].rect.left, 999);
    EXPECT_NE(page.break_areas[0].edited_text, "changed");
}

TEST_F(ModelData, AreaTypes) {
    // 0 and 6 are the ends of the text types; −1 and 7 lie just outside them.
    for (int t : {0, 6}) EXPECT_TRUE(IsTextAreaType(t));
    for (int t : {7, 12, -1, 14}) EXPECT_FALSE(IsTextAreaType(t));
    CGleanerPage page;
    const std::pair<int, QList<CGleanerArea>*> cases[] = {
        {3, &page.text_areas},
        {7, &page.image_areas},
        {12, &page.break_areas},
        {9, &page.range_areas},
        {8, &page.range_areas},
        {11, &page.range_areas},
        {13, &page.range_areas},
        {10, &page.exclude_areas},
    };
    // The address shows that the page's own list is returned and not a copy, so appending to the
    // result changes the page.
    for (const auto& [type, list] : cases) EXPECT_EQ(&page.ListForType(type), list) << type;
}

TEST_F(ModelData, ColoursByAreaType) {
    EXPECT_EQ(GetAreaTypeColor(12), 0xFF0000u);
    GetGleanerColor().color_normal = 0x123456;
    // Type 12 keeps its fixed colour whatever color_normal holds, while types outside the list,
    // such as 15 and −1, take color_normal. COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is
    // blue.
    EXPECT_EQ(GetAreaTypeColor(12), 0xFF0000u);
    EXPECT_EQ(GetAreaTypeColor(15), 0x123456u);
    EXPECT_EQ(GetAreaTypeColor(-1), 0x123456u);
    EXPECT_EQ(GetAreaTypeColor(7), 0xE6D8ADu);
    SetAreaTypeColor(14, 0x0000FF);
    EXPECT_EQ(GetAreaTypeColor(14), 0x0000FFu);
    SetAreaTypeColor(12, 0x00FF00);
    // Setting type 12 stores the colour in color_normal, yet reading type 12 still gives the fixed
    // blue.
    EXPECT_EQ(GetGleanerColor().color_normal, 0x00FF00u);
    EXPECT_EQ(GetAreaTypeColor(12), 0xFF0000u);
}

TEST_F(ModelData, PdfNameWithExtension) {
    // The extension replaces what follows the last dot, so a.b.c becomes a.b.tvor, and a null
    // extension leaves the name alone. The 258-character name would reach 263 with .ivor and comes
    // back unchanged.
    const std::tuple<QString, QString, QString> cases[] = {
        {"report", ".ivor", "report.ivor"},
        {"a.b.c", ".tvor", "a.b.tvor"},
        {"a.b.c", QString(), "a.b.c"},
        {QString(258, 'n'), ".ivor", QString(258, 'n')},
    };
    for (const auto& [name, extension, expected] : cases) {
        GetGleanerAppData().pdf_name = name;
        EXPECT_EQ(GetPdfNameWithExtension(extension), expected) << name.toStdString();
    }
}

TEST_F(ModelData, TempFileNamesEndWithTheSuffixAndDoNotExist) {
    const QString a = host->GetTempFilePath(".tvor");
    const QString b = host->GetTempFilePath(".tvor");
    EXPECT_TRUE(a.endsWith(".tvor"));
    EXPECT_TRUE(a.startsWith(host->WorkFolder() + "/.tv"));
    // The names differ although the first file was never created, so uniqueness cannot rest on
    // finding a file in the way.
    EXPECT_NE(a, b);
    EXPECT_FALSE(QFileInfo::exists(a));
    // An empty name is the sign of failure when the folder does not exist; callers have to test
    // for it.
    EXPECT_TRUE(MakeTempFilePath(path("missing-folder"), ".xml").isEmpty());
}

} // namespace
} // namespace Tallowin::test
