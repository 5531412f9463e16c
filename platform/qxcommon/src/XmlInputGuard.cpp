/*
 * Feeds the raw bytes of a document through a small XML tokenizer that keeps only what is needed
 * to price its start tags. scan() settles the code unit size from the first four bytes, then hands
 * each unit to step(), a state machine that skips comments, quoted values and declarations and
 * counts attributes. At the end of a start tag closeTag() adds its cost to a running total and
 * compares that with the bytes read so far. All state lives in members, so one object serves one
 * document.
 */
#include "XmlInputGuard.h"

namespace QXCommonNS::detail {

bool XmlInputGuard::scan(const char* data, std::size_t size, std::string& why, int& line) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // Units outside ASCII all become 0x80, since the state machine compares with ASCII characters
    // only. The loops stop at a refusal, which leaves m_line at the line where it happened.
    const auto units = [this](const unsigned char* bytes, std::size_t n) {
        if (m_unitSize == 1) {
            for (std::size_t k = 0; k < n && !m_refused; ++k) step(bytes[k] < 0x80 ? char(bytes[k]) : '\x80');
            return;
        }
        for (std::size_t k = 0; k < n && !m_refused; ++k) {
            if (m_pendingByte < 0) {
                m_pendingByte = bytes[k];
                continue;
            }
            // The bytes 3C 00 in little-endian order and 00 3C in big-endian order both give 0x3C,
            // '<'.
            const unsigned first = unsigned(m_pendingByte), second = bytes[k];
            m_pendingByte = -1;
            const unsigned unit = m_bigEndian ? (first << 8 | second) : (second << 8 | first);
            step(unit < 0x80 ? char(unit) : '\x80');
        }
    };
    if (m_unitSize == 0) {
        while (m_headSize < 4 && i < size) m_head[m_headSize++] = p[i++];
        // The bytes held in m_head are kept for the next call, so a first chunk of one byte loses
        // nothing.
        if (m_headSize < 4) return true; // too little to tell, and to hurt
        const unsigned char* h = m_head;
        m_unitSize = 1;
        // UTF-16 is known by its byte order mark or, without one, by "<?" in 16-bit units. FF FE
        // 00 00 is not taken for UTF-16.
        if ((h[0] == 0xFF && h[1] == 0xFE && (h[2] | h[3]) != 0) || (h[0] == '<' && h[1] == 0 && h[2] == '?' && h[3] == 0)) {
            m_unitSize = 2;
        } else if ((h[0] == 0xFE && h[1] == 0xFF) || (h[0] == 0 && h[1] == '<' && h[2] == 0 && h[3] == '?')) {
            m_unitSize = 2;
            m_bigEndian = true;
        } else if (h[0] == 0 || h[1] == 0 || h[0] == 0x4C) {
            m_off = true; // UCS-4, EBCDIC: not read here
        }
        // The four bytes used for detection are document text too and must pass through step()
        // before the rest of the chunk.
        if (!m_off) units(m_head, m_headSize);
    }
    if (!m_off && !m_refused) units(p + i, size - i);
    if (m_refused) {
        why = m_why;
        line = m_line;
    }
    return !m_refused;
}

bool XmlInputGuard::closeTag(bool empty, std::string& why) {
    // The tag's own declarations count before the work is summed, as its prefixes may refer to
    // them. With 3 attributes, one a declaration, and 2 declarations already in scope, the work is
    // 9 + 4 * 3 = 21.
    m_inScope += m_declarations;
    m_work += std::uint64_t(m_attributes) * m_attributes + (std::uint64_t(m_attributes) + 1) * m_inScope;
    // An empty element has no end tag to pop a scope, so its declarations go at once. Other tags
    // push even a zero, which keeps the stack in step with the end tags.
    if (empty) m_inScope -= m_declarations;
    else m_scopes.push_back(m_declarations);
    if (m_work > kWorkAllowance + kWorkPerByte * m_bytes) {
        why = "the document holds too many attributes for its size to be read";
        return false;
    }
    return true;
}

void XmlInputGuard::step(char c) {
    m_bytes += std::uint64_t(m_unitSize);
    if (c == '\n') ++m_line;
    const char before = m_last[0], last = m_last[1];
    m_last[0] = last;
    m_last[1] = c;
    const auto enter = [this](State s) {
        m_state = s;
        m_last[0] = m_last[1] = 0; // the opening's characters do not close it
    };
    // Markup inside a DOCTYPE's internal subset returns to the subset, not to text.
    const State back = m_inSubset ? State::Subset : State::Text;
    switch (m_state) {
    case State::Text:
        if (c == '<') m_state = State::Open;
        break;
    case State::Open:
        if (c == '!') m_state = State::Bang;
        else if (c == '?') enter(State::Instruction);
        else if (c == '/') m_state = State::EndTag;
        else {
            m_state = State::StartTag;
            m_attributes = 0;
            m_declarations = 0;
            m_token.clear();
        }
        break;
    case State::Bang:
        if (c == '-') m_state = State::BangDash;
        else if (c == '[') enter(State::CData);
        else m_state = State::Declaration;
        break;
    case State::BangDash:
        if (c == '-') enter(State::Comment);
        else m_state = State::Declaration;
        break;
    case State::Comment:
        if (c == '>' && before == '-' && last == '-') m_state = back;
        break;
    case State::CData:
        if (c == '>' && before == ']' && last == ']') m_state = back;
        break;
    case State::Instruction:
        if (c == '>' && last == '?') m_state = back;
        break;
    case State::EndTag:
        if (c == '>') {
            // An end tag without an open element finds the stack empty and changes nothing.
            if (!m_scopes.empty()) {
                m_inScope -= m_scopes.back();
                m_scopes.pop_back();
            }
            m_state = back;
        }
        break;
    case State::StartTag:
        if (c == '=') {
            // The token holds at most five characters, enough to recognise both "xmlns" and
            // "xmlns:p".
            if (m_token.rfind("xmlns", 0) == 0) ++m_declarations;
            if (++m_attributes > kMaxAttributes) {
                m_refused = true;
                m_why = "an element has more than " + std::to_string(kMaxAttributes) + " attributes";
            }
        } else if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::Quoted;
        } else if (c == '>') {
            m_refused = !closeTag(last == '/', m_why);
            m_state = back;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            m_token.clear();
        } else if (m_token.size() < 5) {
            m_token += c;
        }
        break;
    // A '>' or '=' inside a value neither ends the tag nor counts as an attribute.
    case State::Quoted:
        if (c == m_quote) {
            m_state = State::StartTag;
            m_token.clear();
        }
        break;
    case State::Declaration:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::DeclarationQuoted;
        } else if (c == '[' && !m_inSubset) {
            m_inSubset = true;
            m_state = State::Subset;
        } else if (c == '>') {
            m_state = back;
        }
        break;
    case State::DeclarationQuoted:
        if (c == m_quote) m_state = State::Declaration;
        break;
    case State::Subset:
        if (c == '<') m_state = State::Open;
        else if (c == ']') {
            // The DOCTYPE goes on after ']' until its '>'. With the flag cleared here, that '>'
            // leads back to text.
            m_inSubset = false;
            m_state = State::Declaration;
        }
        break;
    }
}

} // namespace QXCommonNS::detail
