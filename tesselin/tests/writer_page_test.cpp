// The page level of the document file: page, header and footer, sections and their columns,
// text and table frames with their spacers, and the floating objects, from hand-made models.
#include <gtest/gtest.h>

#include "kolt_writer_attrs.h"
#include "kolt_writer_page.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A page of 595 x 842 with margins that the writer leaves alone.
class Model : public TablePage {
public:
    explicit Model(int options = 0) : TablePage(options) {
        page.pageNo = 1;
        page.leftMargin = 72;
        page.rightMargin = 72;
        page.topMargin = 90;
        page.bottomMargin = 90;
        page.contentBox = KOLT_Box{72, 90, 523, 752};
    }
    CKOLT_Section& Section(const KOLT_Box& box, std::vector<KOLT_Box> columnBoxes) {
        auto s = std::make_unique<CKOLT_Section>(page.width, page.height);
        s->SetBox(box);
        for (size_t i = 0; i < columnBoxes.size(); ++i)
            s->columns[static_cast<int>(i)] = CKOLT_SectionColumn{columnBoxes[i], {}};
        CKOLT_Section& ref = *s;
        page.sections[static_cast<int>(page.sections.size())] = std::move(s);
        return ref;
    }
    // A one-line paragraph of one text; its box is the line's.
    CKOLT_Para& Para(const std::u16string& text, double x, double baseline, double size = 10) {
        CKOLT_Text& t = Text(text, x, baseline, size);
        const int lineId = static_cast<int>(page.lines.size());
        KOLT_LineState state;
        state.across = baseline;
        state.height = size;
        state.start = x;
        state.end = t.x1;
        int number = lineId;
        auto line = std::make_unique<CKOLT_TextLine>(number, state, std::vector<int>{t.id});
        line->maxAcross = baseline;
        page.lines[lineId] = std::move(line);
        auto para = std::make_unique<CKOLT_Para>();
        para->id = static_cast<int>(page.paragraphs.size());
        para->lineIds = {lineId};
        para->SetBox({x, baseline - size, t.x1, baseline});
        para->firstLineStart = para->secondLineStart = x;
        para->widestLineEnd = t.x1;
        para->firstLineHeight = size;
        para->linePitch = 15;
        CKOLT_Para& ref = *para;
        page.paragraphs[para->id] = std::move(para);
        return ref;
    }
    CKOLT_TextFrame& Frame(int id, int kind, std::vector<int> members, const KOLT_Box& box) {
        auto f = std::make_unique<CKOLT_TextFrame>(kind, id);
        f->memberIds = std::move(members);
        f->SetBox(box);
        CKOLT_TextFrame& ref = *f;
        page.frames[id] = std::move(f);
        return ref;
    }
    std::string Page() {
        return Xml([&](auto& w, auto& ns) { KOLT_WritePage(page, w, ns); });
    }
};

// The start tags of the elements of a name, in order.
std::vector<std::string> Tags(const std::string& xml, const std::string& name) {
    std::vector<std::string> out;
    const std::string open = "<qxp:" + name + " ";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
        out.push_back(xml.substr(at, xml.find('>', at) - at + 1));
    return out;
}

} // namespace

