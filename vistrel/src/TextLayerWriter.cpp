/*
 * Turns recognised words into text elements appended to the page content. Text zones go line by
 * line and word by word: a plain ASCII word outside vertical writing becomes one run, other words
 * and all cell text one run per character. Both ways compute a frame in image pixels that maps the
 * em square onto the engine's box, and writeRun chooses the font, has the placement turn the frame
 * into user space and appends the element. The run count grows with each element appended. The old
 * text rectangles have to be set before writing starts, since they are consulted as each word
 * comes up.
 */
#include "TextLayerWriter.h"

#include <algorithm>

#include "qxocr/OcrReadingOrder.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "quillet/QXPDFEditUtility.h"
#include "LayerFont.h"

namespace QXOCRIRISNS {

using QXCommonNS::QXPtr;
using namespace QXOCRNS;
using namespace QXPDFEditNS;

namespace {

// The text layer's fonts put the baseline this far below the top of a line (their ascent).
constexpr double kAscent = 0.88;

// Empty text counts as ASCII.
bool isAscii(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0x7F; });
}

// Counts a surrogate pair as one: D842 DFB7 gives 1, "ab" gives 2. The result is at least 1
// because emsOf passes it on as a divisor.
int codePoints(const std::u16string& text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) ++n;
    return std::max(n, 1);
}

// Text without unpaired surrogates (they stand for no character).
std::u16string wellFormed(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate is kept together with the low one after it. Without a partner it is
            // dropped alone, and the next unit is judged by itself.
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                out += c;
                out += text[++i];
            }
        } else if (!(c >= 0xDC00 && c <= 0xDFFF)) {
            out += c;
        }
    }
    return out;
}

} // namespace

TextLayerWriter::TextLayerWriter(QXPDFNS::QXPDF& document, const OCROPT& ocr, const PDFOUTOPT& output,
                                 FontChooser& fonts, const PagePlacement& placement, QXPDFEditContent& content)
    : m_document(document), m_ocr(ocr), m_output(output), m_fonts(fonts), m_placement(placement), m_content(content) {}

// The word's box is converted first, because the old rectangles are in user space while the
// engine's are in image pixels.
bool TextLayerWriter::overOldText(const OcrRect& r) const {
    if (m_oldText.empty()) return false;
    const QXPDFNS::QXPDFRect box = m_placement.rect(r);
    for (const auto& old : m_oldText)
        if (QXPDFEditUtility::intersectRect(box, old)) return true;
    return false;
}

void TextLayerWriter::writeTextZones(const OcrPage& page) {
    for (const OcrZone* z : textZonesInReadingOrder(page)) writeZone(*z);
}

void TextLayerWriter::writeZone(const OcrZone& zone) {
    if (!m_output.textLayer || zone.type != OcrZoneText) return;
    for (const auto& line : zone.lines) {
        for (const auto& word : line.words) {
            if (word.chars.empty()) continue;
            if (m_output.keepOldText && overOldText(word.rect)) continue;
            std::u16string text;
            for (const auto& c : word.chars) text += c.text;
            // The whole word decides: one letter beyond ASCII sends all its letters, the ASCII
            // ones too, to single runs.
            if (zone.direction != OcrVertical && isAscii(text)) {
                writeWordRun(line, word, false);
            } else {
                for (size_t i = 0; i < word.chars.size(); ++i) writeCharRun(line, word, i, zone.direction, false);
            }
        }
    }
}

void TextLayerWriter::writeCellText(const OcrCell& cell) {
    if (!m_output.textLayer) return;
    for (const auto& line : cell.lines)
        for (const auto& word : line.words) {
            if (m_output.keepOldText && overOldText(word.rect)) continue;
            for (size_t i = 0; i < word.chars.size(); ++i) writeCharRun(line, word, i, OcrHorizontal, true);
        }
}

// Stretches the whole word over its box. The first character lends its language, font name, bold
// and italic to the run.
void TextLayerWriter::writeWordRun(const OcrLine& line, const OcrWord& word, bool reduceSize) {
    std::u16string text;
    for (const auto& c : word.chars) text += c.text;
    text = wellFormed(text);
    if (text.empty()) return;
    // The height comes from the line, not the word, so that the words of a line share one size and
    // baseline. A flat box counts as one pixel, which keeps the frame from collapsing.
    const double size = std::max(1, line.rect.height());
    // The glyphs, as wide as the fonts say, fill the word's box.
    const double em = std::max(1, word.rect.width()) / emsOf(text);
    // For a line from 100 to 112 the size is 12 and the baseline 100 + 0.88 * 12 = 110.56.
    const double baseline = line.rect.top + kAscent * size;
    // The vertical scale is negative because image rows grow downwards while glyphs rise from the
    // baseline.
    const OcrAffine inFrame{em, 0, 0, -size, static_cast<double>(word.rect.left), baseline};
    double points = size * m_placement.scale;
    // Lowers just the font size given to the text state; the frame, already computed, stays as it
    // is.
    if (reduceSize && points > 1.0) points -= 1.0;
    writeRun(text, word.chars.front(), inFrame, points, false, isAscii(text));
}

