/*
 * Splits the bytes of a PDF content stream into tokens and groups them into operators with their
 * operands. reset() points the lexer at the data, and nextOperator() is then called until it
 * returns false. next() reads one token and leaves its payload in m_text, m_number or m_keyword;
 * readValue() turns that into an operand and recurses for arrays and dictionaries. An inline image
 * needs two further calls in order, readInlineDictionary() and then readInlineData(), because its
 * bytes follow no token syntax. Malformed input does not stop the reading: m_damaged records it
 * and the lexer goes on with what follows.
 */
#include "ContentLexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace QXPDFNS {

namespace {

// Regular characters continue a name, number or keyword; a character of either other class ends
// it.
enum CharClass : uint8_t {
    Regular = 0,
    Space = 1,
    Delimiter = 2
};

// Lookup tables built at compile time and indexed by byte value, so a plain char has to be
// converted to unsigned first. hex gives a digit's value, or -1 for a byte that is no hex digit.
struct CharTable {
    uint8_t cls[256];
    int8_t hex[256];
    constexpr CharTable() : cls(), hex() {
        for (int i = 0; i < 256; ++i) {
            cls[i] = Regular;
            hex[i] = -1;
        }
        for (unsigned char c : {0, 9, 10, 12, 13, 32}) cls[c] = Space;
        for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) cls[c] = Delimiter;
        for (int c = '0'; c <= '9'; ++c) hex[c] = int8_t(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) hex[c] = int8_t(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) hex[c] = int8_t(c - 'A' + 10);
    }
};
constexpr CharTable kChars;

inline bool isSpace(unsigned char c) { return kChars.cls[c] == Space; }
inline bool isRegular(unsigned char c) { return kChars.cls[c] == Regular; }

// A number in PDF syntax with some leniency: the longest numeric prefix of the token counts
// ("1.2.3" is 1.2, "--5" is -5), a token with no digit at all is not a number.
bool parseNumber(const unsigned char* s, size_t n, double& value, bool& isInteger) {
    size_t i = 0;
    bool negative = false;
    while (i < n && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') negative = !negative;
        ++i;
    }
    // The digits start after the signs: std::from_chars does not accept a leading plus, and the
    // sign is applied to the result further down.
    const size_t first = i;
    bool digits = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        digits = true;
        ++i;
    }
    isInteger = true;
    if (i < n && s[i] == '.') {
        isInteger = false;
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            digits = true;
            ++i;
        }
    }
    // A lone "-" or "." ends here, and next() then returns it as a keyword.
    if (!digits) return false;
    // Correctly rounded, so that a number written back with its shortest form reads the same.
    const char* b = reinterpret_cast<const char*>(s + first);
    double v = 0.0;
    auto r = std::from_chars(b, b + (i - first), v, std::chars_format::fixed);
    // A value out of double's range becomes 0 but still counts as a number, so the operands after
    // it keep their positions.
    if (r.ec != std::errc() || !std::isfinite(v)) v = 0.0;
    value = negative ? -v : v;
    // 2147483648 is therefore reported as a real with its value kept, which bounds the integer
    // conversion in readValue().
    if (isInteger && std::fabs(value) > 2147483647.0) isInteger = false;
    return true;
}

} // namespace

// Keeps a pointer, not a copy: the data must outlive the reading and any keyword view handed out.
void ContentLexer::reset(std::string_view data) {
    m_data = reinterpret_cast<const unsigned char*>(data.data());
    m_size = data.size();
    m_pos = 0;
    m_damaged = false;
}