TEST(TesselinWriterPage, PageSectionsAndColumns) {
    Model m;
    m.page.rightMargin = 2; // 2 - 4 is written as its absolute value
    m.page.bottomMargin = 30;
    m.Section({72, 90, 523, 752}, {{72, 90, 300, 752}, {310, 90, 523, 752}});
    std::string xml = m.Page();
    EXPECT_EQ(xml.substr(0, xml.find("<qxp:section ")),
              "<qxp:page qxp:width=\"595.00\" qxp:height=\"842.00\" qxp:margin-l=\"72.00\" qxp:margin-r=\"2.00\""
              " qxp:margin-t=\"90.00\" qxp:margin-b=\"30.00\">");
    // The first section's box spans its first and last columns; many columns set its margins
    // and gap from them.
    EXPECT_EQ(Tags(xml, "section"),
              (std::vector<std::string>{"<qxp:section qxp:l=\"72.00\" qxp:r=\"523.00\" qxp:t=\"90.00\" qxp:b=\"752.00\""
                                        " qxp:margin-l=\"50.00\" qxp:margin-r=\"50.00\" qxp:margin-t=\"50.00\""
                                        " qxp:margin-b=\"50.00\" qxp:writing-mode=\"horizontal\""
                                        " qxp:section-column-count=\"2\">"}));
    EXPECT_EQ(m.page.sections.at(0)->columnGap, 10);
    EXPECT_EQ(Tags(xml, "section-column"),
              (std::vector<std::string>{"<qxp:section-column qxp:start=\"72.00\" qxp:end=\"304.00\"/>",
                                        "<qxp:section-column qxp:start=\"310.00\" qxp:end=\"527.00\"/>"}));

    // 300 and 303: the next column starts within the four points.
    Model near;
    near.Section({72, 90, 523, 752}, {{72, 90, 300, 752}, {303, 90, 523, 752}});
    EXPECT_EQ(Tags(near.Page(), "section-column")[0], "<qxp:section-column qxp:start=\"72.00\" qxp:end=\"300.00\"/>");
    EXPECT_EQ(near.page.sections.at(0)->columnGap, 5); // at least 5

    // A vertical page: margins of the other pair, columns along y.
    Model vertical;
    vertical.page.directionTally = -10;
    vertical.Section({72, 90, 523, 752}, {{72, 90, 523, 400}});
    xml = vertical.Page();
    EXPECT_NE(xml.find("qxp:margin-r=\"72.00\" qxp:margin-t=\"90.00\" qxp:margin-b=\"86.00\""), std::string::npos);
    EXPECT_EQ(Tags(xml, "section-column")[0], "<qxp:section-column qxp:start=\"90.00\" qxp:end=\"404.00\"/>");
    EXPECT_NE(xml.find("qxp:writing-mode=\"vertical\""), std::string::npos);

    // A section without columns covers the page; later sections keep their own box.
    Model two;
    two.Section({1, 2, 3, 4}, {});
    two.Section({10, 20, 30, 40}, {{10, 20, 30, 40}});
    const auto sections = Tags(two.Page(), "section");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_NE(sections[0].find("qxp:l=\"0.00\" qxp:r=\"595.00\" qxp:t=\"0.00\" qxp:b=\"842.00\""), std::string::npos);
    EXPECT_NE(sections[1].find("qxp:l=\"10.00\" qxp:r=\"30.00\" qxp:t=\"20.00\" qxp:b=\"40.00\""), std::string::npos);
    EXPECT_NE(sections[0].find("qxp:section-column-count=\"0\""), std::string::npos);
}

TEST(TesselinWriterPage, HeaderAndFooterBands) {
    Model m;
    m.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    CKOLT_Para& head = m.Para(u"Head", 123.455, 40);
    CKOLT_Para& foot = m.Para(u"Foot", 300, 800);
    m.page.paragraphs.clear(); // the band lines are no paragraph's
    (void)head;
    (void)foot;
    m.page.headerFlag = 1; // a set flag with no lines writes no header
    m.page.footerFlag = 1;
    m.page.footerLineMap = {{800, 1}};
    m.page.footerBox = KOLT_Box{300, 790, 320, 800};
    std::string xml = m.Page();
    EXPECT_EQ(xml.find("<qxp:header"), std::string::npos);
    const size_t footer = xml.find("<qxp:footer qxp:l=\"300.00\" qxp:r=\"320.00\" qxp:t=\"790.00\" qxp:b=\"800.00\">"
                                   "<qxp:frame qxp:l=\"300.00\" qxp:r=\"320.00\" qxp:t=\"790.00\" qxp:b=\"800.00\""
                                   " qxp:frame-type=\"textbox\" qxp:z-order=\"-1\"><qxp:p qxp:l=\"300.00\""
                                   " qxp:r=\"320.00\" qxp:t=\"790.00\" qxp:b=\"800.00\"><qxp:line");
    ASSERT_NE(footer, std::string::npos) << xml;
    EXPECT_LT(footer, xml.find("<qxp:section "));
    EXPECT_NE(xml.find(">Foot</qxp:run>"), std::string::npos);
    EXPECT_EQ(m.page.footerFlag, 0);

    // A band box in double precision on the band element, in single precision inside it.
    Model h;
    h.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    h.Para(u"Head", 123.455, 40);
    h.page.paragraphs.clear();
    h.page.headerFlag = 1;
    h.page.headerLineMap = {{40, 0}, {41, 77}}; // a line id without a line is passed over
    h.page.headerBox = KOLT_Box{123.455, 30, 143.455, 40};
    xml = h.Page();
    EXPECT_NE(xml.find("<qxp:header qxp:l=\"123.45\" qxp:r=\"143.46\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<qxp:frame qxp:l=\"123.46\" qxp:r=\"143.46\""), std::string::npos);
    EXPECT_NE(xml.find("<qxp:p qxp:l=\"123.46\" qxp:r=\"143.46\""), std::string::npos);
    // Written once per page although the page has two sections.
    h.Section({72, 760, 523, 800}, {{72, 760, 523, 800}});
    h.page.headerFlag = 1;
    xml = h.Page();
    EXPECT_EQ(Tags(xml, "header").size(), 1u);
}

