/*
 * Builds a one-page PDF with a horizontal header and headings above tiers of vertical columns, and
 * reports where each block lies. blocks() stacks everything from the top with y growing downwards,
 * and height() follows from the last block. pdf() walks the header and tiers in that same order,
 * takes each block's top and flips it into PDF coordinates. Each writing direction has its own
 * font, built from all the text shown in it.
 */
#include "testsupport/MixedDirectionPage.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "testsupport/PdfBuilder.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"

namespace testsupport {

namespace {

// Counts code points, since a Japanese character takes several bytes in UTF-8.
size_t characters(const std::string& utf8) { return utf8ToUtf32(utf8).size(); }

// One em per character makes the longest column set the height: 14 characters at size 10 give 140.
double tierHeight(const MixedDirectionPage::Tier& tier, double size) {
    size_t longest = 0;
    for (const auto& c : tier.columns) longest = std::max(longest, characters(c));
    return static_cast<double>(longest) * size;
}

// Every line's text in one string, so that one font serves each direction.
std::string allOf(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l;
    return all;
}

CidFont fontFor(const EncodedText& encoded, const char* encoding) {
    CidFont font;
    font.encoding = encoding;
    font.widths = encoded.widths;
    font.toUnicode = encoded.toUnicode;
    return font;
}

} // namespace

double MixedDirectionPage::height() const {
    const std::vector<Block> all = blocks();
    // The last bottom leaves out the gap that follows a block, so only the margin is added. With
    // no blocks the page is two margins high.
    return (all.empty() ? margin : all.back().bottom) + margin;
}

std::vector<MixedDirectionPage::Block> MixedDirectionPage::blocks() const {
    std::vector<Block> out;
    double y = margin;
    const auto add = [&](std::string text, bool vertical, double extent) {
        out.push_back(Block{std::move(text), vertical, y, y + extent});
        y += extent + gap;
    };
    if (!header.empty()) add(header, false, fontSize);
    for (const auto& t : tiers) {
        if (!t.heading.empty()) add(t.heading, false, fontSize);
        // A tier without columns still adds a block of zero height, which keeps the count in step
        // with pdf().
        add(allOf(t.columns), true, tierHeight(t, fontSize));
    }
    return out;
}

std::string MixedDirectionPage::pdf() const {
    const std::filesystem::path file = japaneseFontPath();
    if (file.empty()) throw std::runtime_error("no Japanese font on this machine");
    std::vector<std::string> across, down;
    if (!header.empty()) across.push_back(header);
    for (const auto& t : tiers) {
        if (!t.heading.empty()) across.push_back(t.heading);
        down.insert(down.end(), t.columns.begin(), t.columns.end());
    }
    // The fonts come from the joined text while show() encodes each string alone, so both must use
    // the same font file for their glyph codes to agree.
    const EncodedText acrossAll = encodeIdentity(file, allOf(across)), downAll = encodeIdentity(file, allOf(down));
    PdfBuilder pdf;
    pdf.addFont("H", fontFor(acrossAll, "Identity-H"));
    pdf.addFont("V", fontFor(downAll, "Identity-V"));

    std::ostringstream out;
    const auto show = [&](const std::string& text, const char* font, double x, double y) {
        // BT resets the text matrix, so Td sets a position on the page rather than an offset from
        // the previous text.
        out << "BT /" << font << ' ' << fontSize << " Tf " << x << ' ' << y << " Td " << encodeIdentity(file, text).pdf()
            << " Tj ET\n";
    };
    // Widths are in thousandths of the font size, and a glyph without one counts as a full em. Two
    // such glyphs at size 10 measure 20.
    const auto lineWidth = [&](const std::string& text) {
        const EncodedText e = encodeIdentity(file, text);
        double w = 0;
        for (const auto cid : e.cids) {
            const auto found = e.widths.find(cid);
            w += (found == e.widths.end() ? 1000.0 : found->second) * fontSize / 1000;
        }
        return w;
    };
    // Blocks come in the order they were described; y grows down the page in blocks().
    const std::vector<Block> placed = blocks();
    size_t next = 0;
    // Each call consumes one block, so it must run exactly once for each header, heading and tier,
    // in the order of blocks(). A skipped or extra call would shift everything after it.
    const auto topOf = [&] { return height() - placed[next++].top; };
    // Horizontal text is placed by its baseline, 0.88 em below the block's top: 8.8 units at size
    // 10.
    if (!header.empty()) show(header, "H", margin, topOf() - fontSize * 0.88);
    for (const auto& t : tiers) {
        if (!t.heading.empty()) {
            const double x = headingAtRight ? width - margin - lineWidth(t.heading) : margin;
            show(t.heading, "H", x, topOf() - fontSize * 0.88);
        }
        // Vertical writing puts a glyph's top centre at the current point.
        const double top = topOf();
        // x is the centre of a column, so the first sits half an em inside the right margin and
        // the next ones step left.
        double x = width - margin - fontSize / 2;
        for (const auto& column : t.columns) {
            show(column, "V", x, top);
            x -= columnPitch;
        }
    }
    pdf.addPage({.mediaBox = Rect{0, 0, width, height()}, .contents = {out.str()}});
    return pdf.bytes();
}

} // namespace testsupport
