// The page record of a page of an opened PDF.
#pragma once

#include "corvane_docsvc_export.h"

#include "gleaner/CGleanerPage.h"

namespace QXToolkitNS {
class PtlPage;
}

// A page record for a toolkit page: the unrotated crop box's size in whole millimetres (rounded
// half up), the page's own rotation in quarter turns and the user's rotation optRotate. The
// record's display size, which SetDisplayDpi computes, turns the millimetre size by both.
CORVANE_DOCSVC_EXPORT Tallowin::CGleanerPage MakePageRecord(const QXToolkitNS::PtlPage& page, int optRotate);
