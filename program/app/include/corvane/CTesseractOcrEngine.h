// The program's OCR engine: Tesseract through the OCR engine interface. The language models are
// loaded on the first recognition, so runs that read no page by OCR do not pay for them.
#pragma once

#include "corvane_core_export.h"

#include <memory>
#include <string>

#include "corvane/COcrEngine.h"

namespace QXOCRNS {
class OcrEngine;
}

class CORVANE_CORE_EXPORT CTesseractOcrEngine : public COcrEngine {
public:
    // dataPath: the folder of the language data; empty for the system's.
    explicit CTesseractOcrEngine(std::string dataPath = std::string());
    ~CTesseractOcrEngine() override;

    // NotAvailable when no language data is installed.
    StartResult Start() override;
    void Release() override;
    bool IsRunning() const override { return m_engine != nullptr; }
    void Recognize(const QXOCRNS::OcrImage& image, int language, QXOCRNS::OcrPage& result) override;

private:
    std::string m_dataPath;
    std::unique_ptr<QXOCRNS::OcrEngine> m_engine;
};