TEST(TesselinWriterPage, TextFramesSpacersAndAddSpaceRuns) {
    Model m;
    CKOLT_Section& s = m.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    CKOLT_Para& a = m.Para(u"First", 72, 120);
    a.spaceBefore = 23; // two spacers, 2 pt kept
    a.spaceAfter = 20;  // trunc(20 / 10.5 + 0.16) = 2 spacers, -1 kept
    CKOLT_Para& b = m.Para(u"Second", 72, 200);
    b.spaceBefore = 10.5; // none
    b.spaceAfter = 10.5;  // none
    m.Frame(5, KOLT_FRAME_TEXT, {a.id, b.id}, {72, 110, 200, 200});
    s.columns[0].memberIds = {5};
    std::string xml = m.Page();
    // The first block of the first section reaches up to the section's top.
    EXPECT_EQ(Tags(xml, "frame")[0], "<qxp:frame qxp:l=\"72.00\" qxp:r=\"200.00\" qxp:t=\"90.00\" qxp:b=\"200.00\""
                                     " qxp:frame-type=\"text\" qxp:z-order=\"2\" qxp:writing-mode=\"horizontal\">");
    const auto ps = Tags(xml, "p");
    ASSERT_EQ(ps.size(), 6u) << xml;
    EXPECT_EQ(ps[0], "<qxp:p qxp:l=\"72.00\" qxp:r=\"72.00\" qxp:t=\"108.00\" qxp:b=\"118.50\"/>");
    EXPECT_EQ(ps[1], "<qxp:p qxp:l=\"72.00\" qxp:r=\"72.00\" qxp:t=\"118.50\" qxp:b=\"129.00\"/>");
    EXPECT_EQ(ps[3], "<qxp:p qxp:l=\"72.00\" qxp:r=\"72.00\" qxp:t=\"120.00\" qxp:b=\"130.50\"/>");
    EXPECT_EQ(ps[4], "<qxp:p qxp:l=\"72.00\" qxp:r=\"72.00\" qxp:t=\"130.50\" qxp:b=\"141.00\"/>");
    EXPECT_DOUBLE_EQ(a.spaceBefore, 2);
    EXPECT_DOUBLE_EQ(a.spaceAfter, -1);
    EXPECT_DOUBLE_EQ(b.spaceBefore, 10.5);

    // Two one-line paragraphs side by side 12 pt apart: one add-space run of three spaces.
    for (int options : {0, static_cast<int>(KOLT_OPT_GLYPH_TEXTS)}) {
        Model side(options);
        CKOLT_Section& t = side.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
        CKOLT_Para& left = side.Para(u"Left", 72, 120);    // ends at 92
        CKOLT_Para& right = side.Para(u"Right", 104, 120); // starts 12 pt later
        side.Frame(5, KOLT_FRAME_TEXT, {left.id, right.id}, {72, 110, 129, 120});
        t.columns[0].memberIds = {5};
        xml = side.Page();
        const size_t between = xml.find("</qxp:p>") + 8;
        const std::string gap = xml.substr(between, xml.find("<qxp:p ", between) - between);
        if (options)
            EXPECT_EQ(Tags(gap, "run").size(), 3u) << gap;
        else
            EXPECT_NE(gap.find("<qxp:run qxp:l=\"92.00\" qxp:r=\"129.00\" qxp:t=\"110.00\" qxp:b=\"120.00\""
                               " qxp:page-no=\"1\" qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\""
                               " qxp:z-order=\"-1\">   </qxp:run>"),
                      std::string::npos)
                << gap;
    }

    // With one section per page the frame keeps its own box, also with space after.
    Model shape(KOLT_OPT_ONE_SECTION);
    CKOLT_Section& u = shape.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    CKOLT_Para& c = shape.Para(u"Only", 72, 120);
    c.spaceAfter = 30;
    shape.Frame(5, KOLT_FRAME_TEXT, {c.id}, {72, 110, 200, 120});
    u.columns[0].memberIds = {5};
    EXPECT_NE(shape.Page().find("<qxp:frame qxp:l=\"72.00\" qxp:r=\"200.00\" qxp:t=\"110.00\" qxp:b=\"120.00\""),
              std::string::npos);
    // Without it the frame grows by the spacers of the last paragraph's space after.
    Model grow;
    CKOLT_Section& v = grow.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    CKOLT_Para& d = grow.Para(u"Only", 72, 120);
    d.spaceAfter = 30; // trunc(30 / 10.5 + 0.16) = 3
    grow.Frame(5, KOLT_FRAME_TEXT, {d.id}, {72, 110, 200, 120});
    v.columns[0].memberIds = {5};
    EXPECT_NE(grow.Page().find("<qxp:frame qxp:l=\"72.00\" qxp:r=\"200.00\" qxp:t=\"90.00\" qxp:b=\"151.50\""),
              std::string::npos);
}

