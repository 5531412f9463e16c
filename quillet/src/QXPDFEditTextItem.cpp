/*
 * Holds one shown string of a text element with its show operator, placement, states and glyph
 * geometry. The item's matrix has font size and horizontal scale multiplied in, while the Tm that
 * is written has them divided out, and the code converts between the two. Items read from a stream
 * cache their box and quad, which must be dropped when text or matrix changes; items made here are
 * measured afresh. Through a raw pointer to its text element an item finds its neighbours, so that
 * replacing a state makes the next item restate what it needs.
 */
#include "quillet/QXPDFEditTextItem.h"

#include <cmath>
#include <stdexcept>

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "ElementCopy.h"
#include "FontText.h"
#include "KanaComposition.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFontImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "QXPDFEditTextStateImpl.h"
#include "ShowTextArray.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using namespace QXPDFNS;

namespace {

// The float nearest 12 * pi / 180: the shear of synthetic italics.
constexpr float kItalicShear = 0.20943952f;

QXPtr<QXPDFOperator> tmOf(const QXTransMatrix& m) { return QXPtr<QXPDFOperator>(new QXPDFOperatorTextMatrix(m)); }

// Gives null for a null operator or one of another kind, which lets callers search a mixed list of
// positioning operators.
const QXPDFOperatorTextMatrix* asTm(const QXPtr<QXPDFOperator>& op) {
    return op && op->isA(QXPDFOperatorTextMatrix::getStaticTypeID()) ? static_cast<const QXPDFOperatorTextMatrix*>(op.get())
                                                                     : nullptr;
}

// Taken by value because inverse() works in place.
QXTransMatrix inverted(QXTransMatrix m) {
    m.inverse();
    return m;
}

// The clip elements' matrices in content space, first to last.
std::vector<QXTransMatrix> clipMatrices(const QXPDFEditTextImpl* owner) {
    std::vector<QXTransMatrix> out;
    // An item outside a text, or a text without a clip, gives an empty list, and the loops over it
    // leave the matrix as it is.
    if (!owner || !owner->clip) return out;
    for (int i = 0; i < owner->clip->getElementCount(); ++i)
        if (auto e = owner->clip->getElement(i)) out.push_back(e->getImpl()->getMatrix(true));
    return out;
}

} // namespace

// ---- facade ----------------------------------------------------------------------------------

QXPDFEditTextItem::QXPDFEditTextItem() : m_impl(new QXPDFEditTextItemImpl()) {
    m_impl->facade = this;
    m_impl->graphicState = nullptr;
}

QXPDFEditTextItem::QXPDFEditTextItem(const icu::UnicodeString& text, QXPtr<QXPDFEditGraphicState> graphicState,
                                     QXPtr<QXPDFEditTextState> textState, const QXTransMatrix& matrix)
    : m_impl(new QXPDFEditTextItemImpl()) {
    m_impl->facade = this;
    // Marks the item as made here, which sends it through prepareNewItem when it is added to a
    // text. The string is encoded for its font and the Tm is built only then.
    m_impl->fromStream = false;
    m_impl->showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText(text));
    m_impl->matrix = matrix;
    m_impl->text = text;
    // The states are copied, so several items can be built from one state object without sharing
    // later changes.
    m_impl->graphicState = QXPtr<QXPDFEditGraphicState>(graphicState ? new QXPDFEditGraphicState(*graphicState)
                                                                     : new QXPDFEditGraphicState());
    m_impl->textState = QXPtr<QXPDFEditTextState>(textState ? new QXPDFEditTextState(*textState)
                                                            : new QXPDFEditTextState());
}

QXPDFEditTextItem::~QXPDFEditTextItem() { delete m_impl; }

QXPtr<QXPDFEditGraphicState> QXPDFEditTextItem::getGraphicState() const { return m_impl->graphicState; }
QXPtr<QXPDFEditTextState> QXPDFEditTextItem::getTextState() const { return m_impl->textState; }
QXPtr<QXPDFEditFont> QXPDFEditTextItem::getFont() const {
    return m_impl->textState ? m_impl->textState->getFont() : nullptr;
}
float QXPDFEditTextItem::getFontSize() const { return m_impl->getFontSize(); }

void QXPDFEditTextItem::setGraphicState(QXPtr<QXPDFEditGraphicState> state) {
    if (!state) return;
    QXPDFEditTextItemImpl* impl = m_impl;
    // A copy is stored, so the flag changes below do not reach the caller's object.
    impl->graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*state));
    QXPDFEditTextImpl* owner = impl->owner;
    const int index = owner ? owner->indexOf(impl) : -1;
    if (owner && index >= 0) owner->refreshGlyphPositions(index);
    // The parameters set here would carry over into whatever is written next, so the successor has
    // to restate them along with its own.
    const unsigned b = state->getSetFlags();
    auto restate = [b](QXPDFEditGraphicState* gs) {
        QXPDFEditGraphicStateImpl* g = gs->getImplObject();
        const unsigned v = g->setFlags | b;
        g->setSetFlags(v);
        g->setWriteFlags(v);
    };
    // If an item follows in the list, it does the restating and the work ends there. The last item
    // instead has its own parameters marked for writing, and the elements after the text are told.
    if (owner && index >= 0 && index + 1 < owner->itemCount()) {
        if (auto& next = owner->itemImpl(index + 1)->graphicState) restate(next.get());
        return;
    }
    restate(impl->graphicState.get());
    if (owner && owner->ownerContent) owner->ownerContent->propagateWriteFlags(owner->indexAtContent + 1, nullptr);
}

