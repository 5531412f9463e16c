#include "batch/AnalysisAhead.h"

CAnalysisAhead::~CAnalysisAhead() { Drop(); }

std::unique_ptr<CPageAnalysis> CAnalysisAhead::Wait() {
    if (m_thread.joinable()) m_thread.join();
    return std::move(m_analysis);
}

void CAnalysisAhead::Start(COpenDocument& document, int pageIndex) {
    Drop();
    m_analysis = std::make_unique<CPageAnalysis>(document, pageIndex);
    m_thread = std::thread([job = m_analysis.get()] { job->Run(); });
}

CorvaneJobs::RecognizeResult CAnalysisAhead::Finish(COpenDocument& document, int pageIndex) {
    std::unique_ptr<CPageAnalysis> analysis = Wait();
    if (analysis && analysis->PageIndex() == pageIndex) {
        ++m_takenAhead;
        return analysis->Finish(document);
    }
    analysis.reset();
    CPageAnalysis now(document, pageIndex);
    now.Run();
    return now.Finish(document);
}

void CAnalysisAhead::Drop() { Wait().reset(); }
