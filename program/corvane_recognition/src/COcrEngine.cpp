/*
 * Fails every recognition call with a NoData error, leaving the caller's result page untouched.
 */
#include "corvane_recognition/COcrEngine.h"

#include "qxocr/OcrEngine.h"

using QXOCRNS::OcrEngineError;

void CNoOcrEngine::Recognize(const QXOCRNS::OcrPixels&, int, QXOCRNS::OcrPage&) {
    throw OcrEngineError(OcrEngineError::NoData, __FILE__, __LINE__, "no OCR engine is installed");
}
