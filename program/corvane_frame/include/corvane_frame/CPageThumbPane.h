// The docking pane of the main window that shows a thumbnail of every page; choosing one
// shows that page (pageSelected of its control).
#pragma once

#include "corvane_frame_export.h"

#include <QDockWidget>

#include "corvane_frame/CKTPageData.h"

class CORVANE_FRAME_EXPORT CPageThumbPane : public QDockWidget {
    Q_OBJECT
public:
    enum : int {
        ID_PANE = 1066
    };

    explicit CPageThumbPane(QWidget* parent = nullptr);
    CKTPageThumbWnd* GetPageThumbWnd() const { return m_thumbs; }

private:
    CKTPageThumbWnd* m_thumbs;
};
