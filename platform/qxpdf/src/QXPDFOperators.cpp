/*
 * Builds the operators of a PDF content stream and reads their values back. Constructors turn
 * typed arguments into an operator code plus an operand list, and getters work from that list, so
 * parsed and newly built operators answer alike. Text operators also need a font and spacing, set
 * through setTextParameters, before glyph positions or Unicode text can be had; the glyphs are
 * then cached until the string or those parameters change. Unicode text must first pass through
 * makeObjectString to become the font's byte codes. Colour and image operators prefer an attached
 * resolved object and otherwise fall back to their operands.
 */
#include "qxpdf/QXPDFOperators.h"

#include "qxpdf/QXPDFPage.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using E = QXPDFNameEnum;

namespace {

// The list holds doubles, so float arguments widen without a cast, while a non-constant int in the
// braces would be a narrowing error. That is why the cap, join and text mode constructors write
// double(...) around their argument.
std::vector<QXPDFOperand> numbers(std::initializer_list<double> values) {
    std::vector<QXPDFOperand> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(QXPDFOperand::makeNumber(v));
    return out;
}

// The order a b c d e f is the one PDF uses for cm and Tm, and matrixFrom reads the values back in
// the same order.
std::vector<QXPDFOperand> matrixOperands(const QXTransMatrix& m) {
    return numbers({m.a, m.b, m.c, m.d, m.e, m.f});
}

// Serves both cm and Tm. With fewer than six operands no partial matrix is built; the caller gets
// a default-constructed one.
QXTransMatrix matrixFrom(const QXPDFOperator& op) {
    size_t n = op.getOperandCount();
    if (n < 6) return QXTransMatrix();
    // Extra leading operands are ignored: the last six are the matrix.
    size_t b = n - 6;
    // With seven operands b is 1, so operands 1 to 6 form the matrix and operand 0 is skipped.
    return QXTransMatrix(op.getFloat(b), op.getFloat(b + 1), op.getFloat(b + 2), op.getFloat(b + 3),
                         op.getFloat(b + 4), op.getFloat(b + 5));
}

// Upper-case operators set the stroking colour and lower-case ones the filling colour. A count
// other than 1 or 4 selects RGB, so the device colour constructor that takes a component list has
// to bring its operands to three in that case.
QXPDFNameEnum deviceOperator(bool stroking, size_t count) {
    switch (count) {
    case 1: return stroking ? E::G : E::g;
    case 4: return stroking ? E::K : E::k;
    default: return stroking ? E::RG : E::rg;
    }
}

} // namespace

QXPDFOperatorLineWidth::QXPDFOperatorLineWidth(float width) : QXPDFOperator(E::w, numbers({width})) {}
QXPDFOperatorLineCap::QXPDFOperatorLineCap(int cap) : QXPDFOperator(E::J, numbers({double(cap)})) {}
QXPDFOperatorLineJoin::QXPDFOperatorLineJoin(int join) : QXPDFOperator(E::j, numbers({double(join)})) {}
QXPDFOperatorMiterLimit::QXPDFOperatorMiterLimit(float limit) : QXPDFOperator(E::M, numbers({limit})) {}

// The operator takes two operands, an array and then the phase. A pattern of 3 on, 2 off with
// phase 1 becomes [3 2] 1 d. The array is written even when the pattern has no entries, so the
// phase stays at index 1, where getDashPattern looks for it.
QXPDFOperatorDashPattern::QXPDFOperatorDashPattern(const QXPDFDashPattern& pattern) : QXPDFOperator(E::d) {
    std::vector<QXPDFOperand> items;
    for (float v : pattern.getArray()) items.push_back(QXPDFOperand::makeNumber(v));
    operands().push_back(QXPDFOperand::makeArray(std::move(items)));
    operands().push_back(QXPDFOperand::makeNumber(pattern.getPhase()));
}

// Items of the array that are not numbers are skipped, so the result can have fewer entries than
// the operand: [3 /X 2] gives 3 and 2.
QXPDFDashPattern QXPDFOperatorDashPattern::getDashPattern() const {
    std::vector<float> array;
    for (const auto& item : getOperand(0).getItems())
        if (item.isNumber()) array.push_back(item.getFloat());
    return QXPDFDashPattern(std::move(array), getFloat(1));
}

QXPDFOperatorRenderingIntent::QXPDFOperatorRenderingIntent(const QXPDFName& intent)
    : QXPDFOperator(E::ri, {QXPDFOperand::makeName(intent)}) {}
QXPDFOperatorFlatness::QXPDFOperatorFlatness(float flatness) : QXPDFOperator(E::i, numbers({flatness})) {}
// The name is a key in the ExtGState resources, not the state itself, so it has meaning only
// together with the resource dictionary of the page or form that runs the operator.
QXPDFOperatorGraphicState::QXPDFOperatorGraphicState(const QXPDFName& resourceName)
    : QXPDFOperator(E::gs, {QXPDFOperand::makeName(resourceName)}) {}

