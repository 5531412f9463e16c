// The common head of the page item records: where the item came from.
#pragma once

namespace Pathwen {

struct ItemHead {
    int pageNo = 0;     // as passed to BeginPage
    int formObjNo = -1; // the form XObject walked, -1 for the page's own content
    int opeNo = 0;      // the operator's running number in its content stream
};

} // namespace Pathwen
