/*
 * Fills a dock pane with one page thumbnail control; the pane can be moved and floated but not
 * closed, because the closable feature is left out.
 */
#include "corvane_frame/CPageThumbPane.h"

#include "corvane_res/StringTable.h"
#include "corvane_frame/DialogControls.h"

CPageThumbPane::CPageThumbPane(QWidget* parent)
    : QDockWidget(CorvaneRes::LoadResString(CorvaneRes::IDS_THUMBNAIL_PANE), parent) {
    // QMainWindow's saveState and restoreState find a dock by this name.
    setObjectName(QStringLiteral("pageThumbnailPane"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_thumbs = NameControl(new CKTPageThumbWnd(this), 101);
    m_thumbs->SetThumbSize(QSize(100, 100));
    // One column with its scroll bar at the least.
    m_thumbs->setMinimumWidth(122 + 24);
    setWidget(m_thumbs);
}
