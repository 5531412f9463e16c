// The OCR zone template: per page, how to prepare the image and which zones to recognise. A
// binary little-endian file; every count and read is checked, and a file that runs short or
// claims more than it holds is refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qxocr/OcrEngine.h"
#include "vistrel/OCROptions.h"

namespace QXOCRIRISNS {

struct TemplateZone {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t type = 0; // 1 vertical text, 2 table, 3 picture, other: horizontal text
};

// One page record (CTEMPLDATA).
struct TemplatePage {
    int32_t reserved1 = 0, reserved2 = 0;
    uint8_t rotateEnabled = 0;
    uint8_t autoOrientation = 0;
    int32_t resolution = 0;
    int32_t rotation = 0; // 1 = 90, 2 = 180, 3 = 270 degrees
    uint8_t deskewEnabled = 0;
    uint8_t autoDeskew = 0;
    float deskewAngle = 0;
    uint8_t optionA = 0, optionB = 0;
    std::vector<TemplateZone> zones;
    uint32_t extraCount = 0; // items of 56 bytes, skipped
};

struct ZoneTemplate {
    int version = 0;
    std::vector<TemplatePage> pages;

    // Parses the bytes; false (and nothing kept) when they are not a whole template.
    bool parse(const std::string& bytes);
    // Reads a file; false when it cannot be read or parsed.
    bool load(const std::string& path);

    // The zone scale of the version: 2: resolution / 300, 3: resolution / 350, else 1.
    static double zoneScale(int version, int resolution);
};

// The record's settings written into a copy of the options.
void applyTemplatePage(const TemplatePage& page, OCROPT& options);

// The record's zones as the engine's requests, in pixels of the page at `resolution`; corners
// scaled past the range of pixel numbers stay at its ends.
std::vector<QXOCRNS::OcrZoneRequest> zoneRequests(const TemplatePage& page, int version, int resolution);

} // namespace QXOCRIRISNS
