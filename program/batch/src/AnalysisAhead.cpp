#include "batch/AnalysisAhead.h"

CAnalysisAhead::~CAnalysisAhead() { Drop(); }

std::unique_ptr<CPageAnalysis> CAnalysisAhead::Wait() {
    if (m_thread.joinable()) m_thread.join();
    return std::move(m_analysis);
}

void CAnalysisAhead::Start(std::unique_ptr<CPageAnalysis> analysis) {
    Drop();
    m_analysis = std::move(analysis);
    if (m_analysis) m_thread = std::thread([job = m_analysis.get()] { job->Run(); });
}

std::unique_ptr<CPageAnalysis> CAnalysisAhead::Take(int pageIndex) {
    std::unique_ptr<CPageAnalysis> analysis = Wait();
    if (analysis && analysis->PageIndex() != pageIndex) analysis.reset();
    return analysis;
}

void CAnalysisAhead::Drop() { Wait().reset(); }
