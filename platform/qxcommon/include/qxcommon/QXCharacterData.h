// The leaf nodes that carry text: text, comments and processing instructions.
#pragma once

#include "qxcommon_export.h"

#include "qxcommon/QXNode.h"

namespace QXCommonNS {

// Holds the text for the three kinds below, which add their node type and name. The constructor is
// protected, so a node is made as one of those kinds and not as this class.
class QXCOMMON_EXPORT QXCharacterData : public QXNode {
    QX_DECLARE_TYPE(QXCharacterData, QXNode, 0x4E0D3A18)
public:
    icu::UnicodeString getNodeValue() const override { return m_data; }
    // Refers to the node's own string: it shows later setData calls and must not outlive the node.
    // getNodeValue returns a separate object instead.
    const icu::UnicodeString& getData() const { return m_data; }
    void setData(const icu::UnicodeString& data) { m_data = data; }

protected:
    explicit QXCharacterData(const icu::UnicodeString& data) : m_data(data) {}
    // Protected, so outside code cannot put a node on the stack or delete it through this type.
    ~QXCharacterData() override = default;
    // Refuses every node, which keeps all the derived kinds leaves.
    bool acceptsChild(const QXNode&) const override { return false; }

private:
    icu::UnicodeString m_data;
};

class QXCOMMON_EXPORT QXText : public QXCharacterData {
    QX_DECLARE_TYPE(QXText, QXCharacterData, 0x4E0D3A14)
public:
    explicit QXText(const icu::UnicodeString& data) : QXCharacterData(data) {}
    int getNodeType() const override { return TEXT_NODE; }
    QXName getNodeName() const override;

protected:
    ~QXText() override = default;
};

class QXCOMMON_EXPORT QXComment : public QXCharacterData {
    QX_DECLARE_TYPE(QXComment, QXCharacterData, 0x4E0D3A15)
public:
    explicit QXComment(const icu::UnicodeString& data) : QXCharacterData(data) {}
    int getNodeType() const override { return COMMENT_NODE; }
    QXName getNodeName() const override;

protected:
    ~QXComment() override = default;
};

// The target doubles as the node name and is fixed at construction, while the data can still be
// changed through setData.
class QXCOMMON_EXPORT QXProcessingInstruction : public QXCharacterData {
    QX_DECLARE_TYPE(QXProcessingInstruction, QXCharacterData, 0x4E0D3A16)
public:
    QXProcessingInstruction(const QXName& target, const icu::UnicodeString& data)
        : QXCharacterData(data), m_target(target) {}
    int getNodeType() const override { return PROCESSING_INSTRUCTION_NODE; }
    QXName getNodeName() const override { return m_target; }
    QXName getTarget() const { return m_target; }

protected:
    ~QXProcessingInstruction() override = default;

private:
    QXName m_target;
};

} // namespace QXCommonNS
