/*
 * Fills an image stream: the dictionary first, then the data, which is either the caller's samples
 * or a generated test pattern, stored as it is or compressed with libjpeg. ImageWriter::write
 * settles the component count and bit depth while it chooses the colour space, and these two
 * numbers then shape both the pattern and the JPEG input. Requests that cannot be met end in
 * std::runtime_error.
 */
#include "ImageWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include <stdexcept>

namespace testsupport {

namespace {

// The count must agree with colorSpaceName for the same value, since one sizes the samples and the
// other tells a reader how to split them. Both fall back to gray.
int components(ColorSpace cs) {
    switch (cs) {
    case ColorSpace::DeviceGray: return 1;
    case ColorSpace::DeviceRGB: return 3;
    case ColorSpace::DeviceCMYK: return 4;
    }
    return 1;
}

const char* colorSpaceName(ColorSpace cs) {
    switch (cs) {
    case ColorSpace::DeviceGray: return "/DeviceGray";
    case ColorSpace::DeviceRGB: return "/DeviceRGB";
    case ColorSpace::DeviceCMYK: return "/DeviceCMYK";
    }
    return "/DeviceGray";
}

// The manager must stay the first member: error_exit receives only a pointer to it and casts that
// to the whole struct to reach the message and the jump buffer.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default error handler exits the process; jump back out instead. Only plain data
// lives between setjmp and the jump.
bool compressJpeg(const unsigned char* samples, int width, int height, int comps, int quality,
                  unsigned char** out, unsigned long* outSize, char* message) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr info) {
        auto* e = reinterpret_cast<JpegErrors*>(info->err);
        (*info->err->format_message)(info, e->message);
        std::longjmp(e->jump, 1);
    };
    // setjmp yields 0 on the first pass and 1 after longjmp. It is armed before
    // jpeg_create_compress because that call can already report an error. The message is copied
    // out because errors dies with this frame.
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer, libjpeg allocates the output with malloc and passes its address and size
    // back through out and outSize; after success encodeJpeg copies it into a string and releases
    // it with std::free.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = comps;
    cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : comps == 3 ? JCS_RGB
                                                                   : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * comps;
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own. Rows
    // are unpadded: 10 RGB pixels give a stride of 30, and row 2 starts at byte 60.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

std::string encodeJpeg(const std::string& samples, int width, int height, int comps, int quality) {
    // compressJpeg gets a bare pointer and trusts the dimensions, so the length is checked here.
    // Surplus samples are ignored.
    if (width <= 0 || height <= 0 ||
        samples.size() < static_cast<std::size_t>(width) * height * comps)
        throw std::runtime_error("PdfBuilder: too few samples for the JPEG image");
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool ok = compressJpeg(reinterpret_cast<const unsigned char*>(samples.data()), width, height,
                           comps, quality, &out, &outSize, message);
    std::string result = ok ? std::string(reinterpret_cast<char*>(out), outSize) : std::string();
    std::free(out);
    if (!ok)
        throw std::runtime_error(std::string("PdfBuilder: JPEG encoding failed: ") + message);
    return result;
}

} // namespace

// Makes samples laid out as PDF wants them: packed without gaps within a row, high bit first, each
// row padded to a whole byte. Ten 1-bit gray pixels need 10 bits, so rowBytes is 2.
std::string patternSamples(int width, int height, int components, int bitsPerComponent) {
    if (width <= 0 || height <= 0 || components <= 0 ||
        (bitsPerComponent != 1 && bitsPerComponent != 2 && bitsPerComponent != 4 &&
         bitsPerComponent != 8 && bitsPerComponent != 16))
        throw std::runtime_error("PdfBuilder: no pattern for this image shape");
    const unsigned max = (1u << bitsPerComponent) - 1;
    const std::size_t rowBits = static_cast<std::size_t>(width) * components * bitsPerComponent;
    const std::size_t rowBytes = (rowBits + 7) / 8;
    // The buffer starts at zero because the loops below only switch bits on.
    std::string out(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        std::size_t bit = 0;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c, bit += bitsPerComponent) {
                // A horizontal ramp, a vertical ramp and a checkerboard, by component.
                unsigned value;
                // A 1-bit ramp would stay 0 until its last pixel, so one-bit samples use the
                // checkerboard, with cells two pixels wide. A fourth component repeats the
                // horizontal ramp. At 8 bits and width 5, x = 2 gives 255 * 2 / 4 = 127.
                if (max == 1 || c % 3 == 2)
                    value = ((x / 2 + y / 2) % 2) ? max : 0;
                else if (c % 3 == 0)
                    value = width > 1 ? max * x / (width - 1) : max;
                else
                    value = height > 1 ? max * y / (height - 1) : max;
                // For a 4-bit sample starting at bit 4, the top bit lands at position 4 and sets
                // 0x80 >> 4 = 0x08 in the first byte.
                for (int b = bitsPerComponent - 1; b >= 0; --b) {
                    std::size_t at = bit + (bitsPerComponent - 1 - b);
                    if ((value >> b) & 1)
                        out[y * rowBytes + at / 8] |= static_cast<char>(0x80 >> (at % 8));
                }
            }
        }
    }
    return out;
}

void ImageWriter::write(QPDFObjectHandle stream, const Image& image) {
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height));

    int comps = 1;
    int bits = image.bitsPerComponent;
    // A stencil mask overrides any colour space and bit depth in the request: it is one bit deep
    // and gets no /ColorSpace.
    if (image.imageMask) {
        bits = 1;
        dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
    } else if (!image.rawColorSpace.empty()) {
        // comps stays 1 here, as for an Indexed space, so a generated pattern and the JPEG encoder
        // both work with one component per pixel.
        dict.replaceKey("/ColorSpace", context_.parse(image.rawColorSpace, "image colour space"));
    } else {
        comps = components(image.colorSpace);
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colorSpaceName(image.colorSpace)));
    }
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));

    if (image.softMask)
        dict.replaceKey("/SMask", context_.object(image.softMask));
    // Both kinds of mask use the /Mask key, so a stencil mask wins over a colour-key range.
    if (image.stencilMask)
        dict.replaceKey("/Mask", context_.object(image.stencilMask));
    else if (!image.colorKeyMask.empty())
        dict.replaceKey("/Mask", context_.parse(image.colorKeyMask, "image /Mask"));
    if (!image.decode.empty())
        dict.replaceKey("/Decode", context_.parse(image.decode, "image /Decode"));
    context_.merge(dict, image.extra, "image dictionary");

    std::string samples = image.samples.empty()
                              ? patternSamples(image.width, image.height, comps, bits)
                              : image.samples;
    if (image.jpeg) {
        if (bits != 8 || image.imageMask)
            throw std::runtime_error("PdfBuilder: JPEG images need 8 bits per component");
        // Naming the filter tells qpdf that these bytes are already encoded; the null in the other
        // branch marks plain samples.
        stream.replaceStreamData(encodeJpeg(samples, image.width, image.height, comps, image.jpegQuality),
                                 QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    } else {
        stream.replaceStreamData(samples, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

} // namespace testsupport
