#include <gtest/gtest.h>

#include <QSet>

#include "corvane_frame/CommandIds.h"
#include "corvane_frame/CommandTable.h"

using namespace Corvane;

TEST(CommandTableTest, NinetyThreeEntriesInTheirIconOrder) {
    const CRVCommandTable& table = CommandTable();
    ASSERT_EQ(table.GetCount(), 93);
    struct Spot {
        int position; // 1-based: the icon's position
        int id;
        const char* caption;
        const char* tip;
    };
    const Spot spots[] = {
        {1, ID_FILE_OPEN_DOCUMENT, "開く", "FO"},
        {57, ID_FILE_MENU, "ファイル", "F"},
        {65, ID_FILE_MRU1, "履歴1", "H1"},
        {74, ID_FILE_MRU1, "履歴1", "H1"},
        {75, ID_FILE_MRU_CLEAR, "ファイル履歴のクリア", "HC"},
        {86, ID_CHECK_RESULT, "抽出結果を確認", "CA"},
        {92, ID_PAGE_OFFSET_X, "X", "OX"},
        {93, ID_PAGE_OFFSET_Y, "Y", "OY"},
    };
    for (const Spot& s : spots) {
        const CRVCommand& c = table.At(s.position - 1);
        EXPECT_EQ(c.id, s.id) << s.position;
        EXPECT_EQ(c.caption, QString::fromUtf8(s.caption)) << s.position;
        EXPECT_EQ(c.keyTip, QString::fromUtf8(s.tip)) << s.position;
    }
    // Only the recent file 1 stands twice; the icon order hands its id over at both places.
    const QList<int> ids = table.GetIds();
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 92);
    ASSERT_EQ(ids.size(), 93);
    EXPECT_EQ(ids.at(64), ID_FILE_MRU1);
    EXPECT_EQ(ids.at(73), ID_FILE_MRU1);
}

TEST(CommandTableTest, LookupsAnswerTheFirstEntryAndNothingForUnknownIds) {
    const CRVCommandTable& table = CommandTable();
    struct Case {
        int id;
        const char* caption;
        const char* tip;
    };
    const Case cases[] = {
        {ID_INDICATOR_PAGE, "", ""}, // a status-bar pane, not a command of the table
        {0, "", ""},
        {ID_FILE_MRU1, "履歴1", "H1"},
        {ID_AREA_BODY, "本文", "TX"}, // the drawing tool, not the colour popup
        {ID_COLOR_BODY, "本文", "CT"},
        {ID_SAVE_TEXT, "TEXT保存", "TX"}, // tips repeat across commands
        {ID_APP_VERSION, "バージョン情報", "VD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetCommandCaption(c.id), QString::fromUtf8(c.caption)) << c.id;
        EXPECT_EQ(table.GetCommandKeyTip(c.id), QString::fromUtf8(c.tip)) << c.id;
    }
}
