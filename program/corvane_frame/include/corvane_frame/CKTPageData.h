// Page thumbnails: the entry of one page (its index, the page's own rotation and the user's,
// and the mark box the page-choosing dialogs draw), the control that shows them, and the size a
// page's thumbnail takes.
#pragma once

#include "corvane_frame_export.h"

#include <memory>
#include <vector>

#include <QList>
#include <QSize>
#include <QSizeF>

#include "brasken/CRVThumbData.h"
#include "brasken/CRVThumbnailCtrl.h"

class CORVANE_FRAME_EXPORT CKTPageData : public CRVThumbData {
public:
    CKTPageData() = default;
    CKTPageData(const CKTPageData& other) = default;
    using CRVThumbData::operator=;

    void CopyContents(const CRVThumbData* source) override;
    // The picture (a "準備中" sheet until it arrives, a "描画できません" one when it could not be
    // drawn), then the mark box at its top-left corner when marks are drawn.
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

// One page as its thumbnail shows it: the size of the unrotated picture in screen pixels and
// the rotations it is shown turned by.
struct CORVANE_FRAME_EXPORT CPageThumbInfo {
    QSize imageSize;
    int orgRotate = 0; // degrees
    int rotate = 0;    // degrees
};

// The size of a page's thumbnail fitted into box: pageSize in points as stored, unrotated (the
// picture is drawn unrotated and turned by the shown rotation when painted, so a page turned
// by its own rotation takes the turned box), at the screen's dpi. A page of no width counts as
// a letter-sized page; a page too small to give one pixel gets at least one.
CORVANE_FRAME_EXPORT QSize PageThumbSize(QSizeF pageSize, int dpiX, int dpiY, QSize box = QSize(100, 100));

// Makes one entry per page, page index i at position i, into entries (which own them) and
// list (which shows them); both are emptied first.
CORVANE_FRAME_EXPORT void MakePageEntries(const QList<CPageThumbInfo>& pages, std::vector<std::unique_ptr<CKTPageData>>& entries,
                                          CKTPageDataLst& list);

// The sheet's text where a thumbnail's picture could not be drawn.
inline constexpr const char* kThumbNotDrawn = "描画できません";

// The sheet drawn in a picture's place until it arrives: text centred in colour on the window
// colour, framed, in the entry's shown size at at + (1, 1).
CORVANE_FRAME_EXPORT void DrawThumbPlaceholder(QPainter& painter, const CRVThumbData& entry, QPoint at, const QString& text,
                                               const QColor& color);

// The page thumbnail control. With marks drawn (the page-choosing dialogs) the focused page
// stays the dialog's own; otherwise a newly focused page is announced to the window.
class CORVANE_FRAME_EXPORT CKTPageThumbWnd : public CRVThumbnailCtrl {
    Q_OBJECT
public:
    using CRVThumbnailCtrl::CRVThumbnailCtrl;
    bool IsDrawingMarks() const { return m_drawMarks; }
    // Announces the focused page again (its picture turned, say).
    void AnnouncePointed();

signals:
    void pageSelected(int pageIndex);

protected:
    void ChangeSelThumb(CRVThumbData* entry) override;
};