void QXPDFEditTextItem::setTextState(QXPtr<QXPDFEditTextState> state) {
    if (!state) return;
    QXPDFEditTextItemImpl* impl = m_impl;
    // Works like setGraphicState: a copy is stored, then the next item, or failing that the later
    // elements, restate the parameters set here.
    impl->textState = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState(*state));
    QXPDFEditTextImpl* owner = impl->owner;
    const int index = owner ? owner->indexOf(impl) : -1;
    // Glyph records hold positions that depend on font, size and spacing, so for a TJ they are
    // recomputed from this item on.
    if (owner && index >= 0 && impl->isTJ()) owner->refreshGlyphPositions(index);
    const unsigned b = state->getSetFlags();
    auto restate = [b](QXPDFEditTextState* ts) {
        QXPDFEditTextStateImpl* t = ts->getImplObject();
        t->setFlags |= b;
        t->writeFlags = t->setFlags;
    };
    if (owner && index >= 0 && index + 1 < owner->itemCount()) {
        if (auto& next = owner->itemImpl(index + 1)->textState) restate(next.get());
        return;
    }
    restate(impl->textState.get());
    if (owner && owner->ownerContent)
        owner->ownerContent->propagateTextState(owner->indexAtContent + 1, impl->textState);
}

QXTransMatrix QXPDFEditTextItem::getTextMatrix(bool inForm) const {
    return inForm ? m_impl->matrix * m_impl->formMatrix() : m_impl->matrix;
}

void QXPDFEditTextItem::setTextMatrix(const QXTransMatrix& matrix, bool inForm) {
    // A matrix given in page space is brought back to content space first, so a value read by
    // getTextMatrix with inForm can be passed in again unchanged. It is taken to include font size
    // and horizontal scale.
    m_impl->applyTextMatrix(inForm ? matrix * inverted(m_impl->formMatrix()) : matrix, true);
}

QXTransMatrix QXPDFEditTextItem::getTextMatrixAtChar(int glyph, bool inForm) const {
    const QXTransMatrix m = m_impl->getTextMatrixAtChar(glyph);
    return inForm ? m * m_impl->formMatrix() : m;
}

QXPDFRect QXPDFEditTextItem::getBBox(bool inForm) const {
    // Must run before cachedQuad is read, because for an item from a stream this call fills it.
    const QXPDFRect box = m_impl->getBBox();
    if (!inForm) return box;
    const QXTransMatrix f = m_impl->formMatrix();
    // The quad is preferred because mapping the upright box of slanted text would give a larger
    // result. A new item caches no quad, so its box is used.
    const QXQuadPoint q = m_impl->cachedQuad.isEmpty() ? QXQuadPoint(box) : m_impl->cachedQuad;
    return TextItemGeometry::mapQuad(q, f).getBBox();
}

QXQuadPoint QXPDFEditTextItem::getQuadPoint(bool inForm) const {
    const QXQuadPoint q = m_impl->getQuadPoint();
    if (!inForm) return q;
    const QXTransMatrix f = m_impl->formMatrix();
    return f.isUnitMatrix() ? q : TextItemGeometry::mapQuad(q, f);
}

QXPDFRect QXPDFEditTextItem::getBBoxAtChar(int glyph, bool inForm) const {
    const QXPDFRect box = m_impl->getBBoxAtChar(glyph);
    // Returns the upright box around the mapped one, which can be larger than the glyph when the
    // form matrix rotates.
    return inForm ? TextItemGeometry::mapRect(box, m_impl->formMatrix()).getBBox() : box;
}

QXQuadPoint QXPDFEditTextItem::getQuadPointAtChar(int glyph, bool inForm) const {
    const QXQuadPoint q = m_impl->getQuadPointAtChar(glyph);
    return inForm ? TextItemGeometry::mapQuad(q, m_impl->formMatrix()) : q;
}

icu::UnicodeString QXPDFEditTextItem::getText() const {
    icu::UnicodeString out;
    m_impl->getText(out);
    return out;
}

bool QXPDFEditTextItem::getText(icu::UnicodeString& text) const {
    icu::UnicodeString out;
    // On failure the caller's string keeps its old content, whereas the other overload returns an
    // empty string.
    if (!m_impl->getText(out)) return false;
    text = out;
    return true;
}

