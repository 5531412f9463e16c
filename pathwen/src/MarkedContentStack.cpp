#include "MarkedContentStack.h"

namespace Pathwen {

namespace {
// Deeper nesting than this is kept only as a count: the entries would hold nothing new.
constexpr size_t MaxDepth = 4096;
} // namespace

void MarkedContentStack::begin(const icu::UnicodeString* actualText, bool pagination) {
    if (m_entries.size() >= MaxDepth) { // too deep: kept balanced, without effect
        ++m_overflow;
        return;
    }
    Entry e;
    if (actualText && !m_actualTextActive) {
        m_actualText = *actualText;
        m_actualTextUsed = 0;
        m_actualTextActive = true;
        m_actualTextDepth = m_entries.size();
        e.setsActualText = true;
    }
    e.pagination = pagination;
    if (e.pagination) ++m_paginationCount;
    m_entries.push_back(e);
}

void MarkedContentStack::end() {
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_entries.empty()) return;
    const Entry e = m_entries.back();
    m_entries.pop_back();
    if (e.pagination) --m_paginationCount;
    if (e.setsActualText) {
        m_actualText.remove();
        m_actualTextUsed = 0;
        m_actualTextActive = false;
    }
}

void MarkedContentStack::truncate(size_t depth) {
    while (this->depth() > depth) end();
}

} // namespace Pathwen
