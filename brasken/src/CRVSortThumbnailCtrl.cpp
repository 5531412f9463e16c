/*
 * Turns mouse moves into a drag that shows its drop target, and copies an arriving item's texts
 * and values into its list entry before the base class takes the item.
 */
#include "brasken/CRVSortThumbnailCtrl.h"

#include <algorithm>
#include <cstdlib>

void CRVSortThumbnailCtrl::ReflectOutputOrder() { emit outputOrderReflected(); }

void CRVSortThumbnailCtrl::ButtonDown(Qt::KeyboardModifiers, QPoint, int) {}

void CRVSortThumbnailCtrl::OnMouseMove(Qt::KeyboardModifiers, QPoint point) {
    m_lastPoint = point;
    if (m_dragArmed) {
        const int moved = std::max(std::abs(point.x() - m_pressPoint.x()), std::abs(point.y() - m_pressPoint.y()));
        // The larger axis distance counts: moving by (8, 8) leaves the drag armed, (9, 0) starts
        // it.
        if (moved > 8) {
            m_dragArmed = false;
            m_dragging = true;
        }
    }
    if (m_dragging) IndicateDropTarget(point);
}

bool CRVSortThumbnailCtrl::OnPostTNImage(CRVThumbItem& item) {
    // Texts first, so that the picture's repaint shows them.
    auto* sortItem = dynamic_cast<CRVSortThumbItem*>(&item);
    // An item of another type gets -1, so only the base class handles it.
    const int i = sortItem ? FindByRequestNo(item.requestNo) : -1;
    if (auto* entry = i >= 0 ? dynamic_cast<CRVSortThumbData*>(GetThumbDataLst()->at(i)) : nullptr) {
        entry->strText = sortItem->strText;
        entry->nTextFlag = sortItem->nTextFlag;
        entry->rcRect = sortItem->rcRect;
        entry->nValue = sortItem->nValue;
    }
    return CRVThumbnailCtrl::OnPostTNImage(item);
}
