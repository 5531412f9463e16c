/*
 * Keeps the graphics state of a PDF element (colours, line fields, rendering intent, flatness,
 * ExtGStates) and turns it into content-stream operators. The field setters call fold(), store the
 * value and then touch() its GS_ bit; the set flags tell which fields the state defines and the
 * write flags which ones are due for output. Writing goes through writeState for full output or
 * writeStateDifferences for output relative to an earlier state, and both hand line fields and gs
 * operators to GraphicStateWriter. The names in extGStateNames decide which gs operators are
 * written and in what order, while extGStates supplies their dictionaries.
 */
#include "quillet/QXPDFEditGraphicState.h"

#include <algorithm>

#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditExtGState.h"
#include "QXPDFEditColorImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditExtGStateImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditGraphicStateWriter.h"

using namespace QXPDFNS;
using QXCommonNS::QXColor;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;

namespace QXPDFEditNS {

namespace {

// The PDF default rendering intent. The name is built on first use, so a state constructed during
// static initialisation still finds it ready.
const QXName& relativeColorimetric() {
    static const QXName name("RelativeColorimetric");
    return name;
}

// Gives the copied state a colour object of its own, so that a setter or a write on one state does
// not alter the other; null stays null.
QXPtr<QXPDFEditColor> copyColor(const QXPtr<QXPDFEditColor>& c) {
    return c ? QXPtr<QXPDFEditColor>(new QXPDFEditColor(*c)) : QXPtr<QXPDFEditColor>();
}

QXPtr<QXPDFEditExtGState> copyExtGState(const QXPtr<QXPDFEditExtGState>& e) {
    return e ? QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState(*e)) : QXPtr<QXPDFEditExtGState>();
}

// Gives a colour whose value holds only a device colour the components and PDF colour of its
// space's family (gray, RGB and CMYK only).
void deriveComponents(QXPDFEditColor& color) {
    QXPDFEditColorImpl* c = implOf(&color);
    QXPDFEditColorSpaceImpl* s = c->space();
    QXPDFEditColorValueImpl* v = c->value();
    // Components that are already present win over the cached device colour, so running this twice
    // on one colour changes nothing the second time.
    if (!s || !v || !v->components.empty() || !v->colorCached)
        return;
    const QXColor& d = v->cachedColor;
    switch (s->family.getEnum()) {
    case QXPDFNameEnum::DeviceRGB:
        if (d.getKind() != QXColor::RGB)
            return;
        // PDF wants components from 0 to 1, while the cached RGB channels run from 0 to 255: (255,
        // 0, 51) becomes {1.0, 0.0, 0.2}. Gray and CMYK components are taken over unscaled.
        v->components = {d.getRed() / 255.0f, d.getGreen() / 255.0f, d.getBlue() / 255.0f};
        v->pdfColor = QXPtr<QXPDFColor>(new QXPDFColor(QXColor(d.getRed(), d.getGreen(), d.getBlue())));
        break;
    case QXPDFNameEnum::DeviceGray:
        if (d.getKind() != QXColor::Gray)
            return;
        v->components = {d.getComponent(0)};
        v->pdfColor = QXPtr<QXPDFColor>(new QXPDFColor(QXColor(double(d.getComponent(0)))));
        break;
    case QXPDFNameEnum::DeviceCMYK:
        if (d.getKind() != QXColor::CMYK)
            return;
        v->components = {d.getComponent(0), d.getComponent(1), d.getComponent(2), d.getComponent(3)};
        v->pdfColor = QXPtr<QXPDFColor>(
            new QXPDFColor(QXColor::fromCMYK(d.getComponent(0), d.getComponent(1), d.getComponent(2), d.getComponent(3))));
        break;
    default:
        break;
    }
}

bool containsName(const std::vector<QXName>& names, const QXName& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

} // namespace

QXPtr<QXPDFEditColor> makeBlackColor() {
    QXPtr<QXPDFEditColor> c(new QXPDFEditColor(QXColor(0.0)));
    deriveComponents(*c);
    return c;
}

// ---- QXPDFEditGraphicStateImpl ----------------------------------------------------------------

QXPDFEditGraphicStateImpl::QXPDFEditGraphicStateImpl() : renderingIntent(relativeColorimetric()) {}

// The saved write flags start at 0, so the first writePending of the copy takes its own write
// flags. A copy made after writePending cleared the source therefore starts with no field bits due
// for output.
QXPDFEditGraphicStateImpl::QXPDFEditGraphicStateImpl(const QXPDFEditGraphicStateImpl& o)
    : QXPDFEditStateFlags{o.setFlags, o.writeFlags, 0}, fillColor(copyColor(o.fillColor)),
      strokeColor(copyColor(o.strokeColor)), lineWidth(o.lineWidth), lineCap(o.lineCap), lineJoin(o.lineJoin),
      miterLimit(o.miterLimit), dashPattern(o.dashPattern), extGStateNames(o.extGStateNames),
      renderingIntent(o.renderingIntent), flatness(o.flatness) {
    for (const auto& e : o.extGStates)
        extGStates.push_back(copyExtGState(e));
}

QXPDFEditGraphicStateImpl& QXPDFEditGraphicStateImpl::operator=(const QXPDFEditGraphicStateImpl& o) {
    if (this == &o)
        return *this;
    setFlags = o.setFlags;
    writeFlags = o.writeFlags;
    if (o.fillColor)
        fillColor = copyColor(o.fillColor);
    if (o.strokeColor)
        strokeColor = copyColor(o.strokeColor);
    lineWidth = o.lineWidth;
    lineCap = o.lineCap;
    lineJoin = o.lineJoin;
    miterLimit = o.miterLimit;
    dashPattern = o.dashPattern;
    renderingIntent = o.renderingIntent;
    flatness = o.flatness;
    extGStateNames = o.extGStateNames;
    // The copies are completed in a separate list and swapped in, so the old ExtGStates stay in
    // place until all the new ones exist.
    std::vector<QXPtr<QXPDFEditExtGState>> copies;
    for (const auto& e : o.extGStates)
        copies.push_back(copyExtGState(e));
    extGStates.swap(copies);
    return *this;
}

QXPDFEditGraphicStateImpl::~QXPDFEditGraphicStateImpl() = default;

// Stores the caller's handle, not a copy, so both share one object and deriveComponents completes
// that shared object. A null colour leaves the current colour and its flag bits as they were.
void QXPDFEditGraphicStateImpl::setFillColor(const QXPtr<QXPDFEditColor>& color) {
    fold();
    if (!color)
        return;
    fillColor = color;
    deriveComponents(*fillColor);
    touch(GS_FillColor);
}

void QXPDFEditGraphicStateImpl::setStrokeColor(const QXPtr<QXPDFEditColor>& color) {
    fold();
    if (!color)
        return;
    strokeColor = color;
    deriveComponents(*strokeColor);
    touch(GS_StrokeColor);
}

// The flags are assigned before the colours are made, because setFillColor and setStrokeColor
// touch their bits again. Afterwards a state whose flags claim a colour also has one.
void QXPDFEditGraphicStateImpl::setSetFlags(unsigned v) {
    setFlags = v;
    if ((v & GS_FillColor) && !fillColor)
        setFillColor(makeBlackColor());
    if ((v & GS_StrokeColor) && !strokeColor)
        setStrokeColor(makeBlackColor());
}

void QXPDFEditGraphicStateImpl::setWriteFlags(unsigned v) {
    writeFlags = v;
    auto flagSpace = [](const QXPtr<QXPDFEditColor>& c) {
        // Only a space with an operand name can be selected by cs or CS; other colours keep their
        // space's flag as it is.
        QXPDFEditColorSpaceImpl* s = implOf(c.get())->space();
        if (s && !s->operandName.isEmpty())
            s->fromOperator = true;
    };
    if (writeFlags & GS_FillColor) {
        if (fillColor)
            flagSpace(fillColor);
        else
            setFillColor(makeBlackColor());
    }
    if (writeFlags & GS_StrokeColor) {
        if (strokeColor)
            flagSpace(strokeColor);
        else
            setStrokeColor(makeBlackColor());
    }
}

// Stores a copy of e and keeps the name list free of duplicates. With names [A, B], adding A with
// moveToEnd gives [B, A], matching a content stream where the latest gs takes effect last; without
// it the order stays [A, B] and only the object of A is replaced. An ExtGState without a name is
// appended to the objects alone and gets its name later in nameExtGState.
void QXPDFEditGraphicStateImpl::addExtGState(const QXPtr<QXPDFEditExtGState>& e, bool moveToEnd) {
    fold();
    if (!e)
        return;
    const QXName n = e->getResourceName();
    if (moveToEnd) {
        if (!n.isEmpty()) {
            extGStateNames.erase(std::remove(extGStateNames.begin(), extGStateNames.end(), n), extGStateNames.end());
            extGStateNames.push_back(n);
            extGStates.erase(std::remove_if(extGStates.begin(), extGStates.end(),
                                            [&](const QXPtr<QXPDFEditExtGState>& o) { return o->getResourceName() == n; }),
                             extGStates.end());
        }
        extGStates.push_back(copyExtGState(e));
    } else {
        if (!n.isEmpty() && !containsName(extGStateNames, n))
            extGStateNames.push_back(n);
        QXPtr<QXPDFEditExtGState> copy = copyExtGState(e);
        auto it = n.isEmpty() ? extGStates.end()
                              : std::find_if(extGStates.begin(), extGStates.end(),
                                             [&](const QXPtr<QXPDFEditExtGState>& o) { return o->getResourceName() == n; });
        if (it != extGStates.end())
            *it = copy;
        else
            extGStates.push_back(copy);
    }
    touch(GS_ExtGState);
}

// With line width and line cap due here and only line cap due in other, the result is line width.
// Write-flag bits outside GS_AllFields are returned even when other has them too.
unsigned QXPDFEditGraphicStateImpl::getMissingFlags(const QXPDFEditGraphicStateImpl& other) {
    fold();
    return writeFlags & ~(other.writeFlags & GS_AllFields);
}

bool QXPDFEditGraphicStateImpl::fieldDiffers(unsigned bit, const QXPDFEditGraphicStateImpl& o) const {
    switch (bit) {
    case GS_FillColor:
    case GS_StrokeColor: {
        const QXPtr<QXPDFEditColor>& a = bit == GS_FillColor ? fillColor : strokeColor;
        const QXPtr<QXPDFEditColor>& b = bit == GS_FillColor ? o.fillColor : o.strokeColor;
        // The same handle, or null on both sides, counts as equal without comparing values; a
        // colour present on one side only counts as different.
        if (a == b)
            return false;
        return !a || !b || !a->isSameColor(*b);
    }
    case GS_LineWidth: return !(lineWidth == o.lineWidth);
    case GS_MiterLimit: return !(miterLimit == o.miterLimit);
    case GS_Flatness: return !(flatness == o.flatness);
    case GS_LineCap: return lineCap != o.lineCap;
    case GS_LineJoin: return lineJoin != o.lineJoin;
    case GS_DashPattern: {
        const auto& x = dashPattern.getArray();
        const auto& y = o.dashPattern.getArray();
        if (!(dashPattern.getPhase() == o.dashPattern.getPhase()) || x.size() != y.size())
            return true;
        for (size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i]))
                return true;
        return false;
    }
    case GS_RenderingIntent: return renderingIntent != o.renderingIntent;
    case GS_ExtGState: {
        // ExtGStates are compared by their names, the name of the last object and their number.
        // Opacities, blend modes and other values do not enter the comparison.
        const QXName a = extGStates.empty() ? QXName() : extGStates.back()->getResourceName();
        const QXName b = o.extGStates.empty() ? QXName() : o.extGStates.back()->getResourceName();
        return extGStateNames != o.extGStateNames || a != b || extGStates.size() != o.extGStates.size();
    }
    default: return false;
    }
}

