/*
 * Walks a subtree in document order, parents before children, beginning with the start node
 * itself. Each step is worked out from the current node's links when it is asked for, so changes
 * made between calls are seen. Once the walk has ended, it stays ended.
 */
#include "qxcommon/QXTreeIterator.h"

namespace QXCommonNS {

namespace {

// Whether node still lies in the subtree of start.
bool isWithin(const QXNode* node, const QXNode* start) {
    for (const QXNode* n = node; n; n = n->parentPtr())
        if (n == start) return true;
    return false;
}

} // namespace

QXPtr<QXNode> QXTreeIterator::advance(bool intoChildren) {
    if (m_done || !m_start) return nullptr;
    if (!m_current) {
        m_current = m_start;
        return m_current;
    }
    const QXNode* start = m_start.get();
    QXNode* n = m_current.get();
    if (!isWithin(n, start)) { // taken out of the walk's subtree
        m_done = true;
        m_current = nullptr;
        return nullptr;
    }
    QXNode* next = intoChildren ? n->firstChildPtr() : nullptr;
    // Climbs until a node has a next sibling, but stops at start, so the start node's own siblings
    // are not visited.
    while (!next && n != start) {
        next = n->nextSiblingPtr();
        if (!next) n = n->parentPtr();
    }
    if (!next) {
        m_done = true;
        m_current = nullptr;
        return nullptr;
    }
    m_current = next;
    return m_current;
}

QXPtr<QXNode> QXTreeIterator::nextNode() { return advance(true); }

QXPtr<QXNode> QXTreeIterator::nextNodeSkippingChildren() { return advance(false); }

} // namespace QXCommonNS
