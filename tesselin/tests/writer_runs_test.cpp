// Paragraphs, lines and runs of the page tree, and tables with their rows, written from hand-
// made page models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "kolt_writer_attrs.h"
#include "kolt_xmlrect.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A line of the page (or of a cell's map) holding the texts, with the baseline at across.
CKOLT_TextLine& AddLine(KOLT_LineMap& lines, int id, std::vector<int> textIds, double across, double start, double end,
                        double height = 10) {
    KOLT_LineState state;
    state.across = across;
    state.height = height;
    state.start = start;
    state.end = end;
    int number = id;
    auto line = std::make_unique<CKOLT_TextLine>(number, state, textIds);
    line->maxAcross = across;
    CKOLT_TextLine& ref = *line;
    lines[id] = std::move(line);
    return ref;
}

CKOLT_Para& AddPara(CKOLT_Page& page, int id, std::vector<int> lineIds, const KOLT_Box& box, double bodyStart,
                    double height = 10.5, double pitch = 15) {
    auto para = std::make_unique<CKOLT_Para>();
    para->id = id;
    para->lineIds = std::move(lineIds);
    para->SetBox(box);
    para->firstLineStart = para->secondLineStart = bodyStart;
    para->widestLineEnd = box.x1;
    para->firstLineHeight = height;
    para->linePitch = pitch;
    CKOLT_Para& ref = *para;
    page.paragraphs[id] = std::move(para);
    return ref;
}

// The runs of a plain line written over the given texts, the line element left out.
std::string PlainLine(TablePage& t, std::vector<int> textIds, double across = 100) {
    CKOLT_TextLine& line = AddLine(t.page.lines, 99, std::move(textIds), across, 0, 0);
    KOLT_LineWriteState state;
    std::string xml = t.Xml([&](auto& w, auto& ns) { line.WriteXml(w, ns, t.page, state); });
    const size_t open = xml.find('>');
    const size_t close = xml.rfind("</qxp:line>");
    return open == std::string::npos || close == std::string::npos ? xml : xml.substr(open + 1, close - open - 1);
}

// What f writes; empty when it writes nothing.
template <class F>
std::string Out(TablePage& t, F&& f) {
    const std::string xml = t.Xml(std::forward<F>(f));
    return xml.rfind("<qxp:t ", 0) == 0 ? std::string() : xml;
}

} // namespace

TEST(TesselinWriterSmall, PointsAreWrittenAsPrintfWritesThem) {
    // Exact halves round to even as printf does; what lies just under or over a half follows
    // the binary value.
    for (const double v : {0.0, -0.0, 1.5, 0.125, 0.375, 2.675, 1.005, -0.004, -0.005, 595.275, 841.889999,
                           1234567.891, -72.0, 1e15, 1e20, 123456789012345678.0, 0.001, 9.995, 9.994999}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", v);
        std::string written;
        KOLT_FormatPoints(v).toUTF8String(written);
        EXPECT_EQ(written, expected) << v;
    }
    // What printf would write past the buffer, and what is no number, is written as nothing.
    for (const double v : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
        std::string written;
        KOLT_FormatPoints(v).toUTF8String(written);
        EXPECT_EQ(written, "0.00") << v;
    }
}

