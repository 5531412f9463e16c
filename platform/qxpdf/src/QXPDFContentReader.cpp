/*
 * Steps through a PDF content stream one operator at a time and keeps the graphics state, text
 * matrices and current path that the operators build up. After setup(), each call to next() reads
 * operators from the lexer and lets apply() update the state. The first one whose category is in
 * the caller's mask is then wrapped by makeOperator(), which takes the operands and attaches the
 * fonts, colours or resources it needs. Operators outside the mask still pass through apply().
 * Graphics states are shared by reference and cloned on write, while text advances and path
 * clearing wait for a later next() call.
 */
#include "QXPDFContentReader.h"

#include <iterator>
#include <cmath>

#include "PdfUtil.h"
#include "QXPDFDocData.h"
#include "font/QXPDFFontImpl.h"
#include "qxpdf/QXPDFOperators.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using E = QXPDFNameEnum;

namespace {

// Operator keywords to their names, without the general table search (the hot path).
E operatorEnum(std::string_view k) {
    // Switching on the length first means k[0] and k[1] are read only when they exist, and an
    // empty keyword falls to the default. The lexer's operator test uses this function too, so an
    // operator left out here is not recognised as a keyword by that test either.
    switch (k.size()) {
    case 1:
        switch (k[0]) {
        case 'w': return E::w;
        case 'J': return E::J;
        case 'j': return E::j;
        case 'M': return E::M;
        case 'd': return E::d;
        case 'i': return E::i;
        case 'q': return E::q;
        case 'Q': return E::Q;
        case 'm': return E::m;
        case 'l': return E::l;
        case 'c': return E::c;
        case 'v': return E::v;
        case 'y': return E::y;
        case 'h': return E::h;
        case 'S': return E::S;
        case 's': return E::s;
        case 'f': return E::f;
        case 'F': return E::F;
        case 'B': return E::B;
        case 'b': return E::b;
        case 'n': return E::n;
        case 'W': return E::W;
        case 'G': return E::G;
        case 'g': return E::g;
        case 'K': return E::K;
        case 'k': return E::k;
        case '\'': return E::Quote;
        case '"': return E::DoubleQuote;
        default: return E::Unknown;
        }
    case 2: {
        const char a = k[0], b = k[1];
        switch (a) {
        case 'T':
            switch (b) {
            case 'c': return E::Tc;
            case 'w': return E::Tw;
            case 'z': return E::Tz;
            case 'L': return E::TL;
            case 'f': return E::Tf;
            case 'r': return E::Tr;
            case 's': return E::Ts;
            case 'd': return E::Td;
            case 'D': return E::TD;
            case 'm': return E::Tm;
            case '*': return E::TStar;
            case 'j': return E::Tj;
            case 'J': return E::TJ;
            default: return E::Unknown;
            }
        case 'r': return b == 'i' ? E::ri : b == 'e' ? E::re
                                        : b == 'g'   ? E::rg
                                                     : E::Unknown;
        case 'g': return b == 's' ? E::gs : E::Unknown;
        case 'c': return b == 'm' ? E::cm : b == 's' ? E::cs
                                                     : E::Unknown;
        case 'f': return b == '*' ? E::fStar : E::Unknown;
        case 'B': return b == '*' ? E::BStar : b == 'T' ? E::BT
                                           : b == 'I'   ? E::BI
                                           : b == 'X'   ? E::BX
                                                        : E::Unknown;
        case 'b': return b == '*' ? E::bStar : E::Unknown;
        case 'W': return b == '*' ? E::WStar : E::Unknown;
        case 'E': return b == 'T' ? E::ET : b == 'I' ? E::EI
                                        : b == 'X'   ? E::EX
                                                     : E::Unknown;
        case 'd': return b == '0' ? E::d0 : b == '1' ? E::d1
                                                     : E::Unknown;
        case 'C': return b == 'S' ? E::CS : E::Unknown;
        case 'S': return b == 'C' ? E::SC : E::Unknown;
        case 's': return b == 'c' ? E::sc : b == 'h' ? E::sh
                                                     : E::Unknown;
        case 'R': return b == 'G' ? E::RG : E::Unknown;
        case 'I': return b == 'D' ? E::ID : E::Unknown;
        case 'D': return b == 'o' ? E::Do : b == 'P' ? E::DP
                                                     : E::Unknown;
        case 'M': return b == 'P' ? E::MP : E::Unknown;
        default: return E::Unknown;
        }
    }
    case 3:
        if (k == "SCN") return E::SCN;
        if (k == "scn") return E::scn;
        if (k == "BMC") return E::BMC;
        if (k == "BDC") return E::BDC;
        if (k == "EMC") return E::EMC;
        return E::Unknown;
    default:
        return E::Unknown;
    }
}

// Callers put this on the left of a product, so the shift is measured in the space of the matrix
// on the right: with a scale of 2 there, a shift of 5 moves by 10.
QXTransMatrix translation(float tx, float ty) { return QXTransMatrix(1, 0, 0, 1, tx, ty); }

// Matrices are checked with this before they are stored, because one infinite or NaN element would
// spread into every later product.
bool finiteMatrix(const QXTransMatrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

// Starts with a default state so that m_gs is not null even before setup() runs; gsw() and
// textState() dereference it without a test.
QXPDFContentReader::QXPDFContentReader() : m_gs(new QXPDFGraphicState()) {}

// Prepares the reader for a stream and may be called again for another one. The three resource
// caches must be emptied here, since they are keyed by name alone and the same name can mean
// something else in new resources.
void QXPDFContentReader::setup(Setup setup) {
    m_setup = std::move(setup);
    // The budget is a shared counter: readers given the same one draw on a common operator
    // allowance. Without one, this reader gets its own.
    if (!m_setup.budget) m_setup.budget = std::make_shared<Budget>();
    m_lexer.reset(m_setup.bytes);
    m_lexer.setOperatorTest([](std::string_view k) { return operatorEnum(k) != E::Unknown; });
    m_damaged = m_setup.damaged;
    // A supplied state lets the stream start from inherited settings instead of the defaults.
    m_gs = m_setup.initialState ? m_setup.initialState : QXPtr<QXPDFGraphicState>(new QXPDFGraphicState());
    // Drops the second reference held by m_setup. If it stayed, gsw() would see a count above 1
    // and clone the state on the first write for no purpose.
    m_setup.initialState = nullptr;
    m_stack.clear();
    m_stackOverflow = 0;
    m_tm = m_tlm = QXTransMatrix();
    m_path.clear();
    m_opNo = 0;
    m_atEnd = false;
    m_inlineStage = 0;
    m_pendingAdvance = false;
    m_clearPath = false;
    m_fonts.clear();
    m_spaces.clear();
    m_xobjects.clear();
}

// Write access to the graphics state, by copy on write. The q operator only pushes another
// reference to the same object, so the first change after it must clone, or the saved state would
// change as well. Code that only reads should use m_gs directly and avoid the copy. The returned
// reference belongs to the current m_gs, so do not keep it across a q or Q.
QXPDFGraphicState& QXPDFContentReader::gsw() {
    if (m_gs->getReferenceCount() > 1) m_gs = m_gs->clone();
    return *m_gs;
}

// The text matrices live in the reader, not in the graphics state, so q and Q do not save or
// restore them; they are merged in here for the caller. The result refers to one member that the
// next call overwrites, so copy it if it has to last.
const QXPDFTextState& QXPDFContentReader::textState() const {
    m_textSnapshot = m_gs->getTextState();
    m_textSnapshot.textMatrix = m_tm;
    m_textSnapshot.lineMatrix = m_tlm;
    return m_textSnapshot;
}

// Checks that the last count operands are all numbers and sets first to the index where they
// begin. Surplus operands in front are ignored: with operands 9 1 2 and a count of 2, first
// becomes 1. Use first only when the result is true.
bool QXPDFContentReader::lastNumbers(size_t count, size_t& first) const {
    if (m_ops.size() < count) return false;
    first = m_ops.size() - count;
    for (size_t i = first; i < m_ops.size(); ++i)
        if (!m_ops[i].isNumber()) return false;
    return true;
}

// Carries out what the last operators left pending. The delay lets a caller who has just received
// a text operator still read the matrix at which its text starts, and one who has received a
// painting operator still read the path it paints.
void QXPDFContentReader::applyDeferred() {
    if (m_pendingAdvance) {
        m_pendingAdvance = false;
        const float h = m_gs->getTextState().horizontalScaling;
        // Horizontal scaling applies only to horizontal writing: an advance of 10 at a scaling of
        // 0.5 moves by 5, while a vertical advance of 10 stays 10.
        QXTransMatrix t = m_advanceVertical ? translation(0, m_advance) : translation(m_advance * h, 0);
        QXTransMatrix tm = t * m_tm;
        if (finiteMatrix(tm)) m_tm = tm;
    }
    if (m_clearPath) {
        m_clearPath = false;
        m_path.clear();
    }
}

// Finds a font in the resources by name and returns null when it is missing or cannot be loaded.
// Null results are cached too, so a broken font is tried once and not at every Tf.
QXPtr<QXPDFFont> QXPDFContentReader::lookupFont(const std::string& name) {
    auto it = m_fonts.find(name);
    if (it != m_fonts.end()) return it->second;
    QXPtr<QXPDFFont> font;
    QPDFObjectHandle dict = util::get(util::get(m_setup.resources, "Font"), name);
    if (m_setup.doc && util::isDict(dict)) {
        try {
            font = m_setup.doc->font(dict, name);
        } catch (std::exception&) {
            font = nullptr;
        }
    }
    // The cap bounds memory for streams that use huge numbers of names. Past it, lookups still
    // work but are repeated each time.
    if (m_fonts.size() < 4096) m_fonts.emplace(name, font);
    return font;
}

// Resolves a colour space name. Device names and Pattern are answered before the cache and the
// resources, so a resource entry with one of those names is not consulted here.
QXPtr<QXPDFColorSpace> QXPDFContentReader::colorSpace(const std::string& name) {
    switch (QXPDFName::lookup(name)) {
    case E::DeviceGray: return QXPDFColorSpace::device(E::DeviceGray);
    case E::DeviceRGB: return QXPDFColorSpace::device(E::DeviceRGB);
    case E::DeviceCMYK: return QXPDFColorSpace::device(E::DeviceCMYK);
    case E::Pattern: return QXPDFColorSpace::device(E::Pattern);
    default: break;
    }
    auto it = m_spaces.find(name);
    if (it != m_spaces.end()) return it->second;
    QXPtr<QXPDFColorSpace> cs;
    QPDFObjectHandle spaces = util::get(m_setup.resources, "ColorSpace");
    if (!util::get(spaces, name).isNull()) {
        // The bare name and the ColorSpace dictionary are passed together, so that the name can be
        // resolved within that dictionary.
        QXPDFObject nameObject(m_setup.doc, QPDFObjectHandle::newName("/" + name));
        QXPDFObject spacesObject(m_setup.doc, spaces);
        cs = QXPDFColorSpace::create(nameObject, &spacesObject);
    } else {
        // An undefined name marks the stream as damaged and falls back to gray, giving the callers
        // a usable space. The fallback is cached under the name like a real result.
        m_damaged = true;
        cs = QXPDFColorSpace::device(E::DeviceGray);
    }
    if (m_spaces.size() < 4096) m_spaces.emplace(name, cs);
    return cs;
}

// Selecting a space also resets the current colour to that space's initial components, because the
// old components may not fit the new space in number or meaning.
void QXPDFContentReader::setColorSpace(bool stroking, const std::string& name) {
    auto cs = colorSpace(name);
    auto& gs = gsw();
    gs.setColorSpace(stroking, cs);
    gs.setColor(stroking, QXPtr<QXPDFColor>(new QXPDFColor(cs, cs->getInitialComponents())));
}

// Handles both groups of colour operators. G, RG, K and their lowercase forms choose a device
// space and set the colour in one step; SC, SCN, sc and scn keep the current space and change only
// the colour.
void QXPDFContentReader::setColor(bool stroking, E op) {
    std::vector<float> comps;
    comps.reserve(m_ops.size());
    QXPDFName pattern;
    // Numbers become components in order, and a name is taken as the pattern; if there are several
    // names, the last one wins.
    for (const auto& o : m_ops) {
        if (o.isNumber()) comps.push_back(o.getFloat());
        else if (o.isName()) pattern = o.getName();
    }
    auto& gs = gsw();
    QXPtr<QXPDFColorSpace> cs;
    switch (op) {
    case E::G:
    case E::g: cs = QXPDFColorSpace::device(E::DeviceGray); break;
    case E::RG:
    case E::rg: cs = QXPDFColorSpace::device(E::DeviceRGB); break;
    case E::K:
    case E::k: cs = QXPDFColorSpace::device(E::DeviceCMYK); break;
    default: cs = gs.getColorSpace(stroking); break;
    }
    if (op == E::G || op == E::g || op == E::RG || op == E::rg || op == E::K || op == E::k) {
        // Device operators take their last operands.
        size_t want = size_t(cs->getColorComponentCount());
        // With too few numbers both the colour and the space stay as they were, since the space is
        // set only after this test.
        if (comps.size() < want) {
            m_damaged = true;
            return;
        }
        // Keeps the tail of the list: for rg with 0.5 1 0 0, three components are wanted, so the
        // leading 0.5 is dropped and 1 0 0 remains.
        comps.erase(comps.begin(), comps.end() - long(want));
        gs.setColorSpace(stroking, cs);
    } else if (comps.size() > size_t(cs->getColorComponentCount()) && cs->getFamily() != E::Pattern) {
        comps.erase(comps.begin(), comps.end() - long(cs->getColorComponentCount()));
    }
    gs.setColor(stroking, QXPtr<QXPDFColor>(new QXPDFColor(cs, std::move(comps), pattern)));
}

// Applies a named ExtGState dictionary entry by entry. Entries with an unexpected type are
// skipped, and keys with no branch here are ignored. If reading throws, the entries already
// applied stay in force and the stream is marked as damaged.
void QXPDFContentReader::applyExtGState(const std::string& name) {
    QPDFObjectHandle dict = util::get(util::get(m_setup.resources, "ExtGState"), name);
    if (!util::isDict(dict)) {
        m_damaged = true;
        return;
    }
    auto& gs = gsw();
    try {
        for (const auto& key : dict.getKeys()) {
            QPDFObjectHandle v = dict.getKey(key);
            // Keys arrive with their leading slash, which is cut off for the comparisons. The view
            // points into key, so it is valid only within this iteration.
            std::string_view k = std::string_view(key).substr(1);
            if (k == "LW" && util::isNumber(v)) gs.setLineWidth(float(util::number(v)));
            else if (k == "LC" && util::isNumber(v)) gs.setLineCap(int(util::integer(v)));
            else if (k == "LJ" && util::isNumber(v)) gs.setLineJoin(int(util::integer(v)));
            else if (k == "ML" && util::isNumber(v)) gs.setMiterLimit(float(util::number(v)));
            else if (k == "D" && util::arraySize(v) == 2) {
                std::vector<float> array;
                QPDFObjectHandle a = util::at(v, 0);
                // At most 64 dash lengths are taken, the same limit as for the d operator.
                for (int i = 0; i < util::arraySize(a) && i < 64; ++i) array.push_back(float(util::number(util::at(a, i))));
                gs.setDashPattern(QXPDFDashPattern(std::move(array), float(util::number(util::at(v, 1)))));
            } else if (k == "RI" && util::isName(v)) gs.setRenderingIntent(QXPDFName(util::name(v)));
            else if (k == "FL" && util::isNumber(v)) gs.setFlatness(float(util::number(v)));
            else if (k == "OP" && v.isBool()) {
                gs.setOverPrint(true, v.getBoolValue());
                // OP also sets the value for filling, but only when the dictionary has no op
                // entry. Testing for the key makes the result independent of the order in which
                // the two are visited.
                if (!dict.hasKey("/op")) gs.setOverPrint(false, v.getBoolValue());
            } else if (k == "op" && v.isBool()) gs.setOverPrint(false, v.getBoolValue());
            else if (k == "OPM" && util::isNumber(v)) gs.setOverPrintMode(int(util::integer(v)));
            else if (k == "CA" && util::isNumber(v)) gs.setAlphaConstant(true, float(util::number(v)));
            else if (k == "ca" && util::isNumber(v)) gs.setAlphaConstant(false, float(util::number(v)));
            else if (k == "AIS" && v.isBool()) gs.setAlphaIsShape(v.getBoolValue());
            else if (k == "TK" && v.isBool()) gs.textState().knockout = v.getBoolValue();
            else if (k == "BM") {
                // BM may be a single name or an array of names; both end up as a list, with at
                // most 32 array entries examined.
                std::vector<QXPDFName> modes;
                if (util::isName(v)) modes.emplace_back(util::name(v));
                for (int i = 0; i < util::arraySize(v) && i < 32; ++i)
                    if (util::isName(util::at(v, i))) modes.emplace_back(util::name(util::at(v, i)));
                gs.setBlendModes(std::move(modes));
            } else if (k == "SMask") {
                // A value that is not a dictionary, such as the name None, removes the current
                // soft mask.
                if (util::isDict(v)) gs.setSoftMask(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, v)));
                else gs.setSoftMask(nullptr);
            } else if (k == "Font" && util::arraySize(v) == 2) {
                // The font is given here as an object, not by a resource name, so it bypasses
                // lookupFont() and its cache, and the stored font name is emptied so that it does
                // not keep naming the previous font.
                QPDFObjectHandle fd = util::at(v, 0);
                if (util::isDict(fd) && m_setup.doc) {
                    gs.setFont(m_setup.doc->font(fd, std::string()));
                    gs.textState().fontName = QXPDFName();
                    gs.textState().fontSize = float(util::number(util::at(v, 1)));
                }
            }
        }
    } catch (std::exception&) {
        m_damaged = true;
    }
}

