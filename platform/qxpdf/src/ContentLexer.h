// Tokenises content streams into operators with their operands. Every input is accepted:
// malformed tokens are skipped (and noted), nesting and operand counts are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxpdf/QXPDFOperator.h"

namespace QXPDFNS {

class ContentLexer {
public:
    static constexpr int kMaxNesting = 32;        // arrays and dictionaries in operands
    static constexpr size_t kMaxOperands = 8192;  // operands kept per operator (default)
    static constexpr size_t kMaxItems = 1u << 20; // items of one array or dictionary

    void reset(std::string_view data);
    // CMaps keep many operands before their end keywords.
    void setMaxOperands(size_t n) { m_maxOperands = n; }
    // The operands and keyword of the next operator; false at the end of the data (operands
    // left without an operator are dropped). The keyword stays valid until the next reset.
    bool nextOperator(std::vector<QXPDFOperand>& operands, std::string_view& keyword);
    // After BI: the inline image's keys and values up to ID (alternating); false when the data
    // ends first.
    bool readInlineDictionary(std::vector<QXPDFOperand>& keyValues);
    // After ID: the image data up to EI (EI consumed). With expectedLength > 0 the data is
    // taken at that length when EI follows it; otherwise the first EI with white space before
    // it and white space or the end after it, followed by tokens that read as content, ends it.
    void readInlineData(size_t expectedLength, std::string& out);
    // Tells operator keywords from other words when checking what follows a candidate EI;
    // without it any short word of letters counts.
    using OperatorTest = bool (*)(std::string_view keyword);
    void setOperatorTest(OperatorTest test) { m_isOperator = test; }

    bool damaged() const { return m_damaged; }
    size_t position() const { return m_pos; }

private:
    enum class Tok {
        End,
        Number,
        Name,
        String,
        ArrayOpen,
        ArrayClose,
        DictOpen,
        DictClose,
        Keyword,
        Bad
    };

    Tok next();
    bool readValue(Tok first, QXPDFOperand& out, int depth);
    void skipSpaceAndComments();
    void readLiteralString();
    void readHexString();
    void readName();
    bool eiAt(size_t pos, bool strict) const;
    bool plausibleAfter(size_t pos) const;
    bool isOperator(std::string_view keyword) const;

    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_damaged = false;
    size_t m_maxOperands = kMaxOperands;
    OperatorTest m_isOperator = nullptr;

    // Value of the last token.
    double m_number = 0.0;
    bool m_isInteger = false;
    bool m_hex = false;
    std::string m_text;         // decoded name or string bytes
    std::string_view m_keyword; // keyword text in the data
};

} // namespace QXPDFNS
