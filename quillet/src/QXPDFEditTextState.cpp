/*
 * Keeps text parameters as values with flag bits beside them and turns the flagged ones into PDF
 * text operators. Setters pass their bit to touch and store the value; getChangedFlags, called on
 * the earlier state, finds the bits the next state has to write, and writeState appends the
 * operators for a mask of bits. Every public object owns one implementation object, while the font
 * inside is held through a shared pointer. serialize runs the same writer against a temporary
 * content.
 */
#include "quillet/QXPDFEditTextState.h"

#include <string>

#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditFont.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFontImpl.h"
#include "QXPDFEditTextStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace QXPDFEditNS {

// ---- QXPDFEditTextStateImpl -------------------------------------------------------------------

QXPDFEditTextStateImpl::QXPDFEditTextStateImpl(const QXPDFEditTextStateImpl& o)
    : QXPDFEditStateFlags{o.setFlags, o.writeFlags, 0}, charSpacing(o.charSpacing),
      wordSpacing(o.wordSpacing), hScale(o.hScale), leading(o.leading), font(o.font), renderMode(o.renderMode),
      rise(o.rise) {
}

// savedWriteFlags is left alone here. If it is non-zero, the next writeState puts it back over the
// write flags copied from o.
QXPDFEditTextStateImpl& QXPDFEditTextStateImpl::operator=(const QXPDFEditTextStateImpl& o) {
    if (this == &o)
        return *this;
    setFlags = o.setFlags;
    writeFlags = o.writeFlags;
    charSpacing = o.charSpacing;
    wordSpacing = o.wordSpacing;
    hScale = o.hScale;
    leading = o.leading;
    font = o.font;
    renderMode = o.renderMode;
    rise = o.rise;
    return *this;
}

QXPDFEditTextStateImpl::~QXPDFEditTextStateImpl() = default;

namespace {

// The name a font is written under: its own, else the name the target's resources hold it by.
QXPDFName fontName(QXPDFEditContentImpl* ctx, QXPDFEditFont& f) {
    if (!f.getResourceName().isEmpty())
        return QXPDFName::fromQXName(f.getResourceName());
    // A font without its own name needs a target to look it up in; with no target or no PDF font
    // the result is the empty name.
    if (ctx && ctx->getTarget())
        if (QXPDFFont* pdf = f.getQXPDFFont())
            return ctx->getTarget()->getResourceFont(*pdf);
    return QXPDFName();
}

} // namespace

// A number or render mode counts as changed when next wants it written and this state either has
// not set it or holds another value. Character spacing 0 in next is thus still reported if this
// state left it unset, even though the default is also 0.
unsigned QXPDFEditTextStateImpl::getChangedFlags(QXPDFEditContentImpl* ctx, QXPDFEditTextStateImpl& next) {
    fold();
    unsigned result = 0;
    auto number = [&](unsigned bit, double a, double b) {
        // Written as !(a == b), so a NaN on either side counts as a change.
        if ((next.writeFlags & bit) && (!(setFlags & bit) || !(a == b)))
            result |= bit;
    };
    number(TS_CharSpacing, charSpacing, next.charSpacing);
    number(TS_WordSpacing, wordSpacing, next.wordSpacing);
    number(TS_HScale, hScale, next.hScale);
    number(TS_Leading, leading, next.leading);
    number(TS_Rise, rise, next.rise);
    if ((next.writeFlags & TS_RenderMode) && !((setFlags & TS_RenderMode) && renderMode == next.renderMode))
        result |= TS_RenderMode;
    // The font is compared without looking at the flags. A null font in next asks for nothing, and
    // the same object on both sides needs no further test.
    if (next.font && next.font != font) {
        if (!font) {
            // Two different font objects still need no Tf if they resolve to the same name and the
            // same size in float precision.
            result |= TS_Font;
        } else if (fontName(ctx, *font) != fontName(ctx, *next.font) ||
                   float(font->getFontSize()) != float(next.font->getFontSize())) {
            result |= TS_Font;
        }
    }
    return result;
}

