#include "qxpdf/QXPDFOperator.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "PdfUtil.h"
#include "qxpdf/QXPDFOperators.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

// ---- QXPDFOperand ------------------------------------------------------------------------

QXPDFOperand QXPDFOperand::makeNumber(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 2147483648.0)
        return makeInteger(static_cast<long long>(value));
    return makeReal(value);
}

QXPDFOperand QXPDFOperand::makeInteger(long long value) {
    QXPDFOperand o;
    o.m_type = Integer;
    o.m_number = static_cast<double>(value);
    return o;
}

QXPDFOperand QXPDFOperand::makeReal(double value) {
    QXPDFOperand o;
    o.m_type = Real;
    o.m_number = std::isfinite(value) ? value : 0.0;
    return o;
}

QXPDFOperand QXPDFOperand::makeBool(bool value) {
    QXPDFOperand o;
    o.m_type = Bool;
    o.m_number = value ? 1.0 : 0.0;
    return o;
}

QXPDFOperand QXPDFOperand::makeName(const QXPDFName& name) { return makeName(std::string_view(name.getText())); }

QXPDFOperand QXPDFOperand::makeName(std::string_view bytes) {
    QXPDFOperand o;
    o.m_type = Name;
    o.m_bytes.assign(bytes);
    return o;
}

QXPDFOperand QXPDFOperand::makeString(std::string_view bytes, bool hex) {
    QXPDFOperand o;
    o.m_type = String;
    o.m_hex = hex;
    o.m_bytes.assign(bytes);
    return o;
}

QXPDFOperand QXPDFOperand::makeArray(std::vector<QXPDFOperand> items) {
    QXPDFOperand o;
    o.m_type = Array;
    o.m_items = std::move(items);
    return o;
}

QXPDFOperand QXPDFOperand::makeDictionary(std::vector<QXPDFOperand> keyValues) {
    QXPDFOperand o;
    o.m_type = Dictionary;
    o.m_items = std::move(keyValues);
    return o;
}

int QXPDFOperand::getInt(int fallback) const {
    if (!isNumber()) return fallback;
    double v = std::round(m_number);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

const QXPDFOperand* QXPDFOperand::find(std::string_view key) const {
    if (m_type != Dictionary) return nullptr;
    for (size_t i = 0; i + 1 < m_items.size(); i += 2)
        if (m_items[i].m_bytes == key) return &m_items[i + 1];
    return nullptr;
}

namespace {

// The digits of a number's text after any leading zeros.
int significantDigits(const char* begin, const char* end) {
    int digits = 0;
    bool leading = true;
    for (const char* c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9') continue;
        if (leading && *c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// The shortest fixed-point text that reads back as the same double (content has no exponents).
// Values set through the float-valued operator calls are written as their float, so 0.1f is "0.1"
// and not "0.10000000149011612"; a value that a float holds exactly but whose double text is as
// short as a float's (1102.53125, read from a content) keeps that text, as readers read doubles.
std::string realText(double v) {
    if (!std::isfinite(v) || v == 0.0) return "0";
    char buf[400]; // the longest fixed form of a double is about 330 characters
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    const float f = static_cast<float>(v);
    if (std::fabs(v) < 16777216.0 && static_cast<double>(f) == v && significantDigits(buf, r.ptr) > 9) {
        const auto s = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
        if (s.ec == std::errc()) return std::string(buf, s.ptr);
        return "0";
    }
    return std::string(buf, r.ptr);
}

void appendNumber(std::string& out, double v, bool integer) {
    if (integer) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        out.append(buf, r.ptr);
        return;
    }
    out += realText(v);
}

bool nameCharNeedsEscape(unsigned char c) {
    if (c < 0x21 || c > 0x7E || c == '#') return true;
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return true;
    default:
        return false;
    }
}

} // namespace

void QXPDFOperand::serialize(std::string& out) const {
    static const char* hexDigits = "0123456789ABCDEF";
    switch (m_type) {
    case Null: out += "null"; break;
    case Bool: out += m_number != 0.0 ? "true" : "false"; break;
    case Integer: appendNumber(out, m_number, true); break;
    case Real: appendNumber(out, m_number, false); break;
    case Name:
        out += '/';
        for (unsigned char c : m_bytes) {
            if (nameCharNeedsEscape(c)) {
                out += '#';
                out += hexDigits[c >> 4];
                out += hexDigits[c & 15];
            } else {
                out += char(c);
            }
        }
        break;
    case String:
        if (m_hex) {
            out += '<';
            for (unsigned char c : m_bytes) {
                out += hexDigits[c >> 4];
                out += hexDigits[c & 15];
            }
            out += '>';
        } else {
            out += '(';
            for (unsigned char c : m_bytes) {
                switch (c) {
                case '(': out += "\\("; break;
                case ')': out += "\\)"; break;
                case '\\': out += "\\\\"; break;
                case '\r': out += "\\r"; break;
                default: out += char(c);
                }
            }
            out += ')';
        }
        break;
    case Array:
        out += '[';
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i) out += ' ';
            m_items[i].serialize(out);
        }
        out += ']';
        break;
    case Dictionary:
        out += "<<";
        for (size_t i = 0; i + 1 < m_items.size(); i += 2) {
            out += ' ';
            m_items[i].serialize(out);
            out += ' ';
            m_items[i + 1].serialize(out);
        }
        out += " >>";
        break;
    }
}

