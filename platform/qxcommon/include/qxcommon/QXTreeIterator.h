// Walks a subtree in document order: the start node first, then each node below it.
#pragma once

#include "qxcommon_export.h"

#include "qxcommon/QXNode.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXTreeIterator {
public:
    QXTreeIterator() = default;
    explicit QXTreeIterator(const QXPtr<QXNode>& start) : m_start(start) {}

    // The next node, or null at the end. Nodes may be removed while walking, except the
    // current node and its ancestors below the start; a current node that was taken out of
    // the subtree ends the walk.
    QXPtr<QXNode> nextNode();
    // As nextNode, passing over the children of the current node.
    QXPtr<QXNode> nextNodeSkippingChildren();

    void reset(const QXPtr<QXNode>& start) {
        m_start = start;
        m_current = nullptr;
        m_done = false;
    }
    void reset() {
        m_current = nullptr;
        m_done = false;
    }
    const QXPtr<QXNode>& getStartNode() const { return m_start; }
    const QXPtr<QXNode>& getCurrentNode() const { return m_current; }

private:
    QXPtr<QXNode> advance(bool intoChildren);

    QXPtr<QXNode> m_start;
    QXPtr<QXNode> m_current;
    bool m_done = false;
};

} // namespace QXCommonNS
