/*
 * Checks how a table's divider lists follow a requested number of rows or columns, first through
 * SetTableDividers alone and then through CSelectTableDlg. The first test runs a list of cases and
 * compares both the resulting dividers and their bounds. The dialog tests find controls by numeric
 * id; those that commit load a fixed area with SetArea, call accept directly instead of running
 * the dialog, and read the outcome from GetArea. RecordingHost keeps the messages, styles and help
 * topics that the assertions look at.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FrameTestSupport.h"
#include "corvane_frame/CSelectTableDlg.h"
#include "corvane_frame/DialogControls.h"

using frame_test::RecordingHost;

namespace {

// Compared as vectors: Qt compares two empty float lists through a null pointer.
std::vector<float> values(const QList<float>& list) { return std::vector<float>(list.begin(), list.end()); }

// One call and the list it must leave. count is the number of parts, not of dividers, and edge 0
// stands for the top or left, 1 for the bottom.
struct DividerCase {
    const char* name;
    QList<float> before;
    int count;
    float extent;
    float gap;
    bool even;
    int edge;
    QList<float> after;
};

} // namespace

TEST(SetTableDividersTest, PartsComeAndGoAtTheChosenEdge) {
    // Added divider k, counted from 1, lands k + 1 gaps from the chosen edge: with gap 20 and
    // extent 300 that is 40 and 60 from the top, or 260 and 240 from the bottom. Positions are
    // held between 0 and extent, so 30 - 40 becomes 0.
    const DividerCase cases[] = {
        {"three rows at the bottom", {}, 3, 300, 20, false, 1, {240, 260}},
        {"three rows at the top", {}, 3, 300, 20, false, 0, {40, 60}},
        {"left edge of an area no wider than the gap", {}, 2, 10, 10, false, 0, {}},
        {"bottom edge below zero stays at zero", {}, 4, 30, 20, false, 1, {0, 0, 0}},
        {"five rows to two at the bottom keep the first", {10, 20, 30, 40}, 2, 100, 20, false, 1, {10}},
        {"five rows to two at the top keep the last", {10, 20, 30, 40}, 2, 100, 20, false, 0, {40}},
        {"to one part", {10, 20}, 1, 100, 20, false, 0, {}},
        {"same count unchanged", {15, 70}, 3, 100, 20, false, 0, {15, 70}},
        {"even spacing truncates", {}, 3, 100, 20, true, 1, {33, 66}},
        {"even spacing without a change of count", {5, 6}, 3, 90, 20, true, 0, {30, 60}},
        {"new dividers sorted among the old", {50}, 4, 300, 20, false, 0, {40, 50, 60}},
        // Dividers added at the top or left of a small area stay inside it.
        {"top edge of a short area", {}, 5, 50, 20, false, 0, {40, 50, 50, 50}},
        {"left edge clamped among old ones", {45}, 4, 60, 20, false, 0, {40, 45, 60}},
    };
    for (const DividerCase& c : cases) {
        // SetTableDividers edits the list in place, so it works on a copy and the case stays
        // const.
        QList<float> list = c.before;
        SetTableDividers(list, c.count, c.extent, c.gap, c.even, c.edge);
        EXPECT_EQ(values(list), values(c.after)) << c.name;
        // The bounds are checked apart from the expected values, so a case entered with a divider
        // outside the area fails as well.
        for (float d : list) {
            EXPECT_GE(d, 0.0f) << c.name;
            EXPECT_LE(d, c.extent) << c.name;
        }
    }
}

namespace {

// One y divider and two x dividers make 2 rows and 3 columns. The two priorities differ, so
// swapping them would be noticed. Each call builds a new area, which gives the tests an untouched
// one to compare with.
Tallowin::CGleanerArea tableArea() {
    Tallowin::CGleanerArea area;
    area.area_type = Tallowin::GleanerAreaTable;
    area.is_table = 1;
    area.rect = Tallowin::GleanerRect(100, 200, 400, 500); // 300 × 300
    area.table.y = {100};
    area.table.x = {50, 150};
    area.table.row_priority = 1;
    area.table.cell_priority = 0;
    return area;
}

} // namespace

TEST(CSelectTableDlgTest, OpensWithTheAreaCountsAndEdges) {
    RecordingHost host;
    CSelectTableDlg dlg(host);
    dlg.SetArea(tableArea());
    // The fields show parts: one divider reads as 2, two dividers as 3.
    EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1107)->text(), QStringLiteral("2"));
    EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1109)->text(), QStringLiteral("3"));
    // row_priority 1 checks 1134 and cell_priority 0 checks 1135; 1133 and 1136 select the
    // opposite edges.
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 1134)->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 1135)->isChecked());
    EXPECT_FALSE(FindControl<QCheckBox>(&dlg, 1131)->isChecked());
    EXPECT_FALSE(FindControl<QCheckBox>(&dlg, 1132)->isChecked());
}

TEST(CSelectTableDlgTest, BadCountsAreRefusedAndChangeNothing) {
    struct Case {
        const char* rows;
        const char* columns;
        const char* message;
    };
    const Case cases[] = {
        {"0", "3", "行の範囲が正しくありません。"},
        {"101", "3", "行の範囲が正しくありません。"},
        {"abc", "3", "行の範囲が正しくありません。"},
        {"2", "0", "列の範囲が正しくありません。"},
        {"2", "x7", "列の範囲が正しくありません。"},
        {"0", "0", "行の範囲が正しくありません。"}, // rows are checked first
    };
    for (const Case& c : cases) {
        RecordingHost host;
        CSelectTableDlg dlg(host);
        dlg.SetArea(tableArea());
        FindControl<CEditSpin>(&dlg, 1107)->SetText(QString::fromUtf8(c.rows));
        FindControl<CEditSpin>(&dlg, 1109)->SetText(QString::fromUtf8(c.columns));
        // Moves the row edge away from the loaded 1, so storing the edges before both counts have
        // passed would show in the table comparison below.
        FindControl<QRadioButton>(&dlg, 1133)->click();
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.rows << " " << c.columns;
        // Exactly one message, even when both counts are bad; the assertion also protects the
        // first() calls that follow.
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages.first(), QString::fromUtf8(c.message));
        EXPECT_EQ(host.styles.first(), Corvane::MB_OK);
        EXPECT_TRUE(dlg.GetArea().table == tableArea().table) << c.rows << " " << c.columns;
    }
}

TEST(CSelectTableDlgTest, OkWritesTheGridBackIntoTheCopy) {
    RecordingHost host;
    {
        // Counts as they were and no even spacing: the lists stay, the edges are stored.
        CSelectTableDlg dlg(host);
        dlg.SetArea(tableArea());
        // Both edges flip from their loaded values: 1133 stores 0 for the rows, 1136 stores 1 for
        // the columns.
        FindControl<QRadioButton>(&dlg, 1133)->click();
        FindControl<QRadioButton>(&dlg, 1136)->click();
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(values(dlg.GetArea().table.y), std::vector<float>({100}));
        EXPECT_EQ(values(dlg.GetArea().table.x), std::vector<float>({50, 150}));
        EXPECT_EQ(dlg.GetArea().table.row_priority, 0);
        EXPECT_EQ(dlg.GetArea().table.cell_priority, 1);
    }
    {
        // " 4 rows" read with leading blanks, evenly; 2 columns removed at the left.
        CSelectTableDlg dlg(host);
        dlg.SetArea(tableArea());
        FindControl<CEditSpin>(&dlg, 1107)->SetText(QStringLiteral(" 4 rows"));
        FindControl<QCheckBox>(&dlg, 1131)->setChecked(true);
        FindControl<CEditSpin>(&dlg, 1109)->SetText(QStringLiteral("2"));
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        // The height is 500 - 200 = 300, so four even rows are 75 apart and the old divider at 100
        // is gone.
        EXPECT_EQ(values(dlg.GetArea().table.y), std::vector<float>({75, 150, 225}));
        // cell_priority is still 0, so 50, the divider nearest the left, is dropped and 150 keeps
        // its place.
        EXPECT_EQ(values(dlg.GetArea().table.x), std::vector<float>({150}));
        // Both blocks share the host, so this covers both accepted dialogs.
        EXPECT_TRUE(host.messages.isEmpty());
    }
}

TEST(CSelectTableDlgTest, HelpOpensItsTopic) {
    RecordingHost host;
    CSelectTableDlg dlg(host);
    FindControl<QPushButton>(&dlg, 9)->click();
    // Comparing the whole list also fails on a second opening.
    EXPECT_EQ(host.helpTopics, QList<int>({462}));
}
