// The table settings of a table area: how many rows and columns, whether the dividers are
// spaced evenly, and at which edge rows and columns come and go. The dialog works on its own
// copy of the area; the caller assigns the copy back after OK.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>
#include <QList>

#include "gleaner/CGleanerArea.h"

class QCheckBox;
class QRadioButton;
class CEditSpin;
class CFrameHost;

// Changes a divider list (positions from the area's top or left edge) to make count parts:
// parts are removed or added at the edge (0 top or left, 1 bottom or right), new dividers
// one gap apart from the edge and kept within 0 and extent; with even, all dividers are then
// spaced evenly (whole units).
CORVANE_FRAME_EXPORT void SetTableDividers(QList<float>& dividers, int count, float extent, float gap, bool even, int edge);

class CORVANE_FRAME_EXPORT CSelectTableDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr float rowGap = 20.0f;
    static constexpr float columnGap = 10.0f;

    explicit CSelectTableDlg(CFrameHost& host, QWidget* parent = nullptr);

    // The area copy: set before exec(), read after OK.
    void SetArea(const Tallowin::CGleanerArea& area);
    const Tallowin::CGleanerArea& GetArea() const { return m_area; }

    int m_nRowEdge = 0;
    int m_nColumnEdge = 0;

public slots:
    void accept() override;

private:
    CFrameHost& m_host;
    Tallowin::CGleanerArea m_area;
    CEditSpin* m_rows;
    CEditSpin* m_columns;
    QCheckBox* m_rowsEven;
    QCheckBox* m_columnsEven;
    QRadioButton* m_top;
    QRadioButton* m_bottom;
    QRadioButton* m_left;
    QRadioButton* m_right;
};
