// The style file: run, paragraph and cell styles with their fonts, borders, strokes, colours
// and meshes, lookups by name and copies.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "LorvexTestSupport.h"
#include "ModelDescription.h"
#include "ReaderDocuments.h"
#include "lorvex/QxpStyles.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;

namespace {

// The three standard styles and one of each kind as the analyser writes them, plus styles of
// kinds the model does not keep.
const char* const kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<qxp:styles $NS>
  <qxp:style qxp:style-type="p" qxp:name="standard-p" qxp:indent-start="0.00" qxp:indent-end="0.00"
      qxp:indent-first="0.00" qxp:line-height="10.50" qxp:line-distance="15.00"/>
  <qxp:style qxp:style-type="run" qxp:name="standard-text">
    <qxp:font qxp:name="MS-PMincho" qxp:encoding="Identity-H" qxp:size="10.50" qxp:rotation="0"
        qxp:pitch="variable" qxp:space-character="0.00"><qxp:color qxp:rgb="#000000"/></qxp:font>
  </qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s2">
    <qxp:font qxp:name="Arial" qxp:encoding="Identity-H" qxp:size="8.00" qxp:rotation="0"
        qxp:pitch="variable" qxp:invisible="true" qxp:space-character="0.00"><qxp:color qxp:rgb="#000000"/></qxp:font>
  </qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s3" qxp:parent="standard-text" qxp:list-text-result="true">
    <qxp:font qxp:name="Helvetica-Bold" qxp:encoding="WinAnsiEncoding" qxp:size="14.00" qxp:rotation="90"
        qxp:bold="true" qxp:italic="true" qxp:pitch="fixed" qxp:space-character="1.70"
        qxp:horizontal-percent="80" qxp:serif="true">
      <qxp:color qxp:rgb="#ff0000"/><qxp:back-color qxp:rgb="#00ff00" qxp:c-name="green" qxp:c-original="g"/>
    </qxp:font>
    <qxp:stroke qxp:border-type="single" qxp:width="0.75"><qxp:color qxp:rgb="#0000ff"/></qxp:stroke>
    <qxp:border-b qxp:border-type="dot" qxp:width="0.50"><qxp:color qxp:rgb="#111111"/></qxp:border-b>
    <qxp:border-t qxp:border-type="dash"/><qxp:border-l qxp:border-type="double"/><qxp:border-r qxp:border-type="triple"/>
  </qxp:style>
  <qxp:style qxp:style-type="p" qxp:name="s4" qxp:indent-start="5.00" qxp:indent-end="0.00"
      qxp:indent-first="-2.70" qxp:line-height="13.50" qxp:line-distance="18.25" qxp:space-before="3.9"
      qxp:space-after="4" qxp:align="left" qxp:list-override="L1" qxp:list-level="2"/>
  <qxp:style qxp:style-type="cell" qxp:name="s5" qxp:align="center" qxp:vertical-align="m" qxp:data-type="number">
    <qxp:border-t qxp:border-type="single" qxp:width="1.00"><qxp:color qxp:rgb="#000000"/></qxp:border-t>
    <qxp:border-b qxp:border-type="single" qxp:width="2.00"/>
    <qxp:border-l qxp:border-type="single" qxp:width="3.00"/>
    <qxp:border-r qxp:border-type="single" qxp:width="4.00"/>
    <qxp:border-ru qxp:border-type="single" qxp:width="5.00"/>
    <qxp:border-rd qxp:border-type="single" qxp:width="6.00"/>
    <qxp:mesh qxp:mesh-type="cross" qxp:mesh-depth="100"><qxp:mesh-color qxp:rgb="#cccccc"/>
      <qxp:mesh-back-color qxp:rgb="#dddddd"/><qxp:color qxp:rgb="#ffffff"/></qxp:mesh>
  </qxp:style>
  <qxp:style qxp:style-type="cell" qxp:name="s6"/>
  <qxp:style qxp:style-type="section" qxp:name="s7"/>
  <qxp:style qxp:style-type="page" qxp:name="s8"/>
  <qxp:style qxp:style-type="pageno" qxp:name="s9" qxp:start-no="1" qxp:no-type="123"/>
  <qxp:style qxp:style-type="Run" qxp:name="s10"/>
  <qxp:style qxp:name="s11"/>
  <qxp:style qxp:style-type="run" qxp:name="s3"/>
</qxp:styles>)";