// Leaves m_pos at the first byte of a token or at m_size. A comment stops before its line end,
// which the next round skips as white space.
void ContentLexer::skipSpaceAndComments() {
    while (m_pos < m_size) {
        unsigned char c = m_data[m_pos];
        if (isSpace(c)) {
            ++m_pos;
        } else if (c == '%') {
            while (m_pos < m_size && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') ++m_pos;
        } else {
            break;
        }
    }
}

void ContentLexer::readLiteralString() {
    // m_pos is just after '('.
    m_text.clear();
    // Starts at 1 for the parenthesis already consumed. "(a(b)c)" gives a(b)c: inner pairs are
    // kept as text, and the string ends where the count reaches 0.
    int nesting = 1;
    while (m_pos < m_size) {
        unsigned char c = m_data[m_pos++];
        if (c == '(') {
            ++nesting;
            m_text += char(c);
        } else if (c == ')') {
            if (--nesting == 0) return;
            m_text += char(c);
        } else if (c == '\\') {
            // A backslash as the last byte escapes nothing; the string ends as unterminated, with
            // the text read so far kept.
            if (m_pos >= m_size) break;
            unsigned char e = m_data[m_pos++];
            switch (e) {
            case 'n': m_text += '\n'; break;
            case 'r': m_text += '\r'; break;
            case 't': m_text += '\t'; break;
            case 'b': m_text += '\b'; break;
            case 'f': m_text += '\f'; break;
            case '\r':
                // CR LF is one line end, so both bytes are dropped; otherwise the LF would become
                // part of the text.
                if (m_pos < m_size && m_data[m_pos] == '\n') ++m_pos;
                break; // line continuation
            case '\n': break;
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    // At most two more octal digits belong to the escape: "\0533" is byte 43
                    // followed by the character 3.
                    for (int k = 0; k < 2 && m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '7'; ++k)
                        v = v * 8 + (m_data[m_pos++] - '0');
                    // Three digits can exceed a byte; "\777" is 511 and the mask leaves 255.
                    m_text += char(v & 0xFF);
                } else {
                    m_text += char(e); // \( \) \\ and unknown escapes: the character itself
                }
            }
        } else if (c == '\r') {
            // An end of line inside a string reads as a line feed.
            if (m_pos < m_size && m_data[m_pos] == '\n') ++m_pos;
            m_text += '\n';
        } else {
            m_text += char(c);
        }
    }
    m_damaged = true; // unterminated
}

void ContentLexer::readHexString() {
    // m_pos is just after '<'.
    m_text.clear();
    // The first digit of a pair, or -1 when none is waiting. "901FA" gives the bytes 90, 1F and
    // A0, since an odd last digit is completed with a zero.
    int high = -1;
    while (m_pos < m_size) {
        unsigned char c = m_data[m_pos++];
        if (c == '>') {
            if (high >= 0) m_text += char(high << 4);
            return;
        }
        int v = kChars.hex[c];
        if (v < 0) {
            // White space between digits is allowed. Other stray bytes are dropped with the damage
            // noted, and a waiting digit stays valid across them.
            if (!isSpace(c)) m_damaged = true;
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            m_text += char((high << 4) | v);
            high = -1;
        }
    }
    if (high >= 0) m_text += char(high << 4);
    m_damaged = true;
}

void ContentLexer::readName() {
    // m_pos is just after '/'.
    m_text.clear();
    // A slash followed directly by white space or a delimiter gives an empty name.
    while (m_pos < m_size && isRegular(m_data[m_pos])) {
        unsigned char c = m_data[m_pos++];
        // "#" is an escape when two hex digits follow: "A#42" reads as AB, while "A#G1" keeps its
        // "#". A decoded byte goes straight into the text, so "#20" puts a space in the name
        // without ending it.
        if (c == '#' && m_pos + 1 < m_size && kChars.hex[m_data[m_pos]] >= 0 && kChars.hex[m_data[m_pos + 1]] >= 0) {
            m_text += char((kChars.hex[m_data[m_pos]] << 4) | kChars.hex[m_data[m_pos + 1]]);
            m_pos += 2;
        } else {
            m_text += char(c);
        }
    }
}

