/*
 * Builds image XObjects that declare the requested width and height while the data behind them
 * stays a few bytes long, whatever those dimensions are. The image dictionary and, for formats
 * with a header of their own, the encoded header both carry the size. Small helpers append
 * big-endian fields and JPEG segments to a string, and the finished string goes to the builder as
 * a raw stream.
 */
#include "testsupport/DeclaredImages.h"

#include <cstdint>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

namespace testsupport {

namespace {

// Keeps only the low 16 bits, high byte first: 0x12345 is written as 23 45. JPEG sides must
// therefore stay within 65535 to agree with the dictionary.
void put16(std::string& s, unsigned v) {
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

// The length field counts its own two bytes but not the marker, so the 65-byte quantization table
// body is written with length 67.
void segment(std::string& s, unsigned marker, const std::string& body) {
    s += char(0xFF);
    s += char(marker);
    put16(s, unsigned(body.size() + 2));
    s += body;
}

std::string deflated(const std::string& data) {
    std::string out;
    Pl_String into("deflated", nullptr, out);
    Pl_Flate flate("deflate", &into, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // The compressor holds data back until finish(), so the output is incomplete before this call.
    flate.finish();
    return out;
}

} // namespace

std::string declaredJpeg(int width, int height, int components, bool progressive) {
    std::string jpeg("\xFF\xD8", 2);
    segment(jpeg, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    std::string frame(1, char(8));
    // A JPEG frame header stores height before width, the reverse of the parameter order.
    put16(frame, unsigned(height));
    put16(frame, unsigned(width));
    frame += char(components);
    for (int c = 1; c <= components; ++c) frame += std::string{char(c), char(0x11), char(0)};
    segment(jpeg, progressive ? 0xC2 : 0xC0, frame);
    // One code of one bit in each table: the scan's few bytes decode as blocks of zeros.
    const std::string oneCode = std::string(1, char(1)) + std::string(15, '\0') + std::string(1, '\0');
    // The first byte of each table gives its class and number: 0x00 is DC table 0 and 0x10 below
    // is AC table 0, the pair that the scan header selects for each component.
    segment(jpeg, 0xC4, std::string(1, '\0') + oneCode);
    segment(jpeg, 0xC4, std::string(1, '\x10') + oneCode);
    std::string scan(1, char(components));
    for (int c = 1; c <= components; ++c) scan += std::string{char(c), char(0)};
    // The first scan of a progressive image may hold DC coefficients only, so its range is 0 to 0;
    // a baseline scan must cover 0 to 63.
    scan += progressive ? std::string(3, '\0') : std::string("\x00\x3F\x00", 3);
    segment(jpeg, 0xDA, scan);
    jpeg += std::string(2, '\0');
    jpeg += "\xFF\xD9";
    return jpeg;
}

Ref declaredImage(PdfBuilder& builder, DeclaredKind kind, int width, int height) {
    const std::string size = "/Width " + std::to_string(width) + " /Height " + std::to_string(height);
    const std::string rgb = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    const std::string oneBit = size + " /ColorSpace /DeviceGray /BitsPerComponent 1";
    const std::string image = "<< /Type /XObject /Subtype /Image ";
    switch (kind) {
    case DeclaredKind::Jpeg:
    case DeclaredKind::ProgressiveJpeg:
        return builder.stream(image + rgb + " /Filter /DCTDecode >>",
                              declaredJpeg(width, height, 3, kind == DeclaredKind::ProgressiveJpeg));
    case DeclaredKind::JpegHeaderOnly:
        // Only the start and end markers, so the dictionary is the sole source of the dimensions.
        return builder.stream(image + rgb + " /Filter /DCTDecode >>", std::string("\xFF\xD8\xFF\xD9", 4));
    case DeclaredKind::Flate:
        // The data inflates to 300 bytes, which is 100 RGB pixels, however large the declared
        // image is.
        return builder.stream(image + rgb + " /Filter /FlateDecode >>", deflated(std::string(300, '\x80')));
    case DeclaredKind::Ccitt:
        return builder.stream(image + oneBit + " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
                                  std::to_string(width) + " /Rows " + std::to_string(height) + " >> >>",
                              std::string(16, '\0'));
    case DeclaredKind::Jbig2: {
        // Segment 0, page information (type 48) of page 1: width, height, resolutions, flags.
        std::string data("\x00\x00\x00\x00\x30\x00\x01", 7);
        // Length of the segment data that follows: four 32-bit fields and three more bytes, 16 + 3
        // = 19.
        put32(data, 19);
        put32(data, uint32_t(width));
        put32(data, uint32_t(height));
        put32(data, 0);
        put32(data, 0);
        data += std::string(3, '\0');
        return builder.stream(image + oneBit + " /Filter /JBIG2Decode >>", data);
    }
    case DeclaredKind::Jpx: {
        std::string data("\xFF\x4F\xFF\x51", 4);
        put16(data, 41);
        put16(data, 0);
        // Image size, image offset, tile size and tile offset: the tile is as large as the image,
        // so a single tile covers it.
        for (uint32_t v : {uint32_t(width), uint32_t(height), 0u, 0u, uint32_t(width), uint32_t(height), 0u, 0u})
            put32(data, v);
        put16(data, 1);
        data += std::string("\x07\x01\x01", 3);
        data += std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 14);
        data += std::string("\xFF\x5C\x00\x04\x40\x40", 6);
        data += "\xFF\xD9";
        return builder.stream(image + size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode >>",
                              data);
    }
    }
    return {};
}

} // namespace testsupport
