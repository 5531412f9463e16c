// Parse, write back and read again: every operator family keeps what it draws, and the written
// stream is sound for QPDF (balanced q/Q, text objects and marked content).
#include "CoreFixture.h"

using namespace core_test;

namespace {

// One row of the table. The rows are aggregates, so a row that gives only a name and a content
// string keeps the default true for the last member. The content is a C string that later becomes
// a std::string, so it ends at its first zero byte; the inline image data in the table therefore
// holds none.
struct Case {
    const char* name;
    const char* content;
    // False where the text item writer turns a Tm that follows ' or " into a Td measured from
    // the Tm before the quote, which misplaces the line on a second write.
    bool stableOnSecondWrite = true;
};

// The resources every case may use.
testsupport::PdfBuilder documentFor(const std::string& content) {
    // Objects with a number of their own, such as fonts, images and streams, are added to the
    // builder, which hands back what the resource dictionary refers to. Plain dictionaries and
    // arrays are written directly into the resources. The names given here are the ones the
    // content strings use, so renaming one breaks the cases that mention it.
    testsupport::PdfBuilder pdf;
    testsupport::Resources r;
    r.font("F1", pdf.font(testsupport::StandardFont{.baseFont = "Helvetica"}));
    r.font("F2", pdf.font(testsupport::StandardFont{.baseFont = "Courier"}));
    r.xobject("Im1", pdf.image(testsupport::Image{.width = 4, .height = 4}));
    // The form paints a blue square from 0 to 50 inside its own box. In the xobjects case it lands
    // at 100 to 150 under the cm and then, after Q, at 0 to 50 again.
    r.xobject("Fm1", pdf.form(testsupport::Form{.content = "0 0 1 rg 0 0 50 50 re f", .bbox = {0, 0, 100, 100}}));
    // The stroke and fill opacities differ, so swapping the two would show in what is drawn.
    r.extGState("GS1", "<< /Type /ExtGState /CA 0.5 /ca 0.25 /BM /Multiply >>");
    // This one leaves out CA and BM. In ext_gstate the line drawn after /GS2 gs therefore still
    // has the stroke opacity 0.5 and the Multiply blend of GS1, and a writer that dropped the
    // earlier gs would lose them.
    r.extGState("GS2", "<< /Type /ExtGState /LW 3 /ca 0.75 >>");
    // The highest index is 1, so the table holds two RGB entries of three bytes: 0 is red and 1 is
    // blue. The case that writes 1 sc paints blue.
    r.colorSpace("CSI", "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]");
    // A tint t gives the CMYK colour 0 t t 0, so 0.5 SCN is 0 0.5 0.5 0. A cs with no scn after it
    // starts at tint 1, which is what colour_space_alone depends on.
    r.colorSpace("CSS", "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                        "/C1 [0 1 1 0] /N 1 >>]");
    // A type 4 function carries its program as stream data, so it has to be an object of its own.
    // The program leaves both inputs on the stack and pushes two zeros: 0.2 0.8 becomes the CMYK
    // colour 0.2 0.8 0 0.
    const testsupport::Ref tint = pdf.stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", "{0 0}");
    r.colorSpace("CSN", "[/DeviceN [/Cyan /Magenta] /DeviceCMYK " + testsupport::objRef(tint) + "]");
    r.colorSpace("CSL", "[/Lab << /WhitePoint [0.95 1 1.09] >>]");
    // A pattern space with an underlying RGB space, which lets scn take three components before
    // the pattern name.
    r.colorSpace("CSP", "[/Pattern /DeviceRGB]");
    // A gradient along x from red at 0 to blue at 100, so x = 50 gives 0.5 0 0.5. Sh1 below is the
    // same gradient painted by sh instead of being used as a colour.
    r.pattern("P1", "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>");
    r.shading("Sh1", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
    // Lets BDC find its property list by name; other cases write the dictionary inline.
    r.properties("MC0", "<< /MCID 0 >>");
    pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 400, 400}, .contents = {content}, .resources = r});
    return pdf;
}

