// A record that most elements leave at its default value, held apart only where it is set: it
// costs the others a pointer. A page of separately placed glyphs makes tens of thousands of
// texts, and few of them are underlined, struck through or shaded.
#pragma once

#include <memory>

namespace KOLT_ANALYZER {

template <class T>
class KOLT_Rare {
public:
    KOLT_Rare() = default;
    KOLT_Rare(const KOLT_Rare& o) : m_value(o.m_value ? std::make_unique<T>(*o.m_value) : nullptr) {}
    KOLT_Rare& operator=(const KOLT_Rare& o) {
        if (this != &o)
            m_value = o.m_value ? std::make_unique<T>(*o.m_value) : nullptr;
        return *this;
    }
    KOLT_Rare(KOLT_Rare&&) noexcept = default;
    KOLT_Rare& operator=(KOLT_Rare&&) noexcept = default;
    ~KOLT_Rare() = default;

    // The value: the default one while none is set.
    const T& operator*() const { return m_value ? *m_value : Default(); }
    const T* operator->() const { return &**this; }
    // The value to change, set from the default first.
    T& Edit() {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    // The value set, or null while it is the default.
    T* Held() { return m_value.get(); }

private:
    static const T& Default() {
        static const T value{};
        return value;
    }

    std::unique_ptr<T> m_value;
};

} // namespace KOLT_ANALYZER
