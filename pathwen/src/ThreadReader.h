// Article threads: the catalog's /Threads, each a chain of beads with the thread's information.
#pragma once

#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class QXPDFExplorerLib;

class ThreadReader {
public:
    // Beads read from one chain at most; a longer chain is cut off.
    static constexpr int MaxBeads = 100000;

    static int count(const QXPDFExplorerLib& s);
    // Thread i, read afresh; an empty record (threadNo i) when there is no such thread.
    static CQXPW_Thread read(const QXPDFExplorerLib& s, int i);
};

} // namespace Pathwen
