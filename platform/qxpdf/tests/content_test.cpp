// Content iteration: categories, numbering, masks, graphics and text state, paths, forms,
// inline images and damaged content.
#include <gtest/gtest.h>

#include <cmath>

#include "TestUtil.h"

using namespace qxpdftest;
using E = QXPDFNameEnum;

namespace {

// Helvetica is a standard font with well-known widths, so tests can work out text positions by
// hand without embedding a font program.
testsupport::PdfBuilder withFont() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    return b;
}

} // namespace

TEST(QXPDFContent, EveryOperatorHasItsCategoryAndRunningNumber) {
    auto b = withFont();
    b.resources().extGState("GS1", "<< /CA 0.5 >>");
    b.addImage("Im1", {.width = 2, .height = 2});
    b.addForm("Fm1", {.content = "0 0 1 1 re f"});
    b.resources().shading("Sh1", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                                 "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>");
    // The numbers at the ends of the rows count operators, not operands, and are the ones the case
    // table below refers to. An operator added in the middle shifts all later numbers there.
    const std::string content =
        "1 w 0 J 0 j 10 M [] 0 d /Perceptual ri 1 i /GS1 gs\n"                                                                       // 1-8 general graphics state
        "q 1 0 0 1 0 0 cm Q\n"                                                                                                       // 9-11 special
        "0 0 m 1 1 l 1 2 3 4 5 6 c 1 2 3 4 v 1 2 3 4 y h 0 0 5 5 re\n"                                                               // 12-18 construction
        "S s f F f* B B* b b* n\n"                                                                                                   // 19-28 painting
        "W W*\n"                                                                                                                     // 29-30 clipping
        "BT /F1 12 Tf 1 Tc 2 Tw 100 Tz 14 TL 0 Tr 0 Ts 1 2 Td 3 4 TD 1 0 0 1 5 5 Tm T* (a) Tj [(b) 10 (c)] TJ (d) ' 1 2 (e) \" ET\n" // 31-47
        "0 0 d0 0 0 0 0 1 1 d1\n"                                                                                                    // 48-49 Type 3
        "/DeviceRGB CS /DeviceRGB cs 1 0 0 SC 0 1 0 sc 0 0 1 SCN 1 1 0 scn 0.5 G 0.5 g 1 0 0 RG 0 1 0 rg 0 0 0 1 K 0 0 0 1 k\n"      // 50-61
        "/Sh1 sh\n"                                                                                                                  // 62
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x7f EI\n"                                                                                    // 63-65
        "/Im1 Do /Fm1 Do /Missing Do\n"                                                                                              // 66-68
        "/Tag MP /Tag << /MCID 1 >> DP /Tag BMC /Span << /ActualText (x) >> BDC EMC\n"                                               // 69-73
        "BX foo EX\n";                                                                                                               // 74-76
    QXPtr<QXPDF> pdf;
    auto c = pageContent(b, content, &pdf);
    ASSERT_TRUE(c);
    auto ops = readAll(*c);
    // Fatal on purpose: the lines below index ops up to 75 and would read past the end of a
    // shorter list.
    ASSERT_EQ(ops.size(), 76u);
    // Operator numbers start at 1 while the vector starts at 0, so operator n is ops[n - 1]
    // throughout this test.
    for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i]->getOperatorNo(), int(i) + 1) << i;

    struct Case {
        int no;
        E op;
        uint32_t category;
    };
    // Mostly the first and last operator of each group. Numbers 66 to 68 are the same operator,
    // Do, and differ by what the name leads to: an image, a form, or nothing, which gives
    // OC_Unknown. The unknown word foo is still returned and numbered, as 75.
    const Case cases[] = {
        {1, E::w, OC_GeneralGraphicsState},
        {8, E::gs, OC_GeneralGraphicsState},
        {9, E::q, OC_SpecialGraphicsState},
        {10, E::cm, OC_SpecialGraphicsState},
        {12, E::m, OC_PathConstruction},
        {18, E::re, OC_PathConstruction},
        {19, E::S, OC_PathPainting},
        {28, E::n, OC_PathPainting},
        {29, E::W, OC_Clipping},
        {30, E::WStar, OC_Clipping},
        {31, E::BT, OC_TextObject},
        {47, E::ET, OC_TextObject},
        {32, E::Tf, OC_TextState},
        {38, E::Ts, OC_TextState},
        {39, E::Td, OC_TextPositioning},
        {42, E::TStar, OC_TextPositioning},
        {43, E::Tj, OC_TextShowing},
        {44, E::TJ, OC_TextShowing},
        {45, E::Quote, OC_TextShowing},
        {46, E::DoubleQuote, OC_TextShowing},
        {48, E::d0, OC_Type3Font},
        {49, E::d1, OC_Type3Font},
        {50, E::CS, OC_Color},
        {61, E::k, OC_Color},
        {62, E::sh, OC_Shading},
        {63, E::BI, OC_InlineImage},
        {64, E::ID, OC_InlineImage},
        {65, E::EI, OC_InlineImage},
        {66, E::Do, OC_XObjectImage},
        {67, E::Do, OC_XObjectForm},
        {68, E::Do, OC_Unknown},
        {69, E::MP, OC_MarkedContent},
        {73, E::EMC, OC_MarkedContent},
        {74, E::BX, OC_Compatibility},
        {75, E::Unknown, OC_Unknown},
        {76, E::EX, OC_Compatibility},
    };
    for (const auto& k : cases) {
        const auto& op = ops[size_t(k.no - 1)];
        EXPECT_EQ(op->getOperatorEnum(), k.op) << "operator " << k.no;
        EXPECT_EQ(op->getOperatorCategory(), k.category) << "operator " << k.no;
    }
    // Converting to a QXPtr of a derived operator works as a checked cast that gives null for
    // another type, so this tests the class of operator 66, not just its category.
    EXPECT_TRUE(QXPtr<QXPDFOperatorXObjectImage>(ops[65]));
    EXPECT_TRUE(QXPtr<QXPDFOperatorXObjectForm>(ops[66]));
    EXPECT_EQ(ops[74]->getOperator().getText(), "foo");
}