void TextLayerWriter::writeCharRun(const OcrLine& line, const OcrWord& word, size_t index, int direction,
                                   bool reduceSize) {
    const OcrChar& c = word.chars[index];
    const std::u16string text = wellFormed(c.text);
    if (text.empty()) return;
    // A character reaches to where the next one of its word starts, so that a word's glyphs
    // abut and readers take them as one word; the last one ends where it ends.
    const OcrChar* next = index + 1 < word.chars.size() ? &word.chars[index + 1] : nullptr;
    OcrAffine inFrame;
    double size = 0;
    // With horizontalOnly set, vertical text takes the other branch and is laid out upright.
    if (direction == OcrVertical && !m_ocr.horizontalOnly) {
        // Down the column, glyphs turned a quarter clockwise so that the run reads downwards.
        size = std::max(1, line.rect.width());
        // A next character that doesn't start further down, as with overlapping boxes, is ignored
        // and the character's own height is used.
        const int extent = next && next->rect.top > c.rect.top ? next->rect.top - c.rect.top : c.rect.height();
        const double em = std::max(1, extent) / emsOf(text);
        // The text's x axis points down the image and the glyphs' up direction to the right. For a
        // column 20 wide at left 50 the baseline lies at 50 + 0.12 * 20 = 52.4, and the ascent
        // reaches the right edge at 70.
        inFrame = OcrAffine{0, em, size, 0, line.rect.left + (1.0 - kAscent) * size, static_cast<double>(c.rect.top)};
    } else {
        size = std::max(1, line.rect.height());
        // For boxes at 10 to 18 and 20 to 28 the first extent is 10, not 8, which closes the gap
        // of 2.
        const int extent = next && next->rect.left > c.rect.left ? next->rect.left - c.rect.left : c.rect.width();
        const double em = std::max(1, extent) / emsOf(text);
        inFrame = OcrAffine{em, 0, 0, -size, static_cast<double>(c.rect.left), line.rect.top + kAscent * size};
    }
    double points = size * m_placement.scale;
    if (reduceSize && points > 1.0) points -= 1.0;
    writeRun(text, c, inFrame, points, direction == OcrVertical, isAscii(text));
}

// Divides the width to be filled, so it must measure by the same fonts that writeRun picks;
// otherwise the runs miss their boxes.
double TextLayerWriter::emsOf(const std::u16string& text) const {
    // The invisible layer's fonts give each character its own width; the others are a square em.
    return m_output.invisibleText ? LayerFont::textWidth(text) / 1000.0 : static_cast<double>(codePoints(text));
}

void TextLayerWriter::writeRun(const std::u16string& text, const OcrChar& attributes, const OcrAffine& inFrame,
                               double sizePoints, bool vertical, bool ascii) {
    const bool italic = attributes.italic && m_ocr.italicEnabled;
    QXPtr<QXPDFNS::QXPDFFont> font =
        m_fonts.font(m_ocr, attributes.language, ascii, attributes.fontName, italic, attributes.bold, false);
    // Without a font the run is left out and not counted.
    if (!font) return;
    QXPtr<QXPDFEditTextState> state(new QXPDFEditTextState());
    state->setFont(QXPtr<QXPDFEditFont>(new QXPDFEditFont(font, static_cast<float>(sizePoints), attributes.bold, italic)));
    // Mode 3 draws nothing but leaves the text selectable; mode 2 fills and strokes the glyphs.
    state->setRenderMode(m_output.invisibleText ? 3 : 2);
    state->setCharSpacing(0);
    (void)vertical;
    const icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem(u, nullptr, state, m_placement.toUser(inFrame)));
    QXPtr<QXPDFEditText> element(new QXPDFEditText());
    element->appendItem(item, &m_document);
    m_content.appendElement(QXPtr<QXPDFEditElement>(element.get()));
    ++m_runs;
}

} // namespace QXOCRIRISNS
