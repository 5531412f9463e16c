// The text element's operations that reshape its item list while keeping the text where it was
// drawn: font runs, joining new items into TJ arrays, separating TJ arrays, splitting an item at
// a character, refreshing glyph positions.
#include <cmath>

#include "FontText.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFontImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "QXPDFEditTextStateImpl.h"
#include "RunFontFactory.h"
#include "ShowTextArray.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using namespace QXPDFNS;

namespace {

const QXPDFOperatorTextMatrix* asTm(const QXPtr<QXPDFOperator>& op) {
    return op && op->isA(QXPDFOperatorTextMatrix::getStaticTypeID()) ? static_cast<const QXPDFOperatorTextMatrix*>(op.get())
                                                                     : nullptr;
}

const QXPDFOperatorShowText2* asArray(const QXPtr<QXPDFOperatorShowText>& op) {
    return op && op->isA(QXPDFOperatorShowText2::getStaticTypeID()) ? static_cast<const QXPDFOperatorShowText2*>(op.get())
                                                                    : nullptr;
}

using Pairs = ShowTextArray::Pairs;

// Places an item by its own Tm at the matrix G of its first glyph.
void placeAt(QXPDFEditTextItemImpl* item, QXTransMatrix g) {
    const float s = item->fontSize();
    const float h = item->textState ? item->textState->getHScale() : 1.0f;
    if (s == 1.0f || !TextItemGeometry::divisible(s) || !TextItemGeometry::divisible(s * h)) {
        item->applyTextMatrix(g, true);
        return;
    }
    const float x = 1.0f / (s * h);
    float y = 1.0f / s;
    if (s < 0 && x > 0) y = -y;
    item->applyTextMatrix(QXTransMatrix(x, 0, 0, y, 0, 0) * g, false);
}

} // namespace

int QXPDFEditTextImpl::arrayEnd(int first) const {
    int end = first + 1;
    while (end < itemCount() && itemImpl(end)->isTJ() &&
           itemImpl(end)->positionInArray() == itemImpl(end - 1)->positionInArray() + 1)
        ++end;
    return end;
}

// ---- separating TJ arrays ------------------------------------------------------------------------

int QXPDFEditTextImpl::detachTextArray(int index) {
    const int n = itemCount();
    if (n < 2 || index < 0 || index >= n) return index;
    const int j = std::max(0, index - itemImpl(index)->positionInArray());
    const int arrayLast = arrayEnd(j);
    const bool sharedArray = arrayLast - j > 1;
    int last = index;
    bool converted = false;
    float previousLeading = 0;
    for (int k = j; k < itemCount(); ++k) {
        QXPDFEditTextItemImpl* item = itemImpl(k);
        QXPDFEditTextState* ts = item->textState.get();
        if (!item->positioning.empty()) {
            const auto& first = item->positioning.front();
            if (ts && first && first->getOperatorEnum() == QXPDFNameEnum::TD)
                ts->setLeading(-static_cast<const QXPDFOperatorMoveNextLine2*>(first.get())->getTy());
            if (k > index && !item->isTJ() && asTm(first)) break;
        } else if (item->positionInArray() == 0 && converted && ts) {
            // The leading is known from the items before but was never written for this one.
            QXPDFEditTextStateImpl* t = ts->getImplObject();
            if (!(t->setFlags & 0x08)) {
                t->leading = previousLeading;
                t->setFlags |= 0x08;
                t->writeFlags &= ~0x08u;
            }
        }
        const bool partOfArray = sharedArray && k < arrayLast;
        // A TJ of its own keeps its array (its strings are placed from its own origin); every
        // other show operator becomes a Tj.
        if (item->showOperator && item->showOperator->getOperatorEnum() != QXPDFNameEnum::Tj &&
            (partOfArray || !item->isTJ())) {
            const QXTransMatrix g = item->getTextMatrixAtChar(0);
            item->setTjBytes(item->showOperator->getString());
            placeAt(item, g);
        } else {
            // A TJ that keeps its array keeps its opening adjustment too: it starts at its origin.
            placeAt(item, item->isTJ() ? item->matrix : item->getTextMatrixAtChar(0));
        }
        last = k;
        converted = true;
        previousLeading = ts ? ts->getLeading() : 0.0f;
    }
    return last;
}

// ---- splitting ---------------------------------------------------------------------------------

QXPtr<QXPDFOperatorShowText> QXPDFEditTextImpl::cutArray(QXPDFEditTextItemImpl* item, size_t offset) {
    const QXPDFOperatorShowText2* array = asArray(item->showOperator);
    if (!array) return nullptr;
    // The adjustment at the cut is in the glyph matrix the second part is placed at.
    auto [before, after] = ShowTextArray::cut(*array, offset);
    item->showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText2(before));
    item->remakeGlyphs();
    QXPtr<QXPDFOperatorShowText> rest(new QXPDFOperatorShowText2(after));
    return rest;
}

