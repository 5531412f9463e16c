// The hidden implementations of the marked-content container and point.
#pragma once

#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditMCPlace.h"
#include "QXPDFEditElementImpl.h"
#include "QXPDFEditMarkData.h"

namespace QXPDFEditNS {

class QXPDFEditMCPlaceImpl : public QXPDFEditElementImpl {
public:
    // MP or DP.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::MCPlace; }
    QXCommonNS::QXTransMatrix getPageMatrix() const override;
    QXPDFNS::QXPDFRect getBBox() override { return {}; }
    QXQuadPoint getQuadPoint() override { return {}; }
    QXPDFNS::QXPDFRect getPageBBox() override { return {}; }
    QXQuadPoint getPageQuadPoint() override { return {}; }
    QXCommonNS::QXTransMatrix getContentMatrix() const override;

    QXPDFEditMarkData mark;
};

class QXPDFEditMCContainerImpl : public QXPDFEditElementImpl {
public:
    ~QXPDFEditMCContainerImpl() override;

    PDFEditObjectType getType() const override { return QXPDFEditObject::MCContainer; }
    // BT, the begin mark, q and pending Q, the nested content, EMC, ET (as flagged).
    void writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous) override;
    // The union of the nested elements' boxes, cached.
    QXPDFNS::QXPDFRect getBBox() override;
    QXQuadPoint getQuadPoint() override { return {}; }
    QXQuadPoint getPageQuadPoint() override { return {}; }
    // The nested content lies in the container's own space.
    QXCommonNS::QXTransMatrix getContentMatrix() const override;

    // Makes the content the nested content of this container.
    void setContent(const QXCommonNS::QXPtr<QXPDFEditContent>& nested);

    QXPDFEditMarkData mark;
    QXCommonNS::QXPtr<QXPDFEditContent> content; // the nested content
    int parserValue = 0;                         // the parser's pending saves when the container opened
    bool writeSave = false;                      // write "q" saveCount times after the begin mark
    int saveCount = 0;
    bool writeRestore = false; // write pending "Q" (at most as many as are open)
    int restoreCount = 0;
    bool clipText = false;  // made of clipping text (parser)
    bool outputMark = true; // write the begin and end marks
    bool btBefore = false;  // write "BT" before everything
    bool etAfter = false;   // write "ET" after everything
};

inline QXPDFEditMCContainerImpl* implOf(const QXPDFEditMCContainer* c) { return c ? c->getContainerImpl() : nullptr; }
inline QXPDFEditMCPlaceImpl* implOf(const QXPDFEditMCPlace* p) { return p ? p->getPlaceImpl() : nullptr; }

} // namespace QXPDFEditNS