TEST(QXPDFContent, NumbersRunAcrossContentStreamsAndIgnoreTheMask) {
    auto b = withFont();
    // The page is added directly because pageContent makes a single stream. Counted across the
    // three streams: q 1, cm 2, re 3, f 4, BT 5, Tf 6, Tj 7, ET 8, Q 9.
    b.addPage({.contents = {"q 1 0 0 1 5 5 cm", "0 0 10 10 re f", "BT /F1 10 Tf (x) Tj ET Q"}});
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    auto all = readAll(*pdf->getPage(1)->beginContent());
    ASSERT_EQ(all.size(), 9u);
    // The first reader was used up by readAll, so this one starts again. Skipped operators still
    // count, which is why f stays 4 and Tj stays 7 although they are the first and second
    // returned.
    auto filtered = readAll(*pdf->getPage(1)->beginContent(), OC_PathPainting | OC_TextShowing);
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0]->getOperatorEnum(), E::f);
    EXPECT_EQ(filtered[0]->getOperatorNo(), 4);
    EXPECT_EQ(filtered[1]->getOperatorEnum(), E::Tj);
    EXPECT_EQ(filtered[1]->getOperatorNo(), 7);
    // The same numbers for the same operators in the full read.
    EXPECT_EQ(all[3]->getOperatorEnum(), E::f);
    EXPECT_EQ(all[6]->getOperatorEnum(), E::Tj);
}

TEST(QXPDFContent, GraphicsStateFollowsSaveRestoreAndMatrices) {
    testsupport::PdfBuilder b;
    // The width, colour and matrix set between q and Q must be gone at the second S, while those
    // set before q must be back.
    auto c = pageContent(b, "2 w 1 0 0 RG q 2 0 0 2 10 20 cm 5 w 0 0 1 RG 0 0 m S Q 0 0 m S");
    ASSERT_TRUE(c);
    auto first = c->nextOperator(OC_PathPainting);
    ASSERT_TRUE(first);
    // Held by value, so the pointer still refers to the state at the first S after the reader has
    // moved on; the last check of the test depends on it.
    auto inside = c->getGraphicState();
    EXPECT_EQ(inside->getLineWidth(), 5.0f);
    EXPECT_EQ(inside->getStrokeColor()->getRGB(), 0x0000FFu);
    EXPECT_EQ(inside->getCTM(), QXCommonNS::QXTransMatrix(2, 0, 0, 2, 10, 20));
    auto second = c->nextOperator(OC_PathPainting);
    ASSERT_TRUE(second);
    const auto& outside = c->getGraphicState();
    EXPECT_EQ(outside->getLineWidth(), 2.0f);
    EXPECT_EQ(outside->getStrokeColor()->getRGB(), 0xFF0000u);
    // The only cm stood between q and Q, so the restore brings back the initial unit matrix.
    EXPECT_TRUE(outside->getCTM().isUnitMatrix());
    // The state handed out at the first painting operator did not change with the restore.
    EXPECT_EQ(inside->getLineWidth(), 5.0f);
}

