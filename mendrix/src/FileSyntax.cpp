/*
 * Checks the raw bytes of a PDF, and the decoded data of its streams, against the syntax rules and
 * size limits of a level. Lexer cuts the bytes into tokens and judges each one as it is read;
 * FileScanner drives it through a whole file and adds the rules for object headers, streams and
 * cross-reference tables. Stream lengths are compared after the last token, because a /Length may
 * refer to an object further on. The functions for decoded data use the same Lexer without the
 * file structure around it. Findings leave through the worker's parser error callback, and the
 * bytes are not changed.
 */
#include "FileSyntax.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <unicode/utf8.h>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

namespace {

// The null byte is white space in PDF, along with tab, line feed, form feed, carriage return and
// space.
bool isSpace(unsigned char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool isDelimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}
bool isEol(unsigned char c) { return c == '\r' || c == '\n'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class Kind {
    End,
    Integer,
    Real,
    Name,
    String,
    HexString,
    Keyword,
    Open,
    Close,
    DictOpen,
    DictClose
};

// Offsets into the scanned bytes, with end one past the last byte, so the gap between two tokens
// is the second's start minus the first's end. The default kind, End, is what next returns when
// the bytes run out.
struct Token {
    Kind kind = Kind::End;
    size_t start = 0, end = 0;
};

// The offset counts from the start of the bytes given to the scan. For a decoded stream that is a
// position in the decoded data, not in the file.
void report(QXPDFFixdUpPDF& worker, int number, size_t offset, const char* message) {
    QXPDFNS::QXPDFError e;
    e.code = number;
    e.message = message;
    e.offset = int64_t(offset);
    QXPDFFixdUpPDF::onParserError(&worker, e);
}

// A tokenizer over PDF bytes that judges each token against the level's limits as it goes.
class Lexer {
public:
    Lexer(QXPDFFixdUpPDF& worker, const std::string& bytes, TokenLimits limits)
        : m_worker(worker), m_b(bytes), m_limits(limits) {}

    // Open to callers, who move it forward to jump over bytes that are not tokens: stream data,
    // cross-reference entries and inline image data.
    size_t pos = 0;
    // Set while the bytes being read belong to no object of the document.
    bool muted = false;

    // Muting suppresses the reports only; tokens are still read in full, so the scan stays in step
    // with the file.
    void say(int number, size_t offset, const char* message) {
        if (!muted) report(m_worker, number, offset, message);
    }

    // Skips white space and comments.
    void skipSpace() {
        while (pos < m_b.size()) {
            unsigned char c = at(pos);
            if (isSpace(c)) {
                ++pos;
            } else if (c == '%') {
                while (pos < m_b.size() && !isEol(at(pos))) ++pos;
            } else {
                break;
            }
        }
    }

    // Reads one token and leaves pos just after it. The two-character brackets are tested before
    // the single ones, or a dictionary would be taken for a hex string. Once a token has started,
    // each branch moves at least one byte ahead, so loops that call this until End finish on
    // damaged input too.
    Token next() {
        skipSpace();
        Token t;
        t.start = pos;
        if (pos >= m_b.size()) return t;
        unsigned char c = at(pos);
        if (c == '(') {
            literalString(t);
        } else if (c == '<' && pos + 1 < m_b.size() && at(pos + 1) == '<') {
            pos += 2;
            t.kind = Kind::DictOpen;
        } else if (c == '>' && pos + 1 < m_b.size() && at(pos + 1) == '>') {
            pos += 2;
            t.kind = Kind::DictClose;
        } else if (c == '<') {
            hexString(t);
        } else if (c == '/') {
            name(t);
        } else if (c == '[' || c == '{') {
            ++pos;
            t.kind = Kind::Open;
        } else if (c == ']' || c == '}') {
            ++pos;
            t.kind = Kind::Close;
        } else if (c == ')' || c == '>') {
            ++pos; // a stray delimiter
            t.kind = Kind::Keyword;
        } else {
            while (pos < m_b.size() && !isSpace(at(pos)) && !isDelimiter(at(pos))) ++pos;
            // Everything that starts with an ordinary character begins as a Keyword; number then
            // turns it into Integer or Real if it reads as one.
            t.kind = Kind::Keyword;
            number(t);
        }
        t.end = pos;
        return t;
    }

    // The length is compared along with the text, so "endobj" does not match "obj".
    bool is(const Token& t, const char* keyword) const {
        return t.kind == Kind::Keyword && m_b.compare(t.start, t.end - t.start, keyword) == 0;
    }
    // Meant for Integer tokens. Parsing stops at the first byte after the digits, and a value too
    // large for the type is clamped by strtoll and does not wrap.
    long long integerOf(const Token& t) const { return std::strtoll(m_b.c_str() + t.start, nullptr, 10); }

private:
    unsigned char at(size_t i) const { return static_cast<unsigned char>(m_b[i]); }

    // Counts the bytes the string stands for, not those it takes up in the file. For (a\(b\101)
    // the count is 4: a, the escaped parenthesis, b and one octal code. Unescaped parentheses
    // nest, and the string ends when depth returns to 0 or the bytes run out.
    void literalString(Token& t) {
        t.kind = Kind::String;
        ++pos;
        int depth = 1;
        size_t length = 0;
        while (pos < m_b.size() && depth > 0) {
            unsigned char c = at(pos++);
            if (c == '\\') {
                if (pos >= m_b.size()) break;
                unsigned char e = at(pos++);
                if (e == '\r') {
                    if (pos < m_b.size() && at(pos) == '\n') ++pos;
                    continue; // a line continuation adds nothing
                }
                if (e == '\n') continue;
                if (e >= '0' && e <= '7') {
                    // An octal escape has at most three digits and the first is already consumed.
                    // In \0053 the loop takes 05 and leaves the 3 as a byte of its own.
                    for (int i = 0; i < 2 && pos < m_b.size() && at(pos) >= '0' && at(pos) <= '7'; ++i) ++pos;
                }
                ++length;
                continue;
            }
            if (c == '(') ++depth;
            // The break comes before the count, so the closing parenthesis is left out while inner
            // pairs are included.
            if (c == ')' && --depth == 0) break;
            ++length;
        }
        if (length > m_limits.longestString) say(1164, t.start, "string too long");
    }

    void hexString(Token& t) {
        t.kind = Kind::HexString;
        ++pos;
        size_t digits = 0;
        bool invalid = false;
        while (pos < m_b.size() && at(pos) != '>') {
            unsigned char c = at(pos++);
            if (hexValue(c) >= 0) ++digits;
            else if (!isSpace(c)) invalid = true;
        }
        // Steps over the closing bracket, which is absent when the string runs to the end of the
        // bytes.
        if (pos < m_b.size()) ++pos;
        if (invalid) say(1141, t.start, "invalid character in hex string");
        if (digits % 2) say(1140, t.start, "odd number of hex digits");
        // A missing last digit is taken as 0, hence the rounding up: the five digits of <901FA>
        // make 3 bytes.
        if ((digits + 1) / 2 > m_limits.longestString) say(1164, t.start, "string too long");
    }

    void name(Token& t) {
        t.kind = Kind::Name;
        ++pos;
        std::string decoded;
        while (pos < m_b.size() && !isSpace(at(pos)) && !isDelimiter(at(pos))) {
            unsigned char c = at(pos++);
            // An escape such as #42 becomes the one byte B, so the checks below see the decoded
            // name. A # without two hex digits after it is kept as an ordinary character.
            if (c == '#' && pos + 1 < m_b.size() && hexValue(at(pos)) >= 0 && hexValue(at(pos + 1)) >= 0) {
                c = static_cast<unsigned char>(hexValue(at(pos)) * 16 + hexValue(at(pos + 1)));
                pos += 2;
            }
            decoded += char(c);
        }
        // The limit counts decoded bytes without the leading slash, and it is the same for all
        // levels.
        if (decoded.size() > 127) say(1051, t.start, "name too long");
        if (m_limits.namesMustBeUtf8 && !isUtf8(decoded)) say(1142, t.start, "name not UTF-8");
    }

    static bool isUtf8(const std::string& s) {
        int32_t i = 0;
        const int32_t n = int32_t(s.size());
        while (i < n) {
            UChar32 c;
            // U8_NEXT moves i past one character and gives a negative c for an ill-formed
            // sequence. An empty name passes.
            U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
            if (c < 0) return false;
        }
        return true;
    }

    // A keyword token that is a number becomes Integer or Real; its limits are judged.
    void number(Token& t) {
        size_t p = t.start;
        if (p < pos && (at(p) == '+' || at(p) == '-')) ++p;
        size_t digits = 0, dots = 0;
        for (size_t i = p; i < pos; ++i) {
            if (isDigit(at(i))) ++digits;
            else if (at(i) == '.') ++dots;
            else return;
        }
        // Returning leaves the token a Keyword, as for a lone sign or for 1.2.3; the loop above
        // does the same for 12a.
        if (digits == 0 || dots > 1) return;
        const std::string text = m_b.substr(t.start, pos - t.start);
        if (dots == 0) {
            t.kind = Kind::Integer;
            // Leading zeros aside, more than ten digits is out of range whatever they are.
            size_t first = p;
            while (first < pos - 1 && at(first) == '0') ++first;
            const bool negative = at(t.start) == '-';
            // first is past the sign and leading zeros, so v is a magnitude. More than 12 digits
            // are replaced by a value beyond both limits and not parsed. The lower limit is one
            // larger in magnitude: -2147483648 passes and -2147483649 is reported, while
            // 2147483648 is already too large.
            long long v = pos - first > 12 ? (1LL << 40) : std::strtoll(m_b.c_str() + first, nullptr, 10);
            if (negative && v > 2147483648LL) say(1160, t.start, "integer too small");
            if (!negative && v > 2147483647LL) say(1161, t.start, "integer too large");
        } else {
            t.kind = Kind::Real;
            const double v = std::fabs(std::strtod(text.c_str(), nullptr));
            // The comparison uses the magnitude and the sign picks the code. With a limit of
            // 32767, the value 32767.0 passes and -32767.5 gives 1162. Text too large for a double
            // becomes infinity and is reported as well.
            if (v > m_limits.largestReal) say(at(t.start) == '-' ? 1162 : 1163, t.start, "real out of range");
        }
    }

    QXPDFFixdUpPDF& m_worker;
    const std::string& m_b;
    TokenLimits m_limits;
};

// One stream of the file, for the check of its /Length once every object is known.
struct StreamExtent {
    size_t keyword = 0;    // offset of "stream"
    size_t dataStart = 0;  // after the end of line that follows the keyword
    size_t dataEnd = 0;    // before the end of line that precedes "endstream"
    size_t eolBefore = 0;  // length of that end of line
    long long length = -1; // a direct /Length
    int lengthRef = 0;     // or the object number that holds it
};

// Walks a whole file once. The bytes and the map of live offsets are held by reference and must
// outlive the scanner.
class FileScanner {
public:
    FileScanner(QXPDFFixdUpPDF& worker, const std::string& bytes, const std::map<int, int64_t>& live)
        : m_worker(worker), m_b(bytes), m_lex(worker, bytes, tokenLimitsOf(worker)), m_live(live) {}

    void run() {
        // An object is recognised at its third token, so the two before it are kept: for "12 0
        // obj", prev2 is the number and prev1 the generation.
        Token prev2, prev1;
        while (true) {
            Token t = m_lex.next();
            if (t.kind == Kind::End) break;
            if (m_lex.is(t, "obj") && prev1.kind == Kind::Integer && prev2.kind == Kind::Integer) {
                // Only the objects the cross-reference data points at belong to the document.
                const int number = int(m_lex.integerOf(prev2));
                auto live = m_live.find(number);
                // The object counts as live if its number starts at the recorded offset or up to 4
                // bytes later. With offset 100, starts from 100 to 104 are judged; 99 or 105 is
                // muted, as is an older copy of an object that a later update replaced.
                m_lex.muted = live == m_live.end() || live->second > int64_t(prev2.start) ||
                              int64_t(prev2.start) - live->second > 4;
                objectHeader(prev2, prev1, t);
                object(number);
                m_lex.muted = false;
                // The numbers have been used up; clearing them keeps them from pairing with a
                // later "obj".
                prev1 = prev2 = Token();
                continue;
            }
            if (m_lex.is(t, "xref")) {
                xrefSection(t);
                prev1 = prev2 = Token();
                continue;
            }
            prev2 = prev1;
            prev1 = t;
        }
        // Has to wait for the end of the walk, when the integer objects that lengths refer to have
        // been collected.
        checkLengths();
    }

private:
    // Gives 0 past the end, so the checks can look a byte or two ahead without testing the size
    // first.
    unsigned char at(size_t i) const { return i < m_b.size() ? static_cast<unsigned char>(m_b[i]) : 0; }
    // Whether exactly one end of line starts at p (CR, LF or CR LF); its length, else 0.
    size_t eolAt(size_t p) const {
        if (at(p) == '\r') return at(p + 1) == '\n' ? 2 : 1;
        if (at(p) == '\n' && p < m_b.size()) return 1;
        return 0;
    }

    // "n g obj": a single white-space character between the parts, an end of line before the
    // number and after the keyword.
    void objectHeader(const Token& number, const Token& generation, const Token& keyword) {
        // An object at the very start of the bytes has nothing before it and is not reported.
        if (number.start > 0 && !isEol(at(number.start - 1))) m_lex.say(1143, number.start, "no end of line before the object number");
        if (generation.start - number.end != 1) m_lex.say(1144, number.start, "separator between object number and generation");
        if (keyword.start - generation.end != 1) m_lex.say(1145, number.start, "separator between generation and obj");
        if (!eolAt(keyword.end)) m_lex.say(1146, number.start, "no end of line after obj");
    }

    // The object's body up to endobj: its stream, if any, and a bare integer value.
    void object(int number) {
        Token first = m_lex.next();
        Token t = first;
        int depth = 0, tokens = 0;
        // Holds the two tokens after /Length, enough to tell the forms apart: "/Length 7 0 R"
        // gives two integers, while "/Length 42 /Filter" gives an integer and a name.
        Token length[2];
        int lengthCount = 0, capturing = -1;
        while (t.kind != Kind::End) {
            ++tokens;
            if (m_lex.is(t, "endobj")) break;
            if (m_lex.is(t, "obj")) return; // endobj missing: the next object starts here
            if (m_lex.is(t, "stream")) {
                // stream moves the lexer past "endstream", so the next token read is the one after
                // the data.
                stream(t, lengthCount, length);
                t = m_lex.next();
                continue;
            }
            if (capturing >= 0) {
                length[capturing++] = t;
                lengthCount = capturing;
                if (capturing == 2) capturing = -1;
            }
            if (t.kind == Kind::DictOpen || t.kind == Kind::Open) ++depth;
            else if (t.kind == Kind::DictClose || t.kind == Kind::Close) --depth;
            else if (t.kind == Kind::Name && depth == 1 && m_b.compare(t.start, t.end - t.start, "/Length") == 0) {
                // Capturing starts for a /Length at depth 1, the object's own dictionary, so one
                // inside a nested dictionary such as /DecodeParms is ignored. A repeated key
                // starts over, and the last one counts.
                capturing = 0;
                lengthCount = 0;
            }
            t = m_lex.next();
        }
        if (t.kind == Kind::End) return;
        // Two tokens means a value and endobj. "7 0 obj 42 endobj" records 42 under 7, where
        // checkLengths finds it for a stream with "/Length 7 0 R".
        if (tokens == 2 && first.kind == Kind::Integer) m_integers[number] = m_lex.integerOf(first);
        if (t.start > 0 && !isEol(at(t.start - 1))) m_lex.say(1147, t.start, "no end of line before endobj");
        if (t.end < m_b.size() && !eolAt(t.end)) m_lex.say(1148, t.start, "no end of line after endobj");
    }

    // Finds where the data of a stream begins and ends, records the extent for checkLengths and
    // puts the lexer behind "endstream". The data must not be tokenized: its bytes could look like
    // strings or objects.
    void stream(const Token& keyword, int lengthCount, const Token* lengthTokens) {
        StreamExtent s;
        s.keyword = keyword.start;
        size_t p = keyword.end;
        // "stream" is followed by CR LF or LF, not by CR alone.
        if (at(p) == '\r' && at(p + 1) == '\n') p += 2;
        else if (at(p) == '\n') p += 1;
        else {
            m_lex.say(1138, keyword.start, "stream keyword followed by no end of line");
            if (at(p) == '\r') ++p;
        }
        s.dataStart = p;
        if (lengthCount >= 1 && lengthTokens[0].kind == Kind::Integer) {
            // Two integers in a row mean a reference, whose value may not be known yet, so the
            // object number alone is stored. In that case s.length stays -1 and the end is found
            // by searching.
            if (lengthCount == 2 && lengthTokens[1].kind == Kind::Integer) s.lengthRef = int(m_lex.integerOf(lengthTokens[0]));
            else s.length = m_lex.integerOf(lengthTokens[0]);
        }
        // The data ends where the /Length says when "endstream" follows there, else at the first
        // "endstream" after it.
        size_t end = std::string::npos;
        // Comparing with the bytes that remain keeps a huge /Length from overflowing the sum below
        // or pointing past the end.
        if (s.length >= 0 && size_t(s.length) <= m_b.size() - p) {
            size_t q = p + size_t(s.length);
            size_t eol = eolAt(q);
            if (m_b.compare(q + eol, 9, "endstream") == 0) end = q + eol;
        }
        if (end == std::string::npos) end = m_b.find("endstream", p);
        if (end == std::string::npos) {
            // Without "endstream" the rest of the file cannot be told from data, so the scan ends
            // here.
            m_lex.pos = m_b.size();
            return;
        }
        // This is the offset of "endstream" itself, so the range from dataStart includes the end
        // of line before the keyword; eolBefore tells how much of it that is.
        s.dataEnd = end;
        // The test against p keeps the CR of a CR LF from being looked for before the data begins.
        if (end > p && at(end - 1) == '\n') s.eolBefore = (end - 1 > p && at(end - 2) == '\r') ? 2 : 1;
        else if (end > p && at(end - 1) == '\r') s.eolBefore = 1;
        // Empty data: the end of line after "stream" is the one before "endstream".
        if (s.eolBefore == 0 && end > p) m_lex.say(1138, end, "no end of line before endstream");
        // Lengths are compared after muting has ended, so streams of objects that are not live
        // have to be left out here.
        if (!m_lex.muted) m_streams.push_back(s);
        // Nine is the length of "endstream".
        m_lex.pos = end + 9;
    }

    void checkLengths() {
        for (const StreamExtent& s : m_streams) {
            long long length = s.length;
            if (s.lengthRef) {
                auto it = m_integers.find(s.lengthRef);
                // The length object was not seen as a plain integer in the file, for example
                // because it sits in an object stream, so there is nothing to compare.
                if (it == m_integers.end()) continue;
                length = it->second;
            }
            if (length < 0) continue;
            const long long data = (long long)(s.dataEnd - s.dataStart);
            // The end of line before endstream may be counted or not, and the CR of a CR LF may
            // end the data.
            const long long eol = (long long)s.eolBefore;
            // For a range of 102 bytes that ends in CR LF, the lengths 102, 101 and 100 are
            // accepted. If it ends in a single LF, a range of 101 bytes accepts 101 and 100.
            if (length != data && length != data - eol && !(eol == 2 && length == data - 1))
                m_lex.say(1097, s.keyword, "stream length differs from its data");
        }
    }

    // "xref", one end of line, then subsections "first count" (one space between) of 20-byte
    // entries, until "trailer".
    void xrefSection(const Token& keyword) {
        size_t p = keyword.end;
        size_t eol = eolAt(p);
        if (!eol || !isDigit(at(p + eol))) m_lex.say(1037, keyword.start, "xref keyword not followed by one end of line");
        m_lex.pos = keyword.end;
        while (true) {
            m_lex.skipSpace();
            p = m_lex.pos;
            // pos stays at the byte that is not a digit, so run reads it as an ordinary token.
            if (!isDigit(at(p))) return; // "trailer" or damage: the lexer goes on from here
            size_t q = p;
            while (isDigit(at(q))) ++q;
            size_t gap = q;
            while (at(q) == ' ' || at(q) == '\t') ++q;
            if (!isDigit(at(q))) return;
            const size_t spaces = q - gap;
            size_t countStart = q;
            while (isDigit(at(q))) ++q;
            const long long count = std::strtoll(m_b.c_str() + countStart, nullptr, 10);
            if (spaces != 1 || at(gap) != ' ') m_lex.say(1037, p, "xref subsection header separator");
            // Entries start after the header's end of line (trailing spaces tolerated).
            while (at(q) == ' ') ++q;
            size_t e = eolAt(q);
            if (!e) {
                m_lex.say(1037, p, "xref subsection header not ended by an end of line");
                m_lex.pos = q;
                return;
            }
            q += e;
            // Bounds the count by the entries that could still fit, plus one for a last entry cut
            // short: 100 remaining bytes allow up to 6. This also keeps the multiplication below
            // from overflowing. For a larger count the lexer resumes right after the header.
            if (count < 0 || (unsigned long long)count > (m_b.size() - q) / 20 + 1) {
                m_lex.pos = q;
                return;
            }
            // The entries are jumped over unread: 3 entries move q by 60 bytes. A truncated table
            // is clamped to the end of the bytes.
            q += size_t(count) * 20;
            if (q > m_b.size()) q = m_b.size();
            m_lex.pos = q;
        }
    }

    QXPDFFixdUpPDF& m_worker;
    const std::string& m_b;
    Lexer m_lex;
    const std::map<int, int64_t>& m_live;
    std::map<int, long long> m_integers;
    std::vector<StreamExtent> m_streams;
};

} // namespace

// The values are the largest real, the longest string in bytes, and whether names must be UTF-8.
// Level 1 has the smaller range for reals but allows longer strings and leaves the encoding of
// names open.
TokenLimits tokenLimitsOf(const QXPDFFixdUpPDF& worker) {
    if (worker.isLevel1()) return {32767.0, 65535, false};
    return {3.403e38, 32767, true};
}

// objectOffsets maps an object number to the offset of its live copy. Objects missing from it are
// walked but not reported.
void scanFileSyntax(QXPDFFixdUpPDF& worker, const std::string& bytes, const std::map<int, int64_t>& objectOffsets) {
    FileScanner(worker, bytes, objectOffsets).run();
}

void scanTokenLimits(QXPDFFixdUpPDF& worker, const std::string& data) {
    Lexer lex(worker, data, tokenLimitsOf(worker));
    // Reading the tokens is the whole check, since Lexer reports as it goes; the loop body exists
    // just to step over inline images.
    for (Token t = lex.next(); t.kind != Kind::End; t = lex.next()) {
        if (!lex.is(t, "ID")) continue;
        // Inline image data runs to "EI" between white space.
        size_t p = t.end + 1;
        while (p < data.size()) {
            // p starts one byte after "ID", past the single white-space byte there, so data[p - 1]
            // is always in range. In "ID xEIy EI Q" the first EI has no white space before it and
            // is passed over; the second ends the image.
            p = data.find("EI", p);
            // An inline image without an end leaves nothing more that can be read as tokens.
            if (p == std::string::npos) return;
            if (isSpace(static_cast<unsigned char>(data[p - 1])) &&
                (p + 2 >= data.size() || isSpace(static_cast<unsigned char>(data[p + 2])) ||
                 isDelimiter(static_cast<unsigned char>(data[p + 2]))))
                break;
            p += 2;
        }
        lex.pos = p + 2;
    }
}

namespace {

// CIDs of a CMap's cidrange and cidchar sections above 65535.
void scanCMapCIDs(QXPDFFixdUpPDF& worker, const std::string& data) {
    // Using Lexer here also applies the general token limits to the CMap.
    Lexer lex(worker, data, tokenLimitsOf(worker));
    int section = 0; // 3 in a cidrange (low high cid), 2 in a cidchar (code cid)
    int position = 0;
    for (Token t = lex.next(); t.kind != Kind::End; t = lex.next()) {
        if (lex.is(t, "begincidrange")) section = 3, position = 0;
        else if (lex.is(t, "begincidchar")) section = 2, position = 0;
        else if (lex.is(t, "endcidrange") || lex.is(t, "endcidchar")) section = 0;
        else if (section) {
            // position counts tokens within one entry, and the last one is the CID. In a cidrange
            // entry "<0000> <00FF> 70000" the third token is 70000, which exceeds 65535 and is
            // reported.
            if (++position == section) {
                position = 0;
                if (t.kind == Kind::Integer && lex.integerOf(t) > 65535) report(worker, 1165, t.start, "CID too large");
            }
        }
    }
}

std::string decoded(QPDFObjectHandle stream) {
    try {
        // This level undoes general-purpose filters such as Flate but not image compression. A
        // stream that cannot be decoded throws and ends up as an empty string, so nothing is
        // scanned for it.
        std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
        return data ? std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) : std::string();
    } catch (std::exception&) {
        return {};
    }
}

} // namespace

