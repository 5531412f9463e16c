// A content-stream operator with its operands, and the operand values.
//
// Operator numbers: every operator of a content gets a running number, the first operator
// being 1. A page's content is all its /Contents streams read as one, so the numbers run on
// across streams; a form XObject's operators are numbered within the form's own stream, from 1;
// a content made from appended text (QXPDFContent::makeBufferFromAppendedContent) starts at 1.
// Every operator counts whatever mask the reader passes, including operators this layer does not
// know; an inline image counts as three (BI, ID, EI). Malformed tokens and operands left without
// an operator do not count. So two readers of the same content, e.g. the page walker and the
// content-editing library, find the same operator under the same number.
#pragma once

#include "qxpdf_export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

// One operand: a number, boolean, name, string, array, dictionary or null.
class QXPDF_EXPORT QXPDFOperand {
public:
    enum Type : uint8_t {
        Null = 0,
        Bool,
        Integer,
        Real,
        Name,
        String,
        Array,
        Dictionary
    };

    QXPDFOperand() = default;
    static QXPDFOperand makeNumber(double value); // Integer when integral, else Real
    static QXPDFOperand makeInteger(long long value);
    static QXPDFOperand makeReal(double value);
    static QXPDFOperand makeBool(bool value);
    static QXPDFOperand makeName(const QXPDFName& name);
    static QXPDFOperand makeName(std::string_view bytes);
    static QXPDFOperand makeString(std::string_view bytes, bool hex = false);
    static QXPDFOperand makeArray(std::vector<QXPDFOperand> items = {});
    // Items alternate key (a Name) and value.
    static QXPDFOperand makeDictionary(std::vector<QXPDFOperand> keyValues = {});

    Type getType() const { return m_type; }
    bool isNumber() const { return m_type == Integer || m_type == Real; }
    bool isName() const { return m_type == Name; }
    bool isString() const { return m_type == String; }
    bool isArray() const { return m_type == Array; }
    bool isDictionary() const { return m_type == Dictionary; }

    double getNumber(double fallback = 0.0) const { return isNumber() ? m_number : fallback; }
    float getFloat(float fallback = 0.0f) const { return isNumber() ? static_cast<float>(m_number) : fallback; }
    int getInt(int fallback = 0) const; // numbers rounded and clamped to int
    bool getBool() const { return m_type == Bool && m_number != 0.0; }
    // Name bytes or string bytes.
    const std::string& getBytes() const { return m_bytes; }
    QXPDFName getName() const { return m_type == Name ? QXPDFName(m_bytes) : QXPDFName(); }
    bool isHexString() const { return m_hex; }
    const std::vector<QXPDFOperand>& getItems() const { return m_items; }
    std::vector<QXPDFOperand>& items() { return m_items; }
    // Dictionary lookup by key; null when absent or not a dictionary.
    const QXPDFOperand* find(std::string_view key) const;

    // Appends the operand in content-stream syntax.
    void serialize(std::string& out) const;
    // The operand as a direct PDF object.
    QXCommonNS::QXPtr<QXPDFObject> toObject() const;
    static QXPDFOperand fromObject(const QXPDFObject& object, int depth = 0);

private:
    Type m_type = Null;
    bool m_hex = false;
    double m_number = 0.0;
    std::string m_bytes;
    std::vector<QXPDFOperand> m_items;
};

class QXPDF_EXPORT QXPDFOperator : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFOperator, QXCommonNS::QXRCObject, 0x51D01000)
public:
    // An operator of a known keyword with its operands.
    QXPDFOperator(QXPDFNameEnum op, std::vector<QXPDFOperand> operands = {});
    // An operator of any keyword (unknown keywords have category OC_Unknown).
    QXPDFOperator(std::string_view keyword, std::vector<QXPDFOperand> operands);
    ~QXPDFOperator() override;

    // Makes the typed operator object for a keyword (QXPDFOperatorTextFont for Tf ...).
    static QXCommonNS::QXPtr<QXPDFOperator> create(std::string_view keyword, std::vector<QXPDFOperand> operands);
    // The category bit of an operator keyword; Do is OC_Unknown here (its subtype decides).
    static uint32_t categoryOf(QXPDFNameEnum op);

    const QXPDFName& getOperator() const { return m_name; }
    QXPDFNameEnum getOperatorEnum() const { return m_name.getEnum(); }
    uint32_t getOperatorCategory() const { return m_category; }
    bool isCategory(uint32_t mask) const { return (m_category & mask) != 0; }
    // The running number (see the top of this file); 0 for operators made by callers.
    int getOperatorNo() const { return m_operatorNo; }

    size_t getOperandCount() const { return m_operands.size(); }
    const QXPDFOperand& getOperand(size_t i) const;
    const std::vector<QXPDFOperand>& getOperands() const { return m_operands; }
    float getFloat(size_t i, float fallback = 0.0f) const;
    int getInt(size_t i, int fallback = 0) const;
    QXPDFName getNameOperand(size_t i) const;

    virtual QXCommonNS::QXPtr<QXPDFOperator> clone() const;
    // The operator in content-stream syntax ("1 0 0 1 10 20 cm"), without a line end.
    std::string serialize() const;
    virtual void serialize(std::string& out) const;

    // Set by the content that reads the operator.
    void setOperatorNo(int n) { m_operatorNo = n; }
    void setCategory(uint32_t c) { m_category = c; }

protected:
    std::vector<QXPDFOperand>& operands() { return m_operands; }

private:
    QXPDFName m_name;
    uint32_t m_category = OC_Unknown;
    int m_operatorNo = 0;
    std::vector<QXPDFOperand> m_operands;
};

using QXPDFOperatorPtr = QXCommonNS::QXPtr<QXPDFOperator>;

} // namespace QXPDFNS
