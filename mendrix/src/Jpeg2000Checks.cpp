// JPEG 2000 images at the levels that allow them: 1, 3 or 4 channels, a bit depth of 1 to 38, a
// colour box ('colr') the reader can use when the image dictionary names no colour space, and
// one colour box of approximation 1 where there are several.
#include <cstdint>
#include <string>

#include <qpdf/QPDF.hh>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

namespace {

uint32_t be32(const std::string& b, size_t p) {
    return (uint32_t(uint8_t(b[p])) << 24) | (uint32_t(uint8_t(b[p + 1])) << 16) | (uint32_t(uint8_t(b[p + 2])) << 8) |
           uint32_t(uint8_t(b[p + 3]));
}

struct Jp2Header {
    bool found = false;
    int channels = 0;
    int depthByte = 0;         // 255: per-channel depths in the bpcc box
    std::string channelDepths; // the bpcc box
    int colourSpecs = 0, approximateOnes = 0;
    int firstMethod = 0;
};

// Reads the boxes of [begin, end); descends into the JP2 header superbox.
void readBoxes(const std::string& b, size_t begin, size_t end, Jp2Header& h, int depth) {
    size_t p = begin;
    while (p + 8 <= end && depth < 4) {
        uint64_t length = be32(b, p);
        const std::string type = b.substr(p + 4, 4);
        size_t header = 8;
        if (length == 1) {
            if (p + 16 > end) return;
            length = (uint64_t(be32(b, p + 8)) << 32) | be32(b, p + 12);
            header = 16;
        } else if (length == 0) {
            length = end - p;
        }
        if (length < header || length > end - p) return;
        const size_t body = p + header, bodyEnd = p + size_t(length);
        if (type == "jp2h") {
            readBoxes(b, body, bodyEnd, h, depth + 1);
        } else if (type == "ihdr" && bodyEnd - body >= 14) {
            h.found = true;
            h.channels = (uint8_t(b[body + 8]) << 8) | uint8_t(b[body + 9]);
            h.depthByte = uint8_t(b[body + 10]);
        } else if (type == "bpcc") {
            h.channelDepths = b.substr(body, bodyEnd - body);
        } else if (type == "colr" && bodyEnd - body >= 3) {
            if (h.colourSpecs++ == 0) h.firstMethod = uint8_t(b[body]);
            if (uint8_t(b[body + 2]) == 1) ++h.approximateOnes;
        }
        p = bodyEnd;
    }
}

bool depthAllowed(int byte) { return (byte & 0x7F) + 1 <= 38; }

bool isJpx(QPDFObjectHandle filter) {
    if (filter.isName()) return filter.getName() == "/JPXDecode";
    return filter.isArray() && filter.getArrayNItems() > 0 &&
           filter.getArrayItem(filter.getArrayNItems() - 1).isNameAndEquals("/JPXDecode");
}

} // namespace

void QXPDFFixdUpPDF::checkJpeg2000Images() {
    QPDF* qpdf = document ? QXPDFNS::qpdfOf(*document) : nullptr;
    if (!qpdf || isLevel1() || fixMode) return;
    try {
        for (QPDFObjectHandle o : qpdf->getAllObjects()) {
            if (!o.isStream()) continue;
            QPDFObjectHandle dict = o.getDict();
            if (!dict.getKey("/Subtype").isNameAndEquals("/Image") || !isJpx(dict.getKey("/Filter"))) continue;
            // Only data whose one filter is JPXDecode is read as it is stored.
            if (!dict.getKey("/Filter").isName()) continue;
            std::shared_ptr<Buffer> raw = o.getRawStreamData();
            if (!raw) continue;
            const std::string b(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
            Jp2Header h;
            readBoxes(b, 0, b.size(), h, 0);
            if (!h.found) continue; // a bare codestream carries no boxes to judge
            bool bad = h.channels != 1 && h.channels != 3 && h.channels != 4;
            if (h.depthByte == 255) {
                for (char c : h.channelDepths) bad = bad || !depthAllowed(uint8_t(c));
            } else {
                bad = bad || !depthAllowed(h.depthByte);
            }
            if (h.colourSpecs > 1 && h.approximateOnes != 1) bad = true;
            if (!dict.hasKey("/ColorSpace") && h.colourSpecs > 0 && (h.firstMethod < 1 || h.firstMethod > 3)) bad = true;
            if (bad) addError(277);
        }
    } catch (std::exception&) {
    }
}

} // namespace QXPDFFixUpNS
