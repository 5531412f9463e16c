// Reads the input as an OCR zone template. A refused file keeps nothing; a template that was
// read gives each page's options and zone requests at every resolution a page may be drawn at,
// with every request's corners in order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZoneTemplate.h"

using namespace QXOCRIRISNS;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZoneTemplate t;
    if (!t.parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (!t.pages.empty() || t.version != 0) {
            std::fprintf(stderr, "a refused template kept pages\n");
            std::abort();
        }
        return 0;
    }
    for (const TemplatePage& page : t.pages) {
        OCROPT options;
        applyTemplatePage(page, options);
        for (int resolution : {36, page.resolution, 1200}) {
            for (const auto& r : zoneRequests(page, t.version, resolution)) {
                if (r.rect.left > r.rect.right || r.rect.top > r.rect.bottom) {
                    std::fprintf(stderr, "a zone's corners out of order\n");
                    std::abort();
                }
            }
        }
    }
    return 0;
}
