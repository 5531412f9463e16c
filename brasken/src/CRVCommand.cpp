/*
 * Looks commands up by id, walking the table from the front, so the first entry with an id wins.
 * Captions and key tips of unknown ids come back as empty strings.
 */
#include "brasken/CRVCommand.h"

const CRVCommand* CRVCommandTable::Find(int id) const {
    for (const CRVCommand& c : m_commands)
        if (c.id == id) return &c;
    return nullptr;
}

QString CRVCommandTable::GetCommandCaption(int id) const {
    const CRVCommand* c = Find(id);
    return c ? c->caption : QString();
}

QString CRVCommandTable::GetCommandKeyTip(int id) const {
    const CRVCommand* c = Find(id);
    return c ? c->keyTip : QString();
}

QList<int> CRVCommandTable::GetIds() const {
    QList<int> ids;
    ids.reserve(m_commands.size());
    for (const CRVCommand& c : m_commands) ids.append(c.id);
    return ids;
}
