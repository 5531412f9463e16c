/*
 * Reads values out of QPDF handles for code that would rather get a fallback than an exception.
 * The lookups and conversions test the type first, then turn a std::exception from QPDF into null,
 * zero, false or an empty value. Rectangles and matrices are built on those helpers. Stream data
 * runs through a pipeline that stops at a byte limit, so what arrived before a cut or a damaged
 * filter stays usable. The comparison at the end works differently: it catches nothing, so QPDF's
 * exceptions reach its caller.
 */
#include "PdfUtil.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include <qpdf/Pipeline.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS::util {

namespace {

// Collects bytes up to a limit; past it, stops the pipeline with an exception.
class BoundedPipeline : public Pipeline {
public:
    BoundedPipeline(std::string& out, size_t limit) : Pipeline("bounded", nullptr), m_out(out), m_limit(limit) {}
    void write(unsigned char const* data, size_t len) override {
        // The subtraction cannot wrap because the output starts empty and is not filled past the
        // limit. With a limit of 10 and 8 bytes held, 5 more append 2 and throw, while 2 more fit
        // exactly and are no overflow.
        if (len > m_limit - m_out.size()) {
            m_out.append(reinterpret_cast<const char*>(data), m_limit - m_out.size());
            // Set before the throw, so streamData learns of the cut even if QPDF catches the
            // exception and reports a plain failure.
            m_overflow = true;
            throw std::length_error("stream data exceeds the limit");
        }
        m_out.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    bool overflow() const { return m_overflow; }

private:
    std::string& m_out;
    size_t m_limit;
    bool m_overflow = false;
};

} // namespace

QPDFObjectHandle get(QPDFObjectHandle dict, std::string_view key) {
    try {
        QPDFObjectHandle d = dict;
        // QPDF does not count a stream as a dictionary, so its dictionary is taken out before the
        // type test.
        if (d.isStream()) d = d.getDict();
        if (!d.isDictionary()) return QPDFObjectHandle::newNull();
        std::string k;
        k.reserve(key.size() + 1);
        // QPDF keys carry their slash: "Info" is looked up as "/Info".
        k += '/';
        k += key;
        return d.getKey(k);
    } catch (std::exception&) {
        return QPDFObjectHandle::newNull();
    }
}

QPDFObjectHandle at(QPDFObjectHandle array, int i) {
    try {
        if (!array.isArray() || i < 0 || i >= array.getArrayNItems()) return QPDFObjectHandle::newNull();
        return array.getArrayItem(i);
    } catch (std::exception&) {
        return QPDFObjectHandle::newNull();
    }
}

int arraySize(QPDFObjectHandle array) {
    try {
        return array.isArray() ? array.getArrayNItems() : 0;
    } catch (std::exception&) {
        return 0;
    }
}

bool isDict(QPDFObjectHandle h) {
    try {
        return h.isDictionary() || h.isStream();
    } catch (std::exception&) {
        return false;
    }
}

bool isStream(QPDFObjectHandle h) {
    try {
        return h.isStream();
    } catch (std::exception&) {
        return false;
    }
}

bool isArray(QPDFObjectHandle h) {
    try {
        return h.isArray();
    } catch (std::exception&) {
        return false;
    }
}

bool isName(QPDFObjectHandle h, std::string_view nameText) {
    try {
        if (!h.isName()) return false;
        if (nameText.empty()) return true;
        std::string n = h.getName();
        // n includes the slash: for "Type" it is "/Type", 5 characters against 4 + 1.
        return n.size() == nameText.size() + 1 && std::string_view(n).substr(1) == nameText;
    } catch (std::exception&) {
        return false;
    }
}

bool isNumber(QPDFObjectHandle h) {
    try {
        return h.isNumber();
    } catch (std::exception&) {
        return false;
    }
}

double number(QPDFObjectHandle h, double fallback) {
    try {
        if (!h.isNumber()) return fallback;
        double v = h.getNumericValue();
        return std::isfinite(v) ? v : fallback;
    } catch (std::exception&) {
        return fallback;
    }
}

long long integer(QPDFObjectHandle h, long long fallback) {
    try {
        // Integers are returned directly, since a detour through double would lose digits above
        // 2^53.
        if (h.isInteger()) return h.getIntValue();
        if (h.isReal()) {
            double v = h.getNumericValue();
            // The bound lies below 2^63 (about 9.22e18), so llround cannot overflow. It rounds
            // halves away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return fallback;
            return std::llround(v);
        }
    } catch (std::exception&) {
    }
    return fallback;
}

std::string name(QPDFObjectHandle h) {
    try {
        if (!h.isName()) return {};
        std::string n = h.getName();
        return n.empty() ? n : n.substr(1);
    } catch (std::exception&) {
        return {};
    }
}

std::string stringBytes(QPDFObjectHandle h) {
    try {
        return h.isString() ? h.getStringValue() : std::string();
    } catch (std::exception&) {
        return {};
    }
}

// Needs exactly four numbers of magnitude up to 1.0e9, passed on in array order; out is written
// only after the last one has passed.
bool rect(QPDFObjectHandle h, QXPDFRect& out) {
    if (arraySize(h) != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = at(h, i);
        // number() would turn a non-number into 0, so the type is tested separately to refuse the
        // array.
        if (!isNumber(item)) return false;
        v[i] = number(item);
        if (std::fabs(v[i]) > 1.0e9) return false;
    }
    out = QXPDFRect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
    return true;
}

// Follows the rules of rect() with six numbers: one bad item refuses the array and leaves out as
// it was.
bool matrix(QPDFObjectHandle h, QXCommonNS::QXTransMatrix& out) {
    if (arraySize(h) != 6) return false;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = at(h, i);
        if (!isNumber(item)) return false;
        v[i] = number(item);
        if (std::fabs(v[i]) > 1.0e9) return false;
    }
    out = QXCommonNS::QXTransMatrix(float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5]));
    return true;
}

