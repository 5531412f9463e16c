// Marked-content sequences in force during a walk: ActualText replacements and /Pagination
// artifacts. Sequences nest: an EMC ends only the innermost one, and an ActualText stays in
// force until the sequence that set it ends. Inside an outer ActualText an inner one is part of
// the replaced content and is not used.
#pragma once

#include <cstddef>
#include <vector>

#include <unicode/unistr.h>

namespace Pathwen {

class MarkedContentStack {
public:
    // BMC (no properties) and BDC. actualText is null when the properties carry none.
    void begin(const icu::UnicodeString* actualText, bool pagination);
    // EMC; an EMC without an open sequence changes nothing.
    void end();
    // Ends every sequence above `depth` (a form that left sequences open).
    void truncate(size_t depth);
    void clear() { truncate(0); }
    size_t depth() const { return m_entries.size() + m_overflow; }

    bool inPaginationArtifact() const { return m_paginationCount > 0; }
    bool hasActualText() const { return m_actualTextActive; }
    // The depth below which the sequence that set the ActualText has ended (valid while
    // hasActualText()).
    size_t actualTextDepth() const { return m_actualTextDepth; }
    const icu::UnicodeString& actualText() const { return m_actualText; }
    // UTF-16 units of the ActualText already given out (TJ runs consume it piece by piece).
    int32_t& actualTextUsed() { return m_actualTextUsed; }

private:
    struct Entry {
        bool setsActualText = false;
        bool pagination = false;
    };
    std::vector<Entry> m_entries;
    size_t m_overflow = 0;
    int m_paginationCount = 0;
    bool m_actualTextActive = false;
    size_t m_actualTextDepth = 0;
    icu::UnicodeString m_actualText;
    int32_t m_actualTextUsed = 0;
};

} // namespace Pathwen
