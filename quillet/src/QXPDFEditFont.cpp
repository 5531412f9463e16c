/*
 * Wraps a font, its size and its bold and italic flags as an edit object, with the data in an
 * implementation object. The font comes from the constructor or from a Tf operator held by the
 * implementation, and the operator's font takes precedence.
 */
#include "quillet/QXPDFEditFont.h"

#include "QXPDFEditFontImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFFont;

QXPDFEditFont::QXPDFEditFont() { setImplObject(new QXPDFEditFontImpl()); }

QXPDFEditFont::QXPDFEditFont(QXPtr<QXPDFFont> font, float size, bool bold, bool italic) {
    auto* impl = new QXPDFEditFontImpl();
    impl->size = size;
    impl->bold = bold;
    impl->italic = italic;
    // The name and object id are taken here because font is moved from below. A null font leaves
    // both at their defaults.
    if (font) {
        if (!font->getResourceName().isEmpty()) impl->resourceName = font->getResourceName().toQXName();
        impl->fontRef = font->getObjectId();
    }
    impl->font = std::move(font);
    setImplObject(impl);
}

QXPDFEditFontImpl* QXPDFEditFont::getImpl() const { return static_cast<QXPDFEditFontImpl*>(m_impl); }

QXPDFFont* QXPDFEditFont::getQXPDFFont() const { return getImpl()->getQXPDFFont(); }
float QXPDFEditFont::getFontSize() const { return static_cast<float>(getImpl()->size); }
bool QXPDFEditFont::isBold() const { return getImpl()->bold; }
bool QXPDFEditFont::isItalic() const { return getImpl()->italic; }
QXName QXPDFEditFont::getResourceName() const { return getImpl()->resourceName; }
void QXPDFEditFont::setResourceName(const QXName& name) { getImpl()->resourceName = name; }
QXPtr<QXPDFEditFontAttrs> QXPDFEditFont::getAttrs() { return getImpl()->getAttrs(); }

QXPDFFont* QXPDFEditFontImpl::getQXPDFFont() const {
    // A Tf that has no font falls back to the constructor's font, which may be null.
    if (tfOperator && tfOperator->getFont()) return tfOperator->getFont().get();
    return font.get();
}

} // namespace QXPDFEditNS
