// A look at the raw XML text before libxml2 parses it: libxml2 checks the attributes of a
// start tag against each other, so a tag of hundreds of thousands of attributes (or many tags
// of a thousand) costs minutes while the file stays small. The guard counts the attributes
// of every start tag as the bytes go by and refuses a tag with more than kMaxAttributes, and
// a document whose attribute work outgrows its size: each tag's count squared (the attributes
// checked against each other) and its count times the namespace declarations in scope (each
// prefix looked up among them), summed over the tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QXCommonNS::detail {

class XmlInputGuard {
public:
    static constexpr std::size_t kMaxAttributes = 1000;
    // Attribute work allowed: a fixed allowance and so much for every byte read.
    static constexpr std::uint64_t kWorkAllowance = std::uint64_t(64) << 20;
    static constexpr std::uint64_t kWorkPerByte = 16;

    // Looks at the next size bytes of the document; false (why and line set) when it is
    // refused. Bytes of one document are passed in order, split anywhere.
    bool scan(const char* data, std::size_t size, std::string& why, int& line);

private:
    enum class State {
        Text,
        Open,
        Bang,
        BangDash,
        Comment,
        CData,
        Instruction,
        EndTag,
        StartTag,
        Quoted,
        Declaration,
        DeclarationQuoted,
        Subset
    };
    void step(char c);
    bool closeTag(bool empty, std::string& why);

    // Code units are read as bytes, or as 16-bit units of UTF-16 (told by the first bytes).
    int m_unitSize = 0; // 0 until the first bytes are seen
    bool m_bigEndian = false;
    bool m_off = false; // an encoding the guard does not read (libxml2 refuses most of them)
    unsigned char m_head[4] = {};
    std::size_t m_headSize = 0;
    int m_pendingByte = -1; // the first byte of a 16-bit unit split between chunks

    State m_state = State::Text;
    bool m_inSubset = false; // inside a DOCTYPE's internal subset
    char m_quote = 0;
    char m_last[2] = {}; // the two characters before this one, for "-->", "]]>", "?>"
    std::size_t m_attributes = 0;
    std::size_t m_declarations = 0;    // of the tag being read
    std::string m_token;               // the first characters of its current attribute name
    std::vector<std::size_t> m_scopes; // declarations of each open element
    std::uint64_t m_inScope = 0;
    std::uint64_t m_work = 0;
    std::uint64_t m_bytes = 0;
    int m_line = 1;
    bool m_refused = false;
    std::string m_why;
};

} // namespace QXCommonNS::detail
