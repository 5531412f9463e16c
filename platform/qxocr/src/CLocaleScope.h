// Switches the calling thread to the C locale for its lifetime (Tesseract parses numbers in its
// data files with the C library); other threads and the process locale are left alone.
#pragma once

#include <clocale>
#include <locale.h>

namespace QXOCRNS {

class CLocaleScope {
public:
    CLocaleScope() {
        m_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (m_c) m_previous = uselocale(m_c);
    }
    ~CLocaleScope() {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_c = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

} // namespace QXOCRNS