icu::UnicodeString QXPDFEditTextItem::getTextAtChar(int glyph) const { return m_impl->getTextAtChar(glyph); }
void QXPDFEditTextItem::setText(const icu::UnicodeString& text, const std::string& bytes) { m_impl->setText(text, bytes); }
std::string QXPDFEditTextItem::getString() const {
    return m_impl->showOperator ? m_impl->showOperator->getString() : std::string();
}
int QXPDFEditTextItem::getNumChars() const { return m_impl->getNumChars(); }
bool QXPDFEditTextItem::removeChars(int first, int count) { return m_impl->removeChars(first, count); }

bool QXPDFEditTextItem::split(int n) {
    QXPDFEditTextImpl* owner = m_impl->owner;
    const int c = m_impl->getNumChars();
    // Both parts must hold at least one character: with 5 characters n runs from 1 to 4. An item
    // without an owner has no list to take the second part.
    if (!owner || c <= 0 || n <= 0 || n >= c) return false;
    const int index = owner->indexOf(m_impl);
    return index >= 0 && owner->splitItem(index, n);
}

bool QXPDFEditTextItem::split(int a, int b) {
    QXPDFEditTextImpl* owner = m_impl->owner;
    const int c = m_impl->getNumChars();
    // The second bound must lie before the last character's end, so a piece is left after it; a
    // may be 0, and then one cut is enough.
    if (!owner || c < 0 || a < 0 || b >= c || a >= b) return false;
    const int index = owner->indexOf(m_impl);
    // The cut at b comes first, so that a still counts from the start of this item. For 10
    // characters and the bounds 3 and 7, this item keeps 0 to 2, and the items after it hold 3 to
    // 6 and 7 to 9.
    if (index < 0 || !owner->splitItem(index, b)) return false;
    return a == 0 || owner->splitItem(index, a);
}

QXPtr<QXPDFEditTextItem> QXPDFEditTextItem::split2(int n) {
    if (!split(n)) return nullptr;
    QXPDFEditTextImpl* owner = m_impl->owner;
    // Looked up after the split, which changes the list; the part cut off stands directly behind
    // this item.
    const int index = owner->indexOf(m_impl);
    return index >= 0 && index + 1 < owner->itemCount() ? owner->items[static_cast<size_t>(index + 1)] : nullptr;
}

QXPtr<QXPDFEditTextItem> QXPDFEditTextItem::clone() const { return m_impl->clone(); }
bool QXPDFEditTextItem::isTJ() const { return m_impl->isTJ(); }
int QXPDFEditTextItem::getIndexAtTJ() const { return m_impl->positionInArray(); }
QXPtr<QXPDFOperatorShowText> QXPDFEditTextItem::getOpeShowText() const { return m_impl->showOperator; }
const std::vector<QXPtr<QXPDFOperator>>& QXPDFEditTextItem::getOpeTextPos() const { return m_impl->positioning; }
int QXPDFEditTextItem::getOpeNo() const { return m_impl->opeNo; }
void QXPDFEditTextItem::decrementIndexAtIndex() { --m_impl->index; }

// ---- implementation: set-up ---------------------------------------------------------------------

QXPDFEditTextItemImpl::~QXPDFEditTextItemImpl() {
    // Takes a clone out of its text's set; for an item in the list the erase finds nothing.
    if (owner) owner->clones.erase(this);
}

void QXPDFEditTextItemImpl::initFromOperator(const QXPtr<QXPDFOperatorShowText>& op,
                                             const QXPtr<QXPDFEditGraphicState>& gs,
                                             const QXPtr<QXPDFEditTextState>& ts, const QXTransMatrix& m) {
    // Here m is the plain text matrix, without font size and scale; both are multiplied in at the
    // end.
    showOperator = op;
    const int r = ts ? ts->getRenderMode() : 0;
    // PDF render modes 0, 2, 4 and 6 fill, and 1, 2, 5 and 6 stroke. Modes 3 and 7 paint nothing,
    // so no colour is supplied for them.
    const bool fillMode = r == 0 || r == 2 || r == 4 || r == 6;
    const bool strokeMode = r == 1 || r == 2 || r == 5 || r == 6;
    if (gs) {
        QXPDFEditGraphicStateImpl* g = gs->getImplObject();
        auto ensure = [&](bool stroke) {
            const unsigned bit = stroke ? 0x08u : 0x01u;
            // A colour the mode needs is marked as set and to be written (0x01 for fill, 0x08 for
            // stroke). A missing one becomes black, the initial colour in PDF.
            if (stroke ? g->strokeColor : g->fillColor) {
                g->setSetFlags(g->setFlags | bit);
                g->fold();
                g->setWriteFlags(g->writeFlags | bit);
            } else if (stroke) {
                gs->setStrokeColor(ElementCopy::black());
            } else {
                gs->setFillColor(ElementCopy::black());
            }
        };
        if (fillMode) ensure(false);
        if (strokeMode) ensure(true);
        // Copied after the colours were completed, so the state passed in has gained them too.
        graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*gs));
    } else {
        graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState());
        // The colour is known but was never written by the stream: it is not written either.
        if (fillMode) graphicState->setFillColor(ElementCopy::black());
        if (strokeMode) graphicState->setStrokeColor(ElementCopy::black());
        if (fillMode || strokeMode) graphicState->getImplObject()->setWriteFlags(0);
    }
    textState = QXPtr<QXPDFEditTextState>(ts ? new QXPDFEditTextState(*ts) : new QXPDFEditTextState());
    matrix = m;
    if (auto font = textState->getFont()) {
        // Item units: one unit per em, the horizontal scale on the x axis.
        const float s = std::fabs(font->getFontSize());
        // With size 12 and a horizontal scale of 0.5 an identity matrix becomes a = 6 and d = 12.
        // The offsets e and f are left alone, and a negative size counts by its amount.
        const float h = textState->getHScale();
        matrix.a *= s * h;
        matrix.b *= s * h;
        matrix.c *= s;
        matrix.d *= s;
    }
}

