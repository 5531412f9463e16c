// The program's commands as the ribbon shows them: an id, the caption on the control and the
// key tip shown when the user presses Alt. A table keeps them in order; lookups answer the
// first entry with the id (an id may stand twice), and an empty text for an unknown id.
#pragma once

#include "brasken_export.h"

#include <QList>
#include <QString>

struct BRASKEN_EXPORT CRVCommand {
    int id = 0;
    QString caption;
    QString keyTip;
};

class BRASKEN_EXPORT CRVCommandTable {
public:
    CRVCommandTable() = default;
    CRVCommandTable(std::initializer_list<CRVCommand> commands) : m_commands(commands) {}

    void Append(const CRVCommand& command) { m_commands.append(command); }
    int GetCount() const { return int(m_commands.size()); }
    const CRVCommand& At(int position) const { return m_commands.at(position); }
    const CRVCommand* Find(int id) const;
    QString GetCommandCaption(int id) const;
    QString GetCommandKeyTip(int id) const;
    // The ids in table order (a repeated id stands at each of its positions).
    QList<int> GetIds() const;

private:
    QList<CRVCommand> m_commands;
};
