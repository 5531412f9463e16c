// Resource dictionaries: inheritance of page attributes, new names, and entries added to a
// page's or form's resources without touching resources other pages share.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "qxpdf/QXPDFTypes.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS::resources {

// A page attribute found on the page or, for inheritable ones, on its ancestors (bounded walk).
QPDFObjectHandle inherited(QPDFObjectHandle page, const char* key, bool inheritable = true);

// The first usable rectangle (four numbers, not empty) of a page attribute on the page or its
// ancestors: an unusable entry counts as absent.
bool inheritedRect(QPDFObjectHandle page, const char* key, QXPDFRect& out);

const char* categoryKey(QXPDFResourceType type); // "ExtGState", "XObject" ...
const char* namePrefix(QXPDFResourceType type);  // "GS", "Im", "Fm" ...

// A name of that type not yet used in `resources` (prefix + the lowest free number from 1).
std::string newName(QPDFObjectHandle resources, QXPDFResourceType type);
// The name of an entry of that type holding the same object; empty when none.
std::string findEntry(QPDFObjectHandle resources, QXPDFResourceType type, QPDFObjectHandle object);

// Enters `object` in the resources owned by `owner` (a page dictionary or a form stream), making
// the /Resources dictionary and the category dictionary direct copies of the owner's first when
// they are shared (indirect or inherited), so no other page or form changes. Returns the name
// used: `proposed` when free or holding the same object, else a new one.
std::string addEntry(QPDFObjectHandle owner, bool ownerIsPage, QXPDFResourceType type, const std::string& proposed,
                     QPDFObjectHandle object);

} // namespace QXPDFNS::resources