// The Parsed temporary, and with it the XML document, is gone once parse returns, so whatever the
// tests read later must be held by the model itself. The text first has its $NS filled in, which
// is why kStyles can leave the namespace out.
QxpStyles load(const char* text = kStyles) {
    QxpStyles styles;
    styles.parse(Parsed(text), false);
    return styles;
}

} // namespace

// Of the thirteen styles in kStyles eight are kept, sorted by the exact text of style-type. The
// five left out are s7, s8 and s9, whose kinds have no list here, s10, whose "Run" differs in
// case, and s11, which has no type.
TEST(LorvexStyles, KindsKeptAndCounted) {
    QxpStyles styles = load();
    // The four runs are standard-text, s2 and both styles named s3: a repeated name is still
    // stored and counted.
    EXPECT_EQ(styles.getNumberOfStyleRuns(), 4);
    EXPECT_EQ(styles.getNumberOfStyleParagraphs(), 2);
    EXPECT_EQ(styles.getNumberOfStyleCells(), 2);
    // Indexes count within one kind and follow the file, so run 1 is s2, although standard-p
    // stands before both runs in the text.
    EXPECT_EQ(S(styles.getStyleRun(1).getQxpStyleCommonAttr().getName()), "s2");
    EXPECT_EQ(S(styles.getStyleRun(1).getQxpStyleCommonAttr().getStyleType()), "run");
    EXPECT_TRUE(styles.getStyleRun(1).getFont().getInvisible());
    // With four runs the last valid index is 3, so 4 is the first one refused. Lookups by index
    // throw, while lookups by name fall back to a default style.
    EXPECT_THROW(styles.getStyleRun(4), std::out_of_range);
    EXPECT_THROW(styles.getStyleCell(-1), std::out_of_range);
}

// Follows one run style through its nested elements: the style's own attributes, then the font
// with its two colours, the stroke, and four borders that each have a different type, so that a
// mixed-up side shows.
TEST(LorvexStyles, RunStyleWithFontStrokeAndBorders) {
    QxpStyles styles = load();
    // Two run styles are named s3: the first in the file wins.
    const QxpStyleRun& run = styles.getStyleRun(U("s3"));
    EXPECT_EQ(S(run.getQxpStyleCommonAttr().getParent()), "standard-text");
    EXPECT_TRUE(run.getListTextResult());
    const QxpStyleFont& font = run.getFont();
    EXPECT_EQ(S(font.getName()), "Helvetica-Bold");
    EXPECT_EQ(S(font.getEncoding()), "WinAnsiEncoding");
    EXPECT_EQ(S(font.getPitch()), "fixed");
    EXPECT_FLOAT_EQ(font.getSize(), 14);
    EXPECT_FLOAT_EQ(font.getRotation(), 90);
    EXPECT_FLOAT_EQ(font.getHorizontalPercent(), 80);
    // The font gives no vertical-percent, so this is the default of 100, while the 80 above was
    // read from the file.
    EXPECT_FLOAT_EQ(font.getVerticalPercent(), 100);
    // The spacing is a whole number in the model: "1.70" loses its fraction and becomes 1, it is
    // not rounded to 2.
    EXPECT_EQ(font.getSpaceCharacter(), 1);
    EXPECT_TRUE(font.getBold());
    EXPECT_TRUE(font.getItalic());
    EXPECT_TRUE(font.getSerif());
    EXPECT_FALSE(font.getInvisible());
    EXPECT_EQ(S(font.getColor().getRgb()), "#ff0000");
    EXPECT_EQ(S(font.getBackColor().getRgb()), "#00ff00");
    EXPECT_EQ(S(font.getBackColor().getCname()), "green");
    EXPECT_EQ(S(font.getBackColor().getCoriginal()), "g");
    EXPECT_EQ(S(run.getStroke().getBorderType()), "single");
    EXPECT_FLOAT_EQ(run.getStroke().getWidth(), 0.75f);
    EXPECT_EQ(S(run.getStroke().getColor().getRgb()), "#0000ff");
    EXPECT_EQ(S(run.getBorderB().getBorderType()), "dot");
    EXPECT_EQ(S(run.getBorderB().getColor().getRgb()), "#111111");
    EXPECT_EQ(S(run.getBorderT().getBorderType()), "dash");
    EXPECT_EQ(S(run.getBorderL().getBorderType()), "double");
    EXPECT_EQ(S(run.getBorderR().getBorderType()), "triple");
    // border-r has a type but no width, and a missing width reads as 0.
    EXPECT_FLOAT_EQ(run.getBorderR().getWidth(), 0);

    // s3 names standard-text as its parent and is bold itself. The parent keeps its own size and
    // stays not bold.
    const QxpStyleFont& standard = styles.getStyleRun(U("standard-text")).getFont();
    EXPECT_FLOAT_EQ(standard.getSize(), 10.5f);
    EXPECT_FALSE(standard.getBold());
}

