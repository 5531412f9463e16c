// Time per page: the plug-in (render, prepare, recognise, write, save) against bare Tesseract
// (jpn+eng, automatic page segmentation) on the same page rendered at 300 dpi, one page at a
// time on one thread each. Run by hand: build/release/bench/ocr/ocr_bench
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

QXOCRNS::OcrImage pageImage(const std::filesystem::path& file) {
    QXRenderNS::PDFDocument doc;
    QXRenderNS::RasterImage raster;
    if (!doc.openDocument(file.string()) || !doc.renderPage(1, 300, "", nullptr, raster)) return {};
    return QXOCRNS::OcrImage::fromArgb32(raster.pixels.data(), raster.width, raster.height, raster.stride, 300);
}

void BM_BareTesseract(benchmark::State& state, std::filesystem::path file) {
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
            ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("Plugin/" + f.stem().string()).c_str(), BM_Plugin, f)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return true;
}();

} // namespace
