// The hidden implementation of QXPDFEditText: the items, the marks between them, the index by
// operator number, the writer of the text object, and the reshaping of the item list (font runs,
// joining into TJ arrays, separating them, splitting an item, refreshing glyph positions).
#pragma once

#include <map>
#include <set>
#include <vector>

#include "qxpdf/QXPDF.h"
#include "quillet/QXPDFEditBeginContainer.h"
#include "quillet/QXPDFEditEndContainer.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditTextItemImpl;

class QXPDFEditTextImpl : public QXPDFEditElementImpl {
public:
    ~QXPDFEditTextImpl() override;

    // ---- element operations ----------------------------------------------------------------------
    PDFEditObjectType getType() const override { return QXPDFEditObject::Text; }
    // Items carry their own graphics states.
    void setGraphicState(const QXCommonNS::QXPtr<QXPDFEditGraphicState>& state) override {}
    // An item with an ExtGState puts the text inside a q ... Q of its own.
    void reserveStateLevel() override;
    // Kept without the flags that have the matrices written: items are placed by their Tm.
    void setOuterMatrix(const QXPDFEditCmPtr& cm) override;
    void setInnerMatrix(const QXPDFEditCmPtr& cm, int cmOpeNo) override;
    // Continued elements do not count a second use of the clip's paths.
    void attachParsedClip(const QXCommonNS::QXPtr<QXPDFEditClip>& clip) override;
    // The whole text object.
    void writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous) override;
    // The union of the items' boxes, cached.
    QXPDFNS::QXPDFRect getBBox() override;
    QXPDFNS::QXPDFRect getPageBBox() override;
    QXCommonNS::QXPtr<QXPDFEditElement> copy(unsigned flags, bool inPage) override;

    // ---- items -----------------------------------------------------------------------------------
    int itemCount() const { return static_cast<int>(items.size()); }
    QXPDFEditTextItemImpl* itemImpl(int index) const;
    // The position of an item in the list; -1 when it is not there.
    int indexOf(const QXPDFEditTextItemImpl* item) const;
    // fromParser: the parser's append (no propagation); fontCheck: cut text the font cannot show
    // into font runs; document: where run fonts are made (may be null).
    void appendTextItem(QXCommonNS::QXPtr<QXPDFEditTextItem> item, bool fromParser, bool fontCheck,
                        QXPDFNS::QXPDF* document);
    bool insertTextItem(int index, QXCommonNS::QXPtr<QXPDFEditTextItem> item, bool fontCheck,
                        QXPDFNS::QXPDF* document);
    bool removeItems(int start, int count);
    bool insertMark(int index, QXCommonNS::QXPtr<QXPDFEditElement> mark);
    void renumberingIndex();
    // The graphics-state bits to write between two items.
    unsigned diffItemGraphicStates(QXPDFEditTextItemImpl* previous, QXPDFEditTextItemImpl* item) const;
    // The matrix from the element's content to the page (identity outside form XObjects).
    QXCommonNS::QXTransMatrix formMatrix() const;

    // ---- reshaping -------------------------------------------------------------------------------
    // Separates the strings of the TJ array of item i into Tj items placed by their own Tm;
    // returns the index of the last item converted (i when none was).
    int detachTextArray(int index);
    // Cuts item i before character n.
    bool splitItem(int index, int n);
    // Recomputes glyph records and drops cached geometry from item i on.
    void refreshGlyphPositions(int index);
    static QXCommonNS::QXPtr<QXPDFEditFont> createRunFont(const icu::UnicodeString& runFontName,
                                                          QXPDFEditFont* baseFont, float size, int weight, bool italic,
                                                          QXPDFNS::QXPDF* document);

    // ---- data ------------------------------------------------------------------------------------
    bool writeBT = true;
    bool writeET = true;
    bool continued = false;    // reopened by the parser for a later part of the same text object
    bool ownSaveLevel = false; // clipping text kept as a drawn element inside a q ... Q of its own
    std::vector<QXCommonNS::QXPtr<QXPDFEditTextItem>> items;
    int refreshEnd = -1;                                 // end of glyph refreshing; -1: the item count
    QXCommonNS::QXPtr<QXPDFEditTextState> loneTextState; // written when there are no items
    std::map<int, QXCommonNS::QXPtr<QXPDFEditBeginContainer>> beginMarks;
    std::map<int, QXCommonNS::QXPtr<QXPDFEditEndContainer>> endMarks;
    std::multimap<int, QXCommonNS::QXPtr<QXPDFEditTextItem>> opeNoIndex;
    // Clones of items: they measure against this element without being in its list, and forget
    // it when it goes.
    std::set<QXPDFEditTextItemImpl*> clones;

private:
    // Appends or inserts (at index, index + 1, ...) the runs of an item whose font cannot show its
    // text; false when the font shows everything (the item goes on as usual).
    bool addFontRuns(const QXCommonNS::QXPtr<QXPDFEditTextItem>& item, int index, bool fromParser,
                     QXPDFNS::QXPDF* document);
    // Joins a new item to the last one as one more string of a TJ array.
    bool joinIntoArray(QXPDFEditTextItemImpl* last, QXPDFEditTextItemImpl* item);
    // The items [first, end) that stand for the strings of one TJ array shown by several items.
    int arrayEnd(int first) const;
    // Cuts a TJ item's own array before byte `offset`: the item keeps the strings before it and
    // the returned operator shows the rest (placed by its own Tm).
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShowText> cutArray(QXPDFEditTextItemImpl* item, size_t offset);
    // The item's owner becomes this element (leaving the clones of its former owner).
    void adopt(QXPDFEditTextItemImpl* item);
    void indexItem(const QXCommonNS::QXPtr<QXPDFEditTextItem>& item);
    void unindexItem(const QXCommonNS::QXPtr<QXPDFEditTextItem>& item);
    void writeMarks(QXPDFEditContentImpl* ctx, int key);
};

inline QXPDFEditTextImpl* implOf(const QXPDFEditText* t) { return t ? t->getTextImpl() : nullptr; }

} // namespace QXPDFEditNS
