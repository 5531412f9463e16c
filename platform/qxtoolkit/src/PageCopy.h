// Copies a page of one QPDF document to the end of another.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "qxpdf/QXPDFFontShare.h"

namespace QXToolkitNS {

// Appends a copy of page (of source) to target. The copy carries the attributes the page
// inherits from its page tree. Links that lead off the page are cut: the annotations' /P points
// at the copy, and their /Parent (form fields), /Popup, /IRT, /A, /AA and /Dest are removed,
// as are the page's /B (threads), /StructParents and /AA. source may be target. With a share
// (and another target), the copied fonts of the page and of the forms it draws name their
// source fonts in it.
void appendPageCopy(QPDF& target, QPDF& source, const QPDFObjectHandle& page,
                    const QXPDFNS::QXPDFFontShare* share = nullptr);

} // namespace QXToolkitNS