void QXPDFEditTextStateImpl::writeState(QXPDFEditContentImpl* ctx, unsigned mask) {
    // The first write remembers the write flags and later writes start again from them, so one
    // state can be written repeatedly with the same result. This runs before the target is
    // checked, so a call without a target also records them.
    if (savedWriteFlags != 0)
        writeFlags = savedWriteFlags;
    savedWriteFlags = writeFlags;
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out)
        return;
    const unsigned m = mask & writeFlags;
    if ((m & TS_Font) && font) {
        QXPDFFont* pdf = font->getQXPDFFont();
        QXPDFName name = QXPDFName::fromQXName(font->getResourceName());
        // A font with no name can only be entered when a page or form stands behind the context.
        // Otherwise the name stays empty and Tf is left out.
        const bool canRegister = ctx->getQXPDFPage() || ctx->getQXPDFForm();
        if (pdf && (!name.isEmpty() || canRegister)) {
            // The font is entered into the written content's resources; the name it is entered
            // under is the one Tf must use.
            QXPDFName entered = out->setResourceFont(*pdf, name);
            if (!entered.isEmpty())
                name = entered;
        }
        // A font that has a name but no PDF font still gets its Tf, with a null font reference.
        if (!name.isEmpty()) {
            QXPtr<QXPDFFont> fontRef(pdf);
            out->append(QXPDFOperatorTextFont(name, font->getFontSize(), fontRef).serialize(), true);
        }
    }
    // The remaining operators are gathered on one line, separated by spaces, and appended in a
    // single call after Tf.
    std::string line;
    auto add = [&line](const QXPDFOperator& op) {
        if (!line.empty())
            line += ' ';
        line += op.serialize();
    };
    if (m & TS_CharSpacing)
        add(QXPDFOperatorCharacterSpacing(float(charSpacing)));
    if (m & TS_WordSpacing)
        add(QXPDFOperatorWordSpacing(float(wordSpacing)));
    // The scale is kept as a factor while Tz takes a percentage: 1.0 is written as 100.
    if (m & TS_HScale)
        add(QXPDFOperatorHorizontalScaling(float(hScale) * 100.0f));
    if (m & TS_Leading)
        add(QXPDFOperatorTextLeading(float(leading)));
    if (m & TS_RenderMode)
        add(QXPDFOperatorTextRendering(renderMode));
    if (m & TS_Rise)
        add(QXPDFOperatorTextRise(float(rise)));
    if (!line.empty())
        out->append(line, true);
}

// ---- QXPDFEditTextState -----------------------------------------------------------------------

QXPDFEditTextState::QXPDFEditTextState() : m_impl(new QXPDFEditTextStateImpl) {}

// The copy gets its own implementation object, so setters on one leave the other's values alone.
QXPDFEditTextState::QXPDFEditTextState(const QXPDFEditTextState& other)
    : QXRCObject(other), m_impl(new QXPDFEditTextStateImpl(*other.m_impl)) {
}

QXPDFEditTextState& QXPDFEditTextState::operator=(const QXPDFEditTextState& other) {
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

QXPDFEditTextState::~QXPDFEditTextState() { delete m_impl; }

float QXPDFEditTextState::getCharSpacing() const { return float(m_impl->charSpacing); }
void QXPDFEditTextState::setCharSpacing(float value) {
    // The flag matters as much as the value: getChangedFlags and writeState go by the bits, so a
    // value stored without its bit yields no operator.
    m_impl->touch(TS_CharSpacing);
    m_impl->charSpacing = value;
}

float QXPDFEditTextState::getWordSpacing() const { return float(m_impl->wordSpacing); }
void QXPDFEditTextState::setWordSpacing(float value) {
    m_impl->touch(TS_WordSpacing);
    m_impl->wordSpacing = value;
}

float QXPDFEditTextState::getHScale() const { return float(m_impl->hScale); }
void QXPDFEditTextState::setHScale(float value) {
    m_impl->touch(TS_HScale);
    m_impl->hScale = value;
}

float QXPDFEditTextState::getLeading() const { return float(m_impl->leading); }
void QXPDFEditTextState::setLeading(float value) {
    m_impl->touch(TS_Leading);
    m_impl->leading = value;
}

QXPtr<QXPDFEditFont> QXPDFEditTextState::getFont() const { return m_impl->font; }
void QXPDFEditTextState::setFont(QXPtr<QXPDFEditFont> font) {
    m_impl->touch(TS_Font);
    m_impl->font = std::move(font);
}

int QXPDFEditTextState::getRenderMode() const { return m_impl->renderMode; }
void QXPDFEditTextState::setRenderMode(int mode) {
    m_impl->touch(TS_RenderMode);
    m_impl->renderMode = mode;
}

float QXPDFEditTextState::getTextRize() const { return float(m_impl->rise); }
void QXPDFEditTextState::setTextRize(float value) {
    m_impl->touch(TS_Rise);
    m_impl->rise = value;
}

unsigned QXPDFEditTextState::getSetFlags() const { return m_impl->setFlags; }
// Replaces both flag sets but keeps the values. Flagging leading on a fresh state makes writeState
// emit its default of 0.
void QXPDFEditTextState::setSetFlags(unsigned flags) {
    m_impl->setFlags = flags;
    m_impl->writeFlags = flags;
}

std::string QXPDFEditTextState::serialize() {
    QXPtr<QXPDFContent> out(new QXPDFContent);
    QXPtr<QXPDFEditContent> ctx(new QXPDFEditContent(out));
    // The full mask leaves the choice to the write flags alone. The call also updates the saved
    // flags, which is why serialize is not const.
    m_impl->writeState(ctx->getImpl(), 0xFFFFFFFFu);
    return out->getAppendedContent();
}

} // namespace QXPDFEditNS
