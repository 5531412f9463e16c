// What a walker session holds: the open document's state, and the records handed out while no
// document is open, so that no caller gets a null pointer.
#pragma once

#include <memory>

#include "QXPDFExplorerLib.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

struct SessionState {
    std::unique_ptr<QXPDFExplorerLib> document; // null while no document is open

    CQXPW_Text noText;
    CQXPW_Graphic noGraphic;
    CQXPW_Image noImage;
    CQXPW_DocInfo noDocInfo;
};

} // namespace Pathwen
