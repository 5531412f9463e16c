/*
 * Edits how many rows and columns a table area has, and at which edge they are added or removed. A
 * table is kept as lists of dividers, so n dividers mean n + 1 rows or columns. SetArea copies an
 * area in and sets the controls from it; accept checks both counts and then lets SetTableDividers
 * rework the two lists in that copy.
 */
#include "corvane_frame/CSelectTableDlg.h"

#include <algorithm>
#include <array>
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

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

// Changes the dividers so that they make count parts of a length extent, working at the far end
// (bottom or right) when edge is 1 and at the near end otherwise. Positions count from the near
// end.
void SetTableDividers(QList<float>& dividers, int count, float extent, float gap, bool even, int edge) {
    const int parts = int(dividers.size()) + 1;
    if (count < parts) {
        // With dividers 10, 20, 30 and a count of 2, edge 1 keeps the first one, 10, while the
        // other edge drops the first two and keeps 30.
        if (edge == 1) dividers.erase(dividers.begin() + std::max(0, count - 1), dividers.end());
        else dividers.erase(dividers.begin(), dividers.begin() + (parts - count));
    } else if (count > parts) {
        const int added = count - parts;
        for (int i = 1; i <= added; ++i) {
            if (edge == 1) {
                // With extent 100 and gap 10 the new dividers fall at 80, then 70; the inner
                // maximum stops them at 0.
                dividers.append(std::max(extent - float(i) * gap, gap) - gap);
            } else if (extent > gap) {
                // A divider beyond the area would cut nothing and lie outside the table.
                dividers.append(std::min(float(i + 1) * gap, extent));
            }
        }
        // New dividers are appended at the end but may lie before or between the old ones.
        std::stable_sort(dividers.begin(), dividers.end());
    }
    if (even) {
        // Counted from the list and not taken from count, because a narrow area may have received
        // no new dividers.
        const int p = int(dividers.size()) + 1;
        const float step = extent / float(p);
        // Whole positions only: an extent of 100 in three parts has a step of 33.33 and gives 33
        // and 66.
        for (int j = 1; j < p; ++j) dividers[j - 1] = std::trunc(step * float(j));
    }
}

namespace {

// One count group: the count field, the even box and the pair of edge radios, whose click
// sets *edge at once. ids: field, even box, first radio, second radio.
QGroupBox* makeGroup(QDialog* dialog, const QString& caption, std::array<int, 4> ids, std::array<QString, 2> edges,
                     int* edge) {
    auto* box = new QGroupBox(caption, dialog);
    auto* spin = NameControl(new CEditSpin(box), ids[0]);
    spin->SetRange(1, 100);
    spin->setMinimumWidth(70);
    auto* even = NameControl(new QCheckBox(QStringLiteral("分割線を均等に並べる"), box), ids[1]);
    auto* first = NameControl(new QRadioButton(edges[0], box), ids[2]);
    auto* second = NameControl(new QRadioButton(edges[1], box), ids[3]);
    auto* group = new QButtonGroup(box);
    group->addButton(first, 0);
    group->addButton(second, 1);
    // The button's id, 0 or 1, is the value stored. The pointer has to stay valid as long as the
    // dialog; both callers pass one of the dialog's own members.
    QObject::connect(group, &QButtonGroup::idClicked, dialog, [edge](int id) { *edge = id; });
    auto* grid = new QGridLayout(box);
    grid->addWidget(spin, 0, 0);
    grid->addWidget(even, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("表枠の:"), box), 1, 0);
    grid->addWidget(first, 1, 1);
    grid->addWidget(second, 1, 2);
    return box;
}

} // namespace

CSelectTableDlg::CSelectTableDlg(CFrameHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setWindowTitle(QStringLiteral("表の設定"));

    QGroupBox* rowsBox = makeGroup(this, QStringLiteral("行数(&R)"), {1107, 1131, 1133, 1134},
                                   {QStringLiteral("上端で増減"), QStringLiteral("下端で増減")}, &m_nRowEdge);
    m_rows = FindControl<CEditSpin>(rowsBox, 1107);
    m_rowsEven = FindControl<QCheckBox>(rowsBox, 1131);
    m_top = FindControl<QRadioButton>(rowsBox, 1133);
    m_bottom = FindControl<QRadioButton>(rowsBox, 1134);
    QGroupBox* columnsBox = makeGroup(this, QStringLiteral("列数(&C)"), {1109, 1132, 1135, 1136},
                                      {QStringLiteral("左端で増減"), QStringLiteral("右端で増減")}, &m_nColumnEdge);
    m_columns = FindControl<CEditSpin>(columnsBox, 1109);
    m_columnsEven = FindControl<QCheckBox>(columnsBox, 1132);
    m_left = FindControl<QRadioButton>(columnsBox, 1135);
    m_right = FindControl<QRadioButton>(columnsBox, 1136);

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(rowsBox);
    boxes->addWidget(columnsBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical, &m_host, 462));

    SetArea(m_area);
}

void CSelectTableDlg::SetArea(const Tallowin::CGleanerArea& area) {
    m_area = area;
    m_rows->SetPos(int(m_area.table.y.size()) + 1);
    m_columns->SetPos(int(m_area.table.x.size()) + 1);
    m_rowsEven->setChecked(false);
    m_columnsEven->setChecked(false);
    // Any stored value other than 1 counts as 0, the top edge here and the left edge below. The
    // members are set by hand because setChecked does not emit idClicked.
    m_nRowEdge = m_area.table.row_priority == 1 ? 1 : 0;
    m_nColumnEdge = m_area.table.cell_priority == 1 ? 1 : 0;
    (m_nRowEdge ? m_bottom : m_top)->setChecked(true);
    (m_nColumnEdge ? m_right : m_left)->setChecked(true);
}

// Both counts are checked before anything is written, so a wrong column count does not leave the
// rows already changed. A wrong count moves the focus to its field and keeps the dialog open.
void CSelectTableDlg::accept() {
    const int rows = m_rows->ReadValue();
    if (rows < 1 || rows > 100) {
        m_host.MessageBoxText(this, QStringLiteral("行の範囲が正しくありません。"), Corvane::MB_OK);
        m_rows->setFocus();
        return;
    }
    const int columns = m_columns->ReadValue();
    if (columns < 1 || columns > 100) {
        m_host.MessageBoxText(this, QStringLiteral("列の範囲が正しくありません。"), Corvane::MB_OK);
        m_columns->setFocus();
        return;
    }
    Tallowin::CGleanerTable& grid = m_area.table;
    grid.row_priority = m_nRowEdge;
    // The dividers of y lie along the height and those of x along the width, each with a gap of
    // its own.
    SetTableDividers(grid.y, rows, float(m_area.rect.Height()), rowGap, m_rowsEven->isChecked(), m_nRowEdge);
    grid.cell_priority = m_nColumnEdge;
    SetTableDividers(grid.x, columns, float(m_area.rect.Width()), columnGap, m_columnsEven->isChecked(),
                     m_nColumnEdge);
    QDialog::accept();
}
