// One text object (BT ... ET): its shown strings as text items, marked-content begin and end
// marks between items, and an index from operator numbers to items. Written back as the first
// item's graphics state, BT, the first item's text state, then item after item with only the
// state differences each needs and the marks between them, then ET.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"

namespace QXPDFEditNS {

class QXPDFEditTextImpl;

class QUILLET_EXPORT QXPDFEditText : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditText, QXPDFEditElement, 0x29D0B940)
public:
    QXPDFEditText();
    ~QXPDFEditText() override = default;

    PDFEditObjectType getType() const override { return Text; }

    int getItemCount() const;
    // Null when out of range; brings the item's index up to date.
    QXCommonNS::QXPtr<QXPDFEditTextItem> getItem(int index) const;
    // The item's own text state (shared); null when out of range.
    QXCommonNS::QXPtr<QXPDFEditTextState> getTextState(int index) const;

    // Appends an item. A new item whose font cannot show all its text is cut into runs, each
    // with a font that can (made in `document` when given); a new item just right of the last
    // one on its baseline may join it as one more string of a TJ array.
    void appendItem(QXCommonNS::QXPtr<QXPDFEditTextItem> item, QXPDFNS::QXPDF* document);
    // 0 <= index <= count; false otherwise.
    bool insertItem(int index, QXCommonNS::QXPtr<QXPDFEditTextItem> item, QXPDFNS::QXPDF* document);
    // count -1: up to the end. False when refused.
    bool removeItems(int start, int count);

    // Marks between items: a mark at index i is written before item i, at the item count after
    // the last item; index -1 means after the last item. At most one mark of each kind per
    // index (a second one is dropped, the call still succeeds).
    bool insertBeginContainer(int index, const QXCommonNS::QXName& tag);
    bool insertBeginContainer(int index, const QXCommonNS::QXName& tag,
                              QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    bool insertBeginContainer(int index, const QXPDFNS::QXPDFName& tag,
                              QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    bool insertEndContainer(int index);
    bool appendEndContainer();

    // Sets every item's index to its position.
    void renumberingIndex();
    // Items by the number of the operator that showed them (strings of one TJ share one number).
    QXCommonNS::QXPtr<QXPDFEditTextItem> getItemFromOpeNo(int opeNo) const;
    QXCommonNS::QXPtr<QXPDFEditTextItem> getItemFromOpeNo(int opeNo, int& index) const;
    int getItemCountFromOpeNo(int opeNo) const;
    QXCommonNS::QXPtr<QXPDFEditTextItem> getItemFromOpeNoPos(int opeNo, int pos) const;
    QXCommonNS::QXPtr<QXPDFEditTextItem> getItemFromOpeNoPos(int opeNo, int pos, int& index) const;

    QXPDFEditTextImpl* getTextImpl() const;
};

} // namespace QXPDFEditNS
