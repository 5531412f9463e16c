// Findings: the message table, adding, withdrawing and sorting, and the parser's reports.
#include <gtest/gtest.h>

#include "LevelClasses.h"
#include "Messages.h"
#include "MendrixFixture.h"

namespace {

using namespace QXPDFFixUpNS;

TEST(Messages, EveryCodeHasBothTextsInAscendingOrder) {
    size_t n = 0;
    const MessageText* table = messageTable(n);
    // The row count is pinned, so adding or dropping a message means changing this number as well.
    EXPECT_EQ(n, 233u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NE(table[i].english[0], '\0') << table[i].code;
        EXPECT_NE(table[i].japanese[0], '\0') << table[i].code;
        // The first row has no predecessor to compare with. The comparison is strict, so a code
        // listed twice fails just as a misplaced one does.
        if (i) {
            EXPECT_LT(table[i - 1].code, table[i].code);
        }
    }
    EXPECT_STREQ(findMessage(0)->japanese, "成功");
    EXPECT_STREQ(findMessage(117)->japanese, "間接オブジェクト内の区切りが正しくない(\"endobj\"キーワードの前)");
    // Code 2 has no row. The lookup answers null instead of a neighbouring row, so a result must
    // be tested before its texts are read.
    EXPECT_EQ(findMessage(2), nullptr);
}

TEST(Findings, SortedOnePerCodeWithTexts) {
    auto w = createWorker(QXPDFFixUp::PDFA_2B);
    // The codes come out of order and 268 comes twice, so both sorting and merging have work to
    // do.
    for (int code : {268, 103, 268, 105}) w->addError(code);
    for (int i = 0; i < 1200; ++i) w->addError(221);
    auto sorted = w->sortedErrors();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].code, 103);
    EXPECT_EQ(sorted[1].code, 105);
    EXPECT_EQ(sorted[2].code, 221);
    EXPECT_EQ(sorted[3].code, 268);
    EXPECT_EQ(sorted[1].englishMessage, icu::UnicodeString(u"Is encrypted."));
    EXPECT_EQ(sorted[1].japaneseMessage, icu::UnicodeString(u"暗号化されている"));
    // Merging happens only in the sorted result. The raw list keeps each addition, 4 + 1200 =
    // 1204, even after sortedErrors() has run.
    EXPECT_EQ(w->getErrors().size(), 1204u);
}

TEST(Findings, RemoveErrorMatchesTheObjectOffset) {
    auto w = createWorker(QXPDFFixUp::PDFA_2B);
    w->addError(110, 500);
    w->addError(110, 900);
    w->addError(221, 900);
    // The offset alone does not decide: of the two findings at 900 the 110 goes and the 221 stays,
    // while the 110 at 500 is untouched.
    w->removeError(900);
    ASSERT_EQ(w->getErrors().size(), 2u);
    EXPECT_EQ(w->getErrors()[0].offset, 500);
    EXPECT_EQ(w->getErrors()[1].code, 221);
    w->removeError(12345); // nothing matches
    EXPECT_EQ(w->getErrors().size(), 2u);
}

// One report of the parser and the codes it should add, in the order they are added. An empty list
// means the report is dropped.
struct ParserCase {
    int level;
    bool fixMode;
    int parserNumber;
    const char* message;
    std::vector<int> expected;
};

class ParserReports : public testing::TestWithParam<ParserCase> {};

TEST_P(ParserReports, MapToFindings) {
    const ParserCase& c = GetParam();
    auto w = createWorker(c.level);
    // No run is started here, so the mode is set by hand before the report arrives.
    w->fixMode = c.fixMode;
    QXPDFNS::QXPDFError e;
    e.code = c.parserNumber;
    e.message = c.message;
    EXPECT_FALSE(QXPDFFixdUpPDF::onParserError(w.get(), e)); // never asks the reader to give up
    std::vector<int> got;
    for (const auto& f : w->getErrors()) got.push_back(f.code);
    EXPECT_EQ(got, c.expected);
}

// The same number can map differently by level, mode and text. 1140 gives 108 in a validation and
// nothing in a fix; 1142 gives 110 at 202 and nothing at 102. For 2105 the message names the
// dates: at 102 both are reported in a validation, but only 119 remains in a fix.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserReports,
    testing::Values(ParserCase{202, false, 1140, "", {108}}, ParserCase{202, true, 1140, "", {}},
                    ParserCase{202, false, 1142, "", {110}}, ParserCase{102, false, 1142, "", {}},
                    ParserCase{102, false, 2105, "bad /CreationDate and /ModDate", {119, 120}},
                    ParserCase{102, true, 2105, "bad /CreationDate and /ModDate", {119}},
                    ParserCase{202, false, 2105, "bad /CreationDate", {}}, ParserCase{202, false, 900, "", {}},
                    ParserCase{202, true, 1051, "", {140}}, ParserCase{202, false, 1145, "", {115}},
                    ParserCase{202, false, 1164, "", {139}}, ParserCase{202, true, 1167, "", {268}},
                    // QPDF's warnings by their text.
                    ParserCase{202, false, 3, "file is damaged: xref not found", {112}},
                    ParserCase{202, false, 3, "expected endstream", {223}},
                    ParserCase{202, true, 3, "expected endstream", {}},
                    ParserCase{202, false, 3, "some other complaint", {}}));

} // namespace
