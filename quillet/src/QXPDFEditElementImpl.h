// The hidden implementation of QXPDFEditElement: the data every element shares and the
// operations each kind of element overrides. Element implementations of the other classes
// derive from it and override the virtual operations below (in this order: they replace the
// numbered slots of the element base).
#pragma once

#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXQuadPoint.h"
#include "QXPDFEditObjectImpl.h"

namespace QXPDFEditNS {

class QXPDFEditClip;
class QXPDFEditClipImpl;
class QXPDFEditGraphicState;
class QXPDFEditContentImpl;

using QXPDFEditCmPtr = QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorConcatenateMatrix>;

class QXPDFEditElementImpl : public QXPDFEditObjectImpl {
public:
    QXPDFEditElementImpl();
    ~QXPDFEditElementImpl() override;

    // ---- virtual operations (the element kinds override some of them) -----------------------
    // writeOperators (from QXPDFEditObjectImpl): the element's own operators; base: nothing.
    virtual PDFEditObjectType getType() const = 0;
    // A deep copy of the state becomes the inherited state (created when absent); null: nothing.
    virtual void setInheritedGraphicState(const QXCommonNS::QXPtr<QXPDFEditGraphicState>& state);
    // The same for the element's own state.
    virtual void setGraphicState(const QXCommonNS::QXPtr<QXPDFEditGraphicState>& state);
    // Gives the state what the element's painting needs (a path: default colours); base: nothing.
    virtual void completeGraphicState() {}
    // Called when the element is taken into a content (a text with ExtGStates opens a q level).
    virtual void reserveStateLevel() {}
    // The cm in force from enclosing save levels.
    virtual void setOuterMatrix(const QXPDFEditCmPtr& cm);
    // The cm of the element's own save level and the number of the cm operator that gave it.
    virtual void setInnerMatrix(const QXPDFEditCmPtr& cm, int cmOpeNo);
    // innerCm x outerCm (x the clip elements' matrices, last to first, with withClip).
    virtual QXCommonNS::QXTransMatrix getMatrix(bool withClip) const;
    virtual void setMatrix(const QXCommonNS::QXTransMatrix& m, bool withClip);
    // getMatrix(true) x the content-to-page matrix of the content that holds the element.
    virtual QXCommonNS::QXTransMatrix getPageMatrix() const;
    virtual void setPageMatrix(const QXCommonNS::QXTransMatrix& m);
    // Replaces the clip by a copy of the given one (null: nothing).
    virtual void setClip(const QXCommonNS::QXPtr<QXPDFEditClip>& clip);
    // The parser's way to give the element the clip in force (null: nothing).
    virtual void attachParsedClip(const QXCommonNS::QXPtr<QXPDFEditClip>& clip);
    // Writes the element after its prologue; previous is the element written just before it in
    // stream order (may be null). Base: writeOperators.
    virtual void writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous);
    // Box and quadrilateral in content space (base: the caches) and in page space.
    virtual QXPDFNS::QXPDFRect getBBox();
    virtual QXQuadPoint getQuadPoint();
    virtual QXPDFNS::QXPDFRect getPageBBox();
    virtual QXQuadPoint getPageQuadPoint();
    // Base: null.
    virtual QXCommonNS::QXPtr<QXPDFEditElement> copy(unsigned flags, bool inPage);
    // For elements that own a content (forms, containers): the matrix from that content to the
    // page. Base: identity.
    virtual QXCommonNS::QXTransMatrix getContentMatrix() const;

    // ---- shared operations ---------------------------------------------------------------------
    // The public getGraphicState: the merged state, which then replaces the own state.
    QXCommonNS::QXPtr<QXPDFEditGraphicState> getGraphicState();
    // The merge of the inherited and own states without replacing anything (may be null).
    QXCommonNS::QXPtr<QXPDFEditGraphicState> mergedGraphicState() const;
    // The matrix from the content that holds the element to the page (identity outside forms).
    QXCommonNS::QXTransMatrix contentToPageMatrix() const;
    // For paths, images, forms and shadings: the cached box, computed from getQuadPoint().
    QXPDFNS::QXPDFRect bboxFromQuad();
    // Drops the cached box and quadrilateral.
    void resetGeometryCache();
    // The matrices of the clip's elements (with their own clips), last to first; identity
    // without a clip.
    QXCommonNS::QXTransMatrix clipMatrix() const;
    // getMatrix and clipMatrix for an element reached through `depth` clips: clips of clips are
    // followed to a bounded depth, counted by the walk itself.
    QXCommonNS::QXTransMatrix matrixAt(bool withClip, int depth) const;
    QXCommonNS::QXTransMatrix clipMatrixAt(int depth) const;

    // Writes "q" and counts it in ownerContent's written saves.
    void writeSave(QXPDFEditContentImpl* ctx);
    // The part of the stream before the element: q, state and cm operators.
    void writePrologue(QXPDFEditContentImpl* ctx);
    // The same for an element of a clip that is being written.
    void writeClipPrologue(QXPDFEditContentImpl* ctx, bool writeInnerCm);

    QXPDFEditElement* getFacade() const { return elementFacade; }
    QXCommonNS::QXPtr<QXPDFEditElement> self() const { return QXCommonNS::QXPtr<QXPDFEditElement>(getFacade()); }
    QXPDFEditClipImpl* getClipImpl() const;
    bool isText() const { return getType() == QXPDFEditObject::Text; }

    // ---- data ----------------------------------------------------------------------------------
    bool parsed = false;                                     // made by the parser from operators
    int indexAtContent = -1;                                 // index in the content that holds it
    bool isClipPath = false;                                 // used as a clipping element of other elements
    unsigned referenceCount = 0;                             // elements that took, while parsing, a clip holding this one
    int qParsed = 0;                                         // q operators directly before the element in the stream
    int qBefore = 0;                                         // q operators the prologue writes (at most two)
    int qAfter = 0;                                          // Q operators owed after the element
    int qAbsorbed = 0;                                       // stream Q already accounted for by restores it writes
    int qUnwritten = 0;                                      // q beyond the two written (their Q are dropped)
    int qSettled = 0;                                        // unwritten q whose Q has been met
    QXCommonNS::QXPtr<QXPDFEditGraphicState> inheritedState; // written before the own state
    QXCommonNS::QXPtr<QXPDFEditGraphicState> ownState;
    QXPDFEditCmPtr outerCm;                       // cm in force from enclosing levels
    bool outerCmSet = false;                      // outerCm present and not the identity
    QXPDFEditCmPtr innerCm;                       // cm of the element's own level
    bool innerCmSet = false;                      // innerCm present and not the identity
    QXCommonNS::QXPtr<QXPDFEditClip> clip;        // private copy
    bool clipFromParse = false;                   // the clip was attached by the parser
    QXPDFEditContentImpl* ownerContent = nullptr; // not owned
    QXPDFEditClipImpl* writingClip = nullptr;     // not owned: the clip being written
    bool written = false;                         // a clipping element written in the current serialisation
    QXPDFNS::QXPDFRect bbox;                      // all zero: not computed
    QXQuadPoint quad;                             // all zero: not computed
    int innerCmOpeNo = -1;                        // number of the cm that gave innerCm
};

} // namespace QXPDFEditNS