// Writes the matrix to be multiplied into the current one, not the resulting matrix. getMatrix
// likewise returns just this operator's factor.
QXPDFOperatorConcatenateMatrix::QXPDFOperatorConcatenateMatrix(const QXTransMatrix& m)
    : QXPDFOperator(E::cm, matrixOperands(m)) {}
QXTransMatrix QXPDFOperatorConcatenateMatrix::getMatrix() const { return matrixFrom(*this); }

QXPDFOperatorMove::QXPDFOperatorMove(float x, float y) : QXPDFOperator(E::m, numbers({x, y})) {}
QXPDFOperatorLine::QXPDFOperatorLine(float x, float y) : QXPDFOperator(E::l, numbers({x, y})) {}
// All three points are given: two control points and then the end point. The start is the current
// point and is not an operand, as with the two shorter curve forms below.
QXPDFOperatorBezier1::QXPDFOperatorBezier1(float x1, float y1, float x2, float y2, float x3, float y3)
    : QXPDFOperator(E::c, numbers({x1, y1, x2, y2, x3, y3})) {}
// The short form v has no first control point because it equals the current point. A caller that
// needs all the points must therefore track the current point itself.
QXPDFOperatorBezier2::QXPDFOperatorBezier2(float x2, float y2, float x3, float y3)
    : QXPDFOperator(E::v, numbers({x2, y2, x3, y3})) {}
// The short form y leaves out the second control point because it equals the end point x3, y3.
QXPDFOperatorBezier3::QXPDFOperatorBezier3(float x1, float y1, float x3, float y3)
    : QXPDFOperator(E::y, numbers({x1, y1, x3, y3})) {}
QXPDFOperatorRectangle::QXPDFOperatorRectangle(float x, float y, float width, float height)
    : QXPDFOperator(E::re, numbers({x, y, width, height})) {}

// The B and b families both stroke and fill, so they are listed here and in isFill too. Callers
// have to test both methods rather than treat them as alternatives. An operator in neither list,
// such as n, answers false to all four queries.
bool QXPDFOperatorPathPainting::isStroke() const {
    switch (getOperatorEnum()) {
    case E::S:
    case E::s:
    case E::B:
    case E::BStar:
    case E::b:
    case E::bStar: return true;
    default: return false;
    }
}
// F is the older spelling of f and is treated the same way.
bool QXPDFOperatorPathPainting::isFill() const {
    switch (getOperatorEnum()) {
    case E::f:
    case E::F:
    case E::fStar:
    case E::B:
    case E::BStar:
    case E::b:
    case E::bStar: return true;
    default: return false;
    }
}
// The starred operators use the even-odd rule. False means the nonzero winding rule for a filling
// operator and says nothing for one that does not fill, so isFill should be asked first.
bool QXPDFOperatorPathPainting::isEvenOdd() const {
    switch (getOperatorEnum()) {
    case E::fStar:
    case E::BStar:
    case E::bStar: return true;
    default: return false;
    }
}
// Lists the operators that add the closing segment to the path before painting. Filling with f
// also treats open subpaths as closed, but that does not alter the path, so f is not counted.
bool QXPDFOperatorPathPainting::isClosing() const {
    switch (getOperatorEnum()) {
    case E::s:
    case E::b:
    case E::bStar: return true;
    default: return false;
    }
}

QXPDFOperatorCharacterSpacing::QXPDFOperatorCharacterSpacing(float v) : QXPDFOperator(E::Tc, numbers({v})) {}
QXPDFOperatorWordSpacing::QXPDFOperatorWordSpacing(float v) : QXPDFOperator(E::Tw, numbers({v})) {}
// The value is a percentage, so 100 means normal width and not 1.
QXPDFOperatorHorizontalScaling::QXPDFOperatorHorizontalScaling(float p) : QXPDFOperator(E::Tz, numbers({p})) {}
QXPDFOperatorTextLeading::QXPDFOperatorTextLeading(float v) : QXPDFOperator(E::TL, numbers({v})) {}
// The operands hold the resource name and size, while the resolved font travels beside them in
// m_font. The name is not checked against the font, so the caller has to pass a matching pair.
QXPDFOperatorTextFont::QXPDFOperatorTextFont(const QXPDFName& resourceName, float size, QXPtr<QXPDFFont> font)
    : QXPDFOperator(E::Tf, {QXPDFOperand::makeName(resourceName), QXPDFOperand::makeNumber(size)}),
      m_font(std::move(font)) {}