// Starts a new line. The shift is applied to the line matrix and not to the text matrix, so text
// already shown on the line has no effect: from a line start at (100, 700) with no scaling, a move
// of 0 -14 gives (100, 686). A result that is not finite leaves both matrices unchanged.
void QXPDFContentReader::moveText(float tx, float ty) {
    QXTransMatrix tlm = translation(tx, ty) * m_tlm;
    if (!finiteMatrix(tlm)) return;
    m_tlm = tlm;
    m_tm = tlm;
}

namespace {

// The displacement of shown bytes along the writing direction, in text space before the
// horizontal scaling: sum of (w x size / 1000 + Tc (+ Tw)); vertical: w1 is negative (down).
float textAdvance(const QXPDFFont* font, std::string_view bytes, float size, float tc, float tw, bool& vertical,
                  std::vector<QXPDFCharCode>& scratch) {
    vertical = false;
    if (!font) return 0.0f;
    const QXPDFFontImpl& f = font->impl();
    float total = 0.0f;
    if (f.type == QXPDFFontType::Type0) {
        vertical = f.vertical;
        scratch.clear();
        font->splitCodes(bytes, scratch);
        const QXPDFFontImpl* cid = f.descendant ? &f.descendant->impl() : nullptr;
        for (const auto& c : scratch) {
            uint32_t cidv = f.cidOf(c.code, c.byteCount);
            // In composite fonts word spacing applies only to a one-byte code 32; a two-byte code
            // with the value 32 gets character spacing alone.
            float extra = tc + ((c.byteCount == 1 && c.code == 32) ? tw : 0.0f);
            if (vertical) {
                // One full em downwards is the starting value, used as it stands when there is no
                // descendant font. The horizontal branch likewise assumes a width of 1000.
                float w1 = -1000.0f, vx = 0, vy = 0;
                if (cid) cid->cidVerticalMetrics(cidv, w1, vx, vy);
                total += w1 * size / 1000.0f + extra;
            } else {
                total += (cid ? cid->cidWidth(cidv) : 1000.0f) * size / 1000.0f + extra;
            }
        }
        return total;
    }
    // The bytes must be read as unsigned: with a signed char, codes above 127 would give a
    // negative index into widths.
    for (unsigned char c : bytes) total += f.widths[c] * size / 1000.0f + tc + (c == 32 ? tw : 0.0f);
    return total;
}

} // namespace