TEST(QXPDFContent, ConcatenationAppliesTheNewMatrixFirst) {
    testsupport::PdfBuilder b;
    auto c = pageContent(b, "1 0 0 1 100 0 cm 2 0 0 2 0 0 cm 0 0 m S");
    ASSERT_TRUE(c->nextOperator(OC_PathPainting));
    // A point (1, 0) goes through the scale first, then the translation: (102, 0).
    auto p = c->getGraphicState()->getCTM().translate({1.0f, 0.0f});
    // The opposite order would give (1 + 100) x 2 = 202, so this value tells the two orders apart.
    EXPECT_FLOAT_EQ(p.x, 102.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(QXPDFContent, ExtGStateValuesAreApplied) {
    testsupport::PdfBuilder b;
    // The blend mode is an array whose first name is not a known mode, and op is left out on
    // purpose, so that the checks can see what is chosen in each case.
    b.resources().extGState("GS1", "<< /LW 3 /LC 1 /LJ 2 /ML 4 /D [[2 1] 0.5] /CA 0.25 /ca 0.75 /BM [/Foo /Multiply] "
                                   "/OP true /OPM 1 /SMask << /S /Luminosity /G 1 0 R >> /AIS true >>");
    // Sets two entries and no more; whatever it does not name must keep its value from GS1.
    b.resources().extGState("GS2", "<< /SMask /None /op false >>");
    auto c = pageContent(b, "/GS1 gs 0 0 m S /GS2 gs 0 0 m S");
    ASSERT_TRUE(c->nextOperator(OC_PathPainting));
    auto gs = c->getGraphicState();
    EXPECT_EQ(gs->getLineWidth(), 3.0f);
    EXPECT_EQ(gs->getLineCap(), 1);
    EXPECT_EQ(gs->getLineJoin(), 2);
    EXPECT_EQ(gs->getMiterLimit(), 4.0f);
    EXPECT_EQ(gs->getDashPattern(), QXPDFDashPattern({2, 1}, 0.5f));
    // True asks for the stroking value (CA), false for the filling one (ca); getOverPrint takes
    // its argument the same way.
    EXPECT_EQ(gs->getAlphaConstant(true), 0.25f);
    EXPECT_EQ(gs->getAlphaConstant(false), 0.75f);
    // Foo is passed over and the first recognised name in the array is taken.
    EXPECT_EQ(gs->getBlendMode(), E::Multiply);
    EXPECT_TRUE(gs->getOverPrint(true));
    EXPECT_TRUE(gs->getOverPrint(false)); // OP sets both when op is absent
    EXPECT_EQ(gs->getOverPrintMode(), 1);
    EXPECT_TRUE(gs->hasSoftMask());
    EXPECT_TRUE(gs->getAlphaIsShape());
    ASSERT_TRUE(c->nextOperator(OC_PathPainting));
    EXPECT_FALSE(c->getGraphicState()->hasSoftMask());
    // GS2 gave op alone, so filling overprint goes off while the stroking one, set by OP in GS1,
    // stays on.
    EXPECT_TRUE(c->getGraphicState()->getOverPrint(true));
    EXPECT_FALSE(c->getGraphicState()->getOverPrint(false));
}

TEST(QXPDFContent, ColoursInTheirSpaces) {
    testsupport::PdfBuilder b;
    // The table has two entries of three bytes, red at index 0 and blue at index 1, so "1 sc"
    // below must give 0000FF.
    b.resources().colorSpace("CS0", "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]");
    // At tint 1 the function returns C1, which is full magenta and yellow in CMYK and so red,
    // FF0000.
    b.resources().colorSpace("CS1", "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                    "/C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]");
    b.resources().colorSpace("CS2", "[/ICCBased << /N 3 >>]");
    // A pattern space with an underlying space: the colour operands come before the pattern name,
    // and "1 1 0 /P0 scn" reports their yellow while still counting as a pattern colour.
    b.resources().colorSpace("CS3", "[/Pattern /DeviceRGB]");
    // For a tint t the program leaves t 0 t on the stack: dup makes t t, 0 is pushed, and exch
    // swaps the top two. Tint 1 gives FF00FF; tint 0.5 gives 127.5 per channel, rounded to 80 in
    // hex, so 800080.
    auto calculator = b.stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>", "{ dup 0 exch }");
    b.resources().colorSpace("CS4", "[/Separation /Magenta /DeviceRGB " + testsupport::objRef(calculator) + "]");
    b.resources().colorSpace("CS5", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]");
    // The function is a plain dictionary without a program to run, so the tint transform cannot be
    // evaluated and the fallback is tested.
    b.resources().colorSpace("CS6", "[/DeviceN [/C /M] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] "
                                    "/Range [0 1 0 1 0 1 0 1] >>]");
    b.resources().pattern("P0", "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                                "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>");
    struct Case {
        std::string ops;
        uint32_t rgb;
        E family;
        bool pattern;
    };
    const Case cases[] = {
        {"0.5 g", 0x808080, E::DeviceGray, false},
        {"0 1 0 rg", 0x00FF00, E::DeviceRGB, false},
        {"0 0 0 1 k", 0x000000, E::DeviceCMYK, false},
        {"1 0 0 0 k", 0x00FFFF, E::DeviceCMYK, false},
        {"/CS0 cs 1 sc", 0x0000FF, E::Indexed, false},
        {"/CS1 cs 1 scn", 0xFF0000, E::Separation, false},
        {"/CS1 cs", 0xFF0000, E::Separation, false}, // initial colour: full tint
        {"/CS2 cs 0 0 1 scn", 0x0000FF, E::ICCBased, false},
        {"/Pattern cs /P0 scn", 0x000000, E::Pattern, true},
        {"/CS3 cs 1 1 0 /P0 scn", 0xFFFF00, E::Pattern, true},
        {"/CS4 cs 1 scn", 0xFF00FF, E::Separation, false}, // PostScript calculator tint transform
        {"/CS4 cs 0.5 scn", 0x800080, E::Separation, false},
        {"/CS5 cs 100 0 0 scn", 0xFFFFFF, E::Lab, false},
        {"/CS6 cs 1 1 scn", 0x000000, E::DeviceN, false}, // no usable function: the tints as gray
    };
    for (const auto& k : cases) {
        // pageContent adds a page to the builder it is given, so each case works on a copy that
        // holds the shared resources and no pages of earlier cases.
        auto copy = b;
        auto c = pageContent(copy, k.ops + " 0 0 1 1 re f");
        ASSERT_TRUE(c->nextOperator(OC_PathPainting)) << k.ops;
        const auto& color = c->getGraphicState()->getFillColor();
        EXPECT_EQ(color->getRGB(), k.rgb) << k.ops;
        EXPECT_EQ(color->getColorSpace()->getFamily(), k.family) << k.ops;
        EXPECT_EQ(color->isPatternColor(), k.pattern) << k.ops;
        // The colour and the graphics state each report a colour space; the two must agree.
        EXPECT_EQ(c->getGraphicState()->getColorSpace(false)->getFamily(), k.family) << k.ops;
    }
}

TEST(QXPDFContent, TextStateAndMatricesAtShowOperators) {
    auto b = withFont();
    // Helvetica 'a' is 556/1000 em wide.
    auto c = pageContent(b, "BT /F1 10 Tf 2 Tc 20 TL 100 700 Td (aa) Tj (a) Tj T* 0 -5 TD (a) Tj ET");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->nextOperator(OC_TextShowing));
    auto ts = c->getTextState();
    EXPECT_EQ(ts.getFontSize(), 10.0f);
    EXPECT_EQ(ts.getCharSpacing(), 2.0f);
    EXPECT_EQ(ts.getFontName().getText(), "F1");
    // The state is the one before the string is shown: the matrix is still where Td put it, and
    // the advance of "aa" becomes visible at the next operator.
    EXPECT_FLOAT_EQ(ts.getTextMatrix().e, 100.0f);
    EXPECT_FLOAT_EQ(ts.getTextMatrix().f, 700.0f);
    ASSERT_TRUE(c->nextOperator(OC_TextShowing));
    // After "aa": 2 x (5.56 + 2).
    EXPECT_NEAR(c->getTextState().getTextMatrix().e, 115.12f, 1e-3);
    // Showing text moves the text matrix but not the line matrix, so the line still starts at 100.
    EXPECT_FLOAT_EQ(c->getTextState().getLineMatrix().e, 100.0f);
    ASSERT_TRUE(c->nextOperator(OC_TextShowing));
    // T* moved down by the leading (20), TD by 5 more and set the leading to 5.
    EXPECT_FLOAT_EQ(c->getTextState().getTextMatrix().e, 100.0f);
    // 700 - 20 - 5 = 675. The 20 is the leading at the time of T*; had TD changed it earlier, the
    // sum would differ.
    EXPECT_FLOAT_EQ(c->getTextState().getTextMatrix().f, 675.0f);
    EXPECT_EQ(c->getTextState().getLeading(), 5.0f);
    EXPECT_TRUE(c->getGraphicState()->getFont());
}

TEST(QXPDFContent, TJAdjustmentsAndGlyphPositions) {
    auto b = withFont();
    // The second Tj is there so that the text matrix can be read after the TJ has advanced it.
    auto c = pageContent(b, "BT /F1 10 Tf 1 Tc [(a) -500 (b)] TJ (x) Tj ET");
    auto op = c->nextOperator(OC_TextShowing);
    auto tj = QXPtr<QXPDFOperatorShowText2>(op);
    ASSERT_TRUE(tj);
    // The strings of the array are joined, without a trace of the adjustment between them.
    EXPECT_EQ(tj->getString(), "ab");
    const auto& g = tj->getGlyphPositions();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].advance, 556.0f);
    // Tc 1 at size 10 is 100 thousandths; the -500 adjustment adds 500.
    EXPECT_FLOAT_EQ(g[0].spacing, 600.0f);
    EXPECT_FLOAT_EQ(g[1].advance, 556.0f);
    EXPECT_FLOAT_EQ(g[1].spacing, 100.0f);
    EXPECT_FLOAT_EQ(tj->getTotalWidth(), 556 + 600 + 556 + 100);
    ASSERT_TRUE(c->nextOperator(OC_TextShowing));
    // The total width of 1812 thousandths at size 10 is 18.12 units, so the glyph positions and
    // the text matrix must come to the same advance.
    EXPECT_NEAR(c->getTextState().getTextMatrix().e, 18.12f, 1e-3);
    auto part = tj->createPart(2);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getPositionInArray(), 2);
    EXPECT_EQ(part->getString(), "b");
    // The part keeps the adjustment that stood before its string, so the gap is not lost when the
    // part is written out by itself.
    EXPECT_EQ(part->serialize(), "[-500 (b)] TJ");
}

