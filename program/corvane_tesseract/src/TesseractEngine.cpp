// The OCR engine's library: Tesseract behind the program's engine interface, opened by
// CTesseractOcrEngine on the first recognition.
#include "corvane_tesseract_export.h"

#include <memory>
#include <string>

#include "corvane_recognition/COcrEngine.h"
#include "qxocr/OcrEngine.h"

namespace {

using QXOCRNS::OcrEngineError;

class CTesseractPageEngine : public COcrEngine {
public:
    explicit CTesseractPageEngine(std::string dataPath) : m_dataPath(std::move(dataPath)) {}

    StartResult Start() override {
        if (m_dataPath.empty()) return StartResult::NotAvailable;
        try {
            m_engine = std::make_unique<QXOCRNS::OcrEngine>(m_dataPath);
        } catch (const std::exception&) {
            return StartResult::Failed;
        }
        return StartResult::Started;
    }
    void Release() override { m_engine.reset(); }
    bool IsRunning() const override { return m_engine != nullptr; }

    void Recognize(const QXOCRNS::OcrPixels& pixels, int language, QXOCRNS::OcrPage& result) override {
        if (!m_engine) throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "the OCR engine is not running");
        const QXOCRNS::OcrImage image = QXOCRNS::OcrImage::fromPixels(pixels);
        if (image.empty()) throw OcrEngineError(OcrEngineError::BadImage, __FILE__, __LINE__, "the page image is empty");
        // The engine's own set-up, as the OCR plug-in reads pages: a page set sideways is found
        // and read upright, a slanted one straightened; the result says how to reach the image.
        QXOCRNS::OcrSettings settings;
        settings.language = language == QXOCRNS::OcrJapanese ? QXOCRNS::OcrJapanese : QXOCRNS::OcrEnglish;
        QXOCRNS::OcrEngine::useCallingThreadOnly();
        result = m_engine->recognise(image, settings);
    }

private:
    std::string m_dataPath;
    std::unique_ptr<QXOCRNS::OcrEngine> m_engine;
};

} // namespace

extern "C" CORVANE_TESSERACT_EXPORT COcrEngine* corvane_tesseract_engine(const char* dataPath) {
    return new CTesseractPageEngine(dataPath ? dataPath : "");
}
