/*
 * Stands in front of the real OCR engine, which lives in a library that is opened only when the
 * first page is recognized. Start merely settles the data path and marks the engine as running;
 * Recognize loads the real engine once and then forwards each page to it.
 */
#include "corvane_core/CTesseractOcrEngine.h"

#include "corvane_cmdline/ProgramModules.h"
#include "qxocr/OcrEngine.h"

using QXOCRNS::OcrEngineError;

CTesseractOcrEngine::CTesseractOcrEngine(std::string dataPath) : m_dataPath(std::move(dataPath)) {}

CTesseractOcrEngine::~CTesseractOcrEngine() = default;

COcrEngine::StartResult CTesseractOcrEngine::Start() {
    // A path given to the constructor wins; the default is looked up only when there is none.
    if (m_dataPath.empty()) m_dataPath = QXOCRNS::OcrEngine::defaultDataPath();
    if (m_dataPath.empty()) return StartResult::NotAvailable;
    m_running = true;
    return StartResult::Started;
}

void CTesseractOcrEngine::Release() {
    // Drops the loaded engine, so after another Start the next Recognize makes a new one.
    m_engine.reset();
    m_running = false;
}

void CTesseractOcrEngine::Recognize(const QXOCRNS::OcrPixels& image, int language, QXOCRNS::OcrPage& result) {
    if (!m_running) throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "the OCR engine is not running");
    if (!m_engine) {
        // The library stays open for the process's life: Tesseract's own state lives in it.
        std::string error;
        void* module = CorvaneModules::Open(kTesseractLibraryName, error);
        auto make = module ? reinterpret_cast<CorvaneTesseractEntry>(CorvaneModules::Entry(module, kTesseractEntryName, error))
                           : nullptr;
        std::unique_ptr<COcrEngine> engine(make ? make(m_dataPath.c_str()) : nullptr);
        if (!engine) throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "the OCR engine cannot be loaded: " + error);
        if (engine->Start() != StartResult::Started)
            throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "the OCR engine cannot be started");
        // Kept only once started, so after a failure the next call tries the whole load again.
        m_engine = std::move(engine);
    }
    m_engine->Recognize(image, language, result);
}
