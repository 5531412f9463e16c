/*
 * Turns PDF function dictionaries into objects that map a list of floats to another.
 * QXPDFFunction::create picks a class by FunctionType, or ArrayFunction for an array, and its init
 * reads and checks everything up front, so a bad function gives null instead of an object. Callers
 * then use evaluate, which fits the inputs to the domain, runs the class's compute and fits the
 * results to the range. Stitching and array functions build their parts through create with a
 * growing depth and run them through evaluate, so each part applies its own limits.
 */
#include "QXPDFFunction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <cctype>
#include <cstdlib>

#include "PdfUtil.h"

namespace QXPDFNS {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds nesting through stitching and arrays, which also ends a function that contains itself.
constexpr int kMaxDepth = 8;
// Sampled evaluation visits 2^inputs corners, so 8 inputs already mean 256 of them.
constexpr int kMaxInputs = 8;
constexpr int kMaxOutputs = 32;
// Counts grid points times outputs; at four bytes a float this is 64 MiB.
constexpr size_t kMaxSamples = size_t(1) << 24;
constexpr size_t kMaxProgramOps = 1u << 16;
constexpr int kMaxStack = 100;

// Reads at most 1024 entries; callers check the resulting size against what they need.
std::vector<float> numbers(QPDFObjectHandle array) {
    std::vector<float> out;
    int n = util::arraySize(array);
    for (int i = 0; i < n && i < 1024; ++i) out.push_back(float(util::number(util::at(array, i))));
    return out;
}

float clip(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float interpolate(float x, float x0, float x1, float y0, float y1) {
    // An empty interval would divide by zero; its start value is used instead.
    if (x1 == x0) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// Type 0: sampled.
class SampledFunction : public QXPDFFunction {
public:
    // The range is required here because it alone tells the number of outputs: two entries for
    // each.
    bool init(QPDFObjectHandle stream) {
        if (!readCommon(stream) || m_range.empty()) return false;
        m_outputs = int(m_range.size() / 2);
        int m = inputCount();
        if (m < 1 || m > kMaxInputs || m_outputs > kMaxOutputs) return false;
        auto size = numbers(util::get(stream, "Size"));
        if (int(size.size()) != m) return false;
        size_t total = size_t(m_outputs);
        for (float s : size) {
            if (s < 1 || s > 65536) return false;
            m_size.push_back(int(s));
            // Checked after each factor: total is at most 2^24 before a multiplication by at most
            // 65536, so a 64-bit product cannot overflow.
            total *= size_t(s);
            if (total > kMaxSamples) return false;
        }
        m_bps = int(util::integer(util::get(stream, "BitsPerSample")));
        if (m_bps != 1 && m_bps != 2 && m_bps != 4 && m_bps != 8 && m_bps != 12 && m_bps != 16 && m_bps != 24 &&
            m_bps != 32)
            return false;
        m_encode = numbers(util::get(stream, "Encode"));
        // A missing or misshapen Encode becomes the whole grid: a size of 5 gives 0 to 4.
        if (int(m_encode.size()) != 2 * m) {
            m_encode.clear();
            for (int i = 0; i < m; ++i) {
                m_encode.push_back(0);
                m_encode.push_back(float(m_size[size_t(i)] - 1));
            }
        }
        m_decode = numbers(util::get(stream, "Decode"));
        // Without a usable Decode, samples spread over the range itself.
        if (m_decode.size() != m_range.size()) m_decode = m_range;
        std::string data;
        if (!util::streamData(stream, data, util::kMaxSmallStreamBytes)) return false;
        // Unpack samples.
        m_samples.resize(total);
        // Samples follow each other without padding, highest bit first, so one bit position runs
        // through all of them. With 4 bits, the byte 0xA5 yields 10 and 5, stored as 10/15 and
        // 5/15.
        size_t bitPos = 0;
        // A double holds 2^32 - 1 exactly, which a float would round.
        const double maxValue = std::ldexp(1.0, m_bps) - 1.0;
        for (size_t i = 0; i < total; ++i) {
            uint64_t v = 0;
            for (int b = 0; b < m_bps; ++b, ++bitPos) {
                size_t byte = bitPos >> 3;
                // Data that ends early reads as zero bits, so the table is always filled to its
                // full size.
                int bit = byte < data.size() ? (static_cast<unsigned char>(data[byte]) >> (7 - (bitPos & 7))) & 1 : 0;
                v = (v << 1) | uint64_t(bit);
            }
            m_samples[i] = float(double(v) / maxValue);
        }
        return true;
    }

protected:
    // Relies on evaluate having sized the inputs to inputCount and clipped them to the domain.
    void compute(const std::vector<float>& in, std::vector<float>& out) const override {
        int m = inputCount();
        // Position of each input in the sample grid.
        std::vector<float> e(static_cast<size_t>(m), 0.0f);
        for (int i = 0; i < m; ++i) {
            float x = interpolate(in[size_t(i)], m_domain[2 * size_t(i)], m_domain[2 * size_t(i) + 1],
                                  m_encode[2 * size_t(i)], m_encode[2 * size_t(i) + 1]);
            // An Encode may point outside the grid; clipping keeps the sample index valid.
            e[size_t(i)] = clip(x, 0.0f, float(m_size[size_t(i)] - 1));
        }
        out.assign(size_t(m_outputs), 0.0f);
        // Multilinear interpolation over the 2^m corners (m is at most kMaxInputs).
        const int corners = 1 << m;
        for (int corner = 0; corner < corners; ++corner) {
            float weight = 1.0f;
            size_t index = 0, stride = 1;
            for (int i = 0; i < m; ++i) {
                int lo = int(std::floor(e[size_t(i)]));
                float frac = e[size_t(i)] - float(lo);
                int idx = lo + ((corner >> i) & 1);
                // On the last grid point the upper neighbour does not exist. Its weight is 0
                // there, but the index must still stay in bounds.
                if (idx >= m_size[size_t(i)]) idx = m_size[size_t(i)] - 1;
                weight *= ((corner >> i) & 1) ? frac : 1.0f - frac;
                // The first input varies fastest in the table, so its stride is 1 and each later
                // stride is the product of the sizes before it.
                index += size_t(idx) * stride;
                stride *= size_t(m_size[size_t(i)]);
            }
            if (weight == 0.0f) continue;
            for (int j = 0; j < m_outputs; ++j)
                out[size_t(j)] += weight * m_samples[index * size_t(m_outputs) + size_t(j)];
        }
        // Samples were scaled to 0..1, so Decode maps from that interval: 0.25 with a Decode of -1
        // to 1 gives -0.5.
        for (int j = 0; j < m_outputs; ++j)
            out[size_t(j)] = interpolate(out[size_t(j)], 0.0f, 1.0f, m_decode[2 * size_t(j)], m_decode[2 * size_t(j) + 1]);
    }

private:
    std::vector<int> m_size;
    int m_bps = 8;
    std::vector<float> m_encode, m_decode, m_samples;
};

// Type 2: exponential interpolation.
class ExponentialFunction : public QXPDFFunction {
public:
    bool init(QPDFObjectHandle dict) {
        if (!readCommon(dict) || inputCount() != 1) return false;
        m_c0 = numbers(util::get(dict, "C0"));
        m_c1 = numbers(util::get(dict, "C1"));
        // Missing end values default to a single output running from 0 to 1.
        if (m_c0.empty()) m_c0 = {0.0f};
        if (m_c1.empty()) m_c1 = {1.0f};
        if (m_c0.size() != m_c1.size() || m_c0.size() > size_t(kMaxOutputs)) return false;
        m_n = float(util::number(util::get(dict, "N"), 1.0));
        m_outputs = int(m_c0.size());
        return true;
    }

protected:
    void compute(const std::vector<float>& in, std::vector<float>& out) const override {
        float x = in[0];
        // A negative base with a fractional exponent has no real power; the infinity from 0 to a
        // negative exponent is caught on the next line.
        float p = (x < 0 && m_n != std::floor(m_n)) ? 0.0f : std::pow(x, m_n);
        if (!std::isfinite(p)) p = 0.0f;
        out.resize(m_c0.size());
        // C0 is the result at p = 0 and C1 at p = 1: from 0.2 to 1.0, p = 0.5 gives 0.6.
        for (size_t i = 0; i < m_c0.size(); ++i) out[i] = m_c0[i] + p * (m_c1[i] - m_c0[i]);
    }

private:
    std::vector<float> m_c0, m_c1;
    float m_n = 1.0f;
};

// Type 3: stitching.
class StitchingFunction : public QXPDFFunction {
public:
    bool init(QPDFObjectHandle dict, int depth) {
        if (!readCommon(dict) || inputCount() != 1) return false;
        QPDFObjectHandle fns = util::get(dict, "Functions");
        int k = util::arraySize(fns);
        if (k < 1 || k > 256) return false;
        for (int i = 0; i < k; ++i) {
            auto f = QXPDFFunction::create(util::at(fns, i), depth + 1);
            if (!f) return false;
            // The first part sets the output count and the others must match it, since any one of
            // them may supply the result.
            if (i == 0) m_outputs = f->outputCount();
            else if (f->outputCount() != m_outputs) return false;
            m_functions.push_back(std::move(f));
        }
        m_bounds = numbers(util::get(dict, "Bounds"));
        m_encode = numbers(util::get(dict, "Encode"));
        // k parts meet at k - 1 bounds, and each has its own pair of Encode values. compute
        // indexes both arrays without further checks.
        if (int(m_bounds.size()) != k - 1 || int(m_encode.size()) != 2 * k) return false;
        return true;
    }

protected:
    void compute(const std::vector<float>& in, std::vector<float>& out) const override {
        float x = in[0];
        // Counts the bounds at or below x, so a value equal to a bound belongs to the part above
        // it.
        size_t i = 0;
        while (i < m_bounds.size() && x >= m_bounds[i]) ++i;
        // The outermost parts are closed by the domain, the inner ones by their neighbouring
        // bounds.
        float lo = i == 0 ? m_domain[0] : m_bounds[i - 1];
        float hi = i == m_bounds.size() ? m_domain[1] : m_bounds[i];
        // With a domain of 0 to 1, one bound at 0.5 and Encode 0 1 0 1, x = 0.75 selects part 1
        // over 0.5 to 1 and gives t = 0.5.
        float t = interpolate(x, lo, hi, m_encode[2 * i], m_encode[2 * i + 1]);
        m_functions[i]->evaluate({t}, out);
    }

private:
    std::vector<std::unique_ptr<QXPDFFunction>> m_functions;
    std::vector<float> m_bounds, m_encode;
};

// Type 4: PostScript calculator.
class CalculatorFunction : public QXPDFFunction {
public:
    // Compiles the program text once into m_program; compute only runs the result. The outer brace
    // is consumed here because parse starts inside a procedure.
    bool init(QPDFObjectHandle stream) {
        if (!readCommon(stream) || m_range.empty()) return false;
        m_outputs = int(m_range.size() / 2);
        if (m_outputs > kMaxOutputs) return false;
        std::string text;
        if (!util::streamData(stream, text, 1 << 20)) return false;
        size_t pos = 0;
        skipSpace(text, pos);
        if (pos >= text.size() || text[pos] != '{') return false;
        ++pos;
        return parse(text, pos, 0);
    }

protected:
    enum Op : int {
        Push,
        If,
        IfElse,
        Jump, // control: Push uses value; If/IfElse jump offsets
        Abs,
        Add,
        Atan,
        Ceiling,
        Cos,
        Cvi,
        Cvr,
        Div,
        Exp,
        Floor,
        Idiv,
        Ln,
        Log,
        Mod,
        Mul,
        Neg,
        Round,
        Sin,
        Sqrt,
        Sub,
        Truncate,
        And,
        Bitshift,
        Eq,
        False,
        Ge,
        Gt,
        Le,
        Lt,
        Ne,
        Not,
        Or,
        True,
        Xor,
        Copy,
        Dup,
        Exch,
        Index,
        Pop,
        Roll,
    };
    // One step of the flat program. Targets are indices into m_program and may equal its size,
    // which ends the run.
    struct Instr {
        Op op;
        double value = 0;
        size_t target = 0; // If: else-or-end; IfElse: start of else
        size_t end = 0;    // IfElse: end
    };

    // A % comment counts as space up to the end of its line.
    static void skipSpace(const std::string& t, size_t& p) {
        while (p < t.size() && (std::isspace(static_cast<unsigned char>(t[p])) || t[p] == '%')) {
            if (t[p] == '%')
                while (p < t.size() && t[p] != '\n' && t[p] != '\r') ++p;
            else
                ++p;
        }
    }

    // Compiles up to and including the matching closing brace, leaving p behind it. Nested
    // procedures are laid out inline and skipped by jumps. The text { dup 0 lt { neg } if }
    // becomes Dup, Push 0, Lt, If with target 5, Neg: for -2 the test leaves 1 and Neg runs, for 3
    // it leaves 0 and the run jumps to the end. False means the text is malformed or too large.
    bool parse(const std::string& t, size_t& p, int depth) {
        // Parsing recurses once per nested brace, so this bounds the use of the call stack.
        if (depth > 32) return false;
        while (true) {
            skipSpace(t, p);
            if (p >= t.size()) return false;
            if (m_program.size() > kMaxProgramOps) return false;
            char c = t[p];
            if (c == '}') {
                ++p;
                return true;
            }
            if (c == '{') {
                // { proc } if   or   { proc1 } { proc2 } ifelse
                size_t head = m_program.size();
                // The operator comes after its procedures in the text but must act before them, so
                // a placeholder is written now and completed later. It is addressed by index
                // because push_back may move the instructions.
                m_program.push_back({If});
                ++p;
                if (!parse(t, p, depth + 1)) return false;
                skipSpace(t, p);
                if (p < t.size() && t[p] == '{') {
                    size_t jump = m_program.size();
                    // Ends the first procedure by leaping over the second. In { 0.5 gt { 1 } { 0 }
                    // ifelse } it sits at 4 and leads to 6, while the IfElse at 2 leads to 5,
                    // where the second procedure starts.
                    m_program.push_back({Jump});
                    ++p;
                    size_t elseStart = m_program.size();
                    if (!parse(t, p, depth + 1)) return false;
                    skipSpace(t, p);
                    if (!word(t, p, "ifelse")) return false;
                    m_program[head].op = IfElse;
                    m_program[head].target = elseStart;
                    m_program[jump].target = m_program.size();
                } else {
                    if (!word(t, p, "if")) return false;
                    m_program[head].target = m_program.size();
                }
                continue;
            }
            size_t start = p;
            while (p < t.size() && !std::isspace(static_cast<unsigned char>(t[p])) && t[p] != '{' && t[p] != '}') ++p;
            std::string tok = t.substr(start, p - start);
            char* endp = nullptr;
            double v = std::strtod(tok.c_str(), &endp);
            // Only a token that strtod consumes completely is a number; anything else has to be a
            // known operator name.
            if (endp && *endp == '\0' && !tok.empty()) {
                m_program.push_back({Push, v});
                continue;
            }
            static const struct {
                const char* name;
                Op op;
            } kOps[] = {
                {"abs", Abs},
                {"add", Add},
                {"atan", Atan},
                {"ceiling", Ceiling},
                {"cos", Cos},
                {"cvi", Cvi},
                {"cvr", Cvr},
                {"div", Div},
                {"exp", Exp},
                {"floor", Floor},
                {"idiv", Idiv},
                {"ln", Ln},
                {"log", Log},
                {"mod", Mod},
                {"mul", Mul},
                {"neg", Neg},
                {"round", Round},
                {"sin", Sin},
                {"sqrt", Sqrt},
                {"sub", Sub},
                {"truncate", Truncate},
                {"and", And},
                {"bitshift", Bitshift},
                {"eq", Eq},
                {"false", False},
                {"ge", Ge},
                {"gt", Gt},
                {"le", Le},
                {"lt", Lt},
                {"ne", Ne},
                {"not", Not},
                {"or", Or},
                {"true", True},
                {"xor", Xor},
                {"copy", Copy},
                {"dup", Dup},
                {"exch", Exch},
                {"index", Index},
                {"pop", Pop},
                {"roll", Roll},
            };
            bool found = false;
            for (const auto& o : kOps) {
                if (tok == o.name) {
                    m_program.push_back({o.op});
                    found = true;
                    break;
                }
            }
            // An unknown operator rejects the whole function instead of being skipped.
            if (!found) return false;
        }
    }

    // Moves p only on a match. At the end of the text the comparison simply fails, as compare
    // accepts a position equal to the size.
    static bool word(const std::string& t, size_t& p, const char* w) {
        size_t n = std::strlen(w);
        if (t.compare(p, n, w) != 0) return false;
        p += n;
        return true;
    }

    // Runs the program on a stack of doubles that also carries booleans, as 1 and 0. Inputs are
    // pushed in order, so the last one is on top at the start.
    void compute(const std::vector<float>& in, std::vector<float>& out) const override {
        double stack[kMaxStack];
        int sp = 0;
        for (float v : in)
            if (sp < kMaxStack) stack[sp++] = v;
        size_t pc = 0;
        size_t steps = 0;
        // An empty stack yields 0, and a full one drops what is pushed, so a faulty program cannot
        // leave the array.
        auto pop = [&]() -> double { return sp > 0 ? stack[--sp] : 0.0; };
        auto push = [&](double v) {
            // Infinities and NaN become 0 here, which covers overflow and powers without a real
            // result.
            if (sp < kMaxStack) stack[sp++] = std::isfinite(v) ? v : 0.0;
        };
        // Jumps only lead forwards, so each instruction runs at most once; the step count is a
        // second bound.
        while (pc < m_program.size() && ++steps < 100000) {
            const Instr& ins = m_program[pc++];
            double a, b;
            switch (ins.op) {
            case Push: push(ins.value); break;
            case If:
                if (pop() == 0.0) pc = ins.target;
                break;
            case IfElse:
                if (pop() == 0.0) pc = ins.target;
                break;
            case Jump: pc = ins.target; break;
            case Abs: push(std::fabs(pop())); break;
            case Add:
                // The right operand is on top and comes off first, here and in the other operators
                // with two operands. The order matters where they do not commute: 7 2 sub takes b
                // = 2, then a = 7, and pushes 5.
                b = pop();
                a = pop();
                push(a + b);
                break;
            case Atan: {
                b = pop();
                a = pop();
                // Angles are in degrees and brought into 0 to 360: for -1 0 atan the raw result is
                // -90, so 270 is pushed.
                double r = std::atan2(a, b) * 180.0 / kPi;
                push(r < 0 ? r + 360.0 : r);
                break;
            }
            case Ceiling: push(std::ceil(pop())); break;
            case Cos: push(std::cos(pop() * kPi / 180.0)); break;
            case Cvi: push(std::trunc(pop())); break;
            // Values are doubles already, so there is nothing to convert.
            case Cvr: break;
            case Div:
                b = pop();
                a = pop();
                push(b == 0 ? 0.0 : a / b);
                break;
            case Exp:
                b = pop();
                a = pop();
                push(std::pow(a, b));
                break;
            case Floor: push(std::floor(pop())); break;
            case Idiv: {
                b = std::trunc(pop());
                a = std::trunc(pop());
                // Both operands and the quotient lose their fraction towards zero: -7 2 idiv gives
                // -3.
                push(b == 0 ? 0.0 : std::trunc(a / b));
                break;
            }
            case Ln:
                a = pop();
                push(a > 0 ? std::log(a) : 0.0);
                break;
            case Log:
                a = pop();
                push(a > 0 ? std::log10(a) : 0.0);
                break;
            case Mod: {
                b = std::trunc(pop());
                a = std::trunc(pop());
                // The result takes the sign of the dividend: -5 3 mod gives -2.
                push(b == 0 ? 0.0 : std::fmod(a, b));
                break;
            }
            case Mul:
                b = pop();
                a = pop();
                push(a * b);
                break;
            case Neg: push(-pop()); break;
            // Halves go up, also below zero: 2.5 gives 3 and -6.5 gives -6.
            case Round: push(std::floor(pop() + 0.5)); break;
            case Sin: push(std::sin(pop() * kPi / 180.0)); break;
            case Sqrt:
                a = pop();
                push(a >= 0 ? std::sqrt(a) : 0.0);
                break;
            case Sub:
                b = pop();
                a = pop();
                push(a - b);
                break;
            case Truncate: push(std::trunc(pop())); break;
            case And:
                b = pop();
                a = pop();
                // With booleans held as 1 and 0, one bitwise operation serves both logical and
                // integer operands; Or and Xor rely on the same.
                push(double(int64_t(a) & int64_t(b)));
                break;
            case Or:
                b = pop();
                a = pop();
                push(double(int64_t(a) | int64_t(b)));
                break;
            case Xor:
                b = pop();
                a = pop();
                push(double(int64_t(a) ^ int64_t(b)));
                break;
            case Not:
                a = pop();
                // The stack does not tell booleans from integers, so 0 and 1 swap as booleans and
                // other values get the bitwise complement: 52 gives -53.
                push(a == 0.0 ? 1.0 : (a == 1.0 ? 0.0 : double(~int64_t(a))));
                break;
            case Bitshift: {
                b = pop();
                a = pop();
                int64_t s = int64_t(b), v = int64_t(a);
                // Shifting a 64-bit value by its width or more is undefined in C++, so large
                // counts give 0. Negative counts shift right: 40 -3 bitshift gives 5.
                if (s > 62 || s < -62) push(0.0);
                else push(double(s >= 0 ? (v << s) : (v >> -s)));
                break;
            }
            case Eq:
                b = pop();
                a = pop();
                push(a == b);
                break;
            case Ne:
                b = pop();
                a = pop();
                push(a != b);
                break;
            case Ge:
                b = pop();
                a = pop();
                push(a >= b);
                break;
            case Gt:
                b = pop();
                a = pop();
                push(a > b);
                break;
            case Le:
                b = pop();
                a = pop();
                push(a <= b);
                break;
            case Lt:
                b = pop();
                a = pop();
                push(a < b);
                break;
            case True: push(1.0); break;
            case False: push(0.0); break;
            case Copy: {
                int n = int(pop());
                // The count has been popped already; a bad one leaves the rest of the stack as it
                // was.
                if (n < 0 || n > sp) break;
                // sp grows with each push, so the fixed offset n walks up through the copied
                // values: for 1 2 and n = 2 it reads 1, then 2.
                for (int i = 0; i < n; ++i) push(stack[sp - n]);
                break;
            }
            case Dup:
                if (sp > 0) push(stack[sp - 1]);
                break;
            case Exch:
                if (sp > 1) std::swap(stack[sp - 1], stack[sp - 2]);
                break;
            case Index: {
                int n = int(pop());
                // Counts down from the top, where 0 is the top value itself.
                if (n >= 0 && n < sp) push(stack[sp - 1 - n]);
                break;
            }
            case Pop: pop(); break;
            case Roll: {
                int j = int(pop());
                int n = int(pop());
                if (n <= 0 || n > sp) break;
                // Reduces the shift to 0..n-1, so that -1 over three values becomes 2.
                j %= n;
                if (j < 0) j += n;
                // Moves the top j of the n values below the others: 1 2 3 with n = 3 and j = 1
                // becomes 3 1 2, and with j = -1 it becomes 2 3 1.
                std::rotate(stack + sp - n, stack + sp - j, stack + sp);
                break;
            }
            }
        }
        out.assign(size_t(m_outputs), 0.0f);
        // The last output is on top, so they are filled from the back. Surplus values below are
        // ignored, and missing ones come out as 0.
        for (int i = m_outputs - 1; i >= 0; --i) out[size_t(i)] = float(pop());
    }

private:
    std::vector<Instr> m_program;
};

} // namespace

// Every dictionary type calls this first in its init. The domain is required and fixes the number
// of inputs; a missing range is accepted here and refused by the types that derive their output
// count from it.
bool QXPDFFunction::readCommon(QPDFObjectHandle dict) {
    m_domain = numbers(util::get(dict, "Domain"));
    m_range = numbers(util::get(dict, "Range"));
    if (m_domain.empty() || m_domain.size() % 2 || m_domain.size() > 2 * size_t(kMaxInputs)) return false;
    if (m_range.size() % 2) return false;
    return true;
}

// Gives null for whatever cannot be used, so callers test the pointer and need not catch standard
// exceptions from reading the dictionary.
std::unique_ptr<QXPDFFunction> QXPDFFunction::create(QPDFObjectHandle object, int depth) {
    if (depth > kMaxDepth) return nullptr;
    // An array is not itself a function dictionary; it stands for one function per output.
    if (util::isArray(object)) return createArray(object, depth);
    if (!util::isDict(object)) return nullptr;
    try {
        switch (util::integer(util::get(object, "FunctionType"), -1)) {
        case 0: {
            if (!util::isStream(object)) return nullptr;
            auto f = std::make_unique<SampledFunction>();
            return f->init(object) ? std::move(f) : nullptr;
        }
        case 2: {
            auto f = std::make_unique<ExponentialFunction>();
            return f->init(object) ? std::move(f) : nullptr;
        }
        case 3: {
            auto f = std::make_unique<StitchingFunction>();
            return f->init(object, depth) ? std::move(f) : nullptr;
        }
        case 4: {
            if (!util::isStream(object)) return nullptr;
            auto f = std::make_unique<CalculatorFunction>();
            return f->init(object) ? std::move(f) : nullptr;
        }
        default:
            return nullptr;
        }
    } catch (std::exception&) {
        return nullptr;
    }
}

namespace {
// Joins functions of one output each into one with n outputs, feeding all of them the same inputs.
class ArrayFunction : public QXPDFFunction {
public:
    bool init(QPDFObjectHandle array, int depth) {
        int n = util::arraySize(array);
        if (n < 1 || n > kMaxOutputs) return false;
        for (int i = 0; i < n; ++i) {
            auto f = QXPDFFunction::create(util::at(array, i), depth + 1);
            if (!f || f->outputCount() != 1) return false;
            // The first part decides the input count. A part that takes more gets zeros for the
            // rest, because its own evaluate pads them.
            if (i == 0) m_domain.assign(size_t(2 * f->inputCount()), 0.0f);
            m_functions.push_back(std::move(f));
        }
        // The parts clip their own inputs: the domain here passes everything.
        for (size_t i = 0; i < m_domain.size(); i += 2) {
            m_domain[i] = -1e30f;
            m_domain[i + 1] = 1e30f;
        }
        m_outputs = n;
        return true;
    }

protected:
    void compute(const std::vector<float>& in, std::vector<float>& out) const override {
        out.clear();
        std::vector<float> one;
        for (const auto& f : m_functions) {
            f->evaluate(in, one);
            out.push_back(one.empty() ? 0.0f : one[0]);
        }
    }

private:
    std::vector<std::unique_ptr<QXPDFFunction>> m_functions;
};
} // namespace

std::unique_ptr<QXPDFFunction> QXPDFFunction::createArray(QPDFObjectHandle array, int depth) {
    if (depth > kMaxDepth) return nullptr;
    auto f = std::make_unique<ArrayFunction>();
    return f->init(array, depth) ? std::move(f) : nullptr;
}

// The public way in: it guarantees compute one finite, clipped value per input and guarantees the
// caller m_outputs finite values.
void QXPDFFunction::evaluate(const std::vector<float>& in, std::vector<float>& out) const {
    std::vector<float> x(size_t(inputCount()), 0.0f);
    for (size_t i = 0; i < x.size(); ++i) {
        // Missing inputs count as 0 and surplus ones are ignored.
        float v = i < in.size() ? in[i] : 0.0f;
        if (!std::isfinite(v)) v = 0.0f;
        x[i] = clip(v, m_domain[2 * i], m_domain[2 * i + 1]);
    }
    compute(x, out);
    out.resize(size_t(m_outputs), 0.0f);
    for (size_t j = 0; j < out.size(); ++j) {
        if (!std::isfinite(out[j])) out[j] = 0.0f;
        // Outputs without a range pair, as when the function has no Range, pass unclipped.
        if (2 * j + 1 < m_range.size()) out[j] = clip(out[j], m_range[2 * j], m_range[2 * j + 1]);
    }
}

} // namespace QXPDFNS
