// The thumbnail control in which the user puts entries in order by dragging them. A drag
// starts once the pointer has moved more than 8 pixels from a press on a focused picture;
// the drop moves the selected entries to the marked gap and tells the owner the new order
// (ReflectOutputOrder, then contentsModified when a position changed).
//
// Presses select nothing here: a derived control supplies ButtonDown (calling the base
// thumbnail control's selection, typically) and so decides what may be dragged.
// Results are CRVSortThumbItem records; entries are CRVSortThumbData.
#pragma once

#include "brasken_export.h"

#include "brasken/CRVThumbnailCtrl.h"

class BRASKEN_EXPORT CRVSortThumbnailCtrl : public CRVThumbnailCtrl {
    Q_OBJECT
public:
    using CRVThumbnailCtrl::CRVThumbnailCtrl;

    // Called after a drop has put the list in its new order (also when nothing moved).
    virtual void ReflectOutputOrder();

signals:
    void outputOrderReflected();

protected:
    void ButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, int mayDrag) override;
    void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point) override;
    bool OnPostTNImage(CRVThumbItem& item) override;
    void OnDropInserted() override { ReflectOutputOrder(); }
    CRVThumbData* GetNewContents() override { return new CRVSortThumbData; }
};
