// Time per page: the plug-in (a one-page run: load the models, render, prepare, recognise,
// write, save) and the program's OCR (the page, rendered with its text hidden, turned upright,
// straightened and recognised with the engine's set-up, layout included; models loaded) against
// bare Tesseract (jpn+eng, automatic page segmentation, models loaded) on the same page
// rendered at 300 dpi, one page at a time on one thread each; CPU time of the whole process. Run by hand: build/release/bench/ocr/ocr_bench
// (bench/ocr/run.py gives the same paths' quality and the whole programs' times).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "qxocr/OcrEngine.h"
#include "qxocr/OcrImage.h"
#include "qxrender/PDFDocument.h"
#include "vistrel/QXOCRIRIS.h"

namespace {

std::vector<std::filesystem::path> setFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(OCR_SET_DIR) / "pdf", ec))
        if (e.path().extension() == ".pdf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

QXOCRNS::OcrImage pageImage(const std::filesystem::path& file, bool hideText = false) {
    QXRenderNS::PDFDocument doc;
    QXRenderNS::RasterImage raster;
    if (!doc.openDocument(file.string())) return {};
    doc.setHideText(hideText);
    if (!doc.renderPage(1, 300, "", nullptr, raster)) return {};
    return QXOCRNS::OcrImage::fromArgb32(raster.pixels.data(), raster.width, raster.height, raster.stride, 300);
}

void BM_BareTesseract(benchmark::State& state, std::filesystem::path file) {
    QXOCRNS::OcrEngine::useCallingThreadOnly();
    const QXOCRNS::OcrImage image = pageImage(file);
    tesseract::TessBaseAPI api;
    api.Init(QXOCRNS::OcrEngine::defaultDataPath().c_str(), "jpn+eng", tesseract::OEM_LSTM_ONLY);
    api.SetVariable("debug_file", "/dev/null");
    for (auto _ : state) {
        api.SetImage(image.pix());
        api.SetSourceResolution(300);
        char* text = api.GetUTF8Text();
        benchmark::DoNotOptimize(text);
        delete[] text;
    }
}

// The program's engine library does this for each page it reads.
void BM_Program(benchmark::State& state, std::filesystem::path file) {
    QXOCRNS::OcrEngine::useCallingThreadOnly();
    QXOCRNS::OcrEngine engine;
    QXOCRNS::OcrSettings settings;
    settings.language = QXOCRNS::OcrJapanese;
    const QXOCRNS::OcrImage image = pageImage(file, true);
    // The models (main, vertical, orientation) load once per run of the program.
    engine.recognise(image, settings);
    for (auto _ : state) {
        QXOCRNS::OcrPage page = engine.recognise(image, settings);
        benchmark::DoNotOptimize(page.zones.size());
    }
}

void runPlugin(const std::vector<std::filesystem::path>& files, int workers) {
    for (const auto& file : files) {
        QXOCRIRISNS::QXOCRIRIS ocr;
        ocr.setWorkerCount(workers);
        QXOCRIRISNS::QXOIRError error;
        std::u16string path;
        for (char c : file.string()) path += static_cast<char16_t>(c);
        ocr.OIR_OpenPdf(path, error);
        QXOCRIRISNS::OCROPT options;
        options.imagePath = path;
        ocr.OIR_SetOCROption(options, error);
        ocr.OIR_ImagePageAnalyze(nullptr, error);
        std::ostringstream out;
        ocr.OIR_OutputPdf(out, error);
        benchmark::DoNotOptimize(out.str().size());
    }
}

void BM_Plugin(benchmark::State& state, std::filesystem::path file) {
    for (auto _ : state) runPlugin({file}, 1);
}

const bool registered = [] {
    for (const auto& f : setFiles()) {
        benchmark::RegisterBenchmark(("BareTesseract/" + f.stem().string()).c_str(), BM_BareTesseract, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("Plugin/" + f.stem().string()).c_str(), BM_Plugin, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("Program/" + f.stem().string()).c_str(), BM_Program, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime();
    }
    return true;
}();

} // namespace
