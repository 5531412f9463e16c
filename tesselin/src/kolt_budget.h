// The work one page may cost: time, memory and bytes of files written. A page past any of
// them fails (KOLT_PAGE_ERROR) and the conversion goes on with the next page, so that one
// hostile page cannot take the machine or the disk.
#pragma once

#include <chrono>
#include <cstdint>

#include "kolt_error.h"

namespace KOLT_ANALYZER {

// Thrown when a page is past its budget; ConvertPage turns it into the page's failure
// (KOLT_PAGE_ERROR, category limit).
struct KOLT_PageOverBudget : CKOLT_ANALYZER_Error {
    explicit KOLT_PageOverBudget(const char* which);
    const char* limit; // "time", "memory" or "output"
};

struct KOLT_PageLimits {
    double seconds = 120;                       // wall time of one page
    uint64_t memoryBytes = uint64_t(2) << 30;   // growth of the resident memory over the page
    uint64_t outputBytes = uint64_t(512) << 20; // bytes of image and figure files of the page
};

class KOLT_PageBudget {
public:
    void SetLimits(const KOLT_PageLimits& limits) { m_limits = limits; }
    const KOLT_PageLimits& Limits() const { return m_limits; }

    // Starts the count of a page; End stops it. Outside a page nothing is counted or checked.
    void Start();
    void End() { m_active = false; }
    // Throws KOLT_PageOverBudget when the page is past its time or memory. Cheap enough for
    // every item of a page: the memory is looked at only every so many calls, or always
    // with now.
    void Check(bool now = false);
    // Counts bytes written for the page and throws when they are past the limit.
    void AddOutput(uint64_t bytes);

private:
    KOLT_PageLimits m_limits;
    std::chrono::steady_clock::time_point m_start{};
    uint64_t m_startResident = 0;
    uint64_t m_output = 0;
    unsigned m_calls = 0;
    bool m_active = false;
};

} // namespace KOLT_ANALYZER
