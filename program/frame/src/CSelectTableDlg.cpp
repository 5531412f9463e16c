/*
 * Edits the row and column counts of a table area by changing its lists of divider positions,
 * where n dividers make n + 1 parts. SetArea copies an area in and sets the controls from it;
 * accept reads both counts and, once both are valid, passes grid.y and then grid.x through
 * SetTableDividers. The radio buttons choose the edge, 0 for top or left and 1 for bottom or
 * right, which decides where dividers are removed or added and is stored with the table.
 */
#include "frame/CSelectTableDlg.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frame/CFrameHost.h"
#include "frame/DialogControls.h"

// Expects count to be at least 1 and dividers to be ascending, since removal goes by position in
// the list.
void SetTableDividers(QList<float>& dividers, int count, float extent, float gap, bool even, int edge) {
    const int parts = int(dividers.size()) + 1;
    if (count < parts) {
        // Five parts cut to two leave one divider: the first with edge 1, the last with edge 0.
        if (edge == 1) dividers.erase(dividers.begin() + std::max(0, count - 1), dividers.end());
        else dividers.erase(dividers.begin(), dividers.begin() + (parts - count));
    } else if (count > parts) {
        const int added = count - parts;
        for (int i = 1; i <= added; ++i) {
            if (edge == 1) {
                // Mirrors the other edge: with extent 100 and gap 10, two new dividers land at 80
                // and 70 here, at 20 and 30 there. The max keeps the position from falling below
                // 0.
                dividers.append(std::max(extent - float(i) * gap, gap) - gap);
            } else if (extent > gap) {
                // A divider beyond the area would cut nothing and lie outside the table.
                dividers.append(std::min(float(i + 1) * gap, extent));
            }
        }
        // New positions were appended at the end and may fall between old ones; equal positions
        // are kept, so the count holds.
        std::stable_sort(dividers.begin(), dividers.end());
    }
    if (even) {
        // Counted afresh from the list, because with edge 0 an area no larger than gap receives no
        // new dividers. Extent 100 in three parts gives 33 and 66, overwriting the old positions
        // even when the count did not change.
        const int p = int(dividers.size()) + 1;
        const float step = extent / float(p);
        for (int j = 1; j < p; ++j) dividers[j - 1] = std::trunc(step * float(j));
    }
}

namespace {

CEditSpin* countSpin(QWidget* parent, int editId) {
    auto* spin = NameControl(new CEditSpin(parent), editId);
    spin->SetRange(1, 100);
    spin->setMinimumWidth(70);
    return spin;
}

} // namespace

CSelectTableDlg::CSelectTableDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("表の設定"));

    auto* rowsBox = new QGroupBox(QStringLiteral("行数(&R)"), this);
    m_rows = countSpin(rowsBox, 1107);
    m_rowsEven = NameControl(new QCheckBox(QStringLiteral("分割線を均等に並べる"), rowsBox), 1131);
    m_top = NameControl(new QRadioButton(QStringLiteral("上端で増減"), rowsBox), 1133);
    m_bottom = NameControl(new QRadioButton(QStringLiteral("下端で増減"), rowsBox), 1134);
    auto* rowGroup = new QButtonGroup(this);
    rowGroup->addButton(m_top, 0);
    rowGroup->addButton(m_bottom, 1);
    // idClicked comes from user clicks, not from setChecked, so SetArea has to set m_nRowEdge
    // itself.
    connect(rowGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nRowEdge = id; });
    auto* rowsGrid = new QGridLayout(rowsBox);
    rowsGrid->addWidget(m_rows, 0, 0);
    rowsGrid->addWidget(m_rowsEven, 0, 1, 1, 2);
    rowsGrid->addWidget(new QLabel(QStringLiteral("表枠の:"), rowsBox), 1, 0);
    rowsGrid->addWidget(m_top, 1, 1);
    rowsGrid->addWidget(m_bottom, 1, 2);

    auto* columnsBox = new QGroupBox(QStringLiteral("列数(&C)"), this);
    m_columns = countSpin(columnsBox, 1109);
    m_columnsEven = NameControl(new QCheckBox(QStringLiteral("分割線を均等に並べる"), columnsBox), 1132);
    m_left = NameControl(new QRadioButton(QStringLiteral("左端で増減"), columnsBox), 1135);
    m_right = NameControl(new QRadioButton(QStringLiteral("右端で増減"), columnsBox), 1136);
    auto* columnGroup = new QButtonGroup(this);
    columnGroup->addButton(m_left, 0);
    columnGroup->addButton(m_right, 1);
    connect(columnGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nColumnEdge = id; });
    auto* columnsGrid = new QGridLayout(columnsBox);
    columnsGrid->addWidget(m_columns, 0, 0);
    columnsGrid->addWidget(m_columnsEven, 0, 1, 1, 2);
    columnsGrid->addWidget(new QLabel(QStringLiteral("表枠の:"), columnsBox), 1, 0);
    columnsGrid->addWidget(m_left, 1, 1);
    columnsGrid->addWidget(m_right, 1, 2);

    auto* ok = NameControl(new QPushButton(QStringLiteral("OK"), this), 1);
    ok->setDefault(true);
    auto* cancel = NameControl(new QPushButton(QStringLiteral("キャンセル"), this), 2);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSelectTableDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSelectTableDlg::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(MakeHelpButton(this, 462));
    buttons->addStretch();
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(rowsBox);
    boxes->addWidget(columnsBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);

    // Needs the controls above to exist; it brings them in line with the default area until a
    // caller supplies one.
    SetArea(m_area);
}

void CSelectTableDlg::SetArea(const Tallowin::CGleanerArea& area) {
    m_area = area;
    m_rows->SetPos(int(m_area.table.y.size()) + 1);
    m_columns->SetPos(int(m_area.table.x.size()) + 1);
    m_rowsEven->setChecked(false);
    m_columnsEven->setChecked(false);
    // Any stored value other than 1 selects the top edge.
    m_nRowEdge = m_area.table.row_priority == 1 ? 1 : 0;
    m_nColumnEdge = m_area.table.cell_priority == 1 ? 1 : 0;
    (m_nRowEdge ? m_bottom : m_top)->setChecked(true);
    (m_nColumnEdge ? m_right : m_left)->setChecked(true);
}

void CSelectTableDlg::accept() {
    const int rows = m_rows->ReadValue();
    if (rows < 1 || rows > 100) {
        GetFrameHost().MessageBoxText(this, QStringLiteral("行の範囲が正しくありません。"), Corvane::MB_OK);
        m_rows->setFocus();
        return;
    }
    const int columns = m_columns->ReadValue();
    if (columns < 1 || columns > 100) {
        GetFrameHost().MessageBoxText(this, QStringLiteral("列の範囲が正しくありません。"), Corvane::MB_OK);
        m_columns->setFocus();
        return;
    }
    // Both counts have passed by now, so a refused entry leaves m_area untouched and the dialog
    // open.
    Tallowin::CGleanerTable& grid = m_area.table;
    grid.row_priority = m_nRowEdge;
    SetTableDividers(grid.y, rows, float(m_area.rect.Height()), rowGap, m_rowsEven->isChecked(), m_nRowEdge);
    grid.cell_priority = m_nColumnEdge;
    SetTableDividers(grid.x, columns, float(m_area.rect.Width()), columnGap, m_columnsEven->isChecked(),
                     m_nColumnEdge);
    QDialog::accept();
}