QXPtr<QXPDFEditTextItem> QXPDFEditTextItemImpl::fromOperator(const QXPtr<QXPDFOperatorShowText>& op,
                                                             const QXPtr<QXPDFEditGraphicState>& gs,
                                                             const QXPtr<QXPDFEditTextState>& ts,
                                                             const QXTransMatrix& m) {
    QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem());
    item->getImplObject()->initFromOperator(op, gs, ts, m);
    return item;
}

void QXPDFEditTextItemImpl::prepareNewItem() {
    // Works on a copy: the item's own matrix keeps its units, and the corrections below go only
    // into the Tm. The item must already have its owner, or the clip matrices would be missed.
    QXTransMatrix m = matrix;
    // The clip matrices apply to the text as well, so their inverses are put into the Tm to keep
    // the item where its matrix says.
    for (const QXTransMatrix& e : clipMatrices(owner)) m = m * inverted(e);
    QXPDFEditFont* font = textState ? textState->getFont().get() : nullptr;
    if (font) {
        QXPDFFont* p = font->getQXPDFFont();
        if (p && showOperator) {
            // The string has to be encoded for this font before glyph records are made, since the
            // records describe the operator's bytes.
            showOperator->makeObjectString(*p);
            remakeGlyphs();
        }
        float s = font->getFontSize();
        // For a new item in a parsed text a negative size is divided out by its amount: an a of 12
        // at size -12 gives 1 rather than -1.
        if (s < 0 && owner && owner->parsed && !fromStream) s = -s;
        const float h = textState->getHScale();
        // Takes font size and scale out of the matrix, as they are applied separately when the
        // text is shown. A zero size or scale would break the division, so the matrix then stays
        // undivided.
        if (TextItemGeometry::divisible(s) && TextItemGeometry::divisible(h)) {
            m.a /= s * h;
            m.b /= s * h;
            m.c /= s;
            m.d /= s;
        }
        if (p) {
            bool bold = font->isBold(), italic = font->isItalic();
            // The bold or italic look is imitated only if the font program does not have it
            // already: a weight above 400 or an italic angle other than 0 switches the imitation
            // off.
            if (auto d = p->getDescriptor()) {
                if (d->getFontWeight() > 400) bold = false;
                if (!(d->getItalicAngle() == 0)) italic = false;
            }
            // Imitated bold fills and strokes the glyphs (render mode 2) with a line width of size
            // / 35, so 14 gives 0.4. The stroke takes the fill colour unless it has one. Texts
            // with another render mode are left as they are.
            if (bold && textState->getRenderMode() == 0 && graphicState) {
                QXPDFEditGraphicStateImpl* g = graphicState->getImplObject();
                if (!g->strokeColor && g->fillColor) {
                    const auto fill = graphicState->getFillColor();
                    graphicState->setStrokeColor(
                        QXPtr<QXPDFEditColor>(new QXPDFEditColor(fill->getColorValue()->getQXColor())));
                }
                textState->setRenderMode(2);
                graphicState->setLineWidth(s / 35.0f);
            }
            // Multiplied from the left, so the slant acts on the glyphs before they are placed: a
            // point at height 1 moves about 0.21 to the right.
            if (italic) m = QXTransMatrix(1, 0, kItalicShear, 1, 0, 0) * m;
        }
    }
    setPositioningOperator(tmOf(m));
}

