// The OCR engine: one Tesseract instance (plus the vertical-Japanese and orientation models when
// asked) that prepares and recognises page images. One engine serves one thread at a time; run
// pages in parallel with one engine per thread. The engine switches its own thread to the C
// locale while Tesseract works and restores the thread's locale after; the process locale is
// never touched.
//
// Errors: every failure of the engine throws OcrEngineError (a QXCommonNS::QXError) with a code,
// its category and the place that raised it; nothing else is thrown but std::bad_alloc.
#pragma once

#include "qxocr_export.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qxcommon/QXError.h"
#include "qxocr/OcrImage.h"
#include "qxocr/OcrResult.h"

namespace QXOCRNS {

// A failure of the engine: code, the source file and line that raised it.
class QXOCR_EXPORT OcrEngineError : public QXCommonNS::QXError {
public:
    // A zone or an image the caller gave is an argument error; the rest are the engine's.
    OcrEngineError(unsigned code, const char* file, unsigned line, const std::string& what)
        : QXError(code == BadImage || code == BadZone ? QXCommonNS::QXErrorCategory::Argument
                                                      : QXCommonNS::QXErrorCategory::Internal,
                  static_cast<int>(code), what),
          m_code(code), m_file(file), m_line(line) {}
    unsigned code() const { return m_code; }
    const std::string& file() const { return m_file; }
    unsigned line() const { return m_line; }

    // Codes
    static constexpr unsigned NoData = 1002;     // the language data cannot be loaded
    static constexpr unsigned BadImage = 10;     // the image is empty or cannot be used
    static constexpr unsigned BadZone = 16;      // a zone outside the image
    static constexpr unsigned Recognition = 100; // recognition failed

private:
    unsigned m_code;
    std::string m_file;
    unsigned m_line;
};

// A zone given by the caller instead of the engine's own layout analysis.
struct QXOCR_EXPORT OcrZoneRequest {
    OcrRect rect;           // pixels of the image as given (before any turn)
    int type = OcrZoneText; // OcrZoneText, OcrZonePicture or OcrZoneTable
    int direction = OcrHorizontal;
};

struct QXOCR_EXPORT OcrSettings {
    int language = OcrJapanese;  // OcrJapanese reads Japanese and English, else English only
    bool horizontalOnly = false; // no vertical writing
    // Orientation: a fixed clockwise quarter turn (0, 90, 180, 270) or -1 to find it.
    int rotation = -1;
    bool autoOrientation = true; // with rotation -1: find the orientation, else none
    bool deskew = true;
    bool autoDeskew = true; // measure the slant; else turn by deskewAngle
    double deskewAngle = 0;
    bool removeRuledLines = false; // recognise a line-free black-and-white copy
    bool findLayout = true;        // pictures, tables and ruled lines
    // Recognise only these zones (the engine's layout analysis is skipped).
    std::vector<OcrZoneRequest> zones;
};

class QXOCR_EXPORT OcrEngine {
public:
    // dataPath: the folder of the *.traineddata files; empty for the system's.
    explicit OcrEngine(std::string dataPath = std::string());
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // The system's folder of language data ("" when none is installed). Inline, so that a
    // program can look for the data without loading the engine.
    static std::string defaultDataPath() {
        // Tesseract's own convention for language data kept elsewhere.
        if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
        for (const char* candidate : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                                      "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::path(candidate) / "eng.traineddata", ec)) return candidate;
        }
        return {};
    }
    // Makes Tesseract work on the calling thread alone from now on. Its OpenMP threads spin
    // between their short parallel steps and, on a busy machine or beside other pages read in
    // parallel, make a page take many times as long.
    static void useCallingThreadOnly();
    // Loads the models a language needs; throws OcrEngineError when they cannot be loaded.
    void prepare(int language);

    // Prepares (turns, straightens) and recognises the image. Throws OcrEngineError. frame, when
    // given, receives the upright, straightened image the zones refer to.
    OcrPage recognise(const OcrImage& image, const OcrSettings& settings, OcrImage* frame = nullptr);
    // The clockwise turn (0, 90, 180, 270) that the image shows its text in; 0 when unsure.
    int detectOrientation(const OcrImage& image);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace QXOCRNS
