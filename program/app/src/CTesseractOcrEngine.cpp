#include "corvane/CTesseractOcrEngine.h"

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
    result = m_engine->recognise(image, settings);
}
