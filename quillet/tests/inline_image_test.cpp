// Inline images written back read back with the samples they had, and what follows them stays
// operators: whatever their data looks like and whatever is written after them.
#include "CoreFixture.h"

#include "quillet/QXPDFEditImage.h"

using namespace core_test;
using QXPDFNS::QXPDFOperand;

namespace {

struct Split {
    std::vector<std::string> images, others;
};

Split split(const std::vector<std::string>& trace) {
    Split s;
    for (const auto& line : trace)
        (line.rfind("ID ", 0) == 0 ? s.images : s.others).push_back(line);
    return s;
}

struct InlineCase {
    const char* name;
    std::string content;
    size_t imagesWritten;
};

std::vector<InlineCase> inlineCases() {
    return {
        // Written with less space before the second image, its EI would fall where the first
        // image's samples end.
        {"short_samples", "BI /W 38 /H 1 /BPC 8 /CS /G ID ab EI     BI /W 1 /H 1 /BPC 8 /CS /G ID x EI 0 0 5 5 re f", 2},
        {"surplus_bytes", "BI /W 2 /H 1 /BPC 8 /CS /G ID abcd EI 0 0 5 5 re f", 1},
        // The binary samples of the next image would come right after the end of the first one.
        {"binary_after_searched_end",
         "BI /W 1 /H 1 /BPC 8 /CS /G /F /AHx ID 7f> EI" + std::string(70, ' ') +
             "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI 0 0 5 5 re f",
         2},
        {"no_size", "BI /CS /G /BPC 8 ID abc EI 0 0 5 5 re f", 0},
        {"samples_far_beyond_the_data", "BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID abc EI 0 0 5 5 re f", 0},
    };
}

class InlineImages : public testing::TestWithParam<InlineCase> {};

TEST_P(InlineImages, ReadBackWithTheirSamples) {
    const std::string original = pageWith(GetParam().content).bytes();
    const std::string written = roundTrip(original);
    EXPECT_EQ(checkWithQpdf(written), "");
    const Split before = split(traceOf(original)), after = split(traceOf(written));
    EXPECT_EQ(after.others, before.others) << pageContentText(written);
    ASSERT_EQ(after.images.size(), GetParam().imagesWritten) << pageContentText(written);
    if (before.images.size() == after.images.size()) {
        EXPECT_EQ(after.images, before.images);
    }
}

INSTANTIATE_TEST_SUITE_P(Quillet, InlineImages, testing::ValuesIn(inlineCases()),
                         [](const testing::TestParamInfo<InlineCase>& info) { return std::string(info.param.name); });

// A caller's image whose encoded data holds what a reader would take for its end.
TEST(QuilletInlineImage, DataLookingLikeItsEndIsWrittenWhole) {
    auto name = [](const char* n) { return QXPDFOperand::makeName(std::string_view(n)); };
    QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> data(new QXPDFNS::QXPDFOperatorInlineImageData(
        QXPDFOperand::makeDictionary({name("W"), QXPDFOperand::makeNumber(8), name("H"), QXPDFOperand::makeNumber(1),
                                      name("BPC"), QXPDFOperand::makeNumber(8), name("CS"), name("G"), name("F"),
                                      name("A85")}),
        "!!!!! EI !!!~>"));
    std::string expected;
    ASSERT_EQ(data->getImage()->getResultStream(expected), QXPDFNS::QXPDFImageDataKind::Raw);
    ASSERT_EQ(expected.size(), 8u);

    EditDoc d = EditDoc::open(pageWith("0 0 5 5 re f").bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    QXPtr<QXPDFEditNS::QXPDFEditImage> image(new QXPDFEditNS::QXPDFEditImage(data, QXCommonNS::QXTransMatrix(5, 0, 0, 5, 0, 0)));
    ASSERT_TRUE(content->insertElement(0, QXPtr<QXPDFEditNS::QXPDFEditElement>(image.get())));
    d.edit->setContent(content.get());
    const std::string written = d.save();
    EXPECT_EQ(checkWithQpdf(written), "");
    const Split after = split(traceOf(written));
    ASSERT_EQ(after.images.size(), 1u) << pageContentText(written);
    EXPECT_NE(after.images[0].find(" inline " + inlineSamples(*data) + " "), std::string::npos) << after.images[0];
    EXPECT_EQ(after.others.size(), 1u) << pageContentText(written);
}

} // namespace
