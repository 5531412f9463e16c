// The reading engine behind QXPDFContent: tokenises the content, keeps the graphics and text
// state, the current path, and hands out typed operators filtered by category.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "ContentLexer.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFGraphicState.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

class QXPDFContentReader {
public:
    static constexpr int kMaxSaveDepth = 1024;     // q levels kept; deeper ones are counted only
    static constexpr int kMaxOperators = 20000000; // operators read per content

    // The work allowed for one page: its content and every form read from it share it, so forms
    // that invoke each other many times over cannot make a walk endless.
    struct Budget {
        static constexpr long long kFormEntryCost = 2000; // operators charged for entering a form
        long long operators = 100000000;
        long long bytes = 1LL << 30; // decoded form data
    };

    struct Setup {
        std::shared_ptr<QXPDFDocData> doc;
        std::string bytes;
        QPDFObjectHandle resources = QPDFObjectHandle::newNull();
        QXCommonNS::QXPtr<QXPDFGraphicState> initialState; // null: the default state
        QXCommonNS::QXPtr<QXPDFPage> page;
        QXCommonNS::QXPtr<QXPDFForm> form;
        QXPDFContent* parent = nullptr;    // not owned: the caller keeps the invoking content
        std::vector<QPDFObjGen> formChain; // the forms being read, outermost first
        std::shared_ptr<Budget> budget;    // null: a budget of its own
        bool damaged = false;
    };

    QXPDFContentReader();
    void setup(Setup setup);

    QXCommonNS::QXPtr<QXPDFOperator> next(uint32_t mask);

    const QXCommonNS::QXPtr<QXPDFGraphicState>& graphicState() const { return m_gs; }
    const QXPDFTextState& textState() const;
    const std::vector<QXPDFPathSegment>& path() const { return m_path; }
    int operatorNo() const { return m_opNo; }
    bool damaged() const { return m_damaged || m_lexer.damaged(); }
    bool atEnd() const { return m_atEnd; }

    const std::shared_ptr<QXPDFDocData>& doc() const { return m_setup.doc; }
    const QXCommonNS::QXPtr<QXPDFPage>& page() const { return m_setup.page; }
    const QXCommonNS::QXPtr<QXPDFForm>& form() const { return m_setup.form; }
    QXPDFContent* parent() const { return m_setup.parent; }
    const std::vector<QPDFObjGen>& formChain() const { return m_setup.formChain; }
    const std::shared_ptr<Budget>& budget() const { return m_setup.budget; }
    QPDFObjectHandle resources() const { return m_setup.resources; }
    QXCommonNS::QXPtr<QXPDFFont> lookupFont(const std::string& name);

private:
    QXPDFGraphicState& gsw(); // the state, copied first when shared
    void applyDeferred();
    void apply(QXPDFNameEnum op, uint32_t& category);
    void applyExtGState(const std::string& name);
    void setColorSpace(bool stroking, const std::string& name);
    void setColor(bool stroking, QXPDFNameEnum op);
    void moveText(float tx, float ty);
    void showText(const std::string& bytes);
    void showTextArray(const QXPDFOperand& array);
    QXCommonNS::QXPtr<QXPDFColorSpace> colorSpace(const std::string& name);
    uint32_t xobjectCategory(const std::string& name, QPDFObjectHandle& xobject);
    QXCommonNS::QXPtr<QXPDFOperator> makeOperator(QXPDFNameEnum op, std::string_view keyword, uint32_t category);
    // The operands, moved into a vector of their own size: m_ops keeps its room for the next
    // operator (handing m_ops itself over made every operator grow a vector anew, a few
    // allocations and up to twice the room each).
    std::vector<QXPDFOperand> takeOperands();
    void readInlineImage();
    bool lastNumbers(size_t count, size_t& first) const;

    Setup m_setup;
    ContentLexer m_lexer;
    std::vector<QXPDFOperand> m_ops;
    std::string_view m_keyword;
    int m_opNo = 0;
    bool m_atEnd = false;
    bool m_damaged = false;

    QXCommonNS::QXPtr<QXPDFGraphicState> m_gs;
    std::vector<QXCommonNS::QXPtr<QXPDFGraphicState>> m_stack;
    int m_stackOverflow = 0;
    QXCommonNS::QXTransMatrix m_tm, m_tlm;
    mutable QXPDFTextState m_textSnapshot;

    std::vector<QXPDFPathSegment> m_path;
    bool m_clearPath = false;
    bool m_pendingAdvance = false;
    float m_advance = 0.0f; // along the writing direction, text space
    bool m_advanceVertical = false;

    // Inline image: ID and EI follow BI as operators of their own.
    int m_inlineStage = 0; // 0 none, 1 ID next, 2 EI next
    std::vector<QXPDFOperand> m_inlineDict;
    std::string m_inlineData;

    std::vector<QXPDFCharCode> m_codes; // scratch
    std::map<std::string, QXCommonNS::QXPtr<QXPDFFont>, std::less<>> m_fonts;
    std::map<std::string, QXCommonNS::QXPtr<QXPDFColorSpace>, std::less<>> m_spaces;
    std::map<std::string, std::pair<QPDFObjectHandle, uint32_t>, std::less<>> m_xobjects;
};

} // namespace QXPDFNS