TEST(TesselinWriterSmall, SpacerParagraphsAndAddSpaceRuns) {
    TablePage t;
    EXPECT_EQ(t.Xml([](auto& w, auto& ns) { KOLT_WriteSpacerParagraphs(w, ns, 2, 10, 20, false); }),
              "<qxp:p qxp:l=\"10.00\" qxp:r=\"10.00\" qxp:t=\"20.00\" qxp:b=\"30.50\"/>"
              "<qxp:p qxp:l=\"10.00\" qxp:r=\"10.00\" qxp:t=\"30.50\" qxp:b=\"41.00\"/>");
    EXPECT_EQ(t.Xml([](auto& w, auto& ns) { KOLT_WriteSpacerParagraphs(w, ns, 1, 500, 20, true); }),
              "<qxp:p qxp:l=\"489.50\" qxp:r=\"500.00\" qxp:t=\"20.00\" qxp:b=\"20.00\"/>");
    EXPECT_EQ(Out(t, [](auto& w, auto& ns) { KOLT_WriteSpacerParagraphs(w, ns, 0, 500, 20, true); }), "");

    const KOLT_Box gap{100, 90, 109, 100};
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { EXPECT_TRUE(KOLT_WriteAddSpaceRuns(w, ns, 3, -1, false, false, 9, gap)); }),
              "<qxp:run qxp:l=\"100.00\" qxp:r=\"109.00\" qxp:t=\"90.00\" qxp:b=\"100.00\" qxp:page-no=\"3\""
              " qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\">  </qxp:run>");
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { KOLT_WriteAddSpaceRuns(w, ns, 3, 4, true, false, 9, gap); }),
              "<qxp:run qxp:l=\"100.00\" qxp:r=\"104.50\" qxp:t=\"90.00\" qxp:b=\"100.00\" qxp:page-no=\"3\""
              " qxp:str-no=\"4\" qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\"> </qxp:run>"
              "<qxp:run qxp:l=\"104.50\" qxp:r=\"109.00\" qxp:t=\"90.00\" qxp:b=\"100.00\" qxp:page-no=\"3\""
              " qxp:str-no=\"4\" qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\"> </qxp:run>");
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { KOLT_WriteAddSpaceRuns(w, ns, 3, 0, true, true, 8, KOLT_Box{0, 0, 10, 8}); }),
              "<qxp:run qxp:l=\"0.00\" qxp:r=\"10.00\" qxp:t=\"0.00\" qxp:b=\"4.00\" qxp:page-no=\"3\""
              " qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\"> </qxp:run>"
              "<qxp:run qxp:l=\"0.00\" qxp:r=\"10.00\" qxp:t=\"4.00\" qxp:b=\"8.00\" qxp:page-no=\"3\""
              " qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\"> </qxp:run>");
    EXPECT_EQ(Out(t, [&](auto& w, auto& ns) { EXPECT_FALSE(KOLT_WriteAddSpaceRuns(w, ns, 3, 0, false, false, 3.9, gap)); }),
              "");
    // A hostile gap stands for a bounded number of spaces.
    const std::string huge =
        t.Xml([&](auto& w, auto& ns) { KOLT_WriteAddSpaceRuns(w, ns, 3, 0, false, false, 1e12, gap); });
    EXPECT_LT(huge.size(), 20000u);
}

