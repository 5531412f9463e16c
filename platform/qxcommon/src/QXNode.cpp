/*
 * Keeps the tree of nodes: linking, unlinking, searching for elements and collecting text.
 * Ownership runs forward, from a parent to its first child and from each child to its next
 * sibling, while the parent, previous and last-child links are plain pointers that must be reset
 * by hand. Insertion and removal both go through unlink, so a node has at most one place in a
 * tree.
 */
#include "qxcommon/QXNode.h"

#include "qxcommon/QXCharacterData.h"
#include "qxcommon/QXElement.h"

namespace QXCommonNS {

QXNode::~QXNode() {
    // Children are let go one by one, so a long sibling chain never unwinds recursively.
    QXPtr<QXNode> child = std::move(m_firstChild);
    m_lastChild = nullptr;
    while (child) {
        // The link is emptied before the child is released; otherwise the child's destructor would
        // release its sibling in turn, and so on down the chain.
        QXPtr<QXNode> next = std::move(child->m_nextSibling);
        child->m_parent = nullptr;
        child->m_prevSibling = nullptr;
        child = std::move(next);
    }
}

bool QXNode::acceptsChild(const QXNode& child) const {
    int type = child.getNodeType();
    return type != DOCUMENT_NODE && type != ATTRIBUTE_NODE;
}

QXPtr<QXElement> QXNode::getFirstChildElement() const {
    for (QXNode* n = m_firstChild.get(); n; n = n->m_nextSibling.get())
        if (n->getNodeType() == ELEMENT_NODE) return QXPtr<QXElement>(static_cast<QXElement*>(n));
    return nullptr;
}

QXPtr<QXElement> QXNode::getNextSiblingElement() const {
    for (QXNode* n = m_nextSibling.get(); n; n = n->m_nextSibling.get())
        if (n->getNodeType() == ELEMENT_NODE) return QXPtr<QXElement>(static_cast<QXElement*>(n));
    return nullptr;
}

void QXNode::unlink() {
    QXNode* parent = m_parent;
    if (!parent) return;
    QXPtr<QXNode> keep(this); // the parent's link may be the last reference
    QXPtr<QXNode> next = std::move(m_nextSibling);
    // With children A, B, C, unlinking B points C back to A and then hands A the reference to C.
    // At either end of the chain the parent's first or last link takes the neighbour's part.
    if (next) next->m_prevSibling = m_prevSibling;
    else parent->m_lastChild = m_prevSibling;
    if (m_prevSibling) m_prevSibling->m_nextSibling = std::move(next);
    else parent->m_firstChild = std::move(next);
    m_prevSibling = nullptr;
    m_parent = nullptr;
}

QXPtr<QXNode> QXNode::appendChild(const QXPtr<QXNode>& child) { return insertBefore(child, nullptr); }

// Links child in front of ref, or at the end when ref is null, and takes it out of its old place
// first. All refusals come before the first change, so a null result leaves both trees as they
// were.
QXPtr<QXNode> QXNode::insertBefore(const QXPtr<QXNode>& child, const QXPtr<QXNode>& ref) {
    if (!child || !acceptsChild(*child)) return nullptr;
    if (ref && (ref->m_parent != this || ref == child)) return nullptr;
    for (const QXNode* n = this; n; n = n->m_parent)
        if (n == child.get()) return nullptr; // would hang a node below itself
    // A counted copy, because the caller's reference may be the very link that unlink empties.
    QXPtr<QXNode> node = child;
    node->unlink();
    node->m_parent = this;
    if (!ref) {
        node->m_prevSibling = m_lastChild;
        if (m_lastChild) m_lastChild->m_nextSibling = node;
        else m_firstChild = node;
        m_lastChild = node.get();
    } else {
        // The neighbours are read only after the unlink. Moving A before B in the list A, B finds
        // B without a previous sibling by then, so A becomes the first child again.
        QXNode* before = ref.get();
        node->m_prevSibling = before->m_prevSibling;
        if (before->m_prevSibling) {
            node->m_nextSibling = std::move(before->m_prevSibling->m_nextSibling);
            before->m_prevSibling->m_nextSibling = node;
        } else {
            node->m_nextSibling = std::move(m_firstChild);
            m_firstChild = node;
        }
        before->m_prevSibling = node.get();
    }
    return node;
}

QXPtr<QXNode> QXNode::removeChild(const QXPtr<QXNode>& child) {
    if (!child || child->m_parent != this) return nullptr;
    QXPtr<QXNode> node = child;
    node->unlink();
    return node;
}

void QXNode::removeAllChildren() {
    while (m_firstChild) removeChild(m_firstChild);
}

icu::UnicodeString QXNode::getInnerText() const {
    if (getNodeType() == TEXT_NODE) return static_cast<const QXText*>(this)->getData();
    icu::UnicodeString text;
    // Walks in document order without recursion, climbing by parent links when a branch ends. A
    // node holding "a", an element with "c" inside, and "d" gives "acd".
    const QXNode* n = m_firstChild.get();
    while (n) {
        if (n->getNodeType() == TEXT_NODE) text += static_cast<const QXText*>(n)->getData();
        if (n->m_firstChild) {
            n = n->m_firstChild.get();
            continue;
        }
        while (n != this && !n->m_nextSibling) n = n->m_parent;
        if (n == this) break;
        n = n->m_nextSibling.get();
    }
    return text;
}

} // namespace QXCommonNS