TEST(QXPDFContent, PathIsTheConstructionSinceThePaintingOperator) {
    testsupport::PdfBuilder b;
    // Three paths, ended by S, n and f. W comes between the second path and its n, so the reader
    // is stopped there too, to see the path before it ends.
    auto c = pageContent(b, "10 10 m 100 10 l h S 0 0 100 50 re W n 1 2 3 4 5 6 c f");
    auto op = c->nextOperator(OC_PathPainting | OC_Clipping);
    ASSERT_EQ(op->getOperatorEnum(), E::S);
    // The closing h counts as an element of its own: m, l, h.
    ASSERT_EQ(c->getPath().size(), 3u);
    EXPECT_EQ(c->getPath()[0].op, E::m);
    // v holds the operands in the order written, so v[0] of "100 10 l" is its x.
    EXPECT_EQ(c->getPath()[1].v[0], 100.0f);
    EXPECT_EQ(c->getPath()[2].op, E::h);
    op = c->nextOperator(OC_PathPainting | OC_Clipping);
    ASSERT_EQ(op->getOperatorEnum(), E::W);
    // S ended the first path, so nothing of it is left here.
    ASSERT_EQ(c->getPath().size(), 1u);
    EXPECT_EQ(c->getPath()[0].op, E::re);
    EXPECT_EQ(c->getPath()[0].v[3], 50.0f);
    op = c->nextOperator(OC_PathPainting | OC_Clipping);
    ASSERT_EQ(op->getOperatorEnum(), E::n);
    EXPECT_EQ(c->getPath().size(), 1u); // the clip's path, ended by n
    op = c->nextOperator(OC_PathPainting | OC_Clipping);
    ASSERT_EQ(op->getOperatorEnum(), E::f);
    // The curve has no m before it; it is kept as it stands, and no starting point is put in.
    ASSERT_EQ(c->getPath().size(), 1u);
    EXPECT_EQ(c->getPath()[0].op, E::c);
    EXPECT_EQ(c->getPath()[0].v[5], 6.0f);
}