QPDFObjGen objGen(QPDFObjectHandle h) {
    try {
        return h.getObjGen();
    } catch (std::exception&) {
        return QPDFObjGen();
    }
}

// A true result can mean partial data, so callers that need the whole stream must look at
// complete. An empty stream read without error also returns true, with out empty.
bool streamData(QPDFObjectHandle stream, std::string& out, size_t limit, qpdf_stream_decode_level_e level,
                bool* complete) {
    out.clear();
    if (complete) *complete = false;
    BoundedPipeline pipe(out, limit);
    bool ok = false;
    try {
        QPDFObjectHandle s = stream;
        if (!s.isStream()) return false;
        // This overload, with the pointer argument, returns success; the one without it returns
        // whether filtering was attempted. Filters that cannot be decoded at this level still
        // succeed and deliver undecoded data. The true keeps a damaged stream from adding warnings
        // to the document.
        ok = s.pipeStreamData(&pipe, nullptr, 0, level, true, false);
    } catch (std::exception&) {
        ok = false;
    }
    if (complete) *complete = ok && !pipe.overflow();
    return ok || !out.empty();
}

bool rawStreamData(QPDFObjectHandle stream, std::string& out, size_t limit) {
    return streamData(stream, out, limit, qpdf_dl_none, nullptr);
}

namespace {

bool sameNested(QPDFObjectHandle a, QPDFObjectHandle b, int depth) {
    if (a.isSameObjectAs(b)) return true;
    const bool ai = a.isIndirect(), bi = b.isIndirect();
    // References are compared by number and generation and are not followed, so cycles through
    // them cannot recurse. A reference and a direct object with the same value differ.
    if (ai || bi) return ai && bi && a.getObjGen() == b.getObjGen();
    // Deeper than 64 levels the rest is compared as text, which ends the recursion here.
    if (depth > 64) return a.unparse() == b.unparse();
    if (a.isArray() || b.isArray()) {
        if (!a.isArray() || !b.isArray()) return false;
        const int n = a.getArrayNItems();
        if (n != b.getArrayNItems()) return false;
        for (int i = 0; i < n; ++i)
            if (!sameNested(a.getArrayItem(i), b.getArrayItem(i), depth + 1)) return false;
        return true;
    }
    if (a.isDictionary() || b.isDictionary()) {
        if (!a.isDictionary() || !b.isDictionary() || a.isStream() || b.isStream()) return a.unparse() == b.unparse();
        const std::set<std::string> keys = a.getKeys();
        if (keys != b.getKeys()) return false;
        for (const std::string& key : keys)
            if (!sameNested(a.getKey(key), b.getKey(key), depth + 1)) return false;
        return true;
    }
    return a.unparse() == b.unparse();
}

} // namespace

// Two indirect objects, 5 0 and 9 0, both holding [1 2] are alike here, but the references 5 0 R
// and 9 0 R inside an array are not. Streams are handled first because QPDF refuses to
// shallow-copy them.
bool sameValue(QPDFObjectHandle a, QPDFObjectHandle b) {
    if (a.isSameObjectAs(b)) return true;
    // Both resolved at the top, as unparseResolved does.
    if (a.isStream() || b.isStream()) return a.unparseResolved() == b.unparseResolved();
    const bool ai = a.isIndirect(), bi = b.isIndirect();
    // The copy is direct, so sameNested compares the contents instead of stopping at the object
    // numbers.
    if (ai) a = QPDFObjectHandle(a).shallowCopy();
    if (bi) b = QPDFObjectHandle(b).shallowCopy();
    return sameNested(a, b, 0);
}

} // namespace QXPDFNS::util