// Looks only at fields that next flags: one that is flagged here but not in next is not reported,
// even if the values differ. A field flagged in next alone is reported even when both values are
// equal, since the earlier state never set it. Calling this can modify next, see the ExtGState
// branch.
unsigned QXPDFEditGraphicStateImpl::getChangedFlags(QXPDFEditGraphicStateImpl& next, bool useWriteFlags) {
    fold();
    const unsigned N = useWriteFlags ? next.writeFlags : next.setFlags;
    const unsigned E = useWriteFlags ? writeFlags : setFlags;
    unsigned result = 0;
    for (unsigned bit : {GS_FillColor, GS_StrokeColor, GS_LineWidth, GS_LineCap, GS_LineJoin, GS_MiterLimit,
                         GS_DashPattern, GS_RenderingIntent, GS_Flatness}) {
        if ((N & bit) && (!(E & bit) || fieldDiffers(bit, next)))
            result |= bit;
    }
    if (N & GS_ExtGState) {
        bool clear = false;
        if (E & GS_ExtGState) {
            // The gs bit can be dropped only if this state already applied every name of next and
            // both end with the same ExtGState. Going from [A, B] to [B] needs no operator, as B
            // is last in both. Going from [A, B] to [A] does, because B was applied after A.
            bool covered = extGStateNames.size() >= next.extGStateNames.size();
            for (const QXName& n : next.extGStateNames)
                if (covered && !n.isEmpty() && !containsName(extGStateNames, n))
                    covered = false;
            if (covered) {
                // Next flags an ExtGState but holds none, so it receives an unnamed default one.
                // The bit stays in the result, and nameExtGState can name the object when next is
                // written.
                if (next.extGStates.empty())
                    next.addExtGState(QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState), true);
                else if (!extGStates.empty())
                    clear = extGStates.back()->getResourceName() == next.extGStates.back()->getResourceName();
            }
        }
        if (!clear)
            result |= GS_ExtGState;
    }
    return result;
}