// Covers values that are cut to whole numbers, values that keep their fraction, and the defaults
// that stand in where a style says nothing.
TEST(LorvexStyles, ParagraphAndCellStyles) {
    QxpStyles styles = load();
    const QxpStyleParagraph& p = styles.getStyleParagraph(U("s4"));
    EXPECT_EQ(p.getIndentStart(), 5);
    EXPECT_EQ(p.getIndentEnd(), 0);
    // Cutting goes toward zero: "-2.70" gives -2, where rounding down would give -3. In the same
    // way the "3.9" of space-before gives 3.
    EXPECT_EQ(p.getIndentFirst(), -2);
    // Line height and line distance are floats and keep their fractions, unlike the indents and
    // the spaces before and after.
    EXPECT_FLOAT_EQ(p.getLineHeight(), 13.5f);
    EXPECT_FLOAT_EQ(p.getLineDistance(), 18.25f);
    EXPECT_EQ(p.getSpaceBefore(), 3);
    EXPECT_EQ(p.getSpaceAfter(), 4);
    EXPECT_EQ(S(p.getAlign()), "left");
    EXPECT_EQ(S(p.getListOverride()), "L1");
    EXPECT_EQ(p.getListLevel(), 2);
    const QxpStyleParagraph& standard = styles.getStyleParagraph(U("standard-p"));
    // standard-p gives neither align nor list-level, so "justify" and 1 are the paragraph
    // defaults.
    EXPECT_EQ(S(standard.getAlign()), "justify");
    EXPECT_EQ(standard.getListLevel(), 1);
    EXPECT_FLOAT_EQ(standard.getLineDistance(), 15);

    const QxpStyleCell& cell = styles.getStyleCell(U("s5"));
    EXPECT_EQ(S(cell.getAlign()), "center");
    EXPECT_EQ(S(cell.getVerticalAlign()), "m");
    EXPECT_EQ(S(cell.getDataType()), "number");
    // The order T, B, L, R, RU, RD matches the widths 1 to 6 in kStyles. Two exchanged borders
    // would therefore fail at their own indexes, which the loop prints.
    const float widths[] = {cell.getBorderT().getWidth(), cell.getBorderB().getWidth(), cell.getBorderL().getWidth(),
                            cell.getBorderR().getWidth(), cell.getBorderRU().getWidth(), cell.getBorderRD().getWidth()};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(widths[i], i + 1.0f) << i;
    EXPECT_EQ(S(cell.getBorderT().getColor().getRgb()), "#000000");
    EXPECT_EQ(S(cell.getMesh().getMeshType()), "cross");
    EXPECT_EQ(cell.getMesh().getMeshDepth(), 100);
    // The mesh in kStyles also has a plain color child, "#ffffff". Neither mesh colour may pick it
    // up.
    EXPECT_EQ(S(cell.getMesh().getMeshColor().getRgb()), "#cccccc");
    EXPECT_EQ(S(cell.getMesh().getMeshBackColor().getRgb()), "#dddddd");

    // s6 has only a type and a name, so what is read here are the defaults of a cell. Even its
    // mesh, absent from the text, can be asked and answers "percent".
    const QxpStyleCell& empty = styles.getStyleCell(U("s6"));
    EXPECT_EQ(S(empty.getAlign()), "justify");
    EXPECT_EQ(S(empty.getVerticalAlign()), "t");
    EXPECT_EQ(S(empty.getDataType()), "general");
    EXPECT_EQ(S(empty.getMesh().getMeshType()), "percent");
}