TEST(TesselinWriterRuns, RunsOfOneTextAndTheirStyles) {
    TablePage t;
    // MS-PMincho 10.5 black: the standard text style, no s-id.
    CKOLT_Text& standard = t.Text(u"ab", 100, 100, 10.5);
    standard.run.EditFace().fontInfo.fontName = u"MS-PMincho";
    CKOLT_Text& plain = t.Text(u"cd", 200, 100, 10);
    CKOLT_Text& red = t.Text(u"ef", 300, 100, 10);
    red.run.EditFace().state.fillColor = QXCommonNS::QXColor(255, 0, 0);
    CKOLT_Text& plain2 = t.Text(u"gh", 400, 100, 10);
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { standard.WriteRuns(w, ns, t.page); }),
              "<qxp:run qxp:l=\"100.00\" qxp:r=\"110.50\" qxp:t=\"92.12\" qxp:b=\"102.62\" qxp:page-no=\"0\""
              " qxp:ope-no=\"0\" qxp:z-order=\"0\">ab</qxp:run>");
    EXPECT_EQ(standard.extraId, -1);
    EXPECT_NE(t.Xml([&](auto& w, auto& ns) { plain.WriteRuns(w, ns, t.page); }).find("qxp:s-id=\"s3\""), std::string::npos);
    EXPECT_NE(t.Xml([&](auto& w, auto& ns) { red.WriteRuns(w, ns, t.page); }).find("qxp:s-id=\"s4\""), std::string::npos);
    EXPECT_NE(t.Xml([&](auto& w, auto& ns) { plain2.WriteRuns(w, ns, t.page); }).find("qxp:s-id=\"s3\""), std::string::npos);
    const CKOLT_Style& s3 = *t.lib.Styles().at(3);
    EXPECT_EQ(s3.styleType, KOLT_STYLE_RUN);
    EXPECT_EQ(s3.fontName, u"Helvetica");
    EXPECT_EQ(s3.encoding, u"WinAnsiEncoding");
    EXPECT_EQ(s3.fontSize, 10);
    EXPECT_EQ(t.lib.Styles().at(4)->textColor.rgb, 0xff0000u);

    // A run with codes carries them with option 0x2; a text without codes never does.
    t.lib.SetOptions(KOLT_OPT_CHARACTER_CODES);
    EXPECT_NE(t.Xml([&](auto& w, auto& ns) { plain.WriteRuns(w, ns, t.page); }).find("qxp:c-id=\"#6364\""),
              std::string::npos);
    plain.run.parts.SetBytes({});
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { plain.WriteRuns(w, ns, t.page); }).find("c-id"), std::string::npos);
    t.lib.SetOptions(0);

    // An appended space stands apart as an add-space run; changed spaces are marked.
    CKOLT_Text& appended = t.Text(u"12 ", 100, 200, 9);
    appended.flags |= KOLT_TEXT_SPACE_APPENDED | KOLT_TEXT_SUBSTITUTED;
    appended.run.textState.charSpacing = 1;
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { appended.WriteRuns(w, ns, t.page); }),
              "<qxp:run qxp:l=\"100.00\" qxp:r=\"110.50\" qxp:t=\"193.25\" qxp:b=\"202.25\" qxp:page-no=\"0\""
              " qxp:ope-no=\"0\" qxp:s-id=\"s5\" qxp:z-order=\"4\" qxp:changed-space=\"true\">12</qxp:run>"
              "<qxp:run qxp:l=\"110.50\" qxp:r=\"113.50\" qxp:t=\"193.25\" qxp:b=\"202.25\" qxp:page-no=\"0\""
              " qxp:ope-no=\"-1\" qxp:s-id=\"s6\" qxp:add-space=\"true\" qxp:z-order=\"-1\" qxp:changed-space=\"true\">"
              " </qxp:run>");
    EXPECT_EQ(appended.run.textState.charSpacing, 0);
    CKOLT_Text& lone = t.Text(u" ", 100, 300, 9);
    lone.flags |= KOLT_TEXT_SPACE_APPENDED;
    const std::string loneXml = t.Xml([&](auto& w, auto& ns) { lone.WriteRuns(w, ns, t.page); });
    EXPECT_NE(loneXml.find("qxp:add-space=\"true\" qxp:z-order=\"-1\"> </qxp:run>"), std::string::npos);
    EXPECT_EQ(loneXml.find("</qxp:run><qxp:run"), std::string::npos);
}

