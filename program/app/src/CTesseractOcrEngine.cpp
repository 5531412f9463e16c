#include "corvane/CTesseractOcrEngine.h"

#if __has_include(<omp.h>)
#include <omp.h>
#define CORVANE_HAVE_OMP 1
#endif

#include "qxocr/OcrEngine.h"

using QXOCRNS::OcrEngineError;

void CNoOcrEngine::Recognize(const QXOCRNS::OcrImage&, int, QXOCRNS::OcrPage&) {
    throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "no OCR engine is installed");
}

CTesseractOcrEngine::CTesseractOcrEngine(std::string dataPath) : m_dataPath(std::move(dataPath)) {}

CTesseractOcrEngine::~CTesseractOcrEngine() = default;

COcrEngine::StartResult CTesseractOcrEngine::Start() {
    const std::string path = m_dataPath.empty() ? QXOCRNS::OcrEngine::defaultDataPath() : m_dataPath;
    if (path.empty()) return StartResult::NotAvailable;
    try {
        m_engine = std::make_unique<QXOCRNS::OcrEngine>(path);
    } catch (const std::exception&) {
        return StartResult::Failed;
    }
    return StartResult::Started;
}

void CTesseractOcrEngine::Release() { m_engine.reset(); }

void CTesseractOcrEngine::Recognize(const QXOCRNS::OcrImage& image, int language, QXOCRNS::OcrPage& result) {
    if (!m_engine) throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "the OCR engine is not running");
    QXOCRNS::OcrSettings settings;
    settings.language = language == QXOCRNS::OcrJapanese ? QXOCRNS::OcrJapanese : QXOCRNS::OcrEnglish;
    // The page is read as the program shows it: the user turns pages, and zones must stay in
    // pixels of the page image.
    settings.rotation = 0;
    settings.autoOrientation = false;
    settings.deskew = false;
    settings.findLayout = true;
#ifdef CORVANE_HAVE_OMP
    // Tesseract's OpenMP threads spin between their short parallel steps and, on a busy
    // machine, make a page take ten times as long; the page is read on this thread alone.
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
#endif
    result = m_engine->recognise(image, settings);
}