// A name that is not found yields a default style instead of an exception, so callers can read
// from the result without a check first.
TEST(LorvexStyles, LookupsFallBackToDefaults) {
    QxpStyles styles = load();
    // The first four names belong to styles that were not kept. "S3" and "s3 " show that case and
    // a trailing space count in the comparison, and the empty name matches nothing because each
    // run in kStyles is named.
    for (const char* name : {"s7", "s9", "s10", "s11", "S3", "s3 ", ""}) {
        const QxpStyleRun& run = styles.getStyleRun(U(name));
        EXPECT_EQ(S(run.getQxpStyleCommonAttr().getName()), "") << name;
        EXPECT_FLOAT_EQ(run.getFont().getSize(), 0) << name;
        EXPECT_FALSE(run.getFont().getBold()) << name;
        // The percent defaults to 100 while the size defaults to 0, so a default font is not
        // simply all zeros.
        EXPECT_FLOAT_EQ(run.getFont().getHorizontalPercent(), 100) << name;
    }
    // Each kind is searched on its own: s3 exists only as a run and s4 only as a paragraph, so
    // asking for them as another kind gives that kind's defaults.
    EXPECT_EQ(S(styles.getStyleParagraph(U("s3")).getAlign()), "justify");
    EXPECT_EQ(S(styles.getStyleCell(U("s4")).getDataType()), "general");

    // A run style without a name answers the lookup of the empty name.
    QxpStyles unnamed;
    unnamed.parse(Parsed(R"(<qxp:styles $NS><qxp:style qxp:style-type="run"><qxp:font qxp:size="9"/></qxp:style></qxp:styles>)"),
                  false);
    EXPECT_FLOAT_EQ(unnamed.getStyleRun(U("")).getFont().getSize(), 9);

    QxpStyles none;
    none.parse(Parsed("<qxp:styles $NS/>"), false);
    EXPECT_EQ(none.getNumberOfStyleRuns() + none.getNumberOfStyleParagraphs() + none.getNumberOfStyleCells(), 0);
}

