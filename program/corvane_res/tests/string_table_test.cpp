/*
 * Checks lookups by known and unknown id, then the texts CorvaneText builds from values. Expected
 * texts are written out in full, so rewording one of them means changing it here too.
 */
#include <gtest/gtest.h>

#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"

TEST(StringTable, TextsByIdWithAFallbackForUnknownIds) {
    EXPECT_EQ(CorvaneRes::LoadResString(CorvaneRes::IDS_ERROR_PREFIX), QStringLiteral("エラー:"));
    EXPECT_EQ(CorvaneRes::LoadResString(CorvaneRes::IDS_PAGE_TOO_LARGE),
              QStringLiteral("自動認識できません。\n本製品で扱える最大のページサイズはA0サイズ（841 x 1189 mm x 200 dpi）です。"));
    // No entry has id 3, so LoadResString gives its fallback while FindString reports the miss as
    // null.
    EXPECT_EQ(CorvaneRes::LoadResString(3), QStringLiteral("sample text"));
    EXPECT_TRUE(CorvaneRes::FindString(3).isNull());
    EXPECT_EQ(CorvaneRes::FindString(CorvaneRes::IDS_APP_NAME), QStringLiteral("Corvane"));
}

TEST(StringTable, FormattedTexts) {
    EXPECT_EQ(CorvaneText::VersionText(), QStringLiteral("Corvane MR1 20241223(143739)"));
    EXPECT_EQ(CorvaneText::FormatText(CorvaneText::kTotalPages, 12), QStringLiteral("総ページ数 12 ... "));
    // A value holding a format character is taken as it is.
    EXPECT_EQ(CorvaneText::FormatText(CorvaneText::kPackageSaved, QStringLiteral("/tmp/100%d.ivor")),
              QStringLiteral("認識結果 /tmp/100%d.ivor"));
    const QStringList usage = CorvaneText::UsageLines();
    // Ends the test on a wrong size, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(usage.size(), 30);
    EXPECT_EQ(usage.first(), QStringLiteral("使用法:CorvaneCmd"));
    EXPECT_TRUE(usage.last().isEmpty());
}