void QXPDFEditTextItemImpl::applyTextMatrix(const QXTransMatrix& x, bool includesSizeAndScale) {
    // Two results come from x: the item's matrix, with size and scale in it, and f, the Tm to be
    // written, without them.
    matrix = x;
    QXTransMatrix f = x;
    QXPDFEditFont* font = textState ? textState->getFont().get() : nullptr;
    float s = font ? font->getFontSize() : 1.0f;
    const float h = textState ? textState->getHScale() : 1.0f;
    if (includesSizeAndScale) {
        // Here x is already in item units, so it is only divided for the Tm: an a of 24 at size 12
        // and scale 1 gives 2.
        if (TextItemGeometry::divisible(s) && TextItemGeometry::divisible(h)) {
            f.a = x.a / s / h;
            f.b = x.b / s / h;
            f.c = x.c / s;
            f.d = x.d / s;
        }
    } else {
        // Here x is a plain Tm and is used undivided, while the item's matrix is multiplied up. At
        // size 10 and scale 0.8 an a of 1 becomes 8 and a d of 1 becomes 10.
        const float sh = s * h;
        if (x.a * s < 0 && h < 0) s = -s;
        matrix.a = x.a * sh;
        matrix.b = x.b * sh;
        matrix.c = x.c * s;
        matrix.d = x.d * s;
    }
    QXTransMatrix q;
    // Each matrix is multiplied from the left, so two elements give e1 * e0. Its inverse is that
    // of e0 times that of e1, the same correction prepareNewItem makes step by step.
    for (const QXTransMatrix& e : clipMatrices(owner)) q = e * q;
    if (!q.isUnitMatrix()) f = f * inverted(q);
    setPositioningOperator(tmOf(f));
    // The cached boxes were measured with the old matrix.
    dropGeometry();
}

void QXPDFEditTextItemImpl::setPositioningOperator(const QXPtr<QXPDFOperator>& op) {
    // Replaces whatever placed the item before. With a null operator nothing is left, and the item
    // is shown wherever the preceding one ended.
    positioning.clear();
    if (op) positioning.push_back(op);
}

void QXPDFEditTextItemImpl::setQuadPointCache(const QXQuadPoint& q) {
    cachedQuad = q;
    glyphQuads.clear();
    // An empty quad means "not measured", so the box is reset with it and getBBox measures again.
    if (q.isEmpty()) cachedBox = QXPDFRect();
}

// ---- implementation: writing --------------------------------------------------------------------

void QXPDFEditTextItemImpl::writeItem(QXPDFEditContentImpl* ctx, unsigned g, unsigned t) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    // The masks g and t hold the state bits that differ from the previous item. What is written
    // follows a fixed order: graphics state, Tm or Td, text state, other positioning operators,
    // show operator.
    if (!out || !showOperator) return;
    if (g != 0 && graphicState) {
        QXPDFEditGraphicStateImpl* gi = graphicState->getImplObject();
        // The flags of the first writing are saved and used again, so a later writing of the same
        // item produces the same state operators.
        const unsigned s = gi->savedWriteFlags ? gi->savedWriteFlags : gi->writeFlags;
        gi->savedWriteFlags = s;
        gi->writeFlags = s;
        gi->writeState(ctx, s, g);
    }
    QXPDFEditTextStateImpl* ti = textState ? textState->getImplObject() : nullptr;
    // The later strings of a TJ array are shown by the operator of the first, so they get neither
    // a position nor a show operator.
    if (isTJ() && positionInArray() > 0) {
        if (t != 0 && ti) ti->writeState(ctx, t);
        return;
    }
    // The first Tm, possibly shortened to a Td that moves straight down or up from the line before.
    int tmIndex = -1;
    for (size_t i = 0; i < positioning.size(); ++i)
        if (asTm(positioning[i])) {
            tmIndex = static_cast<int>(i);
            break;
        }
    QXPtr<QXPDFOperator> first = tmIndex >= 0 ? positioning[static_cast<size_t>(tmIndex)] : nullptr;
    // A Td can replace the Tm only if nothing else places the item, no text state changes in
    // between and there is an item before it to measure from.
    if (first && positioning.size() == 1 && index >= 1 && t == 0 && owner && index < owner->itemCount()) {
        QXPDFEditTextItemImpl* prev = owner->itemImpl(index - 1);
        // In a parsed text a Tm is kept if the parser placed this item or the one before it.
        const bool parserPlaced = owner->parsed && (positionedByParser || prev->positionedByParser);
        const QXPDFOperatorTextMatrix* prevTm = prev->positioning.size() == 1 ? asTm(prev->positioning[0]) : nullptr;
        if (!parserPlaced && prevTm) {
            const QXTransMatrix a = prevTm->getMatrix(), b = asTm(first)->getMatrix();
            // Td starts from the line position left by the previous item. The two matrices must
            // therefore agree in scale and x offset, without rotation or slant, and differ in
            // height alone.
            if (a.a > 0 && a.b == 0 && a.c == 0 && a.d > 0 && b.a == a.a && b.b == a.b && b.c == a.c && b.d == a.d &&
                b.e == a.e && !(b.f == a.f)) {
                const float dy = b.f - a.f;
                // Td counts in text space, so the distance is divided by the vertical scale. From
                // 700 down to 688 at scale 10 the step is -12 / 10 = -1.2.
                const float ty = static_cast<float>(static_cast<double>(dy) / a.d);
                first = QXPtr<QXPDFOperator>(new QXPDFOperatorMoveNextLine1(0.0f, ty));
            }
        }
    }
    if (first) out->append(first->serialize(), true);
    // The text state comes before the remaining positioning operators because these can depend on
    // it, as T* does on the leading.
    if (t != 0 && ti) ti->writeState(ctx, t);
    for (size_t i = 0; i < positioning.size(); ++i)
        if (static_cast<int>(i) != tmIndex && positioning[i]) out->append(positioning[i]->serialize(), true);
    out->append(showOperator->serialize(), true);
}