bool QXPDFEditTextImpl::splitItem(int index, int n) {
    if (index < 0 || index >= itemCount()) return false;
    QXPDFEditTextItemImpl* item = itemImpl(index);
    const int c = item->getNumChars();
    if (c < 0 || n <= 0 || n >= c) return false;
    detachTextArray(index);
    const QXTransMatrix g = item->getTextMatrixAtChar(n);
    const auto& recs = item->records();
    size_t bytesBefore = 0;
    for (int k = 0; k < n && k < static_cast<int>(recs.size()); ++k)
        bytesBefore += static_cast<size_t>(std::max(0, recs[static_cast<size_t>(k)].byteCount));
    const std::string bytes = item->showOperator ? item->showOperator->getString() : std::string();
    bytesBefore = std::min(bytesBefore, bytes.size());
    QXPtr<QXPDFOperatorShowText> second;
    if (item->isTJ()) {
        // Cutting the array keeps every adjustment, so both parts stay where they were drawn.
        second = cutArray(item, bytesBefore);
    } else {
        item->setTjBytes(bytes.substr(0, bytesBefore));
    }
    if (!second) second = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText(std::string_view(bytes).substr(bytesBefore)));
    item->text.remove();
    item->dropGeometry();

    QXPtr<QXPDFEditTextItem> added(new QXPDFEditTextItem());
    QXPDFEditTextItemImpl* ni = added->getImplObject();
    ni->initFromOperator(second, item->graphicState, item->textState, g);
    ni->owner = this; // placed against this element's clip
    ni->remakeGlyphs();
    const float s = ni->fontSize();
    const float h = ni->textState->getHScale();
    if (s != 1.0f && TextItemGeometry::divisible(s) && TextItemGeometry::divisible(s * h)) {
        const float x = 1.0f / (s * h);
        float y = 1.0f / s;
        if (s < 0 && x > 0) y = -y;
        // The glyph matrix already holds every advance and spacing before the cut.
        ni->applyTextMatrix(QXTransMatrix(x, 0, 0, y, 0, 0) * g, false);
    } else {
        // The glyph matrix is where the second part starts, whatever way the text runs.
        ni->applyTextMatrix(g, true);
    }
    ni->dropGeometry();
    ni->opeNo = item->opeNo;
    return insertTextItem(index + 1, added, true, nullptr);
}

// ---- refreshing ----------------------------------------------------------------------------------

void QXPDFEditTextImpl::refreshGlyphPositions(int index) {
    if (index < 0 || index >= itemCount()) return;
    if (itemImpl(index)->geometryFont().vertical) return;
    const int j = std::max(0, index - itemImpl(index)->positionInArray());
    // Every item keeps its own show operator: a TJ's records are made again with its
    // adjustments, so nothing moves.
    for (int k = j; k < itemCount(); ++k) {
        QXPDFEditTextItemImpl* item = itemImpl(k);
        if (item->geometryFont().vertical) continue;
        item->remakeGlyphs();
        item->dropGeometry(false);
    }
    refreshEnd = index;
    bbox = QXPDFRect();
    quad = QXQuadPoint();
}

// ---- joining into TJ arrays ------------------------------------------------------------------------

bool QXPDFEditTextImpl::joinIntoArray(QXPDFEditTextItemImpl* last, QXPDFEditTextItemImpl* item) {
    if (last->positioning.size() != 1 || item->positioning.size() != 1) return false;
    const QXPDFOperatorTextMatrix* lt = asTm(last->positioning[0]);
    const QXPDFOperatorTextMatrix* nt = asTm(item->positioning[0]);
    if (!lt || !nt) return false;
    const QXTransMatrix l = lt->getMatrix(), m = nt->getMatrix();
    if (!(l.a > 0 && l.b == 0 && l.c == 0 && l.d > 0)) return false;
    if (!(m.a == l.a && m.b == l.b && m.c == l.c && m.d == l.d && m.e > l.e && m.f == l.f)) return false;
    if (diffItemGraphicStates(last, item) != 0) return false;
    QXPDFEditTextStateImpl* lts = implOf(last->textState.get());
    QXPDFEditTextStateImpl* nts = implOf(item->textState.get());
    if (!lts || !nts || lts->getChangedFlags(ownerContent, *nts) != 0) return false;
    if (!last->showOperator || !item->showOperator) return false;
    const QXPDFNameEnum op = last->showOperator->getOperatorEnum();
    if (op != QXPDFNameEnum::Tj && op != QXPDFNameEnum::TJ) return false;
    QXPDFFont* font = item->pdfFont();
    const float s = item->fontSize();
    const float h = static_cast<float>(nts->hScale);
    if (!font || !TextItemGeometry::divisible(s) || !TextItemGeometry::divisible(h) || !TextItemGeometry::divisible(l.a))
        return false;
    // What the last item shows, adjustments and spacings included, in text space units.
    last->remakeGlyphs();
    const double shown = last->showOperator->getTotalWidth() / 1000.0 * s * h;
    const double gap = (m.e - l.e) / l.a;
    const float adjustment = static_cast<float>(-((gap - shown) / (s * h) * 1000.0));
    Pairs pairs;
    if (const QXPDFOperatorShowText2* array = asArray(last->showOperator); array && op == QXPDFNameEnum::TJ)
        pairs = ShowTextArray::pairs(*array);
    else
        pairs.emplace_back(0.0f, last->showOperator->getString());
    pairs.emplace_back(adjustment, item->showOperator->getString());
    last->showOperator = QXPtr<QXPDFOperatorShowText>(new QXPDFOperatorShowText2(pairs));
    last->remakeGlyphs();
    last->text.remove();
    last->dropGeometry();
    bbox = QXPDFRect();
    quad = QXQuadPoint();
    return true;
}