TEST(TesselinWriterPage, TableFramesAndMissingBlocks) {
    Model m;
    CKOLT_Section& s = m.Section({72, 90, 523, 752}, {{72, 90, 523, 752}, {530, 90, 580, 752}});
    auto table = std::make_unique<CKOLT_Table>(40);
    table->SetBox({80, 100, 300, 200});
    table->columnCount = 1;
    CKOLT_Table& t = *table;
    m.page.tables[40] = std::move(table);
    CKOLT_Para& after = m.Para(u"After", 80, 300);
    CKOLT_Para& other = m.Para(u"Other", 530, 300);
    m.Frame(1, KOLT_FRAME_TABLE, {40}, {80, 100, 300, 200});
    m.Frame(2, KOLT_FRAME_TABLE, {41}, {80, 210, 300, 220}); // its table is missing
    m.Frame(3, KOLT_FRAME_TEXT, {after.id}, {80, 290, 300, 300});
    m.Frame(4, KOLT_FRAME_TEXT, {other.id}, {530, 290, 580, 300});
    s.columns[0].memberIds = {1, 2, 3, 99};
    s.columns[1].memberIds = {4};
    std::string xml = m.Page();
    EXPECT_NE(xml.find("<qxp:frame qxp:l=\"80.00\" qxp:r=\"300.00\" qxp:t=\"90.00\" qxp:b=\"200.00\""
                       " qxp:frame-type=\"table\" qxp:z-order=\"2\"><qxp:table qxp:l=\"80.00\""),
              std::string::npos)
        << xml;
    EXPECT_TRUE(t.HasFlag(KOLT_TABLE_NESTED));
    // The missing table ends its column; the next column is written.
    EXPECT_EQ(xml.find(">After<"), std::string::npos);
    EXPECT_NE(xml.find(">Other<"), std::string::npos);
    // A table written once is not written again.
    m.page.paragraphs.clear();
    xml = m.Page();
    EXPECT_EQ(xml.find("<qxp:table"), std::string::npos);
}