QXPtr<QXPDFObject> QXPDFOperand::toObject() const {
    auto build = [](const QXPDFOperand& o, auto& self) -> QPDFObjectHandle {
        switch (o.m_type) {
        case Bool: return QPDFObjectHandle::newBool(o.m_number != 0.0);
        case Integer: return QPDFObjectHandle::newInteger(static_cast<long long>(o.m_number));
        case Real: return QPDFObjectHandle::newReal(realText(o.m_number));
        case Name: return QPDFObjectHandle::newName("/" + o.m_bytes);
        case String: return QPDFObjectHandle::newString(o.m_bytes);
        case Array: {
            auto a = QPDFObjectHandle::newArray();
            for (const auto& i : o.m_items) a.appendItem(self(i, self));
            return a;
        }
        case Dictionary: {
            auto d = QPDFObjectHandle::newDictionary();
            for (size_t i = 0; i + 1 < o.m_items.size(); i += 2)
                d.replaceKey("/" + o.m_items[i].m_bytes, self(o.m_items[i + 1], self));
            return d;
        }
        default: return QPDFObjectHandle::newNull();
        }
    };
    try {
        return QXPtr<QXPDFObject>(new QXPDFObject(nullptr, build(*this, build)));
    } catch (std::exception&) {
        return QXPtr<QXPDFObject>(new QXPDFObject());
    }
}

QXPDFOperand QXPDFOperand::fromObject(const QXPDFObject& object, int depth) {
    QPDFObjectHandle h = object.getHandle();
    try {
        if (h.isBool()) return makeBool(h.getBoolValue());
        if (h.isInteger()) return makeInteger(h.getIntValue());
        if (h.isReal()) return makeReal(h.getNumericValue());
        if (h.isName()) return makeName(util::name(h));
        if (h.isString()) return makeString(h.getStringValue());
        if (depth >= 32) return QXPDFOperand();
        if (h.isArray()) {
            std::vector<QXPDFOperand> items;
            for (int i = 0; i < h.getArrayNItems(); ++i)
                items.push_back(fromObject(QXPDFObject(object.getDocData(), h.getArrayItem(i)), depth + 1));
            return makeArray(std::move(items));
        }
        if (h.isDictionary()) {
            std::vector<QXPDFOperand> items;
            for (const auto& k : h.getKeys()) {
                items.push_back(makeName(std::string_view(k).substr(1)));
                items.push_back(fromObject(QXPDFObject(object.getDocData(), h.getKey(k)), depth + 1));
            }
            return makeDictionary(std::move(items));
        }
    } catch (std::exception&) {
    }
    return QXPDFOperand();
}

// ---- QXPDFOperator -----------------------------------------------------------------------

