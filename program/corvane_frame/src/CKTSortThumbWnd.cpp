/*
 * Connects the sortable thumbnail control with a target that shows marks and applies the order.
 * Presses and selection changes send it mark records built from the list, and a new output order
 * sends it order records. Without a target the thumbnails still work and those notices are
 * skipped.
 */
#include "corvane_frame/CKTSortThumbWnd.h"

#include <QAction>
#include <QMenu>

namespace {

Tallowin::GleanerRect areaRect(const CRVSortThumbData& entry) { return Tallowin::GleanerRect::fromQRect(entry.rcRect); }

} // namespace

CKTSortThumbWnd::CKTSortThumbWnd(QWidget* parent) : CRVSortThumbnailCtrl(parent) {}

QList<CSortMarkRecord> CKTSortThumbWnd::MakeMarkRecords() const {
    QList<CSortMarkRecord> records;
    if (!m_list) return records;
    for (const CRVThumbData* e : *m_list) {
        const auto* entry = dynamic_cast<const CRVSortThumbData*>(e);
        if (!entry) continue;
        records.append({areaRect(*entry), entry->nValue, entry->IsSelected()});
    }
    return records;
}

// The position is the index in the full list, so an entry of another type leaves a gap in the
// numbers and does not shift those after it.
QList<CSortOrderRecord> CKTSortThumbWnd::MakeOrderRecords() const {
    QList<CSortOrderRecord> records;
    if (!m_list) return records;
    for (int p = 0; p < m_list->size(); ++p) {
        const auto* entry = dynamic_cast<const CRVSortThumbData*>(m_list->at(p));
        if (!entry) continue;
        records.append({p, entry->nValue, areaRect(*entry)});
    }
    return records;
}

// The target receives the new order before the base class does its part.
void CKTSortThumbWnd::ReflectOutputOrder() {
    if (m_target) m_target->ApplySortOrder(MakeOrderRecords());
    CRVSortThumbnailCtrl::ReflectOutputOrder();
}

void CKTSortThumbWnd::ButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, int mayDrag) {
    if (!m_setup || !m_list) return;
    uint32_t code = 0;
    // Looked up before the base handles the press; afterwards the pointer is tested but not
    // followed.
    CRVThumbData* hit = SearchThumbByAp(point, &code, 0);
    if (!mayDrag) {
        // The right button: the selection stays; a selected thumbnail offers its menu.
        if (hit && code == HitPicture && hit->IsSelected()) openMenu(point);
        return;
    }
    // The base may change the selection during the press. The flag keeps ChangeSelThumb from
    // sending marks for a state that is not final; they are sent once below.
    m_inButtonDown = true;
    CRVThumbnailCtrl::ButtonDown(modifiers, point, mayDrag);
    m_inButtonDown = false;
    if (!hit || !m_target) return;
    // The marks follow the selection; once nothing is selected they go.
    if (GetSelectedThumb(CRVThumbData::SEL_SELECTED))
        m_target->MarkSortSelection(MakeMarkRecords());
    else
        m_target->ResetSortMarks();
}

void CKTSortThumbWnd::ChangeSelThumb(CRVThumbData* entry) {
    CRVSortThumbnailCtrl::ChangeSelThumb(entry);
    // A press rebuilds the marks itself once the selection is settled.
    if (!m_inButtonDown && m_target) m_target->MarkSortSelection(MakeMarkRecords());
}

// The base fills the request first, so that the item's page, size and rotation replace its values.
// The whole item travels in data, where CKTMakeSortThumbThread::MakeResult reads it. An entry with
// no known item makes no request.
bool CKTSortThumbWnd::MakeRequest(const CRVThumbData& entry, int index, CRVThumbRequest& request) const {
    const auto it = m_items.constFind(entry.GetRequestNo());
    if (it == m_items.constEnd() || !CRVSortThumbnailCtrl::MakeRequest(entry, index, request)) return false;
    request.page = it->pageNo;
    request.size = it->thumbSize;
    request.rotation = it->rotation;
    request.data = QVariant::fromValue(*it);
    return true;
}

void CKTSortThumbWnd::openMenu(QPoint point) {
    if (m_menu) m_menu->close();
    m_menu = new QMenu(QStringLiteral("サムネイル"), this);
    // popup() returns at once, so the menu has to delete itself when it closes. The target is
    // tested when the action is chosen.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = m_menu->addAction(QStringLiteral("削除"));
    remove->setData(int(ID_THUMB_DELETE));
    connect(remove, &QAction::triggered, this, [this] {
        if (m_target) m_target->DeleteSortSelection();
    });
    m_menu->popup(mapToGlobal(point));
}