TEST(TesselinWriterPage, FloatingObjects) {
    Model m;
    m.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    m.Section({72, 760, 523, 800}, {{72, 760, 523, 800}});
    CKOLT_PageObject speck;
    speck.kind = KOLT_PO_IMAGE;
    speck.SetBox({10, 10, 15, 17}); // 5 x 7: 35 square points
    speck.index = 0;
    CKOLT_PageObject small = speck;
    small.SetBox({20, 60, 25, 68}); // 5 x 8: 40
    small.pageNo = 1;
    small.opeNo = 12;
    CKOLT_PageObject flipped = small;
    flipped.SetBox({100, 100, 200, 200});
    flipped.d = -1;
    CKOLT_PageObject turned = small;
    turned.SetBox({100, 300, 200, 400});
    turned.a = 0;
    turned.b = 1;
    turned.c = -1;
    turned.d = 0;
    turned.formNo = 3;
    CKOLT_PageObject oriented = turned;
    oriented.flag = 1;
    oriented.index = -1;
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(1)] = speck;
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(2)] = small;
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(3)] = flipped;
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(4)] = turned;
    m.page.pageObjects[KOLT_ObjectKey::FromLargeObject(-20000)] = oriented;
    // A text box of paragraphs, of any size, written in reading order.
    CKOLT_Para& lower = m.Para(u"Lower", 300, 50);
    CKOLT_Para& upper = m.Para(u"Upper", 300, 30);
    CKOLT_PageObject box;
    box.kind = KOLT_PO_TEXTBOX_PARAS;
    box.SetBox({300, 20, 302, 22});
    box.memberIds = {lower.id, upper.id, 999};
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(5)] = box;
    // A line placed as a frame of its own.
    CKOLT_PageObject single;
    single.kind = KOLT_PO_TEXTBOX_LINE;
    single.SetBox({400, 500, 450, 510});
    single.element = m.page.lines.at(0).get();
    m.page.pageObjects[KOLT_ObjectKey::FromSerial(6)] = single;

    const std::string xml = m.Page();
    const auto frames = Tags(xml, "frame");
    ASSERT_EQ(frames.size(), 6u) << xml;
    EXPECT_EQ(frames[0], "<qxp:frame qxp:l=\"100.00\" qxp:r=\"200.00\" qxp:t=\"300.00\" qxp:b=\"400.00\""
                         " qxp:frame-type=\"image\" qxp:z-order=\"-20000\" qxp:page-no=\"1\" qxp:str-no=\"3\""
                         " qxp:ope-no=\"12\"/>");
    EXPECT_EQ(frames[1], "<qxp:frame qxp:l=\"20.00\" qxp:r=\"25.00\" qxp:t=\"60.00\" qxp:b=\"68.00\""
                         " qxp:frame-type=\"image\" qxp:z-order=\"2\" qxp:page-no=\"1\" qxp:ope-no=\"12\""
                         " qxp:file-id=\"f0\"/>");
    EXPECT_NE(frames[2].find("qxp:file-id=\"f0\" qxp:flip-vertical=\"true\"/>"), std::string::npos);
    EXPECT_NE(frames[3].find("qxp:file-id=\"f0\" qxp:rotation=\"-90\"/>"), std::string::npos);
    EXPECT_EQ(frames[4], "<qxp:frame qxp:l=\"300.00\" qxp:r=\"302.00\" qxp:t=\"20.00\" qxp:b=\"22.00\""
                         " qxp:frame-type=\"textbox\" qxp:z-order=\"5\" qxp:writing-mode=\"horizontal\">");
    EXPECT_LT(xml.find(">Upper<"), xml.find(">Lower<"));
    EXPECT_NE(frames[5].find("qxp:frame-type=\"textbox\" qxp:z-order=\"6\" qxp:writing-mode=\"horizontal\""),
              std::string::npos);
    // Floating objects belong to the first section only, before its column frames; the object
    // above the columns raises the first section's top.
    const size_t second = xml.find("<qxp:section ", xml.find("<qxp:section ") + 1);
    EXPECT_GT(second, xml.rfind("<qxp:frame "));
    EXPECT_NE(Tags(xml, "section")[0].find("qxp:t=\"10.00\""), std::string::npos);
    EXPECT_NE(Tags(xml, "section")[1].find("qxp:t=\"760.00\""), std::string::npos);
}

TEST(TesselinWriterPage, SpacersOfAHostilePageStayBounded) {
    Model m;
    CKOLT_Section& s = m.Section({72, 90, 523, 752}, {{72, 90, 523, 752}});
    std::vector<int> ids;
    for (int i = 0; i < 11; ++i) {
        CKOLT_Para& p = m.Para(u"x", 72, 120 + 20 * i);
        p.spaceBefore = 1e12;
        ids.push_back(p.id);
    }
    m.Frame(5, KOLT_FRAME_TEXT, ids, {72, 110, 200, 340});
    s.columns[0].memberIds = {5};
    const std::string xml = m.Page();
    size_t spacers = 0;
    for (size_t at = xml.find("<qxp:p "); at != std::string::npos; at = xml.find("<qxp:p ", at + 1))
        spacers += xml.compare(xml.find('>', at) - 1, 2, "/>") == 0;
    EXPECT_EQ(spacers, 100000u);
    EXPECT_EQ(Tags(xml, "run").size(), 11u);
}
