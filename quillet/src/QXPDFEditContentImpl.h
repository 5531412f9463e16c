// The hidden implementation of QXPDFEditContent: the element list, the lookups by operator
// number, the editing operations with their save/restore and state bookkeeping, the parse state
// (filled by QXPDFEditContentParser) and the writer state (used by QXPDFEditContentWriter).
#pragma once

#include <map>
#include <vector>

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditContent.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditPageImpl;
class QXPDFEditFormImpl;
class QXPDFEditMCContainer;
class QXPDFEditFont;
class QXPDFEditText;
class QXPDFEditTextState;
class QXPDFEditPath;
class QXPDFEditImage;

class QXPDFEditContentAttrsImpl {
public:
    virtual ~QXPDFEditContentAttrsImpl() = default;
    QXCommonNS::QXTransMatrix matrix;
    QXPDFNS::QXPDFRect bbox;
};

// Marked-content sequences nest at most this deep while parsing; the marks of deeper sequences
// are dropped (their contents stay in the deepest container), so every walk over nested
// contents is bounded.
constexpr int QXPDFEDIT_MAX_MARK_DEPTH = 64;

// The parse state that one parse of a page or form keeps in its root content.
struct QXPDFEditParseState {
    // Values pushed by q and popped by Q, in one record per level.
    struct SaveLevel {
        bool drawnSinceSave = false;
        int openSaveCount = 0;
        int swallowedRestoreCount = 0;
        QXPDFEditCmPtr pendingCm;
        QXPDFEditCmPtr baseCm;
        QXCommonNS::QXPtr<QXPDFEditClip> clip;
        QXCommonNS::QXPtr<QXPDFEditTextState> textState;
        QXPDFNS::QXPDFName fontName;
        float fontSize = 0;
        QXCommonNS::QXPtr<QXPDFEditFont> font;
        QXCommonNS::QXPtr<QXPDFEditGraphicState> graphicState;
    };

    bool drawnSinceSave = false;
    int pendingSaveCount = 0;      // q seen since the last recorded element, not yet given to one
    int openSaveCount = 0;         // q written before recorded elements whose Q is still to come
    int swallowedRestoreCount = 0; // q not written whose matching Q must be dropped
    QXPDFNS::QXPDFName fontName;   // resource name and size of the last Tf
    float fontSize = 0;
    QXCommonNS::QXPtr<QXPDFEditFont> font;
    QXCommonNS::QXPtr<QXPDFEditTextState> textStateAtET;
    QXCommonNS::QXPtr<QXPDFEditGraphicState> graphicStateAtET;
    QXCommonNS::QXPtr<QXPDFEditTextState> textState;
    QXCommonNS::QXPtr<QXPDFEditGraphicState> graphicState;
    unsigned accumulatedFlags = 0; // set flags of the graphics state at each ET, or-ed
    QXPDFEditCmPtr baseCm;         // cm in force at the enclosing q level
    QXPDFEditCmPtr pendingCm;      // cm operators met since, concatenated
    int lastCmOpeNo = -1;
    std::vector<QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>> pendingTextPos;
    QXCommonNS::QXPtr<QXPDFEditClip> currentClip;
    QXCommonNS::QXPtr<QXPDFEditClip> firstClip;
    QXPDFEditMCContainer* lastContainer = nullptr; // not owned
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> lastOperator;
    std::vector<SaveLevel> saves;
    int textElementsInObject = 0; // text elements closed since the last BT (a mark cut the object)
    int markDepth = 0;            // containers open in this parse
    int droppedMarks = 0;         // BDC/BMC beyond the depth limit whose EMC is still to come
};

class QXPDFEditContentImpl : public QXPDFEditObjectImpl {
public:
    enum Kind : int {
        KindCaller = 0,
        KindPage = 1,
        KindForm = 2,
        KindContainer = 3
    };

    explicit QXPDFEditContentImpl(QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content = nullptr);
    ~QXPDFEditContentImpl() override;

    QXPDFEditContent* getFacade() const { return static_cast<QXPDFEditContent*>(facade); }

    // ---- set-up by pages, forms and the parser ---------------------------------------------------
    void setQXPDFContent(QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content) { pdfContent = std::move(content); }
    void setCallbacks(QXPDFEditElementCallback elementCallback, void* elementData,
                      QXPDFEditOperatorCallback operatorCallback, void* operatorData);
    // Makes this content the nested content of a container (kind 3, root of the parent's parse).
    void setContainer(QXPDFEditMCContainer* owner);

    // ---- parse --------------------------------------------------------------------------------
    // Runs the parser over pdfContent (flags: -1 everything, else bit 0 text, bit 1 images,
    // bit 2 painted paths, bit 3 shadings). True when the stream (or, nested, the sequence up to
    // its EMC) was consumed; false when a callback stopped the parse.
    virtual bool parse(unsigned flags);
    // Clears the parse state and forgets pdfContent; the element list stays.
    void reset();

    // ---- writing -------------------------------------------------------------------------------
    // Writes this content's elements into writer's target; previous is the element written just
    // before the first one (for nested contents).
    virtual void serialize(QXPDFEditContentImpl* writer, QXPDFEditElementImpl* previous);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> createQXPDFContent();
    // The stream that writing appends to (pdfContent of the writing content).
    QXPDFNS::QXPDFContent* getTarget() const { return pdfContent.get(); }
    // The page's QXPDFPage, or null.
    QXPDFNS::QXPDFPage* getQXPDFPage() const;
    // The form that holds the content (the owning form element's form), or null.
    QXPDFNS::QXPDFForm* getQXPDFForm() const;
    // A new resource name of the type from the owning form, else from the page; empty when none.
    QXPDFNS::QXPDFName getNewResourceName(QXPDFNS::QXPDFResourceType type) const;
    // The font a text writer uses for the given font: one per resource name, made at the size.
    QXCommonNS::QXPtr<QXPDFEditFont> getFontForWriting(QXPDFEditFont* font, float size);