TEST(TesselinWriterRuns, GapsWordSpacesAndPageNumbers) {
    TablePage t;
    // 9 pt after the previous text's end: one add-space run of two spaces before the text.
    CKOLT_Text& a = t.Text(u"ab", 100, 100); // ends at 110
    CKOLT_Text& b = t.Text(u"cd", 119, 100);
    std::string xml = PlainLine(t, {a.id, b.id});
    EXPECT_NE(xml.find("<qxp:run qxp:l=\"110.00\" qxp:r=\"119.00\" qxp:t=\"90.00\" qxp:b=\"100.00\" qxp:page-no=\"0\""
                       " qxp:ope-no=\"-1\" qxp:s-id=\"s2\" qxp:add-space=\"true\" qxp:z-order=\"-1\">  </qxp:run>"),
              std::string::npos)
        << xml;
    // 3 pt: no gap run; after an ideographic space: none either.
    CKOLT_Text& c = t.Text(u"ef", 200, 120);
    CKOLT_Text& d = t.Text(u"gh", 213, 120);
    EXPECT_EQ(PlainLine(t, {c.id, d.id}, 120).find("add-space"), std::string::npos);
    CKOLT_Text& e = t.Text(u"ij\u3000", 300, 140);
    CKOLT_Text& f = t.Text(u"kl", 340, 140);
    EXPECT_EQ(PlainLine(t, {e.id, f.id}, 140).find("add-space"), std::string::npos);

    // Word spacing above 5 pt: ab␣ at the word spacing, cd at the character spacing.
    CKOLT_Text& spaced = t.Text(u"ab cd", 100, 160);
    spaced.run.textState.wordSpacing = 6;
    xml = PlainLine(t, {spaced.id}, 160);
    EXPECT_NE(xml.find(">ab </qxp:run><qxp:run qxp:l=\"100.00\" qxp:r=\"125.00\""), std::string::npos) << xml;
    EXPECT_NE(xml.find(">cd</qxp:run>"), std::string::npos);
    EXPECT_EQ(spaced.run.parts.Text(), u"ab cd");
    EXPECT_EQ(spaced.run.textState.wordSpacing, 6);
    // The first piece took the word spacing as its character spacing: a style of its own.
    const size_t firstStyle = xml.find("qxp:s-id=\"");
    const size_t secondStyle = xml.find("qxp:s-id=\"", firstStyle + 1);
    ASSERT_NE(secondStyle, std::string::npos);
    EXPECT_NE(xml.substr(firstStyle, 14), xml.substr(secondStyle, 14));

    // A page number inside a text becomes a page-number run with a page-number style.
    CKOLT_Text& number = t.Text(u"- 3 -", 100, 180);
    number.flags |= KOLT_TEXT_PAGE_NUMBER;
    number.pageNoStart = number.pageNoEnd = 2;
    number.pageNoKind = 0;
    number.pageNoWord = 2;
    xml = PlainLine(t, {number.id}, 180);
    std::vector<std::string> texts;
    for (size_t at = xml.find("<qxp:run"); at != std::string::npos; at = xml.find("<qxp:run", at + 1)) {
        const size_t open = xml.find('>', at) + 1;
        texts.push_back(xml.substr(open, xml.find("</qxp:run>", open) - open));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"- ", " ", " ", "-"}));
    const size_t pageRun = xml.find("qxp:pageno-block=\"true\"");
    ASSERT_NE(pageRun, std::string::npos);
    const int pageStyle = t.lib.FindOrAddStyle([] {
        CKOLT_Style s(KOLT_STYLE_PAGENO, 0, {});
        s.numberFormat = 2;
        return s;
    }());
    EXPECT_NE(xml.find("qxp:no-s-id=\"s" + std::to_string(pageStyle) + "\""), std::string::npos);
    EXPECT_EQ(t.lib.Styles().at(pageStyle)->numberFormat, 2);
    // A page number at the very end of a text ends the pieces.
    CKOLT_Text& trailing = t.Text(u"p7", 100, 200);
    trailing.flags |= KOLT_TEXT_PAGE_NUMBER;
    trailing.pageNoStart = trailing.pageNoEnd = 1;
    xml = PlainLine(t, {trailing.id}, 200);
    EXPECT_NE(xml.find(">p</qxp:run>"), std::string::npos);
    EXPECT_NE(xml.find("qxp:pageno-block=\"true\" qxp:z-order=\"-1\"> </qxp:run>"), std::string::npos);
}

