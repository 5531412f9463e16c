// What the parser makes of a stream: elements by operator category and parse flags, the order in
// which callbacks see them, operator numbers, and the save levels and matrices it writes back.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"

using namespace QXPDFEditNS;
using namespace core_test;

namespace {

// Gives the type numbers of the top-level elements in order, each followed by a space, so expected
// strings end in a space too. It does not descend: a container counts as one 7 whatever it holds.
std::string kinds(QXPDFEditContent& content) {
    std::string out;
    for (int i = 0; i < content.getElementCount(); ++i)
        out += std::to_string(int(content.getElement(i)->getType())) + " ";
    return out;
}

// The page's content written back, as text.
std::string rewritten(const std::string& stream, unsigned flags = 0xFFFFFFFFu) {
    // The stream is generated from the parsed content without saving the document. The "(no
    // content)" text keeps a missing content apart from an empty stream, which is a valid result
    // for "BT ET".
    EditDoc d = EditDoc::open(pageWith(stream).bytes());
    auto content = d.edit->getContent(flags);
    return content ? content->createQXPDFContent()->getAppendedContent() : "(no content)";
}

TEST(QuilletParser, FlagsChooseWhatBecomesAnElement) {
    testsupport::Resources r;
    // Holds one element of each kind in the order path 8, text 11, shading 10, image 5. The clip
    // is set only around the text, so that its survival can be checked when paths are filtered
    // out.
    const std::string stream = "0 0 10 10 re f q 0 0 50 50 re W n BT /F1 12 Tf (a) Tj ET Q /Sh1 sh /Im1 Do";
    testsupport::PdfBuilder pdf;
    r.font("F1", pdf.font(testsupport::StandardFont{}));
    r.shading("Sh1", "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
    r.xobject("Im1", pdf.image(testsupport::Image{.width = 2, .height = 2}));
    pdf.addPage({.contents = {stream}, .resources = r});
    EditDoc d = EditDoc::open(pdf.bytes());
    auto all = d.edit->getContent(0xFFFFFFFFu);
    EXPECT_EQ(kinds(*all), "8 11 10 5 ");
    // Bit 0x1 selects text, 0x2 images and 0x4 paths, as the results for 0x1, 0x3 and 0x4 show.
    auto textOnly = d.edit->getContent(0x1);
    ASSERT_TRUE(textOnly);
    EXPECT_EQ(kinds(*textOnly), "11 ");
    // The clip still applies to the text.
    EXPECT_TRUE(textOnly->getElement(0)->hasClip());
    auto textAndImages = d.edit->getContent(0x3);
    EXPECT_EQ(kinds(*textAndImages), "11 5 ");
    auto paths = d.edit->getContent(0x4);
    EXPECT_EQ(kinds(*paths), "8 ");
}

TEST(QuilletParser, OperatorNumbersOfElementsAndClips) {
    // Operators are counted from 1, and operands do not count: q 1, re 2, W 3, n 4, re 5, f 6, Q
    // 7, BT 8, Tf 9, Td 10, Tj 11, ET 12, sh 13.
    EditDoc d = EditDoc::open(pageWith("q 0 0 50 50 re W n 1 1 5 5 re f Q BT /F1 9 Tf 1 1 Td (a) Tj ET /S sh").bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_EQ(content->getElementCount(), 3); // path, text, shading
    auto path = content->getElement(0);
    EXPECT_EQ(path->getOpeNo(), 6); // its f
    auto clip = path->getClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->getOpeNo(), 3);                                                // the W
    EXPECT_EQ(clip->getElement(0)->getOpeNo(), 4);                                 // its n
    EXPECT_EQ(content->getElement(1)->getOpeNo(), 10);                             // the text's first positioning operator
    // The text reports 10 as its own number, yet is found by 11 as well, so the lookup covers
    // later operators of the same element.
    EXPECT_EQ(content->getElementFromOpeNo(11)->getType(), QXPDFEditObject::Text); // its Tj
    EXPECT_FALSE(content->getElementFromOpeNo(13));                                // sh keeps no number
}

// Travels through the void pointer of the callback. A negative stopAt lets the parse run to its
// end; otherwise the callback refuses at the event with that count, so 1 stops at the first
// element.
struct Seen {
    std::vector<std::string> events;
    int stopAt = -1;
};

bool onElement(QXPtr<QXPDFEditElement> e, void* data) {
    auto* seen = static_cast<Seen*>(data);
    seen->events.push_back(std::to_string(int(e->getType())));
    return seen->stopAt < 0 || int(seen->events.size()) < seen->stopAt;
}

// Uses the data pointer merely as a switch: null lets every operator pass, anything else refuses
// the first one.
bool onOperator(QXPtr<QXPDFNS::QXPDFOperator>, void* data) {
    return data == nullptr;
}

TEST(QuilletParser, CallbacksSeeContainersAndEndMarkersAtTheTopOnly) {
    EditDoc d = EditDoc::open(
        pageWith("/A BMC 0 0 1 1 re S EMC /B BMC /C BMC 0 0 1 1 re S EMC EMC /X MP 0 0 2 2 re f").bytes());
    Seen seen;
    auto content = d.edit->enumElements(onElement, &seen, onOperator, nullptr);
    ASSERT_TRUE(content);
    // container 7, path 8, end 13; the inner container of B is neither reported nor ended.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"7", "8", "13", "7", "8", "13", "6", "8"}));
}

TEST(QuilletParser, CallbacksStopTheParse) {
    EditDoc d = EditDoc::open(pageWith("0 0 1 1 re S 0 0 2 2 re S").bytes());
    Seen stopFirst{{}, 1};
    // A callback that returns false makes the whole call return an empty pointer, not the part
    // read so far. The second call shows the same for the operator callback, with no element
    // callback set.
    EXPECT_FALSE(d.edit->enumElements(onElement, &stopFirst, nullptr, nullptr));
    int refuse = 0;
    EXPECT_FALSE(d.edit->enumElements(nullptr, nullptr, onOperator, &refuse));
}

struct Written {
    const char* name;
    const char* stream;
    const char* written;
};

// The expected text is compared exactly, line ends included. In texts_join the identity Tm is
// needed because Td moves from the current line start: without it the second text would land at 2
// 21 instead of 1 20. In text_folded the scale 2 goes into the text matrix, turning the move 1 1
// into 2 2 and the default line width 1 into 2. In rise_folded the rise 3 is added to the height
// 1, giving 4. A clip set at the top level gets a q and Q of its own.
const Written kWritten[] = {
    {"leading_identity_cm", "1 0 0 1 0 0 cm 0 0 5 5 re f", "0 0 5 5 re\nf\n"},
    {"empty_save_level", "q Q 0 0 5 5 re f", "0 0 5 5 re\nf\n"},
    {"element_in_its_level", "q 1 0 0 1 5 5 cm 0 0 1 1 re S Q", "q\n1 0 0 1 5 5 cm\n0 0 1 1 re\nS\nQ\n"},
    {"three_levels", "q q q 1 w 0 0 1 1 re S Q Q Q", "q\nq\n1 w\n0 0 1 1 re\nS\nQ\nQ\n"},
    {"top_level_clip", "0 0 9 9 re W n 0 0 1 1 re f", "q\n0 0 9 9 re\nW n\n0 0 1 1 re\nf\nQ\n"},
    {"texts_join", "BT /F1 9 Tf 1 1 Td (a) Tj ET BT 1 20 Td (b) Tj ET",
     "BT\n/F1 9 Tf\n0 Tr\n1 1 Td\n(a) Tj\n1 0 0 1 0 0 Tm\n1 20 Td\n(b) Tj\nET\n"},
    {"text_folded", "q 2 0 0 2 0 0 cm BT /F1 9 Tf 14 TL 1 1 Td (a) Tj ET Q",
     "0 g\n2 w\nBT\n/F1 9 Tf\n0 Tr\n2 0 0 2 2 2 Tm\n(a) Tj\nET\n"},
    {"rise_folded", "BT /F1 9 Tf 3 Ts 1 1 Td (a) Tj ET", "BT\n/F1 9 Tf\n0 Tr\n1 0 0 1 1 4 Tm\n(a) Tj\nET\n"},
    {"empty_text_object", "BT ET", ""},
    {"clipping_text", "BT /F1 30 Tf 7 Tr 0 0 Td (A) Tj ET 0 0 50 50 re f",
     "q\nBT\n/F1 30 Tf\n7 Tr\n0 0 Td\n(A) Tj\nET\n0 0 50 50 re\nf\nQ\n"},
};

class WrittenBack : public testing::TestWithParam<Written> {};

TEST_P(WrittenBack, AsExpected) {
    const std::string text = rewritten(GetParam().stream);
    EXPECT_EQ(text, GetParam().written);
    // Parses the stream again in a fresh document, so the output may not depend on anything left
    // over from the first run.
    EXPECT_EQ(rewritten(GetParam().stream), text); // the same every time
}

INSTANTIATE_TEST_SUITE_P(Quillet, WrittenBack, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

TEST(QuilletParser, StrokedTextUnderAFoldedScaleKeepsItsWidth) {
    // The scale 3 moves into the text matrix and no longer acts on the line width, so 0.5 has to
    // be written as 1.5 for the stroked outline to look the same.
    const std::string original = pageWith("q 3 0 0 3 0 0 cm 0.5 w BT /F1 9 Tf 1 Tr 5 5 Td (a) Tj ET Q").bytes();
    const std::string written = roundTrip(original);
    const std::string text = pageContentText(written);
    EXPECT_NE(text.find("1.5 w"), std::string::npos) << text;
}

TEST(QuilletParser, MarkCuttingATextObjectKeepsBothParts) {
    EditDoc d = EditDoc::open(pageWith("BT /F1 12 Tf 10 10 Td (a) Tj /Span BMC (b) Tj EMC (c) Tj ET").bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    // The mark splits the one text object into a text, a container and a text.
    EXPECT_EQ(kinds(*content), "11 7 11 ");
    QXPtr<QXPDFEditMCContainer> span(content->getElement(1));
    ASSERT_TRUE(span);
    ASSERT_EQ(span->getContent()->getElementCount(), 1);
    // Number 6 is the Tj inside the mark, after BT, Tf, Td, Tj and BMC. With true as second
    // argument the lookup gives the container around it and not the inner text.
    EXPECT_EQ(content->getElementFromOpeNo(6, true).get(), span.get());
}

} // namespace