// Only measures the string and records the advance; the text matrix is left alone until
// applyDeferred(), so it still gives the start of this text. An advance that is not finite counts
// as 0.
void QXPDFContentReader::showText(const std::string& bytes) {
    const auto& ts = m_gs->getTextState();
    bool vertical = false;
    float adv = textAdvance(m_gs->getFont().get(), bytes, ts.fontSize, ts.charSpacing, ts.wordSpacing, vertical, m_codes);
    if (!std::isfinite(adv)) adv = 0.0f;
    m_pendingAdvance = true;
    m_advance = adv;
    m_advanceVertical = vertical;
}

// Sums the whole array into one pending advance, with the strings measured by textAdvance() and
// the numbers as adjustments between them.
void QXPDFContentReader::showTextArray(const QXPDFOperand& array) {
    const auto& ts = m_gs->getTextState();
    const QXPDFFont* font = m_gs->getFont().get();
    // The direction is asked of the font once, so it is known even for an array without strings;
    // the flag returned for each string is not used.
    const bool vertical = font && font->isVertical();
    float total = 0.0f;
    for (const auto& item : array.getItems()) {
        if (item.isString()) {
            bool v;
            total += textAdvance(font, item.getBytes(), ts.fontSize, ts.charSpacing, ts.wordSpacing, v, m_codes);
        } else if (item.isNumber()) {
            // Adjustments are in thousandths of the font size and are subtracted: -120 at size 10
            // adds 1.2 to the advance, and 120 takes 1.2 away. Horizontal scaling comes later, in
            // applyDeferred(), for strings and numbers alike.
            total -= item.getFloat() / 1000.0f * ts.fontSize;
        }
    }
    if (!std::isfinite(total)) total = 0.0f;
    m_pendingAdvance = true;
    m_advance = total;
    m_advanceVertical = vertical;
}