// Does nothing without a context or target content. A flagged colour that is null is made black
// and kept in the state, so the text written and the state agree afterwards.
void QXPDFEditGraphicStateImpl::writeState(QXPDFEditContentImpl* ctx, unsigned flags, unsigned mask) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out)
        return;
    const unsigned m = flags & mask;
    if (m & GS_FillColor) {
        if (!fillColor)
            fillColor = makeBlackColor();
        implOf(fillColor.get())->writeOperators(*out, 1);
    }
    if (m & GS_StrokeColor) {
        if (!strokeColor)
            strokeColor = makeBlackColor();
        implOf(strokeColor.get())->writeOperators(*out, 8);
    }
    GraphicStateWriter::writeLineFields(*out, *this, m);
    if (m & GS_Flatness)
        out->append(QXPDFOperatorFlatness(float(flatness)).serialize(), true);
    if (m & GS_RenderingIntent)
        out->append(QXPDFOperatorRenderingIntent(QXPDFName::fromQXName(renderingIntent)).serialize(), true);
    if (m & GS_ExtGState) {
        // Must come before writeExtGStates, which goes by the name list and would write nothing
        // for an ExtGState that has no name yet.
        nameExtGState(ctx);
        GraphicStateWriter::writeExtGStates(*out, *this, extGStateNames);
    }
}

