// The program's OCR engine: Tesseract through the OCR engine interface. The engine lives in a
// library of its own, opened on the first recognition together with Tesseract, Leptonica and
// the language models, so that runs that read no page by OCR load none of them.
#pragma once

#include "corvane_core_export.h"

#include <memory>
#include <string>

#include "corvane_recognition/COcrEngine.h"

// The engine's library and its entry: makes an engine (not started) over the language data in
// dataPath; the caller owns it.
inline constexpr const char* kTesseractLibraryName = "libcorvane_tesseract.so";
inline constexpr const char* kTesseractEntryName = "corvane_tesseract_engine";
using CorvaneTesseractEntry = COcrEngine* (*)(const char* dataPath);

class CORVANE_CORE_EXPORT CTesseractOcrEngine : public COcrEngine {
public:
    // dataPath: the folder of the language data; empty for the system's.
    explicit CTesseractOcrEngine(std::string dataPath = std::string());
    ~CTesseractOcrEngine() override;

    // NotAvailable when no language data is installed. Loads nothing yet.
    StartResult Start() override;
    void Release() override;
    bool IsRunning() const override { return m_running; }
    // Throws QXOCRNS::OcrEngineError (NoData) when the engine's library cannot be loaded.
    void Recognize(const QXOCRNS::OcrPixels& image, int language, QXOCRNS::OcrPage& result) override;

private:
    std::string m_dataPath;
    bool m_running = false;
    std::unique_ptr<COcrEngine> m_engine; // from the first recognition on
};
