// Deleting an entry from a page's or form's /XObject resources without touching resources that
// other pages or forms share: the /Resources dictionary and its /XObject dictionary are replaced
// by direct copies first.
#pragma once

#include <string>

#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFEditNS {

struct XObjectEntries {
    // Erases /XObject/name of the owner (a page dictionary or a form stream); the /XObject
    // dictionary leaves /Resources when it is then empty. False when there was no such entry.
    static bool erase(QPDFObjectHandle owner, bool ownerIsPage, const std::string& name);
    // Whether the owner's resources (inherited for a page) hold /XObject/name.
    static bool contains(QPDFObjectHandle owner, bool ownerIsPage, const std::string& name);
};

} // namespace QXPDFEditNS