TEST(QXPDFContent, FormsReadWithTheInvokingStateAndTheirOwnNumbers) {
    testsupport::PdfBuilder b;
    // The matrix doubles the form's content while the page moves it by (50, 60), so the order of
    // the two shows in the result.
    b.addForm("Fm1", {.content = "0 0 1 rg 0 0 10 10 re f", .bbox = {0, 0, 10, 10}, .matrix = {{2, 0, 0, 2, 0, 0}}});
    QXPtr<QXPDF> pdf;
    auto page = pageContent(b, "1 0 0 rg 3 w 1 0 0 1 50 60 cm /Fm1 Do", &pdf);
    auto op = page->nextOperator(OC_XObjectForm);
    auto doOp = QXPtr<QXPDFOperatorXObjectForm>(op);
    ASSERT_TRUE(doOp);
    // Counted on the page: rg 1, w 2, cm 3, Do 4.
    EXPECT_EQ(doOp->getOperatorNo(), 4);
    auto form = doOp->getForm();
    ASSERT_TRUE(form);
    // The form's content is begun through the page, with the invoking content as second argument;
    // that is where the inherited state and the parent come from.
    auto inner = pdf->getPage(1)->beginContent(form.get(), page.get());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->getFormDepth(), 1);
    EXPECT_EQ(inner->getParent(), page.get());
    // Before the first operator of the form the state is the invoking one with the form matrix.
    EXPECT_EQ(inner->getGraphicState()->getLineWidth(), 3.0f);
    EXPECT_EQ(inner->getGraphicState()->getFillColor()->getRGB(), 0xFF0000u);
    auto fill = inner->nextOperator(OC_PathPainting);
    ASSERT_TRUE(fill);
    // Numbering starts again inside the form: rg 1, re 2, f 3.
    EXPECT_EQ(fill->getOperatorNo(), 3);
    // The form matrix applies before the page's: the scale stays 2 and the offset stays (50, 60).
    // In the other order the offset would be doubled to (100, 120).
    EXPECT_EQ(inner->getGraphicState()->getCTM(), QXCommonNS::QXTransMatrix(2, 0, 0, 2, 50, 60));
    EXPECT_EQ(inner->getGraphicState()->getFillColor()->getRGB(), 0x0000FFu);
    // The invoking content is untouched and goes on.
    EXPECT_EQ(page->getGraphicState()->getFillColor()->getRGB(), 0xFF0000u);
    // Do was the last operator on the page, so reading on gives null.
    EXPECT_FALSE(page->nextOperator(OC_All));
}