QXPDFOperatorTextRendering::QXPDFOperatorTextRendering(int mode) : QXPDFOperator(E::Tr, numbers({double(mode)})) {}
QXPDFOperatorTextRise::QXPDFOperatorTextRise(float v) : QXPDFOperator(E::Ts, numbers({v})) {}
QXPDFOperatorMoveNextLine1::QXPDFOperatorMoveNextLine1(float tx, float ty) : QXPDFOperator(E::Td, numbers({tx, ty})) {}
// TD moves just as Td does but also sets the leading to -ty, so swapping one for the other changes
// later T* and quote operators.
QXPDFOperatorMoveNextLine2::QXPDFOperatorMoveNextLine2(float tx, float ty) : QXPDFOperator(E::TD, numbers({tx, ty})) {}
// Tm replaces the text matrix and the text line matrix, unlike cm, which multiplies into the
// matrix in force.
QXPDFOperatorTextMatrix::QXPDFOperatorTextMatrix(const QXTransMatrix& m) : QXPDFOperator(E::Tm, matrixOperands(m)) {}
QXTransMatrix QXPDFOperatorTextMatrix::getMatrix() const { return matrixFrom(*this); }

// ---- text showing ------------------------------------------------------------------------

QXPDFOperatorShowText::QXPDFOperatorShowText(std::string_view bytes)
    : QXPDFOperator(E::Tj, {QXPDFOperand::makeString(bytes)}) {}

// The Unicode text is held in m_text because its byte codes depend on the font. The string operand
// receives the encoded bytes when makeObjectString runs, so that call has to come before the
// operator is written out or measured.
QXPDFOperatorShowText::QXPDFOperatorShowText(const icu::UnicodeString& text)
    : QXPDFOperator(E::Tj, {QXPDFOperand::makeString("")}), m_text(text) {}

std::string QXPDFOperatorShowText::getString() const {
    // The string is the last operand (" has two numbers before it).
    size_t n = getOperandCount();
    // The search runs from the end, which finds the string for Tj and for both quote operators
    // without knowing how many numbers precede it.
    for (size_t i = n; i > 0; --i)
        if (getOperand(i - 1).isString()) return getOperand(i - 1).getBytes();
    // An operator without any string operand yields an empty result instead of an error.
    return {};
}

void QXPDFOperatorShowText::setString(std::string_view bytes) {
    auto& ops = operands();
    for (size_t i = ops.size(); i > 0; --i) {
        if (ops[i - 1].isString()) {
            // The hex or literal form of the old operand is carried over, so changing the text
            // does not change how it is written. Operands in front of the string, such as the two
            // spacings of the double quote operator, stay in place.
            ops[i - 1] = QXPDFOperand::makeString(bytes, ops[i - 1].isHexString());
            invalidateGlyphs();
            return;
        }
    }
    // With no string to replace, one is appended, which keeps it last as getString expects.
    ops.push_back(QXPDFOperand::makeString(bytes));
    invalidateGlyphs();
}

// Keeps the part of the text state that affects layout. These values come from earlier operators
// in the stream and are not among the operands, so whoever tracks that state has to hand them over
// before asking for glyphs or widths.
void QXPDFOperatorShowText::setTextParameters(QXPtr<QXPDFFont> font, float size, float charSpacing, float wordSpacing) {
    m_font = std::move(font);
    m_fontSize = size;
    m_charSpacing = charSpacing;
    m_wordSpacing = wordSpacing;
    invalidateGlyphs();
}

// Adds to out without clearing it; getGlyphPositions does the clearing. Without a font nothing is
// added, so the text has no glyphs and a total width of zero.
void QXPDFOperatorShowText::computeGlyphPositions(std::vector<QXPDFGlyphPosition>& out) const {
    if (m_font) m_font->makeGlyphPosition(getString(), m_fontSize, m_charSpacing, m_wordSpacing, out);
}

// Fills the cache on first use, although the method is const. The returned reference is to the
// cache itself, so its contents are replaced when glyphs are asked for again after a change of
// string or text parameters; copy them to keep them longer.
const std::vector<QXPDFGlyphPosition>& QXPDFOperatorShowText::getGlyphPositions() const {
    if (!m_glyphsValid) {
        m_glyphs.clear();
        computeGlyphPositions(m_glyphs);
        // Set even when no font was there and the list stayed empty, so the empty answer is reused
        // until setTextParameters or setString drops it.
        m_glyphsValid = true;
    }
    return m_glyphs;
}

float QXPDFOperatorShowText::getTotalWidth() const {
    float total = 0.0f;
    // Spacing counts for the last glyph as well. Two glyphs with advances 5 and 4 and a spacing of
    // 1 each give 11, not 10. Adjustments inside a TJ array are included, since they were folded
    // into the spacing.
    for (const auto& g : getGlyphPositions()) total += g.advance + g.spacing;
    return total;
}

