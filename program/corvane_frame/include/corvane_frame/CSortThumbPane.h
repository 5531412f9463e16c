// The docking pane of manual output order: a thumbnail of every text and image area of the
// current page in output order, to be reordered by dragging. Shown only while that mode is on.
#pragma once

#include "corvane_frame_export.h"

#include <QDockWidget>

#include "corvane_frame/CKTSortThumbWnd.h"

class CORVANE_FRAME_EXPORT CSortThumbPane : public QDockWidget {
    Q_OBJECT
public:
    enum : int {
        ID_PANE = 34089
    };

    explicit CSortThumbPane(QWidget* parent = nullptr);
    CKTSortThumbWnd* GetSortThumbWnd() const { return m_thumbs; }

private:
    CKTSortThumbWnd* m_thumbs;
};