// Returns the category of a named XObject and hands out the object itself. Each Do that passes the
// mask asks twice, first in apply() for the category and then in makeOperator() for the object;
// the cache normally answers the second call. A stream with another subtype stays OC_Unknown,
// while an entry that is not a stream also marks the content as damaged.
uint32_t QXPDFContentReader::xobjectCategory(const std::string& name, QPDFObjectHandle& xobject) {
    auto it = m_xobjects.find(name);
    if (it != m_xobjects.end()) {
        xobject = it->second.first;
        return it->second.second;
    }
    xobject = util::get(util::get(m_setup.resources, "XObject"), name);
    uint32_t category = OC_Unknown;
    if (util::isStream(xobject)) {
        std::string sub = util::name(util::get(xobject, "Subtype"));
        if (sub == "Image") category = OC_XObjectImage;
        else if (sub == "Form") category = OC_XObjectForm;
        else if (sub == "PS") category = OC_XObjectPS;
    } else {
        m_damaged = true;
    }
    if (m_xobjects.size() < 4096) m_xobjects.emplace(name, std::make_pair(xobject, category));
    return category;
}

// Reads an inline image as soon as BI is met, so that the lexer is past the binary data before the
// next operator is looked for. The dictionary and the data are kept in members, and m_inlineStage
// tells next() to deliver them as separate ID and EI operators. If the dictionary cannot be read,
// the stage stays 0 and neither follows.
void QXPDFContentReader::readInlineImage() {
    m_inlineDict.clear();
    m_inlineData.clear();
    if (!m_lexer.readInlineDictionary(m_inlineDict)) {
        m_inlineStage = 0;
        return;
    }
    // The data length when it can be known: unfiltered samples.
    size_t expected = 0;
    QXPDFOperand dict = QXPDFOperand::makeDictionary(m_inlineDict);
    // Inline images may use short or full key names; the short one wins when both are present.
    auto find = [&](const char* a, const char* b) -> const QXPDFOperand* {
        const QXPDFOperand* v = dict.find(a);
        return v ? v : dict.find(b);
    };
    const QXPDFOperand* filter = find("F", "Filter");
    // An empty filter array counts as unfiltered, so the size can still be computed.
    bool filtered = filter && (filter->isName() || (filter->isArray() && !filter->getItems().empty()));
    if (!filtered) {
        const QXPDFOperand* w = find("W", "Width");
        const QXPDFOperand* h = find("H", "Height");
        const QXPDFOperand* bpc = find("BPC", "BitsPerComponent");
        const QXPDFOperand* im = find("IM", "ImageMask");
        const QXPDFOperand* cs = find("CS", "ColorSpace");
        long long width = w ? w->getInt() : 0, height = h ? h->getInt() : 0;
        // An image mask has one bit and one component per pixel, whatever the other entries say.
        long long bits = (im && im->getBool()) ? 1 : (bpc ? bpc->getInt() : 0);
        long long comps = (im && im->getBool()) ? 1 : 0;
        if (!comps && cs) {
            if (cs->isName()) {
                std::string n = cs->getBytes();
                if (n == "G" || n == "DeviceGray" || n == "I" || n == "Indexed") comps = 1;
                else if (n == "RGB" || n == "DeviceRGB") comps = 3;
                else if (n == "CMYK" || n == "DeviceCMYK") comps = 4;
                else comps = colorSpace(n)->getColorComponentCount();
            } else if (cs->isArray() && !cs->getItems().empty()) {
                std::string n = cs->getItems()[0].getBytes();
                // Of the array forms, only Indexed is resolved here, with one index per pixel. For
                // others comps stays 0 and the length is not computed.
                if (n == "I" || n == "Indexed") comps = 1;
            }
        }
        // The limits keep the product within range. Rows are padded to whole bytes: a mask 10
        // pixels wide needs (10 + 7) / 8 = 2 bytes per row, so 5 rows give 10. When a value is
        // missing or out of range, expected stays 0.
        if (width > 0 && height > 0 && bits > 0 && comps > 0 && width < (1 << 20) && height < (1 << 20) && bits <= 16)
            expected = size_t(height) * size_t((width * comps * bits + 7) / 8);
    }
    // A stated length holds for filtered data too.
    if (const QXPDFOperand* length = find("L", "Length"); length && length->isNumber() && length->getNumber() > 0 &&
                                                          length->getNumber() < 1e15)
        expected = size_t(length->getNumber());
    m_lexer.readInlineData(expected, m_inlineData);
    m_inlineStage = 1;
}