TEST(TesselinWriterLines, BodyLinesOrderTextsAndPlainLinesHideDuplicates) {
    TablePage t;
    CKOLT_Text& x3 = t.Text(u"c", 103.1, 100);
    CKOLT_Text& x1 = t.Text(u"a", 100.2, 100);
    CKOLT_Text& x2 = t.Text(u"b", 100.7, 100);
    CKOLT_Text& inCell = t.Text(u"z", 50, 100);
    inCell.flags |= KOLT_TEXT_IN_CELL;
    AddLine(t.page.lines, 0, {x3.id, x1.id, x2.id, inCell.id}, 100, 50, 110);
    CKOLT_Para& para = AddPara(t.page, 0, {0}, KOLT_Box{50, 90, 110, 100}, 50);
    const std::string xml =
        t.Xml([&](auto& w, auto& ns) { para.WriteBodyXml(w, ns, t.page, 1, KOLT_Box{50, 0, 110, 842}); });
    const size_t a = xml.find(">a<"), b = xml.find(">b<"), c = xml.find(">c<");
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(xml.find(">z<"), std::string::npos);
    EXPECT_EQ(xml.rfind("<qxp:p qxp:l=\"50.00\" qxp:r=\"110.00\" qxp:t=\"90.00\" qxp:b=\"100.00\"><qxp:line", 0), 0u) << xml;

    // Keys by whole points: 100.2, 100.7 and 101.1 in member order take 100, 101 and 102.
    CKOLT_Text& k1 = t.Text(u"k", 100.2, 200);
    CKOLT_Text& k2 = t.Text(u"l", 100.7, 200);
    CKOLT_Text& k3 = t.Text(u"m", 101.1, 200);
    AddLine(t.page.lines, 1, {k1.id, k2.id, k3.id}, 200, 100, 110);
    CKOLT_Para& second = AddPara(t.page, 1, {1}, KOLT_Box{100, 190, 110, 200}, 100);
    const std::string keyed =
        t.Xml([&](auto& w, auto& ns) { second.WriteBodyXml(w, ns, t.page, 1, KOLT_Box{100, 0, 110, 842}); });
    EXPECT_LT(keyed.find(">k<"), keyed.find(">l<"));
    EXPECT_LT(keyed.find(">l<"), keyed.find(">m<"));

    // Two equal texts 0.5 pt apart at size 10: the second is hidden; 2 pt apart both stay.
    CKOLT_Text& d1 = t.Text(u"dup", 100, 300);
    CKOLT_Text& d2 = t.Text(u"dup", 100.5, 300);
    CKOLT_Text& d3 = t.Text(u"dup", 102.5, 300);
    const std::string dup = PlainLine(t, {d1.id, d2.id, d3.id}, 300);
    EXPECT_TRUE(d2.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(d3.HasFlag(KOLT_FLAG_TAKEN));
    size_t runs = 0;
    for (size_t at = dup.find(">dup<"); at != std::string::npos; at = dup.find(">dup<", at + 1))
        ++runs;
    EXPECT_EQ(runs, 2u);

    // A plain line clears negative character spacing; a body line keeps it.
    CKOLT_Text& tight = t.Text(u"t", 100, 400);
    tight.run.textState.charSpacing = -0.5;
    PlainLine(t, {tight.id}, 400);
    EXPECT_EQ(tight.run.textState.charSpacing, 0);
}

TEST(TesselinWriterParagraphs, IndentsAndParagraphStyles) {
    TablePage t;
    CKOLT_Text& text = t.Text(u"x", 120, 100);
    AddLine(t.page.lines, 0, {text.id}, 100, 120, 125);
    const KOLT_Box cell{100, 80, 300, 120};
    struct Case {
        double bodyStart;
        double height, pitch;
        bool styled;
        double indentStart;
    } cases[] = {
        {120, 10.5, 15, false, 0}, // 20 pt from the edge: no indent, no style
        {125, 10.5, 15, true, 5},  // 25 pt: indent 5
        {120, 12, 15, true, 0},    // another line height
        {120, 10.505, 15.005, false, 0},
    };
    for (const Case& k : cases) {
        CKOLT_Para& para = AddPara(t.page, 0, {0}, KOLT_Box{k.bodyStart, 90, 125, 100}, k.bodyStart, k.height, k.pitch);
        const std::string xml = t.Xml([&](auto& w, auto& ns) { para.WriteXml(w, ns, t.page, t.page.lines, cell); });
        const std::string start = xml.substr(0, xml.find('>'));
        EXPECT_EQ(start.find("s-id") != std::string::npos, k.styled) << xml;
        EXPECT_DOUBLE_EQ(para.indentStart, k.indentStart);
        EXPECT_EQ(para.extraId != -1, k.styled);
        if (k.styled) {
            const CKOLT_Style& s = *t.lib.Styles().at(para.extraId);
            EXPECT_DOUBLE_EQ(s.indentStart, k.indentStart);
            EXPECT_DOUBLE_EQ(s.lineHeight, k.height);
        }
    }

    // A bordered, shaded paragraph: the style carries both; equal paragraphs share it.
    CKOLT_Para& boxed = AddPara(t.page, 1, {0}, KOLT_Box{120, 90, 125, 100}, 120);
    boxed.borders[KOLT_PB_TOP].type = KOLT_BORDER_SINGLE;
    boxed.shading.type = 1;
    boxed.shading.depth = 50;
    const int before = static_cast<int>(t.lib.Styles().size());
    t.Xml([&](auto& w, auto& ns) { boxed.WriteXml(w, ns, t.page, t.page.lines, cell); });
    const int id = boxed.extraId;
    t.Xml([&](auto& w, auto& ns) { boxed.WriteXml(w, ns, t.page, t.page.lines, cell); });
    EXPECT_EQ(boxed.extraId, id);
    EXPECT_EQ(static_cast<int>(t.lib.Styles().size()), before + 1);
    EXPECT_EQ(t.lib.Styles().at(id)->borders[KOLT_SB_TOP].type, KOLT_BORDER_SINGLE);
    EXPECT_EQ(t.lib.Styles().at(id)->mesh.depth, 50);

    // Body paragraphs measure against the body box and clamp the end indent at 0.
    CKOLT_Para& body = AddPara(t.page, 2, {0}, KOLT_Box{120, 90, 600, 100}, 130);
    body.firstLineStart = 150;
    t.Xml([&](auto& w, auto& ns) { body.WriteBodyXml(w, ns, t.page, 1, KOLT_Box{72, 90, 523, 752}); });
    EXPECT_DOUBLE_EQ(body.indentStart, 58);
    EXPECT_DOUBLE_EQ(body.indentFirst, 78);
    EXPECT_DOUBLE_EQ(body.indentEnd, 0);

    // No member lines: nothing at all; a missing first line: an empty p.
    CKOLT_Para& empty = AddPara(t.page, 3, {}, KOLT_Box{0, 0, 1, 1}, 0);
    EXPECT_EQ(Out(t, [&](auto& w, auto& ns) { empty.WriteXml(w, ns, t.page, t.page.lines, cell); }), "");
    CKOLT_Para& missing = AddPara(t.page, 4, {42}, KOLT_Box{0, 0, 1, 1}, 0);
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { missing.WriteBodyXml(w, ns, t.page, 1, cell); }).find("<qxp:line"),
              std::string::npos);
}