// Parsing adds to what an object already holds. An attribute that is present replaces the earlier
// value, and one that is absent leaves it alone.
TEST(LorvexStyles, RepeatedChildrenAndAttributes) {
    QxpStyleRun run;
    run.parse(Parsed(R"(<qxp:style $NS qxp:style-type="run"><qxp:font qxp:size="12" qxp:bold="true"/>
        <qxp:font qxp:name="F2" qxp:bold="TRUE"/></qxp:style>)"),
              false);
    // The second font has no size, so the 12 of the first remains, while its name is taken over.
    // Its bold is present but is not the exact text "true", so it sets false over the earlier
    // true.
    EXPECT_FLOAT_EQ(run.getFont().getSize(), 12);
    EXPECT_EQ(S(run.getFont().getName()), "F2");
    EXPECT_FALSE(run.getFont().getBold());

    QxpStyleBorder border;
    border.parse(Parsed(R"(<qxp:border $NS qxp:width="0.75"><qxp:color qxp:c-name="red" qxp:rgb="#ff0000"/>
        <qxp:color qxp:rgb="#00ff00"/><qxp:back-color qxp:rgb="#123456"/></qxp:border>)"),
                 false);
    EXPECT_FLOAT_EQ(border.getWidth(), 0.75f);
    // The same merging happens inside a colour: the second color replaces rgb and leaves the "red"
    // of the first. The back-color child does not reach the border's colour.
    EXPECT_EQ(S(border.getColor().getCname()), "red");
    EXPECT_EQ(S(border.getColor().getRgb()), "#00ff00");

    QxpStyleMesh mesh;
    mesh.parse(Parsed(R"(<qxp:mesh $NS><qxp:color qxp:rgb="#ffffff"/></qxp:mesh>)"), false);
    EXPECT_EQ(S(mesh.getMeshType()), "percent");
    // A plain color child is not the mesh colour, which stays empty until a mesh-color is read.
    EXPECT_EQ(S(mesh.getMeshColor().getRgb()), "");

    QxpStyleFont font;
    // "1" does not count as true, and an empty size is treated like a missing one and gives the
    // default 0.
    font.parse(Parsed(R"(<qxp:font $NS qxp:bold="1" qxp:size=""/>)"), false);
    EXPECT_FALSE(font.getBold());
    EXPECT_FLOAT_EQ(font.getSize(), 0);
    // With true as the second argument the attributes are not taken over: the text says 12 and
    // bold, yet the size is still 0.
    font.parse(Parsed(R"(<qxp:font $NS qxp:size="12" qxp:bold="true"/>)"), true);
    EXPECT_FLOAT_EQ(font.getSize(), 0);

    QxpStyles twice = load();
    // A second parse appends to the lists instead of replacing them, so 4 runs become 8. Use a new
    // QxpStyles to start from nothing.
    twice.parse(Parsed(kStyles), false);
    EXPECT_EQ(twice.getNumberOfStyleRuns(), 8);
}

TEST(LorvexStyles, CopiesAreDeep) {
    // The source lives on the heap so that it can be destroyed while its copies are still in use.
    auto source = std::make_unique<QxpStyles>(load());
    QxpStyles copy(*source);
    QxpStyles assigned;
    // Assigning to an object that already exists runs the assignment operator, which the
    // initialisation of copy above does not.
    assigned = *source;
    // Changing a style of one (through a further parse) leaves the other's unchanged.
    assigned.getStyleRun(U("s3")).getFont().parse(Parsed(R"(<qxp:font $NS qxp:size="99"/>)"), false);
    EXPECT_FLOAT_EQ(source->getStyleRun(U("s3")).getFont().getSize(), 14);
    // From here on a copy that still pointed into the source would read freed memory, so these
    // checks come after the reset.
    source.reset();
    EXPECT_FLOAT_EQ(copy.getStyleRun(U("s3")).getFont().getSize(), 14);
    EXPECT_FLOAT_EQ(assigned.getStyleRun(U("s3")).getFont().getSize(), 99);
    EXPECT_EQ(S(copy.getStyleCell(U("s5")).getMesh().getMeshType()), "cross");
    EXPECT_EQ(copy.getNumberOfStyleParagraphs(), 2);
}

// The same text is read once by the XML parser and once from a recording of serializer calls, and
// both models are compared as text.
TEST(LorvexStyles, RecordedAndParsedTextsReadIntoEqualModels) {
    ReadBothWays<StyleXml> read(kStyles);
    // Each model gets its own ModelDescription, because a description keeps adding to the text it
    // already holds.
    const std::string parsed = ModelDescription().of(read.parsed.styles);
    EXPECT_EQ(parsed, ModelDescription().of(read.recorded.styles));
    // Two empty models would compare equal too. This text and the run count below make sure that
    // the styles were really read.
    EXPECT_NE(parsed.find("[Helvetica-Bold]"), std::string::npos);
    EXPECT_EQ(read.parsed.styles.getNumberOfStyleRuns(), 4);
}