// Each call overwrites the payload members it uses, so the caller must take a token's payload
// before asking for the next one. Apart from End, each result has consumed at least one byte,
// which keeps the calling loops finite.
ContentLexer::Tok ContentLexer::next() {
    skipSpaceAndComments();
    if (m_pos >= m_size) return Tok::End;
    unsigned char c = m_data[m_pos];
    switch (c) {
    case '/':
        ++m_pos;
        readName();
        return Tok::Name;
    case '(':
        ++m_pos;
        m_hex = false;
        readLiteralString();
        return Tok::String;
    case '<':
        if (m_pos + 1 < m_size && m_data[m_pos + 1] == '<') {
            m_pos += 2;
            return Tok::DictOpen;
        }
        ++m_pos;
        m_hex = true;
        readHexString();
        return Tok::String;
    case '>':
        if (m_pos + 1 < m_size && m_data[m_pos + 1] == '>') {
            m_pos += 2;
            return Tok::DictClose;
        }
        ++m_pos;
        return Tok::Bad;
    case '[':
        ++m_pos;
        return Tok::ArrayOpen;
    case ']':
        ++m_pos;
        return Tok::ArrayClose;
    case ')':
    case '{':
    case '}':
        ++m_pos;
        return Tok::Bad;
    default:
        break;
    }
    // A regular character is all that reaches this point, so the token cannot be empty.
    size_t start = m_pos;
    while (m_pos < m_size && isRegular(m_data[m_pos])) ++m_pos;
    const unsigned char* s = m_data + start;
    size_t n = m_pos - start;
    // The whole token is consumed even when just a prefix is numeric: "12abc" yields 12 and the
    // letters are lost.
    if ((s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+' || s[0] == '.') {
        if (parseNumber(s, n, m_number, m_isInteger)) return Tok::Number;
    }
    // A view into the data, not a copy.
    m_keyword = std::string_view(reinterpret_cast<const char*>(s), n);
    return Tok::Keyword;
}

// Builds the operand that starts with the token just read by next(), whose payload must still be
// in the members. False means the token gives no value; a damaged container still returns true
// with the items that could be read.
bool ContentLexer::readValue(Tok first, QXPDFOperand& out, int depth) {
    switch (first) {
    case Tok::Number:
        out = m_isInteger ? QXPDFOperand::makeInteger(static_cast<long long>(m_number)) : QXPDFOperand::makeReal(m_number);
        return true;
    case Tok::Name:
        out = QXPDFOperand::makeName(m_text);
        return true;
    case Tok::String:
        out = QXPDFOperand::makeString(m_text, m_hex);
        return true;
    case Tok::Keyword:
        if (m_keyword == "true" || m_keyword == "false") {
            out = QXPDFOperand::makeBool(m_keyword == "true");
            return true;
        }
        if (m_keyword == "null") {
            out = QXPDFOperand();
            return true;
        }
        return false;
    case Tok::ArrayOpen:
    case Tok::DictOpen: {
        // Bounds the recursion and so the stack depth. The opening token alone has been consumed,
        // so what follows is read as items of the enclosing container.
        if (depth >= kMaxNesting) {
            m_damaged = true;
            return false;
        }
        const bool isDict = first == Tok::DictOpen;
        out = isDict ? QXPDFOperand::makeDictionary() : QXPDFOperand::makeArray();
        auto& items = out.items();
        while (true) {
            // Remembered so that a keyword can be given back below.
            size_t before = m_pos;
            Tok t = next();
            if (t == Tok::End) {
                m_damaged = true;
                break;
            }
            if ((!isDict && t == Tok::ArrayClose) || (isDict && t == Tok::DictClose)) break;
            // The wrong kind of closer is skipped and does not end the container: "[1 >> 2]" gives
            // 1 and 2.
            if (t == Tok::ArrayClose || t == Tok::DictClose || t == Tok::Bad) {
                m_damaged = true;
                continue;
            }
            if (t == Tok::Keyword && m_keyword != "true" && m_keyword != "false" && m_keyword != "null") {
                // An operator inside an array or dictionary: the container was never closed.
                // Give the keyword back so it is read as the operator.
                m_pos = before;
                m_damaged = true;
                break;
            }
            QXPDFOperand item;
            if (!readValue(t, item, depth + 1)) continue;
            // Items over the limit are still parsed and then dropped, so that reading resumes
            // after the closing bracket.
            if (items.size() < kMaxItems) items.push_back(std::move(item));
            else m_damaged = true;
        }
        // A last key without a value is removed, so that the items form pairs.
        if (isDict && (items.size() % 2) != 0) {
            items.pop_back();
            m_damaged = true;
        }
        if (isDict) {
            // Keys must be names; drop pairs whose key is not.
            std::vector<QXPDFOperand> clean;
            clean.reserve(items.size());
            // "<< /A 1 2 3 >>" keeps the pair /A 1 and drops the pair 2 3.
            for (size_t i = 0; i + 1 < items.size(); i += 2) {
                if (!items[i].isName()) {
                    m_damaged = true;
                    continue;
                }
                clean.push_back(std::move(items[i]));
                clean.push_back(std::move(items[i + 1]));
            }
            items.swap(clean);
        }
        return true;
    }
    // readInlineDictionary() passes stray closers and Bad tokens on to here; the other callers
    // sort them out first.
    default:
        m_damaged = true;
        return false;
    }
}

// Collects operands up to the next keyword: "1 0 0 RG" gives three operands and RG. The words
// true, false and null are operands. The keyword is not checked against known operators, and its
// view points into the data.
bool ContentLexer::nextOperator(std::vector<QXPDFOperand>& operands, std::string_view& keyword) {
    operands.clear();
    while (true) {
        Tok t = next();
        // Operands without an operator after them may remain in the vector when the result is
        // false.
        if (t == Tok::End) return false;
        if (t == Tok::Keyword && m_keyword != "true" && m_keyword != "false" && m_keyword != "null") {
            keyword = m_keyword;
            return true;
        }
        if (t == Tok::Bad || t == Tok::ArrayClose || t == Tok::DictClose) {
            m_damaged = true;
            continue;
        }
        QXPDFOperand v;
        if (!readValue(t, v, 0)) continue;
        // The first m_maxOperands operands are kept; later ones are parsed and dropped.
        if (operands.size() < m_maxOperands) {
            operands.push_back(std::move(v));
        } else {
            m_damaged = true;
        }
    }
}

// Reads the keys and values after BI. On success m_pos is just behind ID, where readInlineData()
// has to start.
bool ContentLexer::readInlineDictionary(std::vector<QXPDFOperand>& keyValues) {
    keyValues.clear();
    while (true) {
        Tok t = next();
        if (t == Tok::End) {
            m_damaged = true;
            return false;
        }
        // This is reached even when an array before ID was left open, because readValue() gives
        // the keyword back.
        if (t == Tok::Keyword && m_keyword == "ID") break;
        if (t == Tok::Keyword && m_keyword != "true" && m_keyword != "false" && m_keyword != "null") {
            m_damaged = true; // another operator inside BI ... ID
            continue;
        }
        QXPDFOperand v;
        if (!readValue(t, v, 0)) continue;
        if (keyValues.size() < m_maxOperands) keyValues.push_back(std::move(v));
    }
    // Keys must be names.
    std::vector<QXPDFOperand> clean;
    // The bound i + 1 leaves out a last key that has no value.
    for (size_t i = 0; i + 1 < keyValues.size(); i += 2) {
        if (!keyValues[i].isName()) {
            m_damaged = true;
            continue;
        }
        clean.push_back(std::move(keyValues[i]));
        clean.push_back(std::move(keyValues[i + 1]));
    }
    keyValues.swap(clean);
    return true;
}

// Tests for EI at pos. Behind it the strict form wants white space, while the other also accepts a
// delimiter, as in "EI/"; the end of the data satisfies both, and "EIx" neither.
bool ContentLexer::eiAt(size_t pos, bool strict) const {
    if (pos + 2 > m_size || m_data[pos] != 'E' || m_data[pos + 1] != 'I') return false;
    if (pos + 2 == m_size) return true;
    return strict ? isSpace(m_data[pos + 2]) : !isRegular(m_data[pos + 2]);
}

// A predicate in m_isOperator decides when one is set. Otherwise the shape does: one to three
// letters, asterisks, quotes or the digits 0 and 1, so "T*" and "d0" pass and "d2" does not.
bool ContentLexer::isOperator(std::string_view k) const {
    if (m_isOperator) return m_isOperator(k);
    if (k.empty() || k.size() > 3) return false;
    for (unsigned char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '\'' || c == '"' ||
              c == '0' || c == '1'))
            return false;
    return true;
}