// ---- implementation: text -----------------------------------------------------------------------

QXPDFFont* QXPDFEditTextItemImpl::pdfFont() const {
    QXPDFEditFont* font = textState ? textState->getFont().get() : nullptr;
    return font ? font->getQXPDFFont() : nullptr;
}

float QXPDFEditTextItemImpl::fontSize() const {
    QXPDFEditFont* font = textState ? textState->getFont().get() : nullptr;
    // Without a font the size is 0, so code that divides by it has to test it first.
    return font ? font->getFontSize() : 0.0f;
}

bool QXPDFEditTextItemImpl::isTJ() const {
    return showOperator && showOperator->getOperatorEnum() == QXPDFNameEnum::TJ;
}

int QXPDFEditTextItemImpl::positionInArray() const {
    // The result 0 stands both for the first string of an array and for an operator that is not
    // part of one; a positive value means a later string.
    if (!isTJ() || !showOperator->isA(QXPDFOperatorShowText2::getStaticTypeID())) return 0;
    return static_cast<const QXPDFOperatorShowText2*>(showOperator.get())->getPositionInArray();
}

double QXPDFEditTextItemImpl::lead() const {
    if (!isTJ() || !showOperator->isA(QXPDFOperatorShowText2::getStaticTypeID())) return 0.0;
    // TJ adjustments are thousandths of an em and are subtracted from the position, so -250 moves
    // the string forward by 0.25.
    return -static_cast<const QXPDFOperatorShowText2*>(showOperator.get())->getLeadingAdjustment() / 1000.0;
}

void QXPDFEditTextItemImpl::remakeGlyphs() {
    QXPDFFont* p = pdfFont();
    // Does nothing without an operator or a font. The test also covers textState, since pdfFont()
    // can only find a font through it.
    if (!showOperator || !p) return;
    showOperator->makeGlyphPosition(QXPtr<QXPDFFont>(p), fontSize(), textState->getCharSpacing(),
                                    textState->getWordSpacing());
}

const TextItemGeometry::Records& QXPDFEditTextItemImpl::records() const {
    // A shared empty list, so that a reference can be returned when there is no operator.
    static const TextItemGeometry::Records none;
    if (!showOperator) return none;
    // An operator made here rather than read has no font until its records are made.
    if (!showOperator->getFont() && pdfFont()) const_cast<QXPDFEditTextItemImpl*>(this)->remakeGlyphs();
    return showOperator->getGlyphPositions();
}

void QXPDFEditTextItemImpl::setTjBytes(const std::string& bytes) {
    // The result is a plain Tj, so adjustments held by a former array are gone.
    showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText(std::string_view(bytes)));
    remakeGlyphs();
    // An empty text makes getText decode the new bytes instead of returning the old string.
    text.remove();
}

bool QXPDFEditTextItemImpl::getText(icu::UnicodeString& out) {
    // The text is decoded once and then kept, so code that changes the bytes has to clear or
    // replace it. A string that decodes to nothing is decoded again on each call.
    if (!text.isEmpty()) {
        out = text;
        return true;
    }
    QXPDFFont* p = pdfFont();
    if (!p || !showOperator) return false;
    icu::UnicodeString decoded;
    if (!p->getUnicodeString(showOperator->getString(), decoded)) return false;
    text = KanaComposition::compose(decoded);
    out = text;
    return true;
}

icu::UnicodeString QXPDFEditTextItemImpl::getTextAtChar(int glyph) const {
    QXPDFFont* p = pdfFont();
    if (!showOperator || !p) return {};
    const auto& recs = records();
    // A missing operator or font gives an empty string, but a bad glyph number throws.
    if (glyph < 0 || glyph >= static_cast<int>(recs.size())) throw std::out_of_range("glyph index past the glyph records");
    size_t start = 0;
    // Glyphs can take different numbers of bytes, so the start is the sum of the counts before it.
    // With counts 2, 2 and 1, glyph 2 starts at byte 4 and takes one byte. Negative counts are
    // taken as 0.
    for (int k = 0; k < glyph; ++k) start += static_cast<size_t>(std::max(0, recs[static_cast<size_t>(k)].byteCount));
    const std::string bytes = showOperator->getString();
    if (start > bytes.size()) throw std::out_of_range("glyph bytes past the string");
    // The length is cut to what is left of the string.
    const size_t len = std::min(static_cast<size_t>(std::max(0, recs[static_cast<size_t>(glyph)].byteCount)),
                                bytes.size() - start);
    icu::UnicodeString decoded;
    if (!p->getUnicodeString(std::string_view(bytes).substr(start, len), decoded)) return {};
    return KanaComposition::compose(decoded);
}