// Fields are chosen by mask and by the set flags of previous; the flags of this state are not
// consulted. If previous set line width 1 and this state has 2, w is written; if both have 1, it
// is left out.
void QXPDFEditGraphicStateImpl::writeStateDifferences(QXPDFEditContentImpl* ctx, unsigned mask,
                                                      const QXPDFEditGraphicStateImpl& previous, bool onlyNewNames) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out)
        return;
    const unsigned P = previous.setFlags;
    unsigned needed = 0;
    for (unsigned bit : {GS_FillColor, GS_StrokeColor, GS_LineWidth, GS_LineCap, GS_LineJoin, GS_MiterLimit,
                         GS_DashPattern, GS_RenderingIntent, GS_Flatness}) {
        if ((mask & bit) && (!(P & bit) || fieldDiffers(bit, previous)))
            needed |= bit;
    }
    // Unlike writeState, a null colour is skipped here and not replaced by black.
    if ((needed & GS_FillColor) && fillColor)
        implOf(fillColor.get())->writeOperators(*out, 1);
    if ((needed & GS_StrokeColor) && strokeColor)
        implOf(strokeColor.get())->writeOperators(*out, 8);
    GraphicStateWriter::writeLineFields(*out, *this, needed);
    if (needed & GS_RenderingIntent)
        out->append(QXPDFOperatorRenderingIntent(QXPDFName::fromQXName(renderingIntent)).serialize(), true);
    if (needed & GS_Flatness)
        out->append(QXPDFOperatorFlatness(float(flatness)).serialize(), true);
    if (mask & GS_ExtGState) {
        std::vector<QXName> names;
        for (const QXName& n : extGStateNames) {
            if (n.isEmpty())
                continue;
            // If previous applied [A] and this state has [A, B], onlyNewNames writes gs for B
            // alone; without it both are written, in list order.
            if (onlyNewNames && (P & GS_ExtGState) && containsName(previous.extGStateNames, n))
                continue;
            names.push_back(n);
        }
        GraphicStateWriter::writeExtGStates(*out, *this, names);
    }
}