TEST(QXPDFContent, FormCyclesAndDeepNestingAreNotEntered) {
    testsupport::PdfBuilder b;
    // The reference is reserved before the form exists, so that the form's own resources can name
    // it.
    auto self = b.newRef();
    b.form({.content = "/Fm1 Do", .resources = testsupport::Resources().xobject("Fm1", self)}, self);
    b.resources().xobject("Fm1", self);
    QXPtr<QXPDF> pdf;
    auto page = pageContent(b, "/Fm1 Do", &pdf);
    auto p = pdf->getPage(1);
    // Walks the forms depth first: the top of the stack is read until it has no more forms, then
    // dropped, and its parent goes on after its Do. The stack owns the contents, so a parent lives
    // as long as its forms are being read.
    std::vector<QXPtr<QXPDFContent>> stack{page};
    int entered = 0;
    while (!stack.empty()) {
        auto op = stack.back()->nextOperator(OC_XObjectForm);
        if (!op) {
            stack.pop_back();
            continue;
        }
        auto inner = p->beginContent(QXPtr<QXPDFOperatorXObjectForm>(op)->getForm().get(), stack.back().get());
        // A null content means the form was refused. That is an expected result here, and the loop
        // goes on with the next operator of the same content.
        if (inner) {
            ++entered;
            stack.push_back(inner);
        }
        // If the cycle were followed, the stack would grow for ever; this ends the test with a
        // failure instead.
        ASSERT_LT(entered, 100);
    }
    EXPECT_EQ(entered, 1); // the form itself once; its call of itself is refused
}

TEST(QXPDFContent, FormsInvokingEachOtherManyTimesOverStopWithinTheBudget) {
    // Each form draws the next ten times: a million form readings at depth six.
    testsupport::PdfBuilder b;
    std::string tenTimes;
    for (int i = 0; i < 10; ++i) tenTimes += "/Next Do ";
    // Built from the inside out, since each form needs a reference to the one it draws. The
    // innermost one just fills a rectangle.
    testsupport::Ref next = b.form({.content = "0 0 1 1 re f"});
    for (int level = 0; level < 6; ++level)
        next = b.form({.content = tenTimes, .resources = testsupport::Resources().xobject("Next", next)});
    // Read in full, this would take 1 + 10 + 100 + ... + 1,000,000 = 1,111,111 form readings. No
    // form contains itself, so a check for cycles does not cut it short.
    b.resources().xobject("Top", next);
    QXPtr<QXPDF> pdf;
    auto page = pageContent(b, "/Top Do", &pdf);
    auto p = pdf->getPage(1);
    std::vector<QXPtr<QXPDFContent>> stack{page};
    long entered = 0;
    while (!stack.empty()) {
        auto op = stack.back()->nextOperator(OC_XObjectForm);
        if (!op) {
            stack.pop_back();
            continue;
        }
        if (auto inner = p->beginContent(QXPtr<QXPDFOperatorXObjectForm>(op)->getForm().get(), stack.back().get())) {
            ++entered;
            stack.push_back(inner);
        }
    }
    // The bounds are loose so as not to fix the budget itself: the lower one shows that ordinary
    // repeated forms are still read, the upper one that the reading stops far short of the full
    // million.
    EXPECT_GT(entered, 1000);
    EXPECT_LT(entered, 100000);
}

