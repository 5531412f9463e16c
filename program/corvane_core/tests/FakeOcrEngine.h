// An OCR engine for the tests of recognition (the application's and the view's): it answers a
// fixed page and keeps the size of each image it was given.
#pragma once

#include <utility>
#include <vector>

#include "corvane_recognition/COcrEngine.h"
#include "qxocr/OcrPixels.h"
#include "qxocr/OcrResult.h"

namespace apptest {

class FakeOcrEngine : public COcrEngine {
public:
    StartResult Start() override { return StartResult::Started; }
    void Release() override {}
    bool IsRunning() const override { return true; }
    void Recognize(const QXOCRNS::OcrPixels& image, int, QXOCRNS::OcrPage& out) override {
        sizes.emplace_back(image.width, image.height);
        out = result;
    }
    // How many pages it was asked to recognise.
    int Calls() const { return int(sizes.size()); }

    QXOCRNS::OcrPage result;
    std::vector<std::pair<int, int>> sizes;
};

// A line of the given number of (empty) words.
inline QXOCRNS::OcrLine OcrTextLine(int words, QXOCRNS::OcrRect rect) {
    QXOCRNS::OcrLine l;
    l.rect = rect;
    l.words.resize(size_t(words));
    return l;
}

// A table of two rows and three columns, 30 by 100 pixels a cell, from (100, 30) of the image.
inline QXOCRNS::OcrZone OcrTableZone() {
    QXOCRNS::OcrZone table;
    table.type = QXOCRNS::OcrZoneTable;
    table.rect = QXOCRNS::OcrRect{100, 30, 160, 330};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            QXOCRNS::OcrCell cell;
            cell.rect = QXOCRNS::OcrRect{100 + 30 * r, 30 + 100 * c, 130 + 30 * r, 130 + 100 * c};
            table.cells.push_back(cell);
        }
    return table;
}

} // namespace apptest