void QXPDFEditTextItemImpl::setText(const icu::UnicodeString& t, const std::string& bytes) {
    // getText returns t, while bytes is what gets written and measured; the caller has to keep the
    // two in agreement.
    text = t;
    if (showOperator) showOperator->setString(bytes);
    else showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText(std::string_view(bytes)));
    remakeGlyphs();
    dropGeometry();
}

int QXPDFEditTextItemImpl::getNumChars() {
    // With a font the glyph records are counted. Without one the code points of the text are, so a
    // surrogate pair counts once.
    if (showOperator && (showOperator->getFont() || pdfFont())) return static_cast<int>(records().size());
    icu::UnicodeString t;
    getText(t);
    return t.countChar32();
}

bool QXPDFEditTextItemImpl::removeChars(int first, int count) {
    const int n = getNumChars();
    // Removing no characters counts as a failure, and a range reaching past the end is refused
    // rather than shortened.
    if (n < 0 || first < 0 || first >= n || count == 0 || first + count > n) return false;
    if (owner) {
        const int i = owner->indexOf(this);
        // Done before the records are fetched below, because it recomputes them.
        if (i >= 0) owner->refreshGlyphPositions(i);
    }
    const auto& recs = records();
    // h counts the bytes before the removed glyphs and k the bytes removed. With two bytes per
    // glyph, first 1 and count 2, h is 2 and k is 4, so an 8-byte string keeps bytes 0, 1, 6 and
    // 7.
    size_t h = 0, k = 0;
    for (int i = 0; i < first && i < static_cast<int>(recs.size()); ++i)
        h += static_cast<size_t>(std::max(0, recs[static_cast<size_t>(i)].byteCount));
    for (int i = first; i < first + count && i < static_cast<int>(recs.size()); ++i)
        k += static_cast<size_t>(std::max(0, recs[static_cast<size_t>(i)].byteCount));
    const std::string bytes = showOperator ? showOperator->getString() : std::string();
    h = std::min(h, bytes.size());
    if (isTJ() && showOperator->isA(QXPDFOperatorShowText2::getStaticTypeID())) {
        // A TJ keeps its array: the glyphs that stay keep their adjustments.
        const auto* array = static_cast<const QXPDFOperatorShowText2*>(showOperator.get());
        // The new array is built before the assignment lets go of the old operator, into which the
        // pointer still points.
        showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText2(ShowTextArray::without(*array, h, k)));
        remakeGlyphs();
        text.remove();
    } else {
        // The test matters when the removed part reaches the end, since substr throws for a start
        // beyond the string.
        setTjBytes(bytes.substr(0, h) + (h + k < bytes.size() ? bytes.substr(h + k) : std::string()));
    }
    dropGeometry();
    return true;
}

// ---- implementation: geometry -------------------------------------------------------------------

QXTransMatrix QXPDFEditTextItemImpl::formMatrix() const { return owner ? owner->formMatrix() : QXTransMatrix(); }

float QXPDFEditTextItemImpl::getFontSize() const { return TextItemGeometry::effectiveFontSize(matrix, fontSize()); }

TextGeometryFont QXPDFEditTextItemImpl::geometryFont() const {
    TextGeometryFont g;
    QXPDFEditFont* font = textState ? textState->getFont().get() : nullptr;
    // An item without a font is measured with the default metrics.
    if (!font) return g;
    auto attrs = font->getAttrs();
    g.vertical = attrs->isVertical();
    g.type3 = attrs->isType3Font();
    g.fontBBox = attrs->getFontBBox();
    g.fontMatrix = attrs->getFontMatrix();
    g.capHeight = attrs->getCapHeight();
    g.descent = attrs->getDescent();
    if (g.type3) {
        if (QXPDFFont* p = font->getQXPDFFont()) {
            auto dict = p->getDictionary();
            auto widths = dict ? dict->getKey(QXPDFName(QXPDFNameEnum::Widths)) : nullptr;
            // For a Type 3 font the largest number in the Widths array is kept; entries that are
            // not numbers are passed over.
            if (widths && widths->isArray())
                for (int i = 0; i < widths->getArraySize(); ++i)
                    if (auto w = widths->getArrayItem(i); w && w->isNumber())
                        g.type3MaxWidth = std::max(g.type3MaxWidth, static_cast<float>(w->getNumber()));
        }
    }
    return g;
}

void QXPDFEditTextItemImpl::dropGeometry(bool glyphBoxesToo) {
    cachedBox = QXPDFRect();
    cachedQuad = QXQuadPoint();
    glyphQuads.clear();
    // If the glyph boxes are kept, getBBoxAtChar goes on returning them without looking at new
    // quads.
    if (glyphBoxesToo) glyphBoxes.clear();
}

QXTransMatrix QXPDFEditTextItemImpl::getTextMatrixAtChar(int glyph) const {
    // Not cached, so a change of matrix or spacing needs no invalidation here.
    return TextItemGeometry::glyphMatrix(matrix, geometryFont().vertical, records(), glyph, lead());
}