TEST(QXPDFContent, InlineImagesAreThreeOperatorsWithTheirData) {
    testsupport::PdfBuilder b;
    // Binary data that holds "EI" in the middle: the sample count finds the real end.
    std::string data = "A EI B\xff";
    auto c = pageContent(b, "q BI /W 7 /H 1 /BPC 8 /CS /G ID " + data + " EI Q 0 0 m S");
    auto ops = readAll(*c);
    // q, BI, ID, EI, Q, m, S: the image takes three numbers and its bytes are not read as
    // operators.
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[1]->getOperatorEnum(), E::BI);
    auto id = QXPtr<QXPDFOperatorInlineImageData>(ops[2]);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->getData(), data);
    // The content uses the abbreviation /G; the operator reports the full name.
    EXPECT_EQ(id->getColorSpace(), E::DeviceGray);
    QXPDFBuffer bytes;
    // Without a filter there is nothing to decode, so the result is the raw bytes.
    EXPECT_EQ(id->getResultStream(bytes), QXPDFImageDataKind::Raw);
    EXPECT_EQ(bytes.bytes(), data);
    EXPECT_EQ(ops[3]->getOperatorEnum(), E::EI);
    EXPECT_EQ(ops[3]->getOperatorNo(), 4);
    EXPECT_EQ(ops[4]->getOperatorEnum(), E::Q);
}

TEST(QXPDFContent, InlineImageDataEndsAtItsLengthOrAtAnEIThatContentFollows) {
    using namespace std::string_literals;
    // Binary bytes after EI, "EI" inside the data, and data that runs to the end (of a stream
    // written with a closing line feed).
    const std::string bin1 = "\x00\x9f EI \xff\x01\x02 EI\n\x80 EIx"s;           // "EI" not followed by content
    const std::string bin2 = "\xfe\x00\x10\x11\xc8 EI 12 \x03\x04 EI Zq9 \x05"s; // operands then garbage; a non-operator
    const std::string gray = "A EI BT \x00"s;                                    // 9 bytes: "EI BT" inside is data
    struct Case {
        std::string name, content;
        std::vector<std::string> data; // of each image, in order
        size_t operators;
        bool damaged;
    };
    // Without a filter the length comes from the image's size. In the second case 4 x 4 pixels at
    // 1 bit take one padded byte per row, so 4 bytes, and the "EI" inside them is data. With a
    // filter, /L gives the length or the end must be searched for. When the size asks for more
    // than there is, as with 100 bytes against "abc", the search is used as well.
    const Case cases[] = {
        {"filtered back to back",
         "q BI /W 4 /H 1 /BPC 8 /CS /G /F /Fl ID " + bin1 + " EI BI /W 4 /H 1 /F [/Fl] ID " + bin2 + " EI Q 0 0 m S",
         {bin1, bin2},
         10,
         false},
        {"counted back to back",
         "q BI /W 9 /H 1 /BPC 8 /CS /G ID " + gray + " EI\nBI /W 4 /H 4 /BPC 1 /IM true ID \x00 EI EI Q"s,
         {gray, "\x00 EI"s},
         8,
         false},
        {"stated length with a filter", "q BI /W 4 /H 1 /F /Fl /L 9 ID " + gray + " EI Q", {gray}, 5, false},
        {"at the end of the stream", "BI /W 4 /H 1 /F /Fl ID \x01\x00 EI 1 \x02 EI"s, {"\x01\x00 EI 1 \x02"s}, 3, false},
        {"length too long for the data", "q BI /W 100 /H 1 /BPC 8 /CS /G ID abc EI Q", {"abc"}, 5, false},
        {"truncated", "q BI /W 10 /H 10 /BPC 8 /CS /G ID \x00\x01 EIx \xff"s, {"\x00\x01 EIx \xff\n"s}, 4, true},
        {"truncated filtered", "BI /F /Fl ID \x00 EI \xff EIEI"s, {"\x00 EI \xff EIEI\n"s}, 3, true},
    };
    for (const auto& k : cases) {
        testsupport::PdfBuilder b;
        auto c = pageContent(b, k.content);
        ASSERT_TRUE(c) << k.name;
        auto ops = readAll(*c);
        EXPECT_EQ(ops.size(), k.operators) << k.name;
        std::vector<std::string> data;
        for (size_t i = 0; i < ops.size(); ++i) {
            // Numbers stay without gaps even for truncated images, where an EI is returned
            // although the content has none.
            EXPECT_EQ(ops[i]->getOperatorNo(), int(i + 1)) << k.name;
            if (auto id = QXPtr<QXPDFOperatorInlineImageData>(ops[i])) {
                data.push_back(id->getData());
                // Guards the access to the next operator below.
                ASSERT_LT(i + 1, ops.size()) << k.name;
                EXPECT_EQ(ops[i - 1]->getOperatorEnum(), E::BI) << k.name;
                EXPECT_EQ(ops[i + 1]->getOperatorEnum(), E::EI) << k.name;
            }
        }
        EXPECT_EQ(data, k.data) << k.name;
        // Only a missing EI counts as damage here; a size that does not fit the data, as in the
        // "abc" case, does not.
        EXPECT_EQ(c->hasError(), k.damaged) << k.name;
    }
}

