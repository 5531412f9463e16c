// The bridge to QPDF for code that works on it directly (this layer's own sources, the toolkit,
// the PDF/A library, the OCR plug-in, the content editor, the tagged-PDF writer): with it
// included, the handles of the facade's types convert to and from QPDF's object handles, and
// qpdfOf gives a document's QPDF. The facade headers themselves name no QPDF type.
#pragma once

#include "qxpdf_export.h"

#include <new>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "qxpdf/QXPDFHandle.h"

namespace QXPDFNS {

class QXPDF;

template <>
struct QXPDF_EXPORT QXPDFEngineObject<QPDFObjectHandle> {
    static constexpr bool enabled = true;
    static QPDFObjectHandle& get(QXPDFHandle& h) noexcept {
        return *std::launder(reinterpret_cast<QPDFObjectHandle*>(h.m_storage));
    }
    static const QPDFObjectHandle& get(const QXPDFHandle& h) noexcept {
        return *std::launder(reinterpret_cast<const QPDFObjectHandle*>(h.m_storage));
    }
};

// The QPDF object a handle holds, for calls on it.
inline QPDFObjectHandle& qpdfHandle(QXPDFHandle& h) noexcept { return QXPDFEngineObject<QPDFObjectHandle>::get(h); }
inline const QPDFObjectHandle& qpdfHandle(const QXPDFHandle& h) noexcept {
    return QXPDFEngineObject<QPDFObjectHandle>::get(h);
}

// The document's QPDF; null when no document is open.
QXPDF_EXPORT QPDF* qpdfOf(const QXPDF& document);

} // namespace QXPDFNS
