// The area-thumbnail control of manual output order: selecting thumbnails marks their areas
// in the page view, dropping dragged thumbnails hands the new order to the view, and the
// context menu of a selected thumbnail deletes the selected areas.
#pragma once

#include "corvane_frame_export.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

#include "brasken/CRVSortThumbnailCtrl.h"
#include "corvane_frame/CKTSortData.h"

class CORVANE_FRAME_EXPORT CKTSortThumbWnd : public CRVSortThumbnailCtrl {
    Q_OBJECT
public:
    enum : int {
        ID_THUMB_DELETE = 34097
    };

    explicit CKTSortThumbWnd(QWidget* parent = nullptr);

    // The view the records go to; null sends nothing.
    void SetTarget(CSortThumbTarget* target) { m_target = target; }
    CSortThumbTarget* GetTarget() const { return m_target; }
    // The work of each entry of the list, looked up by the entry's request number when the
    // control asks for its picture; replaces the earlier ones.
    void SetWorkItems(const QHash<uint64_t, CKTSrcSortThumbItem>& items) { m_items = items; }

    // The records of the list as it stands.
    QList<CSortMarkRecord> MakeMarkRecords() const;
    QList<CSortOrderRecord> MakeOrderRecords() const;

    void ReflectOutputOrder() override;

    // The context menu open now, if any (for the pane's owner and tests).
    QMenu* GetContextMenu() const { return m_menu; }

protected:
    void ButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, int mayDrag) override;
    void ChangeSelThumb(CRVThumbData* entry) override;
    bool MakeRequest(const CRVThumbData& entry, int index, CRVThumbRequest& request) const override;

private:
    void openMenu(QPoint point);

    CSortThumbTarget* m_target = nullptr;
    QHash<uint64_t, CKTSrcSortThumbItem> m_items;
    bool m_inButtonDown = false;
    QPointer<QMenu> m_menu;
};