// Carries out an operator's effect on the reader's state; the operands stay in m_ops for
// makeOperator(). Operators with missing or mistyped operands mostly do nothing, and some also
// mark the stream as damaged. The category is changed only by Do, whose category depends on the
// object it names.
void QXPDFContentReader::apply(E op, uint32_t& category) {
    const size_t n = m_ops.size();
    size_t f = 0;
    switch (op) {
    case E::w:
        if (lastNumbers(1, f)) gsw().setLineWidth(m_ops[f].getFloat());
        break;
    case E::J:
        if (lastNumbers(1, f)) gsw().setLineCap(m_ops[f].getInt());
        break;
    case E::j:
        if (lastNumbers(1, f)) gsw().setLineJoin(m_ops[f].getInt());
        break;
    case E::M:
        if (lastNumbers(1, f)) gsw().setMiterLimit(m_ops[f].getFloat());
        break;
    case E::i:
        if (lastNumbers(1, f)) gsw().setFlatness(m_ops[f].getFloat());
        break;
    case E::d:
        if (n >= 2 && m_ops[n - 2].isArray()) {
            std::vector<float> array;
            for (const auto& it : m_ops[n - 2].getItems())
                if (it.isNumber() && array.size() < 64) array.push_back(it.getFloat());
            gsw().setDashPattern(QXPDFDashPattern(std::move(array), m_ops[n - 1].getFloat()));
        }
        break;
    case E::ri:
        if (n >= 1 && m_ops[n - 1].isName()) gsw().setRenderingIntent(m_ops[n - 1].getName());
        break;
    case E::gs:
        if (n >= 1 && m_ops[n - 1].isName()) applyExtGState(m_ops[n - 1].getBytes());
        break;
    case E::q:
        // Saving costs one reference, not a copy, because gsw() clones on the next write. Beyond
        // the depth limit nothing is pushed, only counted, so that each surplus q is matched by
        // its own Q and the outer levels still pair up correctly.
        if (int(m_stack.size()) < kMaxSaveDepth) m_stack.push_back(m_gs);
        else ++m_stackOverflow;
        break;
    case E::Q:
        // Surplus levels are the innermost ones, so they must be used up before anything is popped
        // from the stack.
        if (m_stackOverflow > 0) {
            --m_stackOverflow;
        } else if (!m_stack.empty()) {
            m_gs = std::move(m_stack.back());
            m_stack.pop_back();
        } else {
            m_damaged = true; // Q without q
        }
        break;
    case E::cm:
        if (lastNumbers(6, f)) {
            QXTransMatrix m(m_ops[f].getFloat(), m_ops[f + 1].getFloat(), m_ops[f + 2].getFloat(),
                            m_ops[f + 3].getFloat(), m_ops[f + 4].getFloat(), m_ops[f + 5].getFloat());
            // The new matrix goes on the left, so it acts first and the existing CTM after it.
            QXTransMatrix ctm = m * m_gs->getCTM();
            if (finiteMatrix(ctm)) gsw().setCTM(ctm);
        }
        break;
    case E::m:
    case E::l:
    case E::c:
    case E::v:
    case E::y:
    case E::re:
    case E::h: {
        // Operand counts: six for c, four for v, y and re, none for h and two for m and l. Since h
        // needs none, the operand check is skipped for it.
        size_t need = op == E::c ? 6 : (op == E::v || op == E::y || op == E::re) ? 4
                                   : op == E::h                                  ? 0
                                                                                 : 2;
        if (need && !lastNumbers(need, f)) {
            m_damaged = true;
            break;
        }
        // Limits the path to 4194304 segments; later ones are dropped while the path so far is
        // kept.
        if (m_path.size() >= (size_t(1) << 22)) break;
        QXPDFPathSegment seg;
        seg.op = op;
        seg.operatorNo = m_opNo;
        for (size_t k = 0; k < need; ++k) seg.v[k] = m_ops[f + k].getFloat();
        m_path.push_back(seg);
        break;
    }
    case E::S:
    case E::s:
    case E::f:
    case E::F:
    case E::fStar:
    case E::B:
    case E::BStar:
    case E::b:
    case E::bStar:
    case E::n:
        // The path is only marked for clearing, so that a caller who receives this operator can
        // still read it.
        m_clearPath = true;
        break;
    case E::BT:
        m_tm = m_tlm = QXTransMatrix();
        break;
    case E::Tc:
        if (lastNumbers(1, f)) gsw().textState().charSpacing = m_ops[f].getFloat();
        break;
    case E::Tw:
        if (lastNumbers(1, f)) gsw().textState().wordSpacing = m_ops[f].getFloat();
        break;
    case E::Tz:
        // The operand is a percentage: 100 is stored as 1 and 50 as 0.5.
        if (lastNumbers(1, f)) gsw().textState().horizontalScaling = m_ops[f].getFloat() / 100.0f;
        break;
    case E::TL:
        if (lastNumbers(1, f)) gsw().textState().leading = m_ops[f].getFloat();
        break;
    case E::Tr:
        if (lastNumbers(1, f)) gsw().textState().renderMode = m_ops[f].getInt();
        break;
    case E::Ts:
        if (lastNumbers(1, f)) gsw().textState().rise = m_ops[f].getFloat();
        break;
    case E::Tf:
        if (n >= 2 && m_ops[n - 2].isName() && m_ops[n - 1].isNumber()) {
            auto font = lookupFont(m_ops[n - 2].getBytes());
            auto& gs = gsw();
            // The font is set even when the lookup gave null, so that later text is not measured
            // with the previous font; textAdvance() then returns 0.
            gs.setFont(font);
            gs.textState().fontName = m_ops[n - 2].getName();
            gs.textState().fontSize = m_ops[n - 1].getFloat();
            if (!font) m_damaged = true;
        }
        break;
    case E::Td:
        if (lastNumbers(2, f)) moveText(m_ops[f].getFloat(), m_ops[f + 1].getFloat());
        break;
    case E::TD:
        if (lastNumbers(2, f)) {
            // TD sets the leading to the negated vertical shift: 0 -14 TD stores 14, and a
            // following T* moves down by 14 again.
            gsw().textState().leading = -m_ops[f + 1].getFloat();
            moveText(m_ops[f].getFloat(), m_ops[f + 1].getFloat());
        }
        break;
    case E::Tm:
        if (lastNumbers(6, f)) {
            QXTransMatrix m(m_ops[f].getFloat(), m_ops[f + 1].getFloat(), m_ops[f + 2].getFloat(),
                            m_ops[f + 3].getFloat(), m_ops[f + 4].getFloat(), m_ops[f + 5].getFloat());
            if (finiteMatrix(m)) m_tm = m_tlm = m;
        }
        break;
    case E::TStar: moveText(0, -m_gs->getTextState().leading); break;
    case E::Tj:
        if (n >= 1 && m_ops[n - 1].isString()) showText(m_ops[n - 1].getBytes());
        break;
    case E::TJ:
        if (n >= 1 && m_ops[n - 1].isArray()) showTextArray(m_ops[n - 1]);
        break;
    case E::Quote:
        // The line move happens at once and before showText(), because this text starts on the new
        // line; only its own advance is deferred.
        moveText(0, -m_gs->getTextState().leading);
        if (n >= 1 && m_ops[n - 1].isString()) showText(m_ops[n - 1].getBytes());
        break;
    case E::DoubleQuote:
        if (n >= 3 && m_ops[n - 3].isNumber() && m_ops[n - 2].isNumber() && m_ops[n - 1].isString()) {
            auto& gs = gsw();
            // Both spacings must be stored before showText(), which reads them from the state to
            // measure the string.
            gs.textState().wordSpacing = m_ops[n - 3].getFloat();
            gs.textState().charSpacing = m_ops[n - 2].getFloat();
            moveText(0, -gs.getTextState().leading);
            showText(m_ops[n - 1].getBytes());
        }
        break;
    case E::CS:
    case E::cs:
        if (n >= 1 && m_ops[n - 1].isName()) setColorSpace(op == E::CS, m_ops[n - 1].getBytes());
        break;
    case E::SC:
    case E::SCN:
    case E::G:
    case E::RG:
    case E::K:
        setColor(true, op);
        break;
    case E::sc:
    case E::scn:
    case E::g:
    case E::rg:
    case E::k:
        setColor(false, op);
        break;
    case E::Do: {
        QPDFObjectHandle x;
        // The object is not executed. Only its category is needed here, for the mask test in
        // next().
        if (n >= 1 && m_ops[n - 1].isName()) category = xobjectCategory(m_ops[n - 1].getBytes(), x);
        break;
    }
    case E::BI:
        readInlineImage();
        break;
    default:
        break;
    }
}