// ---- font runs ------------------------------------------------------------------------------------

QXPtr<QXPDFEditFont> QXPDFEditTextImpl::createRunFont(const icu::UnicodeString& runFontName, QXPDFEditFont* baseFont,
                                                      float size, int weight, bool italic, QXPDF* document) {
    QXPDFFont* base = baseFont ? baseFont->getQXPDFFont() : nullptr;
    icu::UnicodeString name = runFontName;
    bool vertical = false;
    if (name.isEmpty()) {
        weight = 400;
        italic = false;
        if (base) {
            if (auto d = base->getDescriptor()) {
                if (d->getFontWeight() > 0) weight = d->getFontWeight();
                italic = !(d->getItalicAngle() == 0);
            }
            name = base->getFontName();
            if (name.isEmpty()) name = base->getBaseFont();
            vertical = base->isVertical();
        }
    }
    QXPtr<QXPDFFont> font = RunFontFactory::createCIDFont(name, weight, italic, vertical, document);
    if (!font) return nullptr;
    return QXPtr<QXPDFEditFont>(new QXPDFEditFont(font, size, weight > 400, italic));
}

bool QXPDFEditTextImpl::addFontRuns(const QXPtr<QXPDFEditTextItem>& item, int index, bool fromParser, QXPDF* document) {
    QXPDFEditTextItemImpl* ii = item->getImplObject();
    QXPtr<QXPDFEditFont> itemFont = ii->textState ? ii->textState->getFont() : nullptr;
    QXPDFFont* p = itemFont ? itemFont->getQXPDFFont() : nullptr;
    if (!p) return false;
    icu::UnicodeString text;
    ii->getText(text);
    const std::vector<FontText::Run> runs = FontText::runs(*p, text);
    bool needed = false;
    for (const auto& r : runs) needed = needed || r.needsFont;
    if (!needed) return false;

    QXPtr<QXPDFEditTextState> state = ii->textState;
    QXTransMatrix m = ii->matrix;
    const float tc = state->getCharSpacing();
    const float size = itemFont->getFontSize();
    QXPtr<QXPDFEditFont> previousFont;
    icu::UnicodeString previousText;
    int at = index;
    for (const auto& run : runs) {
        QXPtr<QXPDFEditFont> font = itemFont;
        if (run.needsFont) {
            // A font that cannot be made leaves the run with the item's font (its characters
            // without codes are left out when it is encoded).
            if (auto made = createRunFont(icu::UnicodeString(), itemFont.get(), size, 400, false, document)) font = made;
        }
        if (previousFont) {
            // The run starts where the one before it ends, along the baseline.
            QXPDFFont* pf = previousFont->getQXPDFFont();
            double w = pf ? FontText::glyphWidth(*pf, previousText) : 0.0;
            if (w == 0 && pf && pf->isA(QXPDFFontType0::getStaticTypeID())) {
                if (auto d = static_cast<QXPDFFontType0*>(pf)->getDescendantFont())
                    w = d->getDefaultWidth() * previousText.countChar32();
            }
            const float ps = previousFont->getFontSize();
            const double units = w / 1000.0 + (TextItemGeometry::divisible(ps) ? previousText.length() * static_cast<double>(tc) / ps : 0.0);
            m.e = static_cast<float>(m.e + units * m.a);
            m.f = static_cast<float>(m.f + units * m.b);
        }
        state->setFont(font);
        QXPtr<QXPDFEditTextItem> runItem(new QXPDFEditTextItem(run.text, ii->graphicState, state, m));
        if (index < 0) appendTextItem(runItem, fromParser, false, nullptr);
        else insertTextItem(at++, runItem, false, nullptr);
        previousFont = font;
        previousText = run.text;
    }
    return true;
}

} // namespace QXPDFEditNS
