// The document outline flattened into a table of entries that name their parent, children and
// siblings by index (0 is the outline root).
#pragma once

#include <map>
#include <memory>

#include <qxpdf/QXPDF.h>

#include "pathwen/QXPWRecords.h"

namespace Pathwen {

using OutlineTable = std::map<int32_t, std::unique_ptr<CQXPW_Outline>>;

class OutlineTableBuilder {
public:
    // Entries and levels taken at most; the rest of a larger or deeper outline is left out.
    static constexpr int MaxEntries = 100000;
    static constexpr int MaxDepth = 64;

    // Rebuilds `table` in creation order (depth first, each item before its children);
    // destinations are measured on the page's box of the given TargetBoxType. Returns the
    // number of entries, the root included; 0 without an outline.
    static int build(const QXPDFNS::QXPDF& pdf, int targetBoxType, OutlineTable& table);
};

} // namespace Pathwen