bool QXPDFOperatorShowText::getUnicodeString(icu::UnicodeString& out, std::vector<int>* countsPerCode) const {
    // Both outputs are emptied before the font is checked, so a false result does not leave text
    // from an earlier call behind.
    out.remove();
    if (countsPerCode) countsPerCode->clear();
    if (!m_font) return false;
    return m_font->getUnicodeString(getString(), out, countsPerCode);
}

// Stores the parameters as setTextParameters does, so they stay in force for later calls such as
// getTotalWidth.
const std::vector<QXPDFGlyphPosition>& QXPDFOperatorShowText::makeGlyphPosition(QXPtr<QXPDFFont> font, float size,
                                                                                float charSpacing, float wordSpacing) {
    setTextParameters(std::move(font), size, charSpacing, wordSpacing);
    return getGlyphPositions();
}

// Encodes m_text with the font and puts the bytes into the operand. The operand is replaced even
// when the font reports failure, so the return value is the caller's sign that the encoding is
// incomplete.
bool QXPDFOperatorShowText::makeObjectString(const QXPDFFont& font) {
    std::string bytes;
    bool ok = font.makeObjectString(m_text, bytes);
    setString(bytes);
    return ok;
}

void QXPDFOperatorShowText::serialize(std::string& out) const { QXPDFOperator::serialize(out); }

// TJ

QXPDFOperatorShowText2::QXPDFOperatorShowText2(const std::vector<std::pair<float, icu::UnicodeString>>& items)
    : QXPDFOperatorShowText(E::TJ, {QXPDFOperand::makeArray()}), m_textItems(items) {
    auto& array = operands()[0].items();
    // The text pairs are kept in m_textItems and the array gets one string per pair, to be filled
    // by makeObjectString. A zero adjustment is left out because it would move nothing.
    for (const auto& [adjustment, text] : items) {
        if (adjustment != 0.0f) array.push_back(QXPDFOperand::makeNumber(adjustment));
        array.push_back(QXPDFOperand::makeString(""));
    }
}

// Each adjustment goes in front of its own string. The pairs (0, AB) and (120, C) become [(AB) 120
// (C)] TJ.
QXPDFOperatorShowText2::QXPDFOperatorShowText2(const std::vector<std::pair<float, std::string>>& items)
    : QXPDFOperatorShowText(E::TJ, {QXPDFOperand::makeArray()}) {
    auto& array = operands()[0].items();
    for (const auto& [adjustment, bytes] : items) {
        if (adjustment != 0.0f) array.push_back(QXPDFOperand::makeNumber(adjustment));
        array.push_back(QXPDFOperand::makeString(bytes));
    }
}

// Counts strings and numbers alike, so [(A) -50 (B)] has 3 elements. The index taken by the
// element methods below runs over the same sequence. The array is read from the last operand, so
// extra leading operands do not matter.
int QXPDFOperatorShowText2::getElementCount() const {
    return static_cast<int>(getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems().size());
}

// False covers both a number and an index outside the array, so it does not prove that an
// adjustment is there.
bool QXPDFOperatorShowText2::isElementString(int i) const {
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    return i >= 0 && size_t(i) < items.size() && items[size_t(i)].isString();
}

// An index outside the array or one that points at a number gives an empty string, which looks the
// same as an empty element; isElementString tells them apart.
std::string QXPDFOperatorShowText2::getElementString(int i) const {
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    return i >= 0 && size_t(i) < items.size() && items[size_t(i)].isString() ? items[size_t(i)].getBytes() : std::string();
}

float QXPDFOperatorShowText2::getElementAdjustment(int i) const {
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    return i >= 0 && size_t(i) < items.size() ? items[size_t(i)].getFloat() : 0.0f;
}

// Sums the adjustments ahead of the first visible text: [10 20 (A) 30] gives 30, and the last
// number is not reached. Empty strings do not end the scan because they show nothing.
// computeGlyphPositions drops these leading numbers, having no earlier glyph to attach them to, so
// a caller placing the text has to apply this sum itself.
float QXPDFOperatorShowText2::getLeadingAdjustment() const {
    float sum = 0.0f;
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    for (const auto& item : items) {
        if (item.isString() && !item.getBytes().empty()) break;
        sum += item.getFloat();
    }
    return sum;
}

// Splits one string out of the array as an operator of its own. For [(A) -50 (B)], index 0 gives
// [(A)], index 2 gives [-50 (B)], and index 1 gives null because it is a number.
QXPtr<QXPDFOperatorShowText2> QXPDFOperatorShowText2::createPart(int i) const {
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    if (i < 0 || size_t(i) >= items.size() || !items[size_t(i)].isString()) return nullptr;
    std::vector<QXPDFOperand> part;
    // Just the number directly before the string is taken along. In the part it becomes a leading
    // adjustment, which getLeadingAdjustment reports.
    if (i > 0 && items[size_t(i) - 1].isNumber()) part.push_back(items[size_t(i) - 1]);
    part.push_back(items[size_t(i)]);
    QXPtr<QXPDFOperatorShowText2> op(new QXPDFOperatorShowText2(E::TJ, {QXPDFOperand::makeArray(std::move(part))}));
    op->setOperatorNo(getOperatorNo());
    op->setCategory(getOperatorCategory());
    // Operator number, category, font and spacings are copied so the part can be measured alone
    // and traced back to its source operator; m_positionInArray records which element it was.
    op->setTextParameters(m_font, m_fontSize, m_charSpacing, m_wordSpacing);
    op->m_positionInArray = i;
    return op;
}

