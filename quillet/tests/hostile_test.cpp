// Broken and hostile content: nothing crashes, the parse ends, and what is written is balanced.
#include "CoreFixture.h"

#include <chrono>

#include "quillet/QXPDFEditMCContainer.h"

using namespace core_test;

namespace {

// Reserves the full length first, so repeat("q ", 5000) fills its 10000 bytes without growing the
// string again. Zero gives an empty string. A negative n would turn into a huge size_t in the
// reserve, so n must be zero or more.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores only.
struct Hostile {
    const char* name;
    std::string content;
    // Whether viewers agree on what the broken stream draws (then the written one draws it too).
    bool drawsTheSame = true;
};

// The deep cases repeat opening and closing operators equally often, so only their depth is
// hostile. In inner_marks_restore_outer_save the last Q, read inside /B, undoes the q opened
// before /B began, so save levels and marked content overlap instead of nesting.
std::vector<Hostile> hostileCases() {
    return {
        {"restores_without_saves", "Q Q 0 0 10 10 re f Q 1 0 0 1 5 5 cm Q 20 20 5 5 re f"},
        {"saves_never_restored", "q q q 1 0 0 rg 0 0 10 10 re f q 2 0 0 2 0 0 cm 5 5 5 5 re f"},
        {"end_marks_without_begin", "EMC 0 0 10 10 re f EMC EMC BT /F1 12 Tf (a) Tj EMC ET"},
        {"begin_marks_never_ended", "/P BMC /Span <</MCID 3>> BDC 0 0 10 10 re f BT /F1 9 Tf (x) Tj"},
        {"text_never_ended", "BT /F1 12 Tf 10 10 Td (open) Tj"},
        {"end_text_without_begin", "ET ET 0 0 5 5 re f ET"},
        {"nested_text_objects", "BT /F1 12 Tf BT (a) Tj ET (b) Tj ET", false},
        {"save_inside_text", "BT /F1 12 Tf q (a) Tj Q (b) Tj ET"},
        {"operands_missing", "re f cm Tf Td Tj TJ 1 rg g K sc scn cs CS gs Do sh BDC d w", false},
        {"wrong_operand_types", "(x) (y) m /N l [1] 0 0 0 re f /F1 (12) Tf BT [1 2 (a) /x] TJ ET", false},
        {"unknown_resources", "/Nope gs /Nope Do /Nope sh /Nope cs 1 sc BT /Nope 12 Tf (a) Tj ET"},
        {"unknown_operators", "foo bar 1 2 baz 0 0 5 5 re f BX qux EX"},
        {"clip_without_path", "W n W* f q W Q 0 0 5 5 re f"},
        {"deep_save_levels", repeat("q ", 5000) + "0 0 5 5 re f " + repeat("Q ", 5000)},
        {"deep_marked_content", repeat("/P BMC ", 3000) + "0 0 5 5 re f " + repeat("EMC ", 3000)},
        {"deep_marks_cut_text", "BT /F1 12 Tf " + repeat("/S BMC (a) Tj ", 500) + repeat("EMC ", 500) + "ET"},
        {"many_elements", repeat("0 0 1 1 re f ", 20000)},
        {"inner_marks_restore_outer_save",
         "/A BMC q 0 0 5 5 re f /B BMC q 0 0 1 1 re W n BT /F1 9 Tf (a) Tj ET Q q 1 1 2 2 re f Q Q"},
        {"inner_marks_restore_outer_save_ended", "/A BMC q 0 0 5 5 re f /B BMC q 1 1 2 2 re f Q Q EMC EMC 3 3 1 1 re f"},
        {"inline_image_broken", "BI /W 4 /H 4 /BPC 8 /CS /G ID \x01\x02 EI 0 0 5 5 re f BI ID EI"},
        {"huge_numbers", "1e308 0 0 1e308 0 0 cm 0 0 1e300 1e300 re f -1e38 w 0 0 m 1 1 l S"},
        {"singular_matrix", "0 0 0 0 0 0 cm 0 0 10 10 re f BT /F1 12 Tf 0 0 0 0 0 0 Tm (a) Tj ET"},
    };
}

class HostileContent : public testing::TestWithParam<Hostile> {};

// Reads all content, sets it back on the page and saves. A case with drawsTheSame false must still
// pass the qpdf check, repeat its output and keep to the time limit; only the trace comparison is
// left out.
TEST_P(HostileContent, ParsesAndWritesBalanced) {
    const std::string original = pageWith(GetParam().content).bytes();
    const auto start = std::chrono::steady_clock::now();
    EditDoc d = EditDoc::open(original);
    // With all flag bits set no kind of element is filtered out, so a difference in the trace
    // cannot come from the flags.
    QXPtr<QXPDFEditNS::QXPDFEditContent> content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    d.edit->setContent(content.get());
    const std::string written = d.save();
    EXPECT_EQ(checkWithQpdf(written), "");
    if (GetParam().drawsTheSame) {
        EXPECT_EQ(traceOf(written), traceOf(original)) << pageContentText(written);
    }
    // Written twice, the same stream.
    EXPECT_EQ(content->createQXPDFContent()->getAppendedContent(), content->createQXPDFContent()->getAppendedContent());
    // The limit also covers the saving, the qpdf check and the traces, so it is wide. It is there
    // to catch work that explodes with depth or element count, as in the 20000 paths of
    // many_elements.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

INSTANTIATE_TEST_SUITE_P(Quillet, HostileContent, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// The parts of a broken stream that draw are kept where they can be.
TEST(QuilletHostile, StrayEndMarkKeepsWhatFollows) {
    const std::string original = pageWith("0 0 10 10 re f EMC 1 0 0 rg 20 20 10 10 re f").bytes();
    const std::string written = roundTrip(original);
    EXPECT_EQ(traceOf(written), traceOf(original));
    // Two equal traces could both be empty or both lack the second rectangle, so the count is
    // checked as well.
    EXPECT_EQ(traceOf(written).size(), 2u);
}

TEST(QuilletHostile, UnbalancedRestoreDrawsTheSame) {
    // One q meets three Q. The first Q already takes back the red, so the second rectangle is
    // drawn in the initial colour, and the two surplus Q must not change that.
    const std::string original = pageWith("q 1 0 0 rg 0 0 10 10 re f Q Q Q 20 20 10 10 re f").bytes();
    const std::string written = roundTrip(original);
    EXPECT_EQ(checkWithQpdf(written), "");
    EXPECT_EQ(traceOf(written), traceOf(original));
}

TEST(QuilletHostile, MarksBeyondTheDepthLimitAreDroppedNotTheContent) {
    const std::string original =
        pageWith(repeat("/P BMC ", 200) + "0 0 5 5 re f " + repeat("EMC ", 200) + "1 0 0 rg 9 9 5 5 re f").bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    d.edit->setContent(content.get());
    const std::string written = d.save();
    EXPECT_EQ(checkWithQpdf(written), "");
    EXPECT_EQ(traceOf(written), traceOf(original));
    // The outer sequences stay, the innermost ones lose their marks.
    const std::string marks = marksOf(written);
    // Counts the letter E as one per ended sequence. The tag P adds none of its own, and another
    // tag with an E in it could spoil the count.
    const auto ends = std::count(marks.begin(), marks.end(), 'E');
    // The bounds are loose on purpose of the check: some levels must survive and some must go,
    // while the exact depth limit stays free to move between them.
    EXPECT_GT(ends, 10);
    EXPECT_LT(ends, 200);
}

} // namespace