void scanStreamLimits(QXPDFFixdUpPDF& worker) {
    QPDF* qpdf = worker.document ? QXPDFNS::qpdfOf(*worker.document) : nullptr;
    if (!qpdf) return;
    // Page content streams carry no /Type or /Subtype that marks them, so they are collected from
    // the pages first and recognised by object number in the pass over all objects. /Contents may
    // be one stream or an array of them.
    std::set<QPDFObjGen> contents;
    try {
        for (QPDFObjectHandle page : qpdf->getAllPages()) {
            QPDFObjectHandle c = page.getKey("/Contents");
            if (c.isStream()) contents.insert(c.getObjGen());
            for (int i = 0; c.isArray() && i < c.getArrayNItems(); ++i)
                if (c.getArrayItem(i).isStream()) contents.insert(c.getArrayItem(i).getObjGen());
        }
        for (QPDFObjectHandle o : qpdf->getAllObjects()) {
            if (!o.isStream()) continue;
            QPDFObjectHandle dict = o.getDict();
            // Form XObjects and tiling patterns hold content operators just as pages do. Object
            // streams are added below because the objects inside them are not visible as tokens in
            // the raw file.
            const bool content = contents.count(o.getObjGen()) || dict.getKey("/Subtype").isNameAndEquals("/Form") ||
                                 dict.getKey("/PatternType").isInteger();
            if (content || dict.getKey("/Type").isNameAndEquals("/ObjStm")) scanTokenLimits(worker, decoded(o));
            else if (dict.getKey("/Type").isNameAndEquals("/CMap")) scanCMapCIDs(worker, decoded(o));
        }
    } catch (std::exception&) {
    }
}

} // namespace QXPDFFixUpNS