TEST(TesselinWriterTables, ColumnsRowsAndRowBoxes) {
    TablePage t;
    auto addCell = [&](int id, const KOLT_Box& box) {
        auto cell = std::make_unique<CKOLT_Cell>(id);
        cell->SetBox(box);
        const KOLT_Point key{box.y0, box.x0};
        t.page.cells.insert(key, std::move(cell));
        t.page.cellKeys[id] = key;
    };
    auto addRow = [&](int id, std::vector<int> cells, const KOLT_Box& box) {
        auto row = std::make_unique<CKOLT_Row>();
        row->id = id;
        row->cellIds = std::move(cells);
        row->widths.assign(row->cellIds.size(), 50);
        row->SetBox(box);
        t.page.rows[id] = std::move(row);
    };
    // Three columns, two stored widths; the first row's second cell reaches 2 pt below it.
    addCell(1, {100, 100, 150, 120});
    addCell(2, {150, 100, 200, 122});
    addCell(3, {200, 100, 250, 120});
    addCell(4, {100, 120, 150, 140});
    addCell(5, {150, 120, 200, 139});
    addCell(6, {200, 120, 250, 141});
    addRow(10, {1, 2, 3}, {100, 100, 250, 120});
    addRow(11, {4, 5, 6}, {100, 120, 250, 140});
    auto table = std::make_unique<CKOLT_Table>(20);
    table->SetBox({100, 100, 250, 140});
    table->columnCount = 3;
    table->columnWidths = {50, 50};
    table->rowIds = {10, 11};
    CKOLT_Table& tab = *table;
    t.page.tables[20] = std::move(table);
    t.lib.PageWriteState().currentTableId = 20;
    const std::string xml = t.Xml([&](auto& w, auto& ns) { EXPECT_TRUE(tab.WriteXml(w, ns, t.page)); });
    EXPECT_EQ(xml.substr(0, xml.find("<qxp:cell")),
              "<qxp:table qxp:l=\"100.00\" qxp:r=\"250.00\" qxp:t=\"100.00\" qxp:b=\"140.00\""
              " qxp:table-column-count=\"3\" qxp:table-row-count=\"2\"><qxp:table-column qxp:width=\"50.00\"/>"
              "<qxp:table-column qxp:width=\"50.00\"/><qxp:table-column qxp:width=\"0.00\"/>"
              "<qxp:row qxp:l=\"100.00\" qxp:r=\"250.00\" qxp:t=\"100.00\" qxp:b=\"120.00\">");
    // The last row: the last cell reaching its bottom gives it.
    EXPECT_NE(xml.find("<qxp:row qxp:l=\"100.00\" qxp:r=\"250.00\" qxp:t=\"120.00\" qxp:b=\"141.00\">"),
              std::string::npos)
        << xml;
    // The cell 2 pt below its row is written with the row's bottom.
    EXPECT_NE(xml.find("<qxp:cell qxp:l=\"150.00\" qxp:r=\"200.00\" qxp:t=\"100.00\" qxp:b=\"120.00\""),
              std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 22), "</qxp:row></qxp:table>");

    // One row: the bottom grows to the lowest cell.
    const CKOLT_Row& first = *t.page.rows.at(10);
    tab.rowIds = {10};
    EXPECT_EQ(first.ComputeBox(t.page, &tab, true), (KOLT_Box{100, 100, 250, 122}));
    // A last row whose cells all end above it keeps its own bottom.
    t.page.rows.at(10)->y1 = 130;
    tab.rowIds = {10, 11};
    EXPECT_EQ(first.ComputeBox(t.page, &tab, true), (KOLT_Box{100, 100, 250, 130}));
    // A missing cell ends the row; a missing row ends the table, which is still closed.
    t.page.rows.at(11)->cellIds = {4, 77, 6};
    tab.rowIds = {10, 99, 11};
    const std::string cut = t.Xml([&](auto& w, auto& ns) { EXPECT_TRUE(tab.WriteXml(w, ns, t.page)); });
    EXPECT_EQ(cut.find("qxp:t=\"120.00\""), std::string::npos);
    EXPECT_EQ(cut.substr(cut.size() - 22), "</qxp:row></qxp:table>");
    // No current row: the row writes nothing and fails, and so does the table.
    t.lib.PageWriteState().currentRowId = -1;
    EXPECT_EQ(Out(t, [&](auto& w, auto& ns) { EXPECT_FALSE(t.page.rows.at(10)->WriteXml(w, ns, t.page, false)); }), "");
    t.page.rows[-5] = std::make_unique<CKOLT_Row>();
    tab.rowIds = {-5};
    EXPECT_EQ(t.Xml([&](auto& w, auto& ns) { EXPECT_FALSE(tab.WriteXml(w, ns, t.page)); }).substr(0, 10), "<qxp:table");
}

