// A node of the XML tree. Parents hold their children; everything else links back without
// holding, so a detached subtree lives exactly as long as some QXPtr refers to its top node.
#pragma once

#include "qxcommon_export.h"

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"

namespace QXCommonNS {

class QXElement;

class QXCOMMON_EXPORT QXNode : public QXRCObject {
    QX_DECLARE_TYPE(QXNode, QXRCObject, 0x4E0D3A11)
public:
    enum NodeType : int {
        ELEMENT_NODE = 1,
        ATTRIBUTE_NODE = 2,
        TEXT_NODE = 3,
        PROCESSING_INSTRUCTION_NODE = 7,
        COMMENT_NODE = 8,
        DOCUMENT_NODE = 9,
    };

    virtual int getNodeType() const = 0;
    // Elements and attributes: the qualified name; text "#text", comments "#comment",
    // documents "#document", processing instructions their target.
    virtual QXName getNodeName() const = 0;
    // Text, comments, processing-instruction data and attribute values; empty otherwise.
    virtual icu::UnicodeString getNodeValue() const { return {}; }
    // Namespace parts of elements and attributes; empty for other nodes.
    virtual QXName getLocalName() const { return {}; }
    virtual QXName getNamespaceURI() const { return {}; }
    virtual QXName getPrefix() const { return {}; }

    QXPtr<QXNode> getParentNode() const { return QXPtr<QXNode>(m_parent); }
    QXPtr<QXNode> getFirstChild() const { return m_firstChild; }
    QXPtr<QXNode> getLastChild() const { return QXPtr<QXNode>(m_lastChild); }
    QXPtr<QXNode> getNextSibling() const { return m_nextSibling; }
    QXPtr<QXNode> getPreviousSibling() const { return QXPtr<QXNode>(m_prevSibling); }
    bool hasChildNodes() const { return m_firstChild != nullptr; }
    // The same links without taking a reference: valid while the tree holds the nodes.
    QXNode* parentPtr() const noexcept { return m_parent; }
    QXNode* firstChildPtr() const noexcept { return m_firstChild.get(); }
    QXNode* lastChildPtr() const noexcept { return m_lastChild; }
    QXNode* nextSiblingPtr() const noexcept { return m_nextSibling.get(); }
    QXNode* previousSiblingPtr() const noexcept { return m_prevSibling; }
    // The first child that is an element, and the next sibling that is one.
    QXPtr<QXElement> getFirstChildElement() const;
    QXPtr<QXElement> getNextSiblingElement() const;

    // Moves child (with its subtree) to the end of this node's children, taking it from its
    // old parent. Returns child, or null when the tree would become invalid: a node into its
    // own subtree, a document or attribute as a child, children under a leaf node.
    QXPtr<QXNode> appendChild(const QXPtr<QXNode>& child);
    // As appendChild, placing child before ref; a null ref appends.
    QXPtr<QXNode> insertBefore(const QXPtr<QXNode>& child, const QXPtr<QXNode>& ref);
    // Unlinks child with its subtree; returns it, or null when it is not a child of this node.
    QXPtr<QXNode> removeChild(const QXPtr<QXNode>& child);
    // Removes every child.
    void removeAllChildren();

    // The text of every text node below this one, in document order (a text node: its own).
    icu::UnicodeString getInnerText() const;

protected:
    // Nodes live on the heap, held by QXPtr: no node is made on the stack or deleted directly.
    QXNode() = default;
    ~QXNode() override;
    // Leaf nodes (text, comments, attributes) take no children.
    virtual bool acceptsChild(const QXNode& child) const;

private:
    friend class QXTreeIterator;
    void unlink();

    QXNode* m_parent = nullptr;
    QXPtr<QXNode> m_firstChild;
    QXNode* m_lastChild = nullptr;
    QXPtr<QXNode> m_nextSibling;
    QXNode* m_prevSibling = nullptr;
};

} // namespace QXCommonNS
