// Writes metafiles with every kind of record the writer makes, as the EMF reader fuzzer's
// starting corpus: emf_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <qxemf/QXEmfWriter.h>

using namespace QXEMFNS;

namespace {

// Binary mode keeps line-end translation away from the bytes. The folder must already exist, since
// a file stream does not create one.
void save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const QXEmfDevice device = QXEmfDevice::atResolution(96, 210, 297);

    // Each entry pairs a file name, without its extension, with the drawing calls for it. The loop
    // below supplies the writer, the map mode and the ending, so even "empty" becomes a finished
    // metafile.
    const std::vector<std::pair<const char*, std::function<void(QXEmfWriter&)>>> samples = {
        {"empty", [](QXEmfWriter&) {}},
        {"path", [](QXEmfWriter& w) {
             QXEmfPen pen;
             pen.width = 3;
             pen.colorRef = rgbColorRef(200, 10, 10);
             const uint32_t p = w.extCreatePen(pen);
             w.selectObject(p);
             w.beginPath();
             w.moveTo({10, 10});
             w.lineTo({100, 10});
             w.polyBezierTo({{120, 20}, {130, 40}, {100, 80}});
             // These coordinates lie outside -32768 to 32767 and do not fit EMF's 16-bit point
             // records, unlike the curve above, so the pair covers both ranges.
             w.polyBezierTo({{120000, 20}, {130, 40000}, {-100000, 80}});
             w.closeFigure();
             w.endPath();
             w.strokeAndFillPath();
             // Selecting a stock pen first takes p out of use; GDI does not allow deleting an
             // object that is still selected.
             w.selectObject(BLACK_PEN);
             w.deleteObject(p);
         }},
        {"dashes-clip-state", [](QXEmfWriter& w) {
             QXEmfPen pen;
             pen.style = PS_GEOMETRIC | PS_USERSTYLE;
             // Alternating dash and gap lengths, 4 on, 2 off, 1 on, 2 off, which only count with
             // PS_USERSTYLE.
             pen.styleEntries = {4, 2, 1, 2};
             const uint32_t p = w.extCreatePen(pen);
             const uint32_t b = w.createSolidBrush(rgbColorRef(1, 2, 3));
             w.saveDC();
             w.selectObject(p);
             w.selectObject(b);
             w.setPolyFillMode(WINDING);
             w.setWorldTransform({2, 0, 0, 2, 5, 5});
             // Left multiplication applies this shear before the transform already set. The point
             // (50, 50) becomes (50, 75) by the shear, then (105, 155) by the doubling and the
             // shift of 5.
             w.modifyWorldTransform({1, 0.5f, 0, 1, 0, 0}, MWT_LEFTMULTIPLY);
             w.beginPath();
             w.moveTo({0, 0});
             w.lineTo({50, 50});
             w.endPath();
             // Clipping needs a finished path, so it comes after endPath and uses that path up.
             // The next path is dropped while still open, which covers abortPath.
             w.selectClipPath(RGN_AND);
             w.beginPath();
             w.moveTo({5, 5});
             w.lineTo({6, 6});
             w.abortPath();
             // -1 goes back to the most recent saveDC. That also brings back the earlier pen and
             // brush, so p and b are no longer selected when they are deleted.
             w.restoreDC(-1);
             w.deleteObject(p);
             w.deleteObject(b);
         }},
        {"text", [](QXEmfWriter& w) {
             QXEmfLogFont font;
             font.height = -24;
             font.faceName = u"IPAGothic";
             const uint32_t f = w.extCreateFontIndirectW(font);
             w.selectObject(f);
             w.setTextAlign(TA_BASELINE);
             w.setTextColor(rgbColorRef(0, 0, 255));
             w.setBkMode(TRANSPARENT);
             // One advance per UTF-16 unit: three ideographs, a space and four letters make 8.
             w.extTextOutW({20, 40}, u"日本語 text", {10, 10, 10, 5, 8, 8, 8, 8});
             // With ETO_PDY each character takes a horizontal and a vertical advance, so two
             // characters need four entries.
             w.extTextOutW({20, 80}, u"ab", {10, 1, 10, 2}, ETO_PDY);
             w.extTextOutW({20, 120}, u"", {});
         }},
        {"bitmaps", [](QXEmfWriter& w) {
             // Six pixels of four bytes each, 24 in all, so the same array serves as 3 by 2 and as
             // 2 by 3. The alpha values include opaque, half and fully transparent.
             const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8};
             w.setStretchBltMode(STRETCH_HALFTONE);
             w.stretchDIBits(0, 0, 30, 20, QXEmfDib::fromRGBA(3, 2, rgba, false));
             w.stretchDIBits(40, 0, 30, 20, QXEmfDib::fromRGBA(2, 3, rgba, true));
         }},
    };
    for (const auto& [name, draw] : samples) {
        // A fresh writer for each sample keeps object handles and drawing state from carrying over
        // into the next file.
        QXEmfWriter w(device);
        w.setMapMode(MM_TEXT);
        draw(w);
        // The length is given because the text holds NULs: 7 + 1 + 4 + 1 = 13. Without it the
        // string would end after "Corvane".
        save(folder, (std::string(name) + ".emf").c_str(), w.finish(std::nullopt, std::u16string(u"Corvane\0seed\0", 13)));
    }
    return 0;
}