TEST(TesselinWriterTables, CellParagraphsGoThroughTheParagraphWriter) {
    TablePage t;
    auto cell = std::make_unique<CKOLT_Cell>(1);
    cell->SetBox({100, 100, 300, 140});
    CKOLT_Text& text = t.Text(u"cell text", 130, 115);
    text.flags |= KOLT_TEXT_IN_CELL;
    AddLine(cell->lines, 0, {text.id}, 115, 130, 175);
    auto para = std::make_unique<CKOLT_Para>();
    para->lineIds = {0};
    para->SetBox({130, 105, 175, 117.5});
    para->firstLineStart = para->secondLineStart = 130;
    para->firstLineHeight = 10.5;
    para->linePitch = 15;
    cell->paragraphs[0] = std::move(para);
    CKOLT_Cell& c = *cell;
    const KOLT_Point key{100, 100};
    t.page.cells.insert(key, std::move(cell));
    t.page.cellKeys[1] = key;
    const std::string xml = t.Xml([&](auto& w, auto& ns) { c.WriteXml(w, ns, t.page); });
    // The cell's text is written although cells' texts are left out of body lines.
    EXPECT_NE(xml.find("<qxp:p qxp:l=\"130.00\" qxp:r=\"175.00\" qxp:t=\"105.00\" qxp:b=\"117.50\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<qxp:line"), std::string::npos);
    EXPECT_NE(xml.find(">cell text</qxp:run>"), std::string::npos);
    // 30 pt from the cell's edge: indent-start 10.
    EXPECT_DOUBLE_EQ(c.paragraphs[0]->indentStart, 10);
}
