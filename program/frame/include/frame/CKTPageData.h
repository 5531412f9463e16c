// Page thumbnails: the entry of one page (its index, the page's own rotation and the user's,
// and the mark box the page-choosing dialogs draw), the control that shows them, and the size a
// page's thumbnail takes.
#pragma once

#include <QSize>
#include <QSizeF>

#include "brasken/CRVThumbData.h"
#include "brasken/CRVThumbnailCtrl.h"

class CKTPageData : public CRVThumbData {
public:
    CKTPageData() = default;
    CKTPageData(const CKTPageData& other) = default;
    using CRVThumbData::operator=;

    void CopyContents(const CRVThumbData* source) override;
    // The picture, then the mark box at its top-left corner when marks are drawn.
    void Draw(QPainter& painter, QPoint at, bool marks) const override;

    // The page's own rotation (degrees); the shown rotation becomes it.
    void SetOrgRotate(int degrees);
    // The user's rotation (degrees); the shown rotation becomes own + user. Set after the own one.
    void SetRotate(int degrees);
    int GetOrgRotate() const { return m_orgRotate; }
    int GetUserRotate() const { return m_rotate; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    int GetPageIndex() const { return m_pageIndex; }

private:
    int m_pageIndex = 0;
    int m_rotate = 0;
    int m_orgRotate = 0;
};

// Position i holds page index i; the list does not own its entries.
using CKTPageDataLst = CRVThumbDataLst;

// One page as its thumbnail shows it: the picture's size in screen pixels and the rotations.
struct CPageThumbInfo {
    QSize imageSize;
    int orgRotate = 0; // degrees
    int rotate = 0;    // degrees
};

// The size of a page's thumbnail fitted into box: pageSize in points as stored (before the
// page's own rotation, which turns it when it is not a multiple of 180), at the screen's dpi.
// A page of no width counts as a letter-sized page; a page too small to give one pixel gets at
// least one.
QSize PageThumbSize(QSizeF pageSize, int ownRotation, int dpiX, int dpiY, QSize box = QSize(100, 100));

// The page thumbnail control. With marks drawn (the page-choosing dialogs) the focused page
// stays the dialog's own; otherwise a newly focused page is announced to the window.
class CKTPageThumbWnd : public CRVThumbnailCtrl {
    Q_OBJECT
public:
    using CRVThumbnailCtrl::CRVThumbnailCtrl;
    bool IsDrawingMarks() const { return m_drawMarks; }

signals:
    void pageSelected(int pageIndex);

protected:
    void ChangeSelThumb(CRVThumbData* entry) override;
};
