/*
 * Builds, copies, moves and destroys a QPDFObjectHandle by hand inside the raw storage of a
 * QXPDFHandle. The constructors here place a live object there first, which the assignments and
 * the destructor then reach through Engine::get().
 */
#include "qxpdf/QXPDFHandle.h"

#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

namespace {

using Engine = QXPDFEngineObject<QPDFObjectHandle>;

// Placement new checks neither size nor alignment, so a larger handle type has to stop the build
// here.
static_assert(sizeof(QPDFObjectHandle) <= 2 * sizeof(void*), "QXPDFHandle's storage is too small");
static_assert(alignof(QPDFObjectHandle) <= alignof(void*), "QXPDFHandle's storage is aligned too weakly");

} // namespace

QXPDFHandle::QXPDFHandle() noexcept { new (m_storage) QPDFObjectHandle(); }

QXPDFHandle::QXPDFHandle(const QXPDFHandle& other) noexcept { new (m_storage) QPDFObjectHandle(Engine::get(other)); }

QXPDFHandle::QXPDFHandle(QXPDFHandle&& other) noexcept {
    new (m_storage) QPDFObjectHandle(std::move(Engine::get(other)));
}

QXPDFHandle& QXPDFHandle::operator=(const QXPDFHandle& other) noexcept {
    Engine::get(*this) = Engine::get(other);
    return *this;
}

QXPDFHandle& QXPDFHandle::operator=(QXPDFHandle&& other) noexcept {
    Engine::get(*this) = std::move(Engine::get(other));
    return *this;
}

// Raw storage destroys nothing by itself; without this call the handle's reference would never be
// released.
QXPDFHandle::~QXPDFHandle() { Engine::get(*this).~QPDFObjectHandle(); }

} // namespace QXPDFNS