// Joins the strings in order and drops the adjustments, so [(A) -50 (B)] reads as AB. Gaps that a
// document makes with large adjustments instead of space characters do not show up here.
std::string QXPDFOperatorShowText2::getString() const {
    std::string out;
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    for (const auto& item : items)
        if (item.isString()) out += item.getBytes();
    return out;
}

// Collapses the array to a single string, which loses the adjustments. The saved text pairs
// describe the old array and are dropped with it.
void QXPDFOperatorShowText2::setString(std::string_view bytes) {
    auto& ops = operands();
    // The old operands are destroyed before bytes is read, so the view must not point into this
    // operator's own operands.
    ops.clear();
    ops.push_back(QXPDFOperand::makeArray({QXPDFOperand::makeString(bytes)}));
    m_textItems.clear();
    invalidateGlyphs();
}

bool QXPDFOperatorShowText2::makeObjectString(const QXPDFFont& font) {
    if (m_textItems.empty()) return QXPDFOperatorShowText::makeObjectString(font);
    bool ok = true;
    std::vector<QXPDFOperand> array;
    // Each pair is encoded separately so its adjustment keeps its place between the strings. A
    // failed pair makes the result false, but the remaining pairs are still encoded.
    for (const auto& [adjustment, text] : m_textItems) {
        std::string bytes;
        if (!font.makeObjectString(text, bytes)) ok = false;
        if (adjustment != 0.0f) array.push_back(QXPDFOperand::makeNumber(adjustment));
        array.push_back(QXPDFOperand::makeString(bytes));
    }
    // The operands are replaced after the loop, once every string has been encoded, so the font
    // calls run while the old array is still whole.
    operands().clear();
    operands().push_back(QXPDFOperand::makeArray(std::move(array)));
    invalidateGlyphs();
    return ok;
}

// Walks the array with one growing glyph list, so a number changes the spacing of the last glyph
// of the string before it. For horizontal [50 (AB) 120 (C)], the 50 finds no glyph and is skipped,
// and the 120 is subtracted from the spacing of B.
void QXPDFOperatorShowText2::computeGlyphPositions(std::vector<QXPDFGlyphPosition>& out) const {
    if (!m_font) return;
    const bool vertical = m_font->isVertical();
    const auto& items = getOperand(getOperandCount() ? getOperandCount() - 1 : 0).getItems();
    for (const auto& item : items) {
        if (item.isString()) {
            m_font->makeGlyphPosition(item.getBytes(), m_fontSize, m_charSpacing, m_wordSpacing, out);
        } else if (item.isNumber() && !out.empty()) {
            // The adjustment moves the next glyph: back in horizontal writing, down in vertical.
            float adj = item.getFloat();
            out.back().spacing += vertical ? adj : -adj;
        }
    }
}

QXPDFOperatorShowTextNextLine::QXPDFOperatorShowTextNextLine(std::string_view bytes)
    : QXPDFOperatorShowText(E::Quote, {QXPDFOperand::makeString(bytes)}) {}

// Word spacing comes before character spacing, as the double quote operator demands.
// setTextParameters takes them the other way round, so mind the order when passing values between
// the two.
QXPDFOperatorShowTextNextLineSpacing::QXPDFOperatorShowTextNextLineSpacing(float wordSpacing, float charSpacing,
                                                                           std::string_view bytes)
    : QXPDFOperatorShowText(E::DoubleQuote, {QXPDFOperand::makeNumber(wordSpacing), QXPDFOperand::makeNumber(charSpacing),
                                             QXPDFOperand::makeString(bytes)}) {}

// ---- colour ------------------------------------------------------------------------------

QXPDFOperatorColorSpace::QXPDFOperatorColorSpace(bool stroking, const QXPDFName& name)
    : QXPDFOperator(stroking ? E::CS : E::cs, {QXPDFOperand::makeName(name)}) {}

// The attached space gives the true family. Without it the operator's own name is returned, which
// can be a resource name rather than a family.
QXPDFName QXPDFOperatorColorSpace::getFamily() const {
    if (m_space) return m_space->getFamily();
    return getColorSpaceName();
}