// Moves the operands out for the operator object. The clear is needed because moving the elements
// leaves emptied operands behind in m_ops.
std::vector<QXPDFOperand> QXPDFContentReader::takeOperands() {
    std::vector<QXPDFOperand> operands(std::make_move_iterator(m_ops.begin()), std::make_move_iterator(m_ops.end()));
    m_ops.clear();
    return operands;
}

// Builds the object handed to the caller. It must run after apply(), since it reads the updated
// state: for Tf the font attached is the one just selected, and for the double quote operator the
// spacings are the new ones. The static casts below rely on QXPDFOperator::create() making the
// class that belongs to the keyword.
QXPtr<QXPDFOperator> QXPDFContentReader::makeOperator(E op, std::string_view keyword, uint32_t category) {
    QXPtr<QXPDFOperator> result;
    if (op == E::Do) {
        QPDFObjectHandle x;
        // The name has to be read before takeOperands() empties m_ops.
        QXPDFName name = m_ops.empty() ? QXPDFName() : m_ops.back().getName();
        if (!name.isEmpty()) xobjectCategory(name.getText(), x);
        QXPtr<QXPDFOperatorXObject> d;
        switch (category) {
        case OC_XObjectImage: {
            auto img = QXPtr<QXPDFOperatorXObjectImage>(new QXPDFOperatorXObjectImage(E::Do, takeOperands()));
            QPDFObjectHandle spaces = util::get(m_setup.resources, "ColorSpace");
            if (util::isDict(spaces)) img->setColorSpaces(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, spaces)));
            d = img;
            break;
        }
        case OC_XObjectForm: d = QXPtr<QXPDFOperatorXObject>(new QXPDFOperatorXObjectForm(E::Do, takeOperands())); break;
        case OC_XObjectPS: d = QXPtr<QXPDFOperatorXObject>(new QXPDFOperatorXObjectPS(E::Do, takeOperands())); break;
        default: d = QXPtr<QXPDFOperatorXObject>(new QXPDFOperatorXObject(E::Do, takeOperands())); break;
        }
        // The object is attached only when it is a stream; otherwise the operator is still
        // returned, with its name operand alone.
        if (util::isStream(x)) d->setXObject(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, x)));
        result = d;
    } else {
        result = QXPDFOperator::create(keyword, takeOperands());
    }
    m_ops.clear();
    result->setOperatorNo(m_opNo);
    result->setCategory(category);
    // What the operator needs of the state and resources.
    switch (op) {
    case E::Tf: static_cast<QXPDFOperatorTextFont*>(result.get())->setFont(m_gs->getFont()); break;
    case E::Tj:
    case E::TJ:
    case E::Quote:
    case E::DoubleQuote: {
        const auto& ts = m_gs->getTextState();
        static_cast<QXPDFOperatorShowText*>(result.get())
            ->setTextParameters(m_gs->getFont(), ts.fontSize, ts.charSpacing, ts.wordSpacing);
        break;
    }
    case E::gs: {
        // The operands now belong to the result, so the name is read from there and not from
        // m_ops.
        QPDFObjectHandle dict = util::get(util::get(m_setup.resources, "ExtGState"), result->getNameOperand(0).getText());
        if (util::isDict(dict))
            static_cast<QXPDFOperatorGraphicState*>(result.get())->setExtGState(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, dict)));
        break;
    }
    case E::CS:
    case E::cs:
        static_cast<QXPDFOperatorColorSpace*>(result.get())->setColorSpace(m_gs->getColorSpace(op == E::CS));
        break;
    case E::SC:
    case E::SCN:
    case E::sc:
    case E::scn:
        static_cast<QXPDFOperatorColor*>(result.get())->setColor(m_gs->getColor(op == E::SC || op == E::SCN));
        break;
    case E::sh: {
        QPDFObjectHandle sh = util::get(util::get(m_setup.resources, "Shading"), result->getNameOperand(0).getText());
        if (util::isDict(sh))
            static_cast<QXPDFOperatorShadingPattern*>(result.get())->setShading(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, sh)));
        break;
    }
    case E::BDC:
    case E::DP: {
        const QXPDFOperand& props = result->getOperand(1);
        // A name refers to the Properties resources. An inline dictionary is already present as
        // the operand itself, so nothing is attached for it.
        if (props.isName()) {
            QPDFObjectHandle p = util::get(util::get(m_setup.resources, "Properties"), props.getBytes());
            if (util::isDict(p))
                static_cast<QXPDFOperatorMarkedContentProperty*>(result.get())->setProperty(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, p)));
        }
        break;
    }
    default:
        break;
    }
    return result;
}

