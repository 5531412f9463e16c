/*
 * Wraps the output order's thumbnail control in a dock pane that can be moved and floated but has
 * no close button.
 */
#include "corvane_frame/CSortThumbPane.h"

#include "corvane_frame/DialogControls.h"

CSortThumbPane::CSortThumbPane(QWidget* parent) : QDockWidget(QStringLiteral("出力順"), parent) {
    setObjectName(QStringLiteral("sortThumbnailPane"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_thumbs = NameControl(new CKTSortThumbWnd(this), 101);
    m_thumbs->SetThumbSize(QSize(100, 100));
    m_thumbs->setMinimumWidth(122 + 24);
    setWidget(m_thumbs);
}