QXPDFOperatorColor::QXPDFOperatorColor(bool stroking, bool withName, const std::vector<float>& components,
                                       const QXPDFName& patternName)
    : QXPDFOperator(withName ? (stroking ? E::SCN : E::scn) : (stroking ? E::SC : E::sc)) {
    // Components come first and the pattern name last, the order scn and SCN require. A component
    // 0.5 with the name P1 for filling gives 0.5 /P1 scn. A pattern name passed with withName
    // false is ignored, since sc and SC take numbers alone.
    for (float c : components) operands().push_back(QXPDFOperand::makeNumber(c));
    if (withName && !patternName.isEmpty()) operands().push_back(QXPDFOperand::makeName(patternName));
}

bool QXPDFOperatorColor::isStroking() const {
    return getOperatorEnum() == E::SC || getOperatorEnum() == E::SCN;
}

// Takes the numeric operands only, so a trailing pattern name does not count as a component.
std::vector<float> QXPDFOperatorColor::getComponents() const {
    std::vector<float> out;
    for (const auto& o : getOperands())
        if (o.isNumber()) out.push_back(o.getFloat());
    return out;
}

float QXPDFOperatorColor::getValue(int i) const {
    auto c = getComponents();
    return i >= 0 && size_t(i) < c.size() ? c[size_t(i)] : 0.0f;
}

// An empty name means the last operand is not a name, which is the case for a plain colour.
QXPDFName QXPDFOperatorColor::getPatternName() const {
    if (getOperandCount() && getOperand(getOperandCount() - 1).isName())
        return getOperand(getOperandCount() - 1).getName();
    return {};
}

QXPDFName QXPDFOperatorColor::getFamily() const {
    if (m_color && m_color->getColorSpace()) return m_color->getColorSpace()->getFamily();
    // Without an attached colour the family is inferred from the number of components: 1 is gray,
    // 3 is RGB and 4 is CMYK. Another count, such as the zero of a pattern without components,
    // gives an empty name, which getColor turns into null.
    switch (getComponents().size()) {
    case 1: return QXPDFName(E::DeviceGray);
    case 3: return QXPDFName(E::DeviceRGB);
    case 4: return QXPDFName(E::DeviceCMYK);
    default: return {};
    }
}

QXPtr<QXPDFColor> QXPDFOperatorColor::getColor() const {
    if (m_color) return m_color;
    auto comps = getComponents();
    QXPDFName family = getFamily();
    if (family.isEmpty()) return nullptr;
    return QXPtr<QXPDFColor>(new QXPDFColor(QXPDFColorSpace::device(family.getEnum()), std::move(comps)));
}

QXPDFOperatorDeviceColor::QXPDFOperatorDeviceColor(bool stroking, const std::vector<float>& components)
    : QXPDFOperator(deviceOperator(stroking, components.size())) {
    // Brings the operand list to the length that the chosen operator needs. Two components 0.2 and
    // 0.5 become 0.2 0.5 0 rg, and of five components the first three are used.
    size_t want = components.size() == 1 ? 1 : components.size() == 4 ? 4
                                                                      : 3;
    for (size_t i = 0; i < want; ++i)
        operands().push_back(QXPDFOperand::makeNumber(i < components.size() ? components[i] : 0.0f));
}

QXPDFOperatorDeviceColor::QXPDFOperatorDeviceColor(bool stroking, const QXCommonNS::QXColor& color)
    : QXPDFOperator(deviceOperator(stroking, color.getKind() == QXCommonNS::QXColor::Gray   ? 1
                                             : color.getKind() == QXCommonNS::QXColor::CMYK ? 4
                                                                                            : 3)) {
    // Gray and CMYK components are written as they are. Other kinds go through 8-bit red, green
    // and blue divided by 255, so 51 becomes 0.2; the double divisor avoids integer division.
    if (color.getKind() == QXCommonNS::QXColor::Gray || color.getKind() == QXCommonNS::QXColor::CMYK) {
        for (int i = 0; i < color.getComponentCount(); ++i)
            operands().push_back(QXPDFOperand::makeNumber(color.getComponent(i)));
    } else {
        for (int v : {color.getRed(), color.getGreen(), color.getBlue()})
            operands().push_back(QXPDFOperand::makeNumber(v / 255.0));
    }
}

bool QXPDFOperatorDeviceColor::isStroking() const {
    auto op = getOperatorEnum();
    return op == E::G || op == E::RG || op == E::K;
}

QXPDFName QXPDFOperatorDeviceColor::getFamily() const {
    switch (getOperatorEnum()) {
    case E::G:
    case E::g: return QXPDFName(E::DeviceGray);
    case E::K:
    case E::k: return QXPDFName(E::DeviceCMYK);
    default: return QXPDFName(E::DeviceRGB);
    }
}

