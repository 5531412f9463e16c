// Intrusive reference counting shared by every object the libraries hand out.
#pragma once

#include "qxcommon_export.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <unicode/unistr.h>

namespace QXCommonNS {

// Every reference-counted class answers a fixed 32-bit class id; isA() is true
// for its own id and the ids of its bases, so a caller can test before a downcast.
class QXCOMMON_EXPORT QXRCObject {
public:
    // The reference-counted base answers two ids of its own.
    static constexpr uint32_t TYPE_ID = 0xD18D040A;
    static constexpr uint32_t TYPE_ID_ALT = 0xDF537371;
    static constexpr uint32_t getStaticTypeID() { return TYPE_ID; }

    void addRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    long getReferenceCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

    virtual uint32_t getTypeID() const { return TYPE_ID; }
    virtual bool isA(uint32_t id) const { return id == TYPE_ID || id == TYPE_ID_ALT; }
    virtual icu::UnicodeString getTypeName() const { return icu::UnicodeString(u"QXRCObject"); }

protected:
    QXRCObject() = default;
    // A copy is a new object: it starts without references.
    QXRCObject(const QXRCObject&) noexcept {}
    QXRCObject& operator=(const QXRCObject&) noexcept { return *this; }
    virtual ~QXRCObject() = default;

private:
    mutable std::atomic<long> m_refs{0};
};

// Declares the class-id answers of a class derived from Base.
#define QX_DECLARE_TYPE(Class, Base, Id) \
public: \
    static constexpr uint32_t TYPE_ID = (Id); \
    static constexpr uint32_t getStaticTypeID() { return TYPE_ID; } \
    uint32_t getTypeID() const override { return TYPE_ID; } \
    bool isA(uint32_t id) const override { return id == TYPE_ID || Base::isA(id); } \
    icu::UnicodeString getTypeName() const override { return icu::UnicodeString(u## #Class); }

// Holds one reference. Assigning from a pointer of another type keeps the object
// only when it is an upcast or when the object's isA accepts T's class id.
template <class T>
class QXPtr {
public:
    QXPtr() noexcept = default;
    QXPtr(std::nullptr_t) noexcept {}
    QXPtr(T* p) noexcept : m_p(p) {
        if (m_p) m_p->addRef();
    }
    QXPtr(const QXPtr& o) noexcept : m_p(o.m_p) {
        if (m_p) m_p->addRef();
    }
    QXPtr(QXPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    QXPtr(const QXPtr<U>& o) noexcept : m_p(convert(o.get())) {
        if (m_p) m_p->addRef();
    }
    ~QXPtr() {
        if (m_p) m_p->release();
    }

    QXPtr& operator=(const QXPtr& o) noexcept {
        reset(o.m_p);
        return *this;
    }
    QXPtr& operator=(QXPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(m_p, std::exchange(o.m_p, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    QXPtr& operator=(T* p) noexcept {
        reset(p);
        return *this;
    }
    template <class U>
    QXPtr& operator=(const QXPtr<U>& o) noexcept {
        reset(convert(o.get()));
        return *this;
    }

    void reset(T* p = nullptr) noexcept {
        if (p) p->addRef();
        T* old = std::exchange(m_p, p);
        if (old) old->release();
    }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool isNull() const noexcept { return m_p == nullptr; }

    friend bool operator==(const QXPtr& a, const QXPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const QXPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    template <class U>
    static T* convert(U* p) noexcept {
        if (!p) return nullptr;
        if constexpr (std::is_convertible_v<U*, T*>) {
            return p;
        } else {
            if (!p->isA(T::getStaticTypeID())) return nullptr;
            return dynamic_cast<T*>(p);
        }
    }

    T* m_p = nullptr;
};

template <class T, class... Args>
QXPtr<T> makeQX(Args&&... args) {
    return QXPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace QXCommonNS