TEST(QXPDFContent, InlineImageSearchStaysLinearOnDataFullOfEI) {
    // Every candidate EI is checked with a bounded look-ahead.
    std::string data;
    // Each EI is followed by what look like operands, so it cannot be turned down at the first
    // byte after it, only at \x01. The whole comes to 1.1 million bytes; a search that looked to
    // the end from each candidate would make the test crawl.
    for (int i = 0; i < 100000; ++i) data += " EI 1 2 3 \x01";
    testsupport::PdfBuilder b;
    // The filter keeps the length from being computed from the size, which forces the search.
    auto c = pageContent(b, "BI /F /Fl ID " + data + " EI Q");
    auto ops = readAll(*c);
    ASSERT_EQ(ops.size(), 4u);
    // The data begins with a space of its own, so this also shows that a single white-space byte
    // is dropped after ID.
    EXPECT_EQ(QXPtr<QXPDFOperatorInlineImageData>(ops[1])->getData(), data);
    EXPECT_EQ(ops[3]->getOperatorEnum(), E::Q);
}

TEST(QXPDFContent, DamagedContentIsReadAsFarAsItGoes) {
    testsupport::PdfBuilder b;
    struct Case {
        std::string content;
        size_t operators;
    };
    // The counts are of operators returned, not of those that had an effect: each Q without a save
    // is still counted, and so is a cm with too few operands. In the last case the long word, m
    // and S make three.
    const Case cases[] = {
        {"Q Q Q 0 0 m S", 5},         // restores without saves
        {"1 2 cm 0 0 m S", 3},        // too few operands: ignored by the state
        {"[1 [2 [3 ] d 0 0 m S", 3},  // unclosed arrays end at the operator
        {"(unterminated 0 0 m S", 0}, // the string runs to the end
        {"<< /A << /B 1 >> BDC EMC", 2},
        {") ] >> } { 0 0 m S", 2},                // stray delimiters skipped
        {"BI /W 1 /H 1 ID xx", 3},                // inline image without EI
        {std::string(100, '[') + " 1 w", 1},      // nesting beyond the bound
        {std::string(2000, 'q') + " 0 0 m S", 3}, // "qqq...q" is one unknown word
    };
    for (const auto& k : cases) {
        auto copy = b;
        // As above, the copy keeps the pages of earlier cases out of this one.
        auto c = pageContent(copy, k.content);
        ASSERT_TRUE(c) << k.content;
        EXPECT_EQ(readAll(*c).size(), k.operators) << k.content;
    }
    // Deep q nesting is bounded and still balanced by its Q operators.
    std::string deep;
    // Far more saves than a page would need, each with its restore, and a width set at the
    // innermost level.
    for (int i = 0; i < 5000; ++i) deep += "q ";
    deep += "2 w ";
    for (int i = 0; i < 5000; ++i) deep += "Q ";
    deep += "0 0 m S";
    auto copy = b;
    auto c = pageContent(copy, deep);
    ASSERT_TRUE(c->nextOperator(OC_PathPainting));
    // 1 is the initial line width: the 2 set inside all the saves must not survive the restores.
    EXPECT_EQ(c->getGraphicState()->getLineWidth(), 1.0f);
}
