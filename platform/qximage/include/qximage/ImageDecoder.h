// Turns the bytes of a JPEG, PNG or BMP file (told apart by their signatures) into top-down
// RGBA pixels. Nothing is thrown.
#pragma once

#include "qximage_export.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QXImageNS {

struct QXIMAGE_EXPORT DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // rows top-down, 4 bytes a pixel
    bool hasAlpha = false;     // some pixel is not fully opaque
};

// 8-bit grey pixels, rows top-down and packed (width bytes a row).
struct QXIMAGE_EXPORT GrayImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> gray;
};

class QXIMAGE_EXPORT ImageDecoder {
public:
    // Images above this many pixels are refused rather than decoded.
    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

    // Nothing, with `error`, for bytes that are no complete image of a known format.
    static std::optional<DecodedImage> decode(const uint8_t* data, size_t size, std::string& error);
    // A PNG file as 8-bit grey (colour mixed to grey, transparency over white); a grey file
    // reads as it is. Up to four times kMaxPixels (the bytes kMaxPixels take in colour).
    static std::optional<GrayImage> decodeGrayPng(const uint8_t* data, size_t size, std::string& error);

private:
    static std::optional<DecodedImage> decodePNG(const uint8_t* data, size_t size, std::string& error);
    static std::optional<DecodedImage> decodeJPEG(const uint8_t* data, size_t size, std::string& error);
    static std::optional<DecodedImage> decodeBMP(const uint8_t* data, size_t size, std::string& error);
};

} // namespace QXImageNS