uint32_t QXPDFOperator::categoryOf(QXPDFNameEnum op) {
    using E = QXPDFNameEnum;
    switch (op) {
    case E::w:
    case E::J:
    case E::j:
    case E::M:
    case E::d:
    case E::ri:
    case E::i:
    case E::gs:
        return OC_GeneralGraphicsState;
    case E::q:
    case E::Q:
    case E::cm:
        return OC_SpecialGraphicsState;
    case E::m:
    case E::l:
    case E::c:
    case E::v:
    case E::y:
    case E::h:
    case E::re:
        return OC_PathConstruction;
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
        return OC_PathPainting;
    case E::W:
    case E::WStar:
        return OC_Clipping;
    case E::BT:
    case E::ET:
        return OC_TextObject;
    case E::Tc:
    case E::Tw:
    case E::Tz:
    case E::TL:
    case E::Tf:
    case E::Tr:
    case E::Ts:
        return OC_TextState;
    case E::Td:
    case E::TD:
    case E::Tm:
    case E::TStar:
        return OC_TextPositioning;
    case E::Tj:
    case E::TJ:
    case E::Quote:
    case E::DoubleQuote:
        return OC_TextShowing;
    case E::d0:
    case E::d1:
        return OC_Type3Font;
    case E::CS:
    case E::cs:
    case E::SC:
    case E::SCN:
    case E::sc:
    case E::scn:
    case E::G:
    case E::g:
    case E::RG:
    case E::rg:
    case E::K:
    case E::k:
        return OC_Color;
    case E::sh:
        return OC_Shading;
    case E::BI:
    case E::ID:
    case E::EI:
        return OC_InlineImage;
    case E::MP:
    case E::DP:
    case E::BMC:
    case E::BDC:
    case E::EMC:
        return OC_MarkedContent;
    case E::BX:
    case E::EX:
        return OC_Compatibility;
    default:
        return OC_Unknown;
    }
}

QXPDFOperator::QXPDFOperator(QXPDFNameEnum op, std::vector<QXPDFOperand> operands)
    : m_name(op), m_category(categoryOf(op)), m_operands(std::move(operands)) {}

QXPDFOperator::QXPDFOperator(std::string_view keyword, std::vector<QXPDFOperand> operands)
    : m_name(keyword), m_category(categoryOf(m_name.getEnum())), m_operands(std::move(operands)) {}

QXPDFOperator::~QXPDFOperator() = default;

const QXPDFOperand& QXPDFOperator::getOperand(size_t i) const {
    static const QXPDFOperand kNull;
    return i < m_operands.size() ? m_operands[i] : kNull;
}

float QXPDFOperator::getFloat(size_t i, float fallback) const {
    return i < m_operands.size() ? m_operands[i].getFloat(fallback) : fallback;
}

int QXPDFOperator::getInt(size_t i, int fallback) const {
    return i < m_operands.size() ? m_operands[i].getInt(fallback) : fallback;
}

QXPDFName QXPDFOperator::getNameOperand(size_t i) const {
    return i < m_operands.size() ? m_operands[i].getName() : QXPDFName();
}

QXPtr<QXPDFOperator> QXPDFOperator::clone() const { return QXPtr<QXPDFOperator>(new QXPDFOperator(*this)); }

std::string QXPDFOperator::serialize() const {
    std::string out;
    serialize(out);
    return out;
}

void QXPDFOperator::serialize(std::string& out) const {
    for (const auto& o : m_operands) {
        o.serialize(out);
        out += ' ';
    }
    out += m_name.getText();
}

