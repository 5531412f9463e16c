// An object of the PDF engine underneath, held by value by the facade's types without naming
// the engine: a facade header compiles without QPDF's headers. Where qxpdf/QXPDFQPDF.h is
// included, a handle converts to and from QPDF's object handle; nowhere else.
#pragma once

#include "qxpdf_export.h"

#include <type_traits>
#include <utility>

namespace QXPDFNS {

// Specialised by qxpdf/QXPDFQPDF.h for the engine's handle type.
template <class T>
struct QXPDFEngineObject;

class QXPDF_EXPORT QXPDFHandle {
public:
    QXPDFHandle() noexcept; // a null object
    QXPDFHandle(const QXPDFHandle& other) noexcept;
    QXPDFHandle(QXPDFHandle&& other) noexcept;
    QXPDFHandle& operator=(const QXPDFHandle& other) noexcept;
    QXPDFHandle& operator=(QXPDFHandle&& other) noexcept;
    ~QXPDFHandle();

    // From and to the engine's handle (qxpdf/QXPDFQPDF.h).
    template <class T, class E = QXPDFEngineObject<std::remove_cvref_t<T>>, class = std::enable_if_t<E::enabled>>
    QXPDFHandle(T&& object) : QXPDFHandle() {
        E::get(*this) = std::forward<T>(object);
    }
    template <class T, class E = QXPDFEngineObject<T>, class = std::enable_if_t<E::enabled>>
    operator T() const {
        return E::get(*this);
    }
    template <class T, class E = QXPDFEngineObject<T>, class = std::enable_if_t<E::enabled>>
    operator T&() {
        return E::get(*this);
    }

private:
    template <class T>
    friend struct QXPDFEngineObject;
    // The engine's handle is two pointers wide (checked where it is built).
    alignas(alignof(void*)) unsigned char m_storage[2 * sizeof(void*)];
};

} // namespace QXPDFNS