bool ContentLexer::plausibleAfter(size_t pos) const {
    // Reads a few tokens after a candidate EI: they must be operands and, once a keyword comes,
    // an operator. Bounded so that data full of "EI" stays linear to scan.
    constexpr size_t kLookAhead = 128;
    constexpr int kTokens = 8;
    constexpr size_t kMaxWord = 32;
    // Clamped to m_size, so near the end fewer bytes are examined.
    const size_t limit = pos + kLookAhead < m_size ? pos + kLookAhead : m_size;
    auto printable = [](unsigned char c) { return c >= 0x21 && c <= 0x7E; };
    size_t p = pos;
    // A continue inside the switch moves this loop on to the next token. Token bodies may step
    // past the limit, which is why the check below uses >=.
    for (int t = 0; t < kTokens; ++t) {
        while (p < limit && (isSpace(m_data[p]) || m_data[p] == '%')) {
            if (m_data[p] == '%')
                while (p < limit && m_data[p] != '\n' && m_data[p] != '\r') ++p;
            else
                ++p;
        }
        if (p >= limit) return true; // the end of the data, or operands all the way
        const unsigned char c = m_data[p];
        switch (c) {
        case '/':
            for (++p; p < limit && isRegular(m_data[p]); ++p)
                if (!printable(m_data[p])) return false;
            continue;
        case '(': {
            // String bytes may be anything; only the nesting is followed.
            int nesting = 1;
            for (++p; p < limit && nesting > 0; ++p) {
                if (m_data[p] == '\\') ++p;
                else if (m_data[p] == '(') ++nesting;
                else if (m_data[p] == ')') --nesting;
            }
            continue;
        }
        case '<':
            // Compared with m_size, not limit, so that a "<<" lying across the limit is still seen
            // as one token.
            if (p + 1 < m_size && m_data[p + 1] == '<') {
                p += 2;
                continue;
            }
            for (++p; p < limit && m_data[p] != '>'; ++p)
                if (kChars.hex[m_data[p]] < 0 && !isSpace(m_data[p])) return false;
            ++p;
            continue;
        case '>':
            if (p + 1 < m_size && m_data[p + 1] == '>') {
                p += 2;
                continue;
            }
            return false;
        case '[':
        case ']':
            ++p;
            continue;
        case ')':
        case '{':
        case '}':
            return false;
        default:
            break;
        }
        // A word may run past the limit so that it is judged whole. The scan stops at 33 bytes,
        // which is enough to tell that it is longer than kMaxWord.
        const size_t start = p;
        while (p < m_size && isRegular(m_data[p]) && p - start <= kMaxWord) ++p;
        std::string_view word(reinterpret_cast<const char*>(m_data + start), p - start);
        if (word.size() > kMaxWord) return false;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            for (unsigned char d : word)
                if (!((d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.')) return false;
            continue;
        }
        if (word == "true" || word == "false" || word == "null") continue;
        // The first keyword settles the question; nothing behind it is examined.
        return isOperator(word);
    }
    // Eight operands in a row without a contradiction also count as plausible.
    return true;
}

// Takes the image bytes and moves past EI. It first tries expectedLength, where 0 means unknown,
// and otherwise searches for an EI that looks genuine.
void ContentLexer::readInlineData(size_t expectedLength, std::string& out) {
    out.clear();
    // One white-space character follows ID.
    if (m_pos < m_size && isSpace(m_data[m_pos])) {
        // CR LF counts as the one separator. Further white space is left alone, since it may be
        // image data.
        if (m_data[m_pos] == '\r' && m_pos + 1 < m_size && m_data[m_pos + 1] == '\n') ++m_pos;
        ++m_pos;
    }
    const size_t start = m_pos;
    // Comparing with the remaining size avoids the overflow that start + expectedLength could
    // have.
    if (expectedLength > 0 && expectedLength <= m_size - start) {
        size_t q = start + expectedLength;
        while (q < m_size && isSpace(m_data[q])) ++q;
        // The length is accepted if EI follows it after optional white space. An "EI" among the
        // image bytes is then never considered.
        if (eiAt(q, false)) {
            out.assign(reinterpret_cast<const char*>(m_data + start), expectedLength);
            m_pos = q + 2;
            return;
        }
        // The length given does not fit: look for the end instead.
    }
    // EI needs two bytes, so neither the loop nor memchr looks for an E in the last one.
    for (size_t p = start; p + 1 < m_size; ++p) {
        const void* hit = std::memchr(m_data + p, 'E', m_size - 1 - p);
        if (!hit) break;
        p = size_t(static_cast<const unsigned char*>(hit) - m_data);
        // EI must follow white space, except at the very start, where the image is empty.
        if (p > start && !isSpace(m_data[p - 1])) continue;
        if (!eiAt(p, true) || !plausibleAfter(p + 2)) continue;
        size_t end = p;
        // One white-space byte before EI is taken as a separator: "AB", a line feed and EI give
        // AB.
        if (end > start && isSpace(m_data[end - 1])) --end;
        out.assign(reinterpret_cast<const char*>(m_data + start), end - start);
        m_pos = p + 2;
        return;
    }
    // Without a plausible EI the rest of the data becomes the image, and the next token is End.
    out.assign(reinterpret_cast<const char*>(m_data + start), m_size - start);
    m_pos = m_size;
    m_damaged = true;
}

} // namespace QXPDFNS
