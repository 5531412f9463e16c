/*
 * Fills a set of font attributes from a PDF font and hands them out through plain getters.
 * getAttrs makes the attribute object once and refills it from the current font on each call, so a
 * pointer handed out earlier sees the new values. General values come first, then those of the
 * font descriptor, then those read only for Type0 or Type3 fonts. A value that no source supplies
 * keeps what it had.
 */
#include "quillet/QXPDFEditFontAttrs.h"

#include "qxpdf/QXPDFFont.h"
#include "QXPDFEditFontImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFFont;
using QXPDFNS::QXPDFFontType;
using QXPDFNS::QXPDFRect;

QXPDFEditFontAttrs::QXPDFEditFontAttrs() : m_impl(new QXPDFEditFontAttrsImpl()) {}
QXPDFEditFontAttrs::~QXPDFEditFontAttrs() { delete m_impl; }

QXName QXPDFEditFontAttrs::getName() const { return m_impl->name; }
QXName QXPDFEditFontAttrs::getEncoding() const { return m_impl->encoding; }
bool QXPDFEditFontAttrs::isSimpleFont() const { return m_impl->simpleFont; }
bool QXPDFEditFontAttrs::isType3Font() const { return m_impl->type3Font; }
bool QXPDFEditFontAttrs::isCIDFont() const { return m_impl->cidFont; }
bool QXPDFEditFontAttrs::hasToUnicode() const { return m_impl->toUnicode; }
bool QXPDFEditFontAttrs::isVertical() const { return m_impl->vertical; }
bool QXPDFEditFontAttrs::getWMode() const { return m_impl->wMode; }
QXPDFRect QXPDFEditFontAttrs::getFontBBox() const { return m_impl->fontBBox; }
QXTransMatrix QXPDFEditFontAttrs::getFontMatrix() const { return m_impl->fontMatrix; }
float QXPDFEditFontAttrs::getMissingWidth() const { return m_impl->missingWidth; }
float QXPDFEditFontAttrs::getStemV() const { return m_impl->stemV; }
float QXPDFEditFontAttrs::getStemH() const { return m_impl->stemH; }
float QXPDFEditFontAttrs::getCapHeight() const { return m_impl->capHeight; }
float QXPDFEditFontAttrs::getXHeight() const { return m_impl->xHeight; }
float QXPDFEditFontAttrs::getAscent() const { return m_impl->ascent; }
float QXPDFEditFontAttrs::getDescent() const { return m_impl->descent; }
float QXPDFEditFontAttrs::getLeading() const { return m_impl->leading; }
float QXPDFEditFontAttrs::getInternalLeadingA() const { return m_impl->internalLeadingA; }
float QXPDFEditFontAttrs::getMaxWidth() const { return m_impl->maxWidth; }
float QXPDFEditFontAttrs::getAvgWidth() const { return m_impl->avgWidth; }
float QXPDFEditFontAttrs::getItalicAngle() const { return m_impl->italicAngle; }
QXName QXPDFEditFontAttrs::getRegistry() const { return m_impl->registry; }
QXName QXPDFEditFontAttrs::getOrdering() const { return m_impl->ordering; }
int QXPDFEditFontAttrs::getSupplement() const { return m_impl->supplement; }

namespace {

// A number of the font descriptor dictionary (the PDF library's descriptor lacks some keys).
float descriptorNumber(const QXPDFNS::QXPDFFontDescriptor& d, const char* key, float fallback) {
    auto dict = d.getQXPDFObject();
    if (!dict) return fallback;
    auto v = dict->getKey(QXPDFNS::QXPDFName(key));
    // The fallback also covers an entry of the wrong type, so a name or string under the key
    // counts as absent.
    return v && v->isNumber() ? static_cast<float>(v->getNumber()) : fallback;
}

// Only the presence of the key is tested; its value is not read. A font without a dictionary gives
// false.
bool hasToUnicodeEntry(const QXPDFFont& font) {
    auto dict = font.getDictionary();
    return dict && dict->hasKey(QXPDFNS::QXPDFName(QXPDFNS::QXPDFNameEnum::ToUnicode));
}

} // namespace

QXPtr<QXPDFEditFontAttrs> QXPDFEditFontImpl::getAttrs() {
    // The object is made even when there is no font, so a caller gets default attributes and not a
    // null pointer.
    if (!attrs) attrs = QXPtr<QXPDFEditFontAttrs>(new QXPDFEditFontAttrs());
    QXPDFFont* f = getQXPDFFont();
    if (!f) return attrs;
    QXPDFEditFontAttrsImpl& a = *attrs->getImplObject();
    const QXPDFFontType type = f->getType();
    a.name = QXName(f->getBaseFont());
    a.encoding = QXName(f->getEncodingName());
    // This is the exact opposite of the cidFont test below, so one of the two flags is set for any
    // font. A single-byte Type3 font counts as simple, while a CIDFontType2 counts as CID whatever
    // isMultiByte says.
    a.simpleFont = !f->isMultiByte() && type != QXPDFFontType::CIDFontType0 && type != QXPDFFontType::CIDFontType2;
    a.cidFont = f->isMultiByte() || type == QXPDFFontType::CIDFontType0 || type == QXPDFFontType::CIDFontType2;
    a.toUnicode = hasToUnicodeEntry(*f);
    a.vertical = f->isVertical();
    a.wMode = f->isVertical();
    if (auto d = f->getDescriptor()) {
        a.fontBBox = d->getFontBBox();
        a.italicAngle = d->getItalicAngle();
        a.ascent = d->getAscent();
        a.descent = d->getDescent();
        // A missing key writes 0 here, which also replaces a value left by an earlier call.
        a.leading = descriptorNumber(*d, "Leading", 0.0f);
        a.internalLeadingA = descriptorNumber(*d, "InternalLeading", 0.0f);
        a.capHeight = d->getCapHeight();
        a.stemV = d->getStemV();
        a.stemH = descriptorNumber(*d, "StemH", 0.0f);
        a.avgWidth = descriptorNumber(*d, "AvgWidth", 0.0f);
        a.maxWidth = descriptorNumber(*d, "MaxWidth", 0.0f);
        a.missingWidth = d->getMissingWidth();
    }
    if (type == QXPDFFontType::Type0) {
        icu::UnicodeString registry, ordering;
        int supplement = 0;
        // The three fields are written only when the lookup succeeds, so a failed one leaves them
        // unchanged.
        if (f->getCIDSystemInfo(registry, ordering, supplement)) {
            a.registry = QXName(registry);
            a.ordering = QXName(ordering);
            a.supplement = supplement;
        }
    } else if (type == QXPDFFontType::Type3) {
        a.type3Font = true;
        // A Type3 font defines its own glyph space, so its box and matrix come from the font
        // itself. This must run after the descriptor block, whose box it replaces.
        a.fontBBox = f->getFontBBox();
        a.fontMatrix = f->getFontMatrix();
    }
    return attrs;
}

} // namespace QXPDFEditNS
