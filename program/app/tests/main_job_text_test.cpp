// The text the batch exports from generated pages: columns and tiers in reading order, words
// broken by a hyphen at a line end joined, and raised or lowered runs kept in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QRegularExpression>

#include <testsupport/PdfBuilder.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "AppTestSupport.h"

namespace {

namespace ts = testsupport;

class MainJobText : public ::testing::Test {
protected:
    // The text the batch writes for the PDF.
    QString exported(const std::string& pdf) {
        const QString in = sandbox.write(QStringLiteral("doc.pdf"), pdf);
        const QString out = sandbox.path(QStringLiteral("doc.txt"));
        const apptest::RunResult r = apptest::runCorvane(
            sandbox, {QStringLiteral("/D"), in, QStringLiteral("/O"), out, QStringLiteral("/P"), QStringLiteral("@TEXT")});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        return apptest::readFile(out);
    }

    apptest::Sandbox sandbox;
};

// The marks the pattern finds in the text, in order, each written once however often it
// stands in a row.
std::vector<std::string> marks(const QString& text, const QString& pattern) {
    std::vector<std::string> found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        const std::string m = it.next().captured(0).toStdString();
        if (found.empty() || found.back() != m) found.push_back(m);
    }
    return found;
}

TEST_F(MainJobText, TiersOfVerticalWritingDividedByRulesAreReadTierByTier) {
  for (const bool glyphByGlyph : {false, true}) {
    SCOPED_TRACE(glyphByGlyph ? "each character placed on its own, upright font" : "lines in a vertical font");
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const char* const tiers[] = {"甲", "乙", "丙"};
    const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string all = "見出しの段行目文章が上下に組まれて続く";
    for (const char* t : tiers) all += t;
    for (const char* d : digits) all += d;
    const ts::EncodedText glyphs = ts::encodeIdentity(font, all);
    auto encode = [&](const std::string& utf8) { return ts::encodeIdentity(font, utf8).pdf(); };
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .encoding = glyphByGlyph ? "Identity-H" : "Identity-V", .widths = glyphs.widths,
                                  .toUnicode = glyphs.toUnicode});
    // Three tiers 240 points high, parted by rules; in each a heading in 16 point type at the
    // right, then twelve lines of 10 point text from right to left.
    std::string content = "0.8 w 40 548 m 555 548 l S 40 288 m 555 288 l S ";
    for (int tier = 0; tier < 3; ++tier) {
        const int top = 800 - 260 * tier;
        // A column of characters from its top: one text object, or one per character drawn
        // upright below the one before.
        auto column = [&](double x, double size, const std::string& utf8) {
            if (!glyphByGlyph) {
                content += "BT /F2 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(top) + " Td " +
                           encode(utf8) + " Tj ET ";
                return;
            }
            const std::u32string chars = ts::utf8ToUtf32(utf8);
            for (size_t i = 0; i < chars.size(); ++i)
                content += "BT /F2 " + std::to_string(size) + " Tf " + std::to_string(x - size / 2) + " " +
                           std::to_string(top - size * double(i + 1)) + " Td " +
                           encode(ts::utf32ToUtf8(chars.substr(i, 1))) + " Tj ET ";
        };
        column(540, 16, std::string(tiers[tier]) + "段の見出し");
        for (int line = 0; line < 12; ++line) {
            const std::string text = std::string(tiers[tier]) + digits[line / 10] + digits[line % 10] +
                                     "行目の文章が上下に組まれて続く";
            column(510 - 16 * line, 10, text);
        }
    }
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 595, 842}, .contents = {content}});
    const QString text = exported(pdf.bytes());
    // Each tier's heading, then its lines from the right, tier after tier.
    std::vector<std::string> expected;
    for (const char* t : tiers) {
        expected.push_back(std::string(t) + "段");
        for (int line = 0; line < 12; ++line) expected.push_back(std::string(t) + digits[line / 10] + digits[line % 10]);
    }
    EXPECT_EQ(marks(text, QStringLiteral("[甲乙丙]([０-９]+|段)")), expected) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("乙０７行目の文章が上下に組まれて続く"))) << text.toStdString();
  }
}

} // namespace