// Makes repeated writes give the same fields. The first call saves the write flags, say line width
// alone; with clear the bit then leaves writeFlags, but a second call restores it from the saved
// flags and writes w again. Returns false when there is nothing to write.
bool QXPDFEditGraphicStateImpl::writePending(QXPDFEditContentImpl* ctx, bool clear) {
    unsigned s = savedWriteFlags;
    if (s != 0)
        writeFlags = s;
    else
        savedWriteFlags = s = writeFlags;
    if (s == 0)
        return false;
    writeState(ctx, s, 0xFFFFFFFFu);
    if (clear)
        writeFlags &= ~unsigned(GS_AllFields);
    return true;
}

// Returns true only when a new name was assigned. The name goes both on the object and into the
// name list, since writeExtGStates walks the list and then finds the object by that name. Without
// a context, or when no name can be obtained, the object stays unnamed.
bool QXPDFEditGraphicStateImpl::nameExtGState(QXPDFEditContentImpl* ctx) {
    if (extGStates.empty())
        extGStates.push_back(QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState));
    if (!extGStateNames.empty() || !extGStates.back()->getResourceName().isEmpty())
        return false;
    if (!ctx)
        return false;
    QXPDFName name = ctx->getNewResourceName(QXPDFResourceExtGState);
    if (name.isEmpty())
        return false;
    extGStates.back()->setResourceName(name.toQXName());
    extGStateNames.push_back(name.toQXName());
    return true;
}

// ---- QXPDFEditGraphicState --------------------------------------------------------------------

QXPDFEditGraphicState::QXPDFEditGraphicState() : m_impl(new QXPDFEditGraphicStateImpl) {}

QXPDFEditGraphicState::QXPDFEditGraphicState(const QXPDFEditGraphicState& other)
    : QXRCObject(other), m_impl(new QXPDFEditGraphicStateImpl(*other.m_impl)) {
}