QXQuadPoint QXPDFEditTextItemImpl::getQuadPointAtChar(int glyph) {
    // Kept per glyph number until dropGeometry or setQuadPointCache empties the map, so a change
    // to matrix or records must be followed by one of them.
    if (auto it = glyphQuads.find(glyph); it != glyphQuads.end()) return it->second;
    const TextGeometryFont font = geometryFont();
    const QXTransMatrix base = TextItemGeometry::baseMatrix(matrix, font, textState ? textState->getHScale() : 1.0f);
    const float total = showOperator ? showOperator->getTotalWidth() : 0.0f;
    const QXQuadPoint q = TextItemGeometry::glyphQuad(base, font, records(), total, glyph, lead());
    glyphQuads[glyph] = q;
    return q;
}

QXPDFRect QXPDFEditTextItemImpl::getBBoxAtChar(int glyph) {
    if (auto it = glyphBoxes.find(glyph); it != glyphBoxes.end()) return it->second;
    // Takes the upright box around the glyph's quad, so for rotated text the box is larger than
    // the glyph.
    const QXPDFRect box = getQuadPointAtChar(glyph).getBBox();
    glyphBoxes[glyph] = box;
    return box;
}

QXQuadPoint QXPDFEditTextItemImpl::getQuadPoint() {
    // An empty quad means "not measured", so one that really comes out empty is computed again on
    // each call.
    if (!cachedQuad.isEmpty()) return cachedQuad;
    const TextGeometryFont font = geometryFont();
    const float hScale = textState ? textState->getHScale() : 1.0f;
    const QXTransMatrix base = TextItemGeometry::baseMatrix(matrix, font, hScale);
    if (!fromStream) {
        // Measured afresh every time: the text and its states may still change.
        icu::UnicodeString t;
        getText(t);
        QXPDFFont* p = pdfFont();
        const double g = p ? FontText::glyphWidth(*p, t) : 0.0;
        const float tc = textState ? textState->getCharSpacing() : 0.0f;
        // Glyph widths are in thousandths of an em, and the character spacing is added once per
        // code point. A width sum of 2000, 4 characters, spacing 0.05 and scale 1 give 2 + 0.2 =
        // 2.2. Word spacing is not counted.
        const double w = (g / 1000.0 + t.countChar32() * static_cast<double>(tc)) * hScale;
        return TextItemGeometry::newItemQuad(base, w, font.descent);
    }
    const float total = showOperator ? showOperator->getTotalWidth() : 0.0f;
    // The glyph quads are requested through the callback and stay in the per-glyph cache for later
    // calls.
    cachedQuad = TextItemGeometry::itemQuad(
        base, font, records(), total, getNumChars(),
        [this](int i) { return getQuadPointAtChar(i); }, lead());
    return cachedQuad;
}

QXPDFRect QXPDFEditTextItemImpl::getBBox() {
    if (!(cachedBox == QXPDFRect())) return cachedBox;
    const QXQuadPoint q = getQuadPoint();
    // The quad of a new item is not cached, so its box must not be either, or it would outlast a
    // change of text or state.
    if (!fromStream) return q.getBBox();
    // For an item from a stream, getQuadPoint has just stored the quad that is read here.
    cachedBox = cachedQuad.getBBox();
    return cachedBox;
}

// ---- implementation: copies ---------------------------------------------------------------------

QXPtr<QXPDFEditTextItem> QXPDFEditTextItemImpl::clone() const {
    QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem());
    QXPDFEditTextItemImpl* c = item->getImplObject();
    c->fromStream = fromStream;
    // The clone refers to the text without being in its list. Registering it lets the text's
    // destructor clear this pointer, which would otherwise be left dangling.
    c->owner = owner;
    if (owner) owner->clones.insert(c);
    c->index = index;
    if (showOperator) {
        auto op = showOperator->clone();
        // clone() returns a general operator, so its type is tested before the cast; if it does
        // not fit, the copy has no show operator.
        if (op && op->isA(QXPDFOperatorShowText::getStaticTypeID()))
            c->showOperator = QXPtr<QXPDFOperatorShowText>(static_cast<QXPDFOperatorShowText*>(op.get()));
    }
    if (graphicState) c->graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*graphicState));
    if (textState) c->textState = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState(*textState));
    // The operators are cloned one by one, so moving the copy leaves the original in place.
    for (const auto& op : positioning)
        if (op) c->positioning.push_back(op->clone());
    c->matrix = matrix;
    // The measured geometry is taken along, as matrix and glyphs are the same; the copy then drops
    // its caches on its own.
    c->cachedBox = cachedBox;
    c->cachedQuad = cachedQuad;
    c->glyphBoxes = glyphBoxes;
    c->glyphQuads = glyphQuads;
    c->text = text;
    // The number is copied, but the clone is not entered in the operator-number index, so lookups
    // there still find the original.
    c->opeNo = opeNo;
    return item;
}

} // namespace QXPDFEditNS