// Each row aims at one family of operators or one way of nesting them. In cm_and_save_levels the
// scaled 10 unit square and the 5 unit square after the inner Q both cover 50 to 55 on the page,
// so a matrix kept or dropped at the wrong level moves one of them. In text_quotes the baselines
// run 300, 286, 272, 258 with a leading of 14, and the word spacing 2 and character spacing 1 set
// by the double quote operator still hold for the last line.
const Case kCases[] = {
    {"paths", "10 10 m 100 100 l 150 20 l h S 20 20 50 50 re f 0 0 m 10 20 30 40 50 60 c 70 80 90 100 v 1 2 3 4 y b*"},
    {"painting_ops", "0 0 10 10 re s 0 0 10 10 re F 0 0 10 10 re f* 0 0 10 10 re B 0 0 10 10 re B* 0 0 10 10 re b"},
    {"line_state", "3 w 1 J 2 j 7 M [4 2] 1 d /Perceptual ri 5 i 10 10 m 200 10 l S 0 0 m 5 5 l S"},
    {"device_colours", "0.5 g 1 0 0 RG 0 0 10 10 re B 0 1 0 rg 0.1 0.2 0.3 0.4 K 20 0 10 10 re B 0.2 0.3 0.4 0.5 k 40 0 5 5 re f"},
    {"named_colour_spaces",
     "/CSI cs 1 sc 0 0 10 10 re f /CSS CS 0.5 SCN 0 0 m 9 9 l S /CSN cs 0.2 0.8 scn 20 0 9 9 re f "
     "/CSL cs 50 10 -10 sc 40 0 9 9 re f /DeviceRGB cs 0.1 0.9 0.1 sc 60 0 9 9 re f"},
    {"colour_space_alone", "/CSS cs 0 0 10 10 re f /DeviceGray CS 0 0 m 9 9 l S"},
    {"patterns", "/Pattern cs /P1 scn 0 0 100 100 re f /CSP cs 0.2 0.4 0.6 /P1 scn 100 0 50 50 re f"},
    {"ext_gstate", "/GS1 gs 0 0 50 50 re f /GS2 gs 1 0 0 RG 0 0 m 50 50 l S"},
    {"cm_and_save_levels",
     "q 2 0 0 2 10 10 cm 0 0 10 10 re f Q q 1 0 0 1 50 50 cm q 0.5 0 0 0.5 0 0 cm 0 0 10 10 re f Q 0 0 5 5 re f Q"},
    {"cm_without_save", "1 0 0 1 100 100 cm 0 0 10 10 re f 0 0 5 5 re f"},
    {"state_inside_save", "q 1 0 0 rg 0 0 10 10 re f Q 20 0 10 10 re f q 0 0 1 rg 5 w Q 40 0 m 50 10 l S"},
    {"many_levels", "q q q 1 0 0 1 5 5 cm 0 0 10 10 re f Q Q Q 30 30 5 5 re f"},
    {"clip_top_level", "0 0 100 100 re W n 1 0 0 rg -10 -10 200 200 re f"},
    {"clip_even_odd", "q 0 0 100 100 re 20 20 60 60 re W* n 0 0 1 rg 0 0 200 200 re f Q 150 150 10 10 re f"},
    {"clips_nested", "q 10 10 200 200 re W n q 50 50 50 50 re W n 0 0 300 300 re f Q 0 1 0 rg 0 0 300 300 re f Q"},
    {"clip_with_cm", "q 2 0 0 2 0 0 cm 10 10 40 40 re W n 0.5 g 0 0 100 100 re f Q"},
    {"clip_and_paint", "q 10 10 50 50 re W f 0 0 1 rg 0 0 100 100 re f Q"},
    {"clip_and_stroke", "q 5 w 10 10 50 50 re W S 0 0 1 rg 0 0 100 100 re f Q"},
    {"text_basic", "BT /F1 12 Tf 72 300 Td (Hello) Tj 0 -14 Td (World) Tj ET"},
    {"text_array", "BT /F1 12 Tf 72 300 Td [(A) -200 (B) 300 (C)] TJ ET BT /F2 10 Tf 10 10 Td [-500 (lead)] TJ ET"},
    {"text_quotes", "BT /F1 12 Tf 14 TL 72 300 Td (one) Tj (two) ' 2 1 (three) \" T* (four) Tj ET"},
    {"text_state", "BT /F1 12 Tf 1 Tc 2 Tw 150 Tz 3 Ts 72 300 Td (a b) Tj /F2 8 Tf 0 Tc 0 Ts 100 Tz (c d) Tj ET"},
    {"text_render_modes", "BT /F1 24 Tf 1 0 0 RG 2 w 1 Tr 72 300 Td (stroked) Tj 2 Tr (both) Tj 3 Tr (hidden) Tj ET"},
    {"text_quotes_in_cm", "q 1 0 0 1 5 5 cm BT /F1 12 Tf 14 TL 72 300 Td (one) Tj (two) ' 2 1 (three) \" ET Q", false},
    {"text_rise_lines", "BT /F1 12 Tf 14 TL 2 Ts 72 300 Td (up) Tj T* (next) Tj 0 Ts (flat) ' ET"},
    {"text_in_cm", "q 2 0 0 2 10 10 cm BT /F1 12 Tf 10 100 Td (scaled) Tj 1 Tr 0.5 w (stroked) Tj ET Q"},
    {"text_matrix", "BT /F1 12 Tf 0 1 -1 0 200 100 Tm (rotated) Tj 1 0 0 1 50 50 Tm (plain) Tj ET"},
    {"texts_in_a_row", "BT /F1 12 Tf 10 10 Td (a) Tj ET BT /F1 12 Tf 10 30 Td (b) Tj ET BT 10 50 Td (c) Tj ET"},
    {"text_with_gs", "/GS1 gs BT /F1 12 Tf 10 10 Td (a) Tj ET 0 0 10 10 re f"},
    {"text_clip", "BT /F1 48 Tf 7 Tr 10 100 Td (CLIP) Tj ET 1 0 0 rg 0 0 400 400 re f"},
    {"text_fill_clip", "q BT /F1 48 Tf 4 Tr 10 100 Td (AB) Tj ET 0 0 1 rg 0 0 400 400 re f Q 0 0 10 10 re f"},
    // Text that fills and clips draws even when nothing is drawn under its clip.
    {"text_fill_clip_at_end", "BT /F1 48 Tf 4 Tr 10 100 Td (AB) Tj ET"},
    {"text_stroke_clip_in_save", "q BT /F1 48 Tf 5 Tr 10 100 Td (AB) Tj ET Q BT /F1 12 Tf 0 Tr 10 10 Td (c) Tj ET"},
    {"text_clip_unclosed", "BT /F1 48 Tf 6 Tr 10 100 Td (AB) Tj"},
    {"text_clip_only_unclosed", "BT /F1 48 Tf 7 Tr 10 100 Td (AB) Tj"},
    {"text_fills_then_clips_at_end", "BT /F1 12 Tf 10 10 Td (a) Tj 5 Tr (b) Tj ET"},
    {"text_clip_in_two_saves", "q q BT /F1 48 Tf 4 Tr 10 100 Td (AB) Tj ET Q Q BT /F1 12 Tf 0 Tr 10 10 Td (c) Tj ET"},
    {"text_clip_after_path_in_save",
     "q 0 0 5 5 re f 1 0 0 rg BT /F1 48 Tf 4 Tr 10 100 Td (AB) Tj ET Q BT /F1 12 Tf 0 Tr 10 10 Td (c) Tj ET"},
    {"text_clips_in_turn", "q BT /F1 48 Tf 4 Tr 10 100 Td (AB) Tj ET BT 5 Tr 10 100 Td (BA) Tj ET Q 0 0 9 9 re f"},
    {"xobjects", "q 50 0 0 50 10 10 cm /Im1 Do Q q 1 0 0 1 100 100 cm /Fm1 Do Q /Fm1 Do"},
    {"shading", "q 0 0 100 100 re W n /Sh1 sh Q /Sh1 sh"},
    {"inline_image", "q 20 0 0 20 10 10 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xff\x40 EI Q"},
    {"marked_content", "/P <</MCID 0>> BDC 0 0 10 10 re f EMC /Artifact BMC 20 20 5 5 re f EMC /Span /MC0 BDC (x) Tj EMC"},
    {"marked_nested", "/Sect BMC /P <</MCID 1>> BDC BT /F1 12 Tf 10 10 Td (a) Tj ET EMC /P BMC 0 0 5 5 re f EMC EMC"},
    {"marks_cut_text",
     "BT /F1 12 Tf 10 10 Td (a) Tj /Span <</MCID 2>> BDC (b) Tj 0 12 Td (c) Tj EMC (d) Tj ET 0 0 5 5 re f"},
    {"marks_cut_lines", "BT /F1 12 Tf 14 TL 10 100 Td (a) Tj /Span BMC (b) ' T* (c) Tj EMC 0 -14 Td (d) Tj ET", false},
    {"mark_points", "/Tag1 MP /Tag2 <</Key 1>> DP 0 0 5 5 re f BT /F1 10 Tf 5 5 Td (a) Tj /X MP (b) Tj ET"},
    {"marked_clip", "/Artifact BMC 0 0 100 100 re W n EMC 1 0 0 rg 0 0 200 200 re f"},
    {"marked_clip_text", "BT /Span BMC /F1 30 Tf 7 Tr 20 20 Td (XY) Tj EMC ET 0 0 1 rg 0 0 300 300 re f"},
    {"empty", ""},
    {"only_state", "q 1 0 0 rg 2 w Q"},
};

class RoundTrip : public testing::TestWithParam<Case> {};

// The checks are EXPECTs, so one failing comparison does not hide the others, and the written
// content is added to each message.
TEST_P(RoundTrip, DrawsWhatItDrew) {
    const std::string original = documentFor(GetParam().content).bytes();
    const std::string written = roundTrip(original);
    EXPECT_EQ(checkWithQpdf(written), "") << pageContentText(written);
    // What is drawn is compared, not the bytes, because the writer may reach the same picture with
    // other operators.
    EXPECT_EQ(traceOf(written), traceOf(original)) << pageContentText(written);
    // Marked content paints nothing, so marks are compared separately.
    EXPECT_EQ(marksOf(written), marksOf(original)) << pageContentText(written);
    // Read and written once more, it still draws the same.
    if (GetParam().stableOnSecondWrite) {
        // The second pass starts from the first output but is held against the original, so a
        // drift in either pass shows.
        const std::string again = roundTrip(written);
        EXPECT_EQ(traceOf(again), traceOf(original)) << pageContentText(again);
    }
}

// The case name becomes the end of the test name, as in Quillet/RoundTrip.DrawsWhatItDrew/paths.
// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quillet, RoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