// Assigns into the existing implementation, so pointers obtained through implOf stay valid. The
// implementation is owned by this object alone and deleted with it.
QXPDFEditGraphicState& QXPDFEditGraphicState::operator=(const QXPDFEditGraphicState& other) {
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

QXPDFEditGraphicState::~QXPDFEditGraphicState() { delete m_impl; }

unsigned QXPDFEditGraphicState::getSetFlags() const { return m_impl->setFlags; }

// The set flags go first because that call makes any colour the flags need and touches bits on the
// way. The second call then sets the write flags to exactly the given value.
void QXPDFEditGraphicState::setSetFlags(unsigned flags) {
    m_impl->setSetFlags(flags);
    m_impl->setWriteFlags(flags);
}

// Returns the state's own colour, or null if none was set. Changing it through this handle touches
// no flag; passing it to setFillColor does.
QXPtr<QXPDFEditColor> QXPDFEditGraphicState::getFillColor() const { return m_impl->fillColor; }
void QXPDFEditGraphicState::setFillColor(QXPtr<QXPDFEditColor> color) { m_impl->setFillColor(color); }
QXPtr<QXPDFEditColor> QXPDFEditGraphicState::getStrokeColor() const { return m_impl->strokeColor; }
void QXPDFEditGraphicState::setStrokeColor(QXPtr<QXPDFEditColor> color) { m_impl->setStrokeColor(color); }

float QXPDFEditGraphicState::getLineWidth() const { return float(m_impl->lineWidth); }
void QXPDFEditGraphicState::setLineWidth(float width) {
    m_impl->fold();
    m_impl->lineWidth = width;
    m_impl->touch(GS_LineWidth);
}

int QXPDFEditGraphicState::getLineCap() const { return m_impl->lineCap; }
void QXPDFEditGraphicState::setLineCap(int cap) {
    m_impl->fold();
    m_impl->lineCap = cap;
    m_impl->touch(GS_LineCap);
}

int QXPDFEditGraphicState::getLineJoin() const { return m_impl->lineJoin; }
void QXPDFEditGraphicState::setLineJoin(int join) {
    m_impl->fold();
    m_impl->lineJoin = join;
    m_impl->touch(GS_LineJoin);
}

float QXPDFEditGraphicState::getMiterLimit() const { return float(m_impl->miterLimit); }
void QXPDFEditGraphicState::setMiterLimit(float limit) {
    m_impl->fold();
    m_impl->miterLimit = limit;
    m_impl->touch(GS_MiterLimit);
}

// The reference points into the state, so it follows later changes and must not outlive the state.
const QXPDFDashPattern& QXPDFEditGraphicState::getDashPattern() const { return m_impl->dashPattern; }
void QXPDFEditGraphicState::setDashPattern(const QXPDFDashPattern& pattern) {
    m_impl->fold();
    m_impl->dashPattern = pattern;
    m_impl->touch(GS_DashPattern);
}

// The last ExtGState is the one applied latest, so it stands for the state as a whole; null when
// there is none.
QXPtr<QXPDFEditExtGState> QXPDFEditGraphicState::getExtGState() const {
    return m_impl->extGStates.empty() ? QXPtr<QXPDFEditExtGState>() : m_impl->extGStates.back();
}

int QXPDFEditGraphicState::getExtGStateCount() const { return int(m_impl->extGStates.size()); }

QXPtr<QXPDFEditExtGState> QXPDFEditGraphicState::getExtGState(int index) const {
    if (index < 0 || index >= int(m_impl->extGStates.size()))
        return nullptr;
    return m_impl->extGStates[size_t(index)];
}

// Because a copy is stored, later changes to the caller's object have no effect here until it is
// set again.
void QXPDFEditGraphicState::setExtGState(QXPtr<QXPDFEditExtGState> extGState) { m_impl->addExtGState(extGState, false); }

// Both lists are emptied together: a name left behind would still be written as a gs operator,
// with no object to supply its dictionary.
void QXPDFEditGraphicState::removeExtGState() {
    m_impl->extGStateNames.clear();
    m_impl->extGStates.clear();
}

QXName QXPDFEditGraphicState::getRenderingIntent() const { return m_impl->renderingIntent; }
void QXPDFEditGraphicState::setRenderingIntent(const QXName& intent) {
    m_impl->fold();
    m_impl->renderingIntent = intent;
    m_impl->touch(GS_RenderingIntent);
}

float QXPDFEditGraphicState::getFlatness() const { return float(m_impl->flatness); }
void QXPDFEditGraphicState::setFlatness(float flatness) {
    m_impl->fold();
    m_impl->flatness = flatness;
    m_impl->touch(GS_Flatness);
}

// Writes into a temporary content, so the returned text holds the gs operators while their
// dictionaries go to that content's resources. The call can alter the state: a null colour that is
// flagged becomes black, and an unnamed ExtGState may receive a name that it keeps.
std::string QXPDFEditGraphicState::serialize(bool changedOnly) {
    QXPtr<QXPDFContent> out(new QXPDFContent);
    QXPtr<QXPDFEditContent> ctx(new QXPDFEditContent(out));
    if (changedOnly) {
        // Uses the saved flags like writePending but leaves the write flags uncleared, so
        // serialising does not take the fields away from a later write.
        unsigned s = m_impl->savedWriteFlags;
        if (s != 0)
            m_impl->writeFlags = s;
        else
            m_impl->savedWriteFlags = s = m_impl->writeFlags;
        if (s != 0)
            m_impl->writeState(ctx->getImpl(), s, 0xFFFFFFFFu);
    } else {
        m_impl->writeState(ctx->getImpl(), m_impl->setFlags, 0xFFFFFFFFu);
    }
    return out->getAppendedContent();
}

} // namespace QXPDFEditNS
