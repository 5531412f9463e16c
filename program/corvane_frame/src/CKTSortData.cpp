/*
 * Data and drawing for the thumbnails of sortable areas, where an area shows its picture, its text
 * or a placeholder.
 */
#include "corvane_frame/CKTSortData.h"

#include <QPainter>

#include "corvane_frame/CKTPageData.h"

namespace {
int normalDegrees(int degrees) { return ((degrees % 360) + 360) % 360; }
} // namespace

// The two casts are separate because a plain CRVSortThumbData can supply the area's text and
// position but has no page index or angles to copy.
void CKTSortData::CopyContents(const CRVThumbData* source) {
    CRVThumbData::CopyContents(source);
    if (const auto* sort = dynamic_cast<const CRVSortThumbData*>(source)) {
        strText = sort->strText;
        nTextFlag = sort->nTextFlag;
        rcRect = sort->rcRect;
        nValue = sort->nValue;
    }
    if (const auto* area = dynamic_cast<const CKTSortData*>(source)) {
        m_pageIndex = area->m_pageIndex;
        m_rotate = area->m_rotate;
        m_orgRotate = area->m_orgRotate;
    }
}

// Text areas show their text even if a bitmap is present. The marks flag reaches the base drawing
// alone; placeholders get no mark box.
void CKTSortData::Draw(QPainter& painter, QPoint at, bool marks) const {
    if (HasBitmap() && nTextFlag == 0) {
        CRVThumbData::Draw(painter, at, marks);
    } else if (nTextFlag == 1) {
        DrawThumbPlaceholder(painter, *this, at, strText, QColor(0, 0, 0));
    } else if (IsNotDrawn()) {
        DrawThumbPlaceholder(painter, *this, at, QString::fromUtf8(kThumbNotDrawn), QColor(96, 96, 96));
    } else {
        DrawThumbPlaceholder(painter, *this, at, QStringLiteral("準備中"), QColor(255, 0, 0));
    }
}

// Call SetRotate afterwards, since this shows the page's own angle without the added one.
void CKTSortData::SetOrgRotate(int degrees) {
    m_orgRotate = normalDegrees(degrees);
    SetRotation(m_orgRotate);
}

void CKTSortData::SetRotate(int degrees) {
    m_rotate = normalDegrees(degrees);
    SetRotation((m_orgRotate + m_rotate) % 360);
}
