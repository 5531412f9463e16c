// Reads the operators of one content stream (or of one marked-content sequence of it) into the
// element list of a QXPDFEditContent: keeps the graphics state, text state, matrices, clipping
// path and save/restore structure as the stream runs and records one element for every painted
// path, text object, image, form, PostScript XObject, shading, marked-content point and container.
#pragma once

#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFOperators.h"
#include "QXPDFEditContentImpl.h"

namespace QXPDFEditNS {

class QXPDFEditGraphicStateImpl;
class QXPDFEditTextStateImpl;

class QXPDFEditText;
class QXPDFEditTextImpl;

class QXPDFEditContentParser {
public:
    // flags: -1 every operator; else bit 0 text, bit 1 images, bit 2 painted paths, bit 3 shadings.
    QXPDFEditContentParser(QXPDFEditContentImpl& content, unsigned flags);

    // True when the stream (for a container's content: the sequence up to its EMC) was consumed;
    // false when a callback asked to stop.
    bool run();

    // The operator mask for the parse flags.
    static uint32_t maskFor(unsigned flags);

private:
    using OpPtr = QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>;
    using ElementPtr = QXCommonNS::QXPtr<QXPDFEditElement>;
    enum class Step {
        Continue,
        Stop,
        EndOfSequence
    };

    Step dispatch(const OpPtr& op);

    // ---- graphics state, save levels and colour ---------------------------------------------------
    bool onGeneralState(const OpPtr& op);
    bool onSpecialState(const OpPtr& op);
    bool onColor(const OpPtr& op);
    void save();
    void restore();
    void restoreBookkeeping(bool savedDrawn);
    void concatenate(const OpPtr& op);
    QXPDFEditGraphicStateImpl& graphicState();
    QXPDFEditTextStateImpl& textState();

    // ---- the steps every recorded element goes through ---------------------------------------------
    // Clip, saves, matrices, graphics state, append and callback.
    bool record(const ElementPtr& element, QXPDFEditElementImpl* e);
    void attachMatrices(QXPDFEditElementImpl* e, bool clipPath);
    void attachGraphicState(QXPDFEditElementImpl* e);
    bool report(const ElementPtr& element);
    // A copy of the clip in force to extend, or a new clip started by the parse.
    QXCommonNS::QXPtr<QXPDFEditClip> extendedClip() const;
    void endOfStream();
    // Text that fills or strokes as it clips draws even when nothing is drawn under its clip, and
    // text that only clips is still text of the page. When the current clip ends carried by
    // nothing, its last text becomes an element, the members before it its clip. Members below
    // keptCount belong to the clip that stays; ownSaveLevel writes the text inside a q ... Q of
    // its own, where its clip ends at a Q.
    void keepUncarriedClipText(int keptCount, bool ownSaveLevel);

    // ---- text objects ------------------------------------------------------------------------------
    bool onTextObject(const OpPtr& op);
    bool onTextState(const OpPtr& op);
    bool onTextPosition(const OpPtr& op);
    bool onTextShow(const OpPtr& op);
    void startText(const OpPtr& op);
    bool canContinue(QXPDFEditTextImpl* last) const;
    void makeFontIfMissing();
    // Closes an open text element that has items: clip, callback, append. False: stop.
    bool closeText(bool attachClipTwice);
    bool endText();

    // ---- paths, clipping, XObjects, shading, inline images, marked content ------------------------
    bool onPathConstruction(const OpPtr& op);
    bool onPathPainting(const OpPtr& op);
    bool onClip(const OpPtr& op);
    bool onImage(const OpPtr& op);
    bool onForm(const OpPtr& op);
    bool onPostScript(const OpPtr& op);
    bool onShading(const OpPtr& op);
    bool onInlineImage(const OpPtr& op);
    Step onMarkedContent(const OpPtr& op);
    bool beginContainer(const OpPtr& op);
    bool markPoint(const OpPtr& op);

    QXPDFEditContentImpl& c; // the content this loop fills
    QXPDFEditContentImpl& r; // the root of the parse
    QXPDFEditParseState& ps; // kept in the root
    unsigned flags;
    QXPDFNS::QXPDFContent* in;
};

} // namespace QXPDFEditNS