// Returns exactly as many values as the operator needs. Surplus operands are dropped from the
// front: 9 1 0 0 rg has n 4 and want 3, so reading starts at index 1 and gives 1 0 0. Missing ones
// are filled with zeros at the end.
std::vector<float> QXPDFOperatorDeviceColor::getComponents() const {
    size_t want = getFamily() == E::DeviceGray ? 1 : getFamily() == E::DeviceCMYK ? 4
                                                                                  : 3;
    std::vector<float> out;
    size_t n = getOperandCount();
    size_t first = n >= want ? n - want : 0;
    for (size_t i = first; i < n; ++i) out.push_back(getOperand(i).getFloat());
    while (out.size() < want) out.push_back(0.0f);
    return out;
}

float QXPDFOperatorDeviceColor::getValue(int i) const {
    auto c = getComponents();
    return i >= 0 && size_t(i) < c.size() ? c[size_t(i)] : 0.0f;
}

// Builds a new colour from the operands on each call, so a later change to the operands is not
// seen by a colour handed out before.
QXPtr<QXPDFColor> QXPDFOperatorDeviceColor::getColor() const {
    return QXPtr<QXPDFColor>(new QXPDFColor(QXPDFColorSpace::device(getFamily().getEnum()), getComponents()));
}

// ---- shading, images, XObjects -----------------------------------------------------------

QXPDFOperatorShadingPattern::QXPDFOperatorShadingPattern(const QXPDFName& name)
    : QXPDFOperator(E::sh, {QXPDFOperand::makeName(name)}) {}

QXPDFOperatorInlineImageData::QXPDFOperatorInlineImageData(QXPDFOperand dictionary, std::string data)
    : QXPDFOperator(E::ID, {std::move(dictionary)}), m_data(std::move(data)) {
    // Makes operand 0 a dictionary whatever was passed in. The entry methods below index it
    // directly and rely on this. Its items form a flat list with keys at even positions and each
    // value right after its key.
    if (!getOperand(0).isDictionary()) operands()[0] = QXPDFOperand::makeDictionary();
}

const QXPDFOperand& QXPDFOperatorInlineImageData::getDictionaryOperand() const { return getOperand(0); }

QXPtr<QXPDFObject> QXPDFOperatorInlineImageData::getDictionary() const { return getOperand(0).toObject(); }

// Builds the image on first use and keeps it. It is derived from the dictionary, so each method
// that changes an entry has to reset m_image, or later calls would describe the old settings.
QXPtr<QXPDFImage> QXPDFOperatorInlineImageData::getImage() const {
    if (!m_image) m_image = QXPDFImage::fromInline(*getDictionary(), m_data, m_colorSpaces.get());
    return m_image;
}

QXPDFName QXPDFOperatorInlineImageData::getColorSpace() const { return getImage()->getColorSpaceName(); }
QXPDFName QXPDFOperatorInlineImageData::getColorSpaceResourceName() const {
    return getImage()->getColorSpaceResourceName();
}
QXPDFName QXPDFOperatorInlineImageData::getFilter() const { return getImage()->getFilter(); }

QXPDFName QXPDFOperatorInlineImageData::getIntent() const {
    const QXPDFOperand* v = getOperand(0).find("Intent");
    return v ? v->getName() : QXPDFName();
}

// Replaces the value of an existing key in place or appends a new pair. Keys are compared
// literally, so a short and a long spelling of the same entry count as different keys.
void QXPDFOperatorInlineImageData::setEntry(std::string_view key, QXPDFOperand value) {
    auto& items = operands()[0].items();
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].getBytes() == key) {
            items[i + 1] = std::move(value);
            m_image.reset();
            return;
        }
    }
    items.push_back(QXPDFOperand::makeName(key));
    items.push_back(std::move(value));
    m_image.reset();
}

bool QXPDFOperatorInlineImageData::eraseEntry(std::string_view key) {
    auto& items = operands()[0].items();
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].getBytes() == key) {
            // Key and value are removed together, positions 2 and 3 for i equal to 2, because a
            // lone item would shift the pairing of everything behind it.
            items.erase(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(i + 2));
            m_image.reset();
            return true;
        }
    }
    return false;
}

void QXPDFOperatorInlineImageData::setIntent(const QXPDFName& intent) { setEntry("Intent", QXPDFOperand::makeName(intent)); }

bool QXPDFOperatorInlineImageData::getInterpolate() const {
    // Inline images may abbreviate the key. The short form is looked up first, and with neither
    // form present the answer is false.
    const QXPDFOperand* v = getOperand(0).find("I");
    if (!v) v = getOperand(0).find("Interpolate");
    return v && v->getBool();
}

void QXPDFOperatorInlineImageData::setInterpolate(bool on) {
    auto& items = operands()[0].items();
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        // An entry spelled out in full is updated where it stands, so no short key is added beside
        // it.
        if (items[i].getBytes() == "Interpolate") {
            items[i + 1] = QXPDFOperand::makeBool(on);
            m_image.reset();
            return;
        }
    }
    setEntry("I", QXPDFOperand::makeBool(on));
}

