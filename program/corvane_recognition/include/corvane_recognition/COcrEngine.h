// Start-up and release of the OCR engine, and recognition of page images with it. A build
// without an engine answers NotAvailable and the program runs without OCR; Failed ends
// start-up.
#pragma once

#include "corvane_recognition_export.h"

namespace QXOCRNS {
struct OcrPixels;
struct OcrPage;
} // namespace QXOCRNS

class CORVANE_RECOGNITION_EXPORT COcrEngine {
public:
    enum class StartResult {
        Started,
        NotAvailable,
        Failed
    };

    virtual ~COcrEngine() = default;
    virtual StartResult Start() = 0;
    virtual void Release() = 0;
    virtual bool IsRunning() const = 0;
    // Recognises a page image, turned upright and straightened as the engine finds it: the
    // result is in pixels of that frame, and its toSource (OcrPage::inSourcePixels) carries them
    // onto the image. language: the option's code (47 Japanese with English, others English).
    // Throws QXOCRNS::OcrEngineError, also when the engine is not running.
    virtual void Recognize(const QXOCRNS::OcrPixels& image, int language, QXOCRNS::OcrPage& result) = 0;
};

// The engine of a build that has none.
class CORVANE_RECOGNITION_EXPORT CNoOcrEngine : public COcrEngine {
public:
    StartResult Start() override { return StartResult::NotAvailable; }
    void Release() override {}
    bool IsRunning() const override { return false; }
    void Recognize(const QXOCRNS::OcrPixels& image, int language, QXOCRNS::OcrPage& result) override;
};