    // ---- elements ------------------------------------------------------------------------------
    int getElementCount() const { return static_cast<int>(elements.size()); }
    QXCommonNS::QXPtr<QXPDFEditElement> getElement(int index) const;
    QXPDFEditElementImpl* elementImpl(int index) const;
    void appendElement(const QXCommonNS::QXPtr<QXPDFEditElement>& element);
    bool insertElement(int index, const QXCommonNS::QXPtr<QXPDFEditElement>& element);
    // Places a caller's element (prepared for the position) or a parsed one; fromInsert: the
    // public insertElement, which also compensates matrices of shared clipping paths.
    bool insertElementAt(int index, const QXCommonNS::QXPtr<QXPDFEditElement>& element, bool fromInsert);
    bool removeElement(int index, unsigned short options);
    // Whether this content, or a content nested in it at any depth, is the given content or
    // holds the given element: what putting one inside the other would turn into a loop.
    bool holdsAnywhere(const QXPDFEditContentImpl* content, const QXPDFEditElementImpl* element) const;
    // Whether the element is a container whose nested contents include this one.
    bool wouldHoldItself(QXPDFEditElementImpl* element) const;
    // The parser's append (also used for elements that carry the parsed flag).
    void appendParsedElement(const QXCommonNS::QXPtr<QXPDFEditElement>& element);
    // Enters an element into opeNoMap (a text under its items' numbers too).
    void mapOperatorNumbers(const QXCommonNS::QXPtr<QXPDFEditElement>& element);
    QXCommonNS::QXPtr<QXPDFEditElement> getElementFromOpeNo(int opeNo, bool container) const;
    int getIndexFromOpeNo(int opeNo) const;
    bool removeElementFromOpeNo(int opeNo);

    // The last element in stream order (descending into a last container's content); for an
    // empty container content, the element before the container in its parent, and so on.
    QXPDFEditElementImpl* lastElementInStreamOrder() const;
    // The element before position i in stream order, searching upwards through containers.
    QXPDFEditElementImpl* elementBefore(int index) const;
    // The content that holds the container of this content; null for page and form contents.
    QXPDFEditContentImpl* parentContent() const;
    // Implementation of the container (null when not a container content).
    QXPDFEditElementImpl* containerImpl() const;
    // The matrix from this content to the page: the owning form element's content matrix.
    QXCommonNS::QXTransMatrix getContentToPageMatrix() const;

    // ---- state propagation after an edit -------------------------------------------------------
    // Refreshes the graphics state that the next element after `from` writes (with G when given).
    bool propagateWriteFlags(int from, const QXCommonNS::QXPtr<QXPDFEditGraphicState>& g);
    // The first following text with an item text state takes T's set flags (and leading).
    bool propagateTextState(int from, const QXCommonNS::QXPtr<QXPDFEditTextState>& t);

    // ---- resource use counts -------------------------------------------------------------------
    void addImageResource(const QXCommonNS::QXName& name);
    void addFormResource(const QXCommonNS::QXName& name);
    void releaseImageResource(const QXCommonNS::QXName& name);
    void releaseFormResource(const QXCommonNS::QXName& name);

    // ---- data ----------------------------------------------------------------------------------
    Kind kind = KindCaller;
    QXPDFEditPageImpl* page = nullptr; // not owned
    QXPDFEditFormImpl* form = nullptr; // not owned: the form element whose content holds this one
    QXPDFEditElementCallback elementCallback = nullptr;
    void* elementData = nullptr;
    QXPDFEditOperatorCallback operatorCallback = nullptr;
    void* operatorData = nullptr;
    QXCommonNS::QXPtr<QXPDFEditContentAttrs> attrs;
    bool formContent = false;
    QXPDFEditMCContainer* container = nullptr; // not owned: the container whose content this is
    QXPDFEditContentImpl* root = this;         // the outermost content of one parse
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> pdfContent;
    std::vector<QXCommonNS::QXPtr<QXPDFEditElement>> elements;
    int leadingInsertCount = 0;
    std::map<QXPDFNS::QXPDFName, QXCommonNS::QXPtr<QXPDFEditFont>> fontCache;
    std::map<int, QXCommonNS::QXPtr<QXPDFEditElement>> opeNoMap;

    // parse state kept per content
    bool textContinues = false;
    bool textShow = false;
    bool pathFromClip = false;
    int operatorCount = 0;
    QXCommonNS::QXPtr<QXPDFEditText> currentText;
    QXCommonNS::QXPtr<QXPDFEditPath> currentPath;
    QXCommonNS::QXPtr<QXPDFEditImage> currentInlineImage;
    // A path just made a clipping path by W / W*, with the clip in force before it: a painting
    // operator other than n right after it also paints the path.
    QXCommonNS::QXPtr<QXPDFEditPath> clippedPath;
    QXCommonNS::QXPtr<QXPDFEditClip> clipBeforeClippedPath;
    // parse state shared through the root
    QXPDFEditParseState ps;

    // writer state
    int writtenSaveCount = 0;
    int writtenRestoreCount = 0;
    QXCommonNS::QXPtr<QXPDFEditClip> lastClipWritten;                     // in the root
    std::vector<QXCommonNS::QXPtr<QXPDFEditElement>> writtenClipElements; // in the root
    std::map<int, int> sharedClipUses;                                    // in the root
};

// Narrowing helper for the library's own code: the implementation of an element facade.
inline QXPDFEditElementImpl* implOf(const QXPDFEditElement* e) { return e ? e->getImpl() : nullptr; }

} // namespace QXPDFEditNS