QXPDFImageDataKind QXPDFOperatorInlineImageData::getResultStream(QXPDFBuffer& out) const {
    return getImage()->getResultStream(out);
}

// Writes the dictionary as bare key and value lines without the << >> brackets, as inline images
// require; the BI operator is not written here. The single space after ID separates it from the
// raw data, and the newline before EI is not part of that data.
void QXPDFOperatorInlineImageData::serialize(std::string& out) const {
    const auto& items = getOperand(0).getItems();
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        items[i].serialize(out);
        out += ' ';
        items[i + 1].serialize(out);
        out += '\n';
    }
    out += "ID ";
    out += m_data;
    out += "\nEI";
}

QXPDFOperatorXObject::QXPDFOperatorXObject(const QXPDFName& name)
    : QXPDFOperator(E::Do, {QXPDFOperand::makeName(name)}) {}

QXPDFObjectIdPair QXPDFOperatorXObject::getObjectId() const {
    return m_xobject ? m_xobject->getObjectId() : QXPDFObjectIdPair();
}

// Stays null without an XObject and tries again on the next call, so attaching one later still
// works. The size, colour space and stream getters below turn null into zero, an empty name or
// None.
QXPtr<QXPDFImage> QXPDFOperatorXObjectImage::getImage() const {
    if (!m_image && getXObject()) m_image = QXPDFImage::fromXObject(*getXObject(), m_colorSpaces.get());
    return m_image;
}

int QXPDFOperatorXObjectImage::getWidth() const { return getImage() ? getImage()->getWidth() : 0; }
int QXPDFOperatorXObjectImage::getHeight() const { return getImage() ? getImage()->getHeight() : 0; }
QXPDFName QXPDFOperatorXObjectImage::getColorSpace() const {
    return getImage() ? getImage()->getColorSpaceName() : QXPDFName();
}
QXPDFImageDataKind QXPDFOperatorXObjectImage::getResultStream(QXPDFBuffer& out) const {
    return getImage() ? getImage()->getResultStream(out) : QXPDFImageDataKind::None;
}

// Wraps the stream in a new form object on each call, so two results are separate wrappers around
// the same stream.
QXPtr<QXPDFForm> QXPDFOperatorXObjectForm::getForm() const {
    if (!getXObject()) return nullptr;
    return QXPtr<QXPDFForm>(new QXPDFForm(*getXObject()));
}

// ---- marked content ----------------------------------------------------------------------

QXPDFOperatorMarkedContent::QXPDFOperatorMarkedContent(const QXPDFName& tag)
    : QXPDFOperator(E::MP, {QXPDFOperand::makeName(tag)}) {}

// The properties are either a name, to be looked up in the resources, or a dictionary written
// inline, as in the constructor below.
QXPDFOperatorMarkedContentProperty::QXPDFOperatorMarkedContentProperty(const QXPDFName& tag, const QXPDFName& propertiesName)
    : QXPDFOperator(E::DP, {QXPDFOperand::makeName(tag), QXPDFOperand::makeName(propertiesName)}) {}

QXPDFOperatorMarkedContentProperty::QXPDFOperatorMarkedContentProperty(const QXPDFName& tag, const QXPDFObject& properties)
    : QXPDFOperator(E::DP, {QXPDFOperand::makeName(tag), QXPDFOperand::fromObject(properties)}) {}

// Attached properties come first, then an inline dictionary. Null therefore also covers a named
// property list that has not been attached yet.
QXPtr<QXPDFObject> QXPDFOperatorMarkedContentProperty::getProperty() const {
    if (m_properties) return m_properties;
    if (getOperand(1).isDictionary()) return getOperand(1).toObject();
    return nullptr;
}

QXPDFOperatorBeginMarkedContent::QXPDFOperatorBeginMarkedContent(const QXPDFName& tag)
    : QXPDFOperator(E::BMC, {QXPDFOperand::makeName(tag)}) {}

// BDC has the same operand layout as DP, tag and then properties, so getProperty from the base
// class works for both.
QXPDFOperatorBeginMarkedContentProperty::QXPDFOperatorBeginMarkedContentProperty(const QXPDFName& tag,
                                                                                 const QXPDFName& propertiesName)
    : QXPDFOperatorMarkedContentProperty(E::BDC, {QXPDFOperand::makeName(tag), QXPDFOperand::makeName(propertiesName)}) {}

QXPDFOperatorBeginMarkedContentProperty::QXPDFOperatorBeginMarkedContentProperty(const QXPDFName& tag,
                                                                                 const QXPDFObject& properties)
    : QXPDFOperatorMarkedContentProperty(E::BDC, {QXPDFOperand::makeName(tag), QXPDFOperand::fromObject(properties)}) {}

} // namespace QXPDFNS