// Returns the next operator whose category is in the mask, or null at the end of the stream or
// when a limit is reached; after that each call returns null. Fonts, colours and the CTM set by
// operators that the mask skips are still in force for the one returned.
QXPtr<QXPDFOperator> QXPDFContentReader::next(uint32_t mask) {
    applyDeferred();
    while (!m_atEnd) {
        // Each pass through the loop costs one unit of the shared budget, whether or not the mask
        // lets the operator through. Running out counts as damage, unlike a normal end of the
        // stream.
        if (m_opNo >= kMaxOperators || --m_setup.budget->operators < 0) {
            m_damaged = true;
            m_atEnd = true;
            break;
        }
        if (m_inlineStage == 1) {
            // ID: the dictionary and the data.
            m_inlineStage = 2;
            ++m_opNo;
            if (!(mask & OC_InlineImage)) continue;
            QXPtr<QXPDFOperatorInlineImageData> id(new QXPDFOperatorInlineImageData(
                QXPDFOperand::makeDictionary(std::move(m_inlineDict)), std::move(m_inlineData)));
            // The members were moved from, so they are cleared to leave them in a known empty
            // state.
            m_inlineDict.clear();
            m_inlineData.clear();
            QPDFObjectHandle spaces = util::get(m_setup.resources, "ColorSpace");
            if (util::isDict(spaces)) id->setColorSpaces(QXPtr<QXPDFObject>(new QXPDFObject(m_setup.doc, spaces)));
            id->setOperatorNo(m_opNo);
            id->setCategory(OC_InlineImage);
            return id;
        }
        if (m_inlineStage == 2) {
            m_inlineStage = 0;
            ++m_opNo;
            if (!(mask & OC_InlineImage)) continue;
            QXPtr<QXPDFOperator> ei(new QXPDFOperatorEndInlineImage());
            ei->setOperatorNo(m_opNo);
            ei->setCategory(OC_InlineImage);
            return ei;
        }
        if (!m_lexer.nextOperator(m_ops, m_keyword)) {
            m_atEnd = true;
            break;
        }
        ++m_opNo;
        E op = operatorEnum(m_keyword);
        // Do starts as unknown, and apply() fills in image, form or PS once the object has been
        // looked up. The mask can therefore be tested only after apply().
        uint32_t category = op == E::Do ? OC_Unknown : QXPDFOperator::categoryOf(op);
        apply(op, category);
        if (!(category & mask)) continue;
        return makeOperator(op, m_keyword, category);
    }
    return nullptr;
}

} // namespace QXPDFNS
