/*
 * Measures a page's running time, memory growth and written bytes against the limits and throws at
 * the first one passed. Start takes the baselines and arms the checks.
 */
#include "kolt_budget.h"

#include "qxcommon/QXProcessMemory.h"

#include <string>

#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

KOLT_PageOverBudget::KOLT_PageOverBudget(const char* which)
    : CKOLT_ANALYZER_Error(KOLT_PAGE_ERROR, __FILE__, __LINE__, std::string("the page is past its ") + which + " budget"),
      limit(which) {
}

void KOLT_PageBudget::Start() {
    m_start = std::chrono::steady_clock::now();
    m_startResident = QXCommonNS::residentBytes();
    m_output = 0;
    m_calls = 0;
    m_active = true;
}

void KOLT_PageBudget::Check(bool now) {
    if (!m_active)
        return;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() > m_limits.seconds)
        throw KOLT_PageOverBudget("time");
    // The clock is read on each call of an active page, the memory only on each 1024th or when
    // asked for.
    if ((++m_calls & 1023) != 0 && !now)
        return;
    const uint64_t resident = QXCommonNS::residentBytes();
    // The first comparison keeps the unsigned difference from wrapping when memory has shrunk
    // since Start.
    if (resident > m_startResident && resident - m_startResident > m_limits.memoryBytes)
        throw KOLT_PageOverBudget("memory");
}

void KOLT_PageBudget::AddOutput(uint64_t bytes) {
    if (!m_active)
        return;
    m_output += bytes;
    if (m_output > m_limits.outputBytes)
        throw KOLT_PageOverBudget("output");
    Check(true);
}

} // namespace KOLT_ANALYZER