QXPtr<QXPDFOperator> QXPDFOperator::create(std::string_view keyword, std::vector<QXPDFOperand> operands) {
    using E = QXPDFNameEnum;
    E op = QXPDFName::lookup(keyword);
    auto make = [&](auto* tag) -> QXPtr<QXPDFOperator> {
        using T = std::remove_pointer_t<decltype(tag)>;
        return QXPtr<QXPDFOperator>(new T(op, std::move(operands)));
    };
    switch (op) {
    case E::w: return make((QXPDFOperatorLineWidth*)nullptr);
    case E::J: return make((QXPDFOperatorLineCap*)nullptr);
    case E::j: return make((QXPDFOperatorLineJoin*)nullptr);
    case E::M: return make((QXPDFOperatorMiterLimit*)nullptr);
    case E::d: return make((QXPDFOperatorDashPattern*)nullptr);
    case E::ri: return make((QXPDFOperatorRenderingIntent*)nullptr);
    case E::i: return make((QXPDFOperatorFlatness*)nullptr);
    case E::gs: return make((QXPDFOperatorGraphicState*)nullptr);
    case E::q: return make((QXPDFOperatorSaveState*)nullptr);
    case E::Q: return make((QXPDFOperatorRestoreState*)nullptr);
    case E::cm: return make((QXPDFOperatorConcatenateMatrix*)nullptr);
    case E::m: return make((QXPDFOperatorMove*)nullptr);
    case E::l: return make((QXPDFOperatorLine*)nullptr);
    case E::c: return make((QXPDFOperatorBezier1*)nullptr);
    case E::v: return make((QXPDFOperatorBezier2*)nullptr);
    case E::y: return make((QXPDFOperatorBezier3*)nullptr);
    case E::h: return make((QXPDFOperatorCloseSubpath*)nullptr);
    case E::re: return make((QXPDFOperatorRectangle*)nullptr);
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
        return make((QXPDFOperatorPathPainting*)nullptr);
    case E::W:
    case E::WStar: return make((QXPDFOperatorClip*)nullptr);
    case E::BT: return make((QXPDFOperatorBeginText*)nullptr);
    case E::ET: return make((QXPDFOperatorEndText*)nullptr);
    case E::Tc: return make((QXPDFOperatorCharacterSpacing*)nullptr);
    case E::Tw: return make((QXPDFOperatorWordSpacing*)nullptr);
    case E::Tz: return make((QXPDFOperatorHorizontalScaling*)nullptr);
    case E::TL: return make((QXPDFOperatorTextLeading*)nullptr);
    case E::Tf: return make((QXPDFOperatorTextFont*)nullptr);
    case E::Tr: return make((QXPDFOperatorTextRendering*)nullptr);
    case E::Ts: return make((QXPDFOperatorTextRise*)nullptr);
    case E::Td: return make((QXPDFOperatorMoveNextLine1*)nullptr);
    case E::TD: return make((QXPDFOperatorMoveNextLine2*)nullptr);
    case E::Tm: return make((QXPDFOperatorTextMatrix*)nullptr);
    case E::TStar: return make((QXPDFOperatorMoveNextLine*)nullptr);
    case E::Tj: return make((QXPDFOperatorShowText*)nullptr);
    case E::TJ: return make((QXPDFOperatorShowText2*)nullptr);
    case E::Quote: return make((QXPDFOperatorShowTextNextLine*)nullptr);
    case E::DoubleQuote: return make((QXPDFOperatorShowTextNextLineSpacing*)nullptr);
    case E::d0: return make((QXPDFOperatorGlyphWidth*)nullptr);
    case E::d1: return make((QXPDFOperatorGlyphWidthBBox*)nullptr);
    case E::CS:
    case E::cs: return make((QXPDFOperatorColorSpace*)nullptr);
    case E::SC:
    case E::SCN:
    case E::sc:
    case E::scn: return make((QXPDFOperatorColor*)nullptr);
    case E::G:
    case E::g:
    case E::RG:
    case E::rg:
    case E::K:
    case E::k:
        return make((QXPDFOperatorDeviceColor*)nullptr);
    case E::sh: return make((QXPDFOperatorShadingPattern*)nullptr);
    case E::BI: return make((QXPDFOperatorBeginInlineImage*)nullptr);
    case E::ID: return make((QXPDFOperatorInlineImageData*)nullptr);
    case E::EI: return make((QXPDFOperatorEndInlineImage*)nullptr);
    case E::Do: return make((QXPDFOperatorXObject*)nullptr);
    case E::MP: return make((QXPDFOperatorMarkedContent*)nullptr);
    case E::DP: return make((QXPDFOperatorMarkedContentProperty*)nullptr);
    case E::BMC: return make((QXPDFOperatorBeginMarkedContent*)nullptr);
    case E::BDC: return make((QXPDFOperatorBeginMarkedContentProperty*)nullptr);
    case E::EMC: return make((QXPDFOperatorEndMarkedContent*)nullptr);
    case E::BX: return make((QXPDFOperatorBeginCompatibility*)nullptr);
    case E::EX: return make((QXPDFOperatorEndCompatibility*)nullptr);
    default:
        return QXPtr<QXPDFOperator>(new QXPDFOperator(keyword, std::move(operands)));
    }
}

} // namespace QXPDFNS
