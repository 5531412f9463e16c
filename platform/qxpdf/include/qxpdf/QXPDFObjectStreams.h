// Objects that sit in an object stream are read by QPDF all at once, when the first of them is
// needed, and kept: several KB each. A file that packs tens of thousands of objects into one
// stream (65,542 in a hostile file, 32,768 of them links of one page) cost 230 MB before its
// first page was known. spreadObjectStreams writes such a stream's objects out after the file,
// as an update of plain objects, so that QPDF reads each of them only when it is needed.
#pragma once

#include "qxpdf_export.h"

#include <cstddef>
#include <memory>
#include <string>

class QPDF;

namespace QXPDFNS {

// Object streams of more objects than this are spread (real files keep a few thousand at most).
constexpr int kSpreadStreamObjects = 10000;
// The objects' text added at most, decoded.
constexpr size_t kMaxSpreadBytes = size_t(256) << 20;

// The bytes for QPDF to read in place of `bytes`: the file followed by the objects of its object
// streams of more than minObjects objects, written as plain objects with a cross-reference
// section of their own. `opened` is QPDF's reading of `bytes`, just opened (only the streams
// spread are read from it). Null when there is nothing to spread, or when the file is encrypted,
// was read with a warning, starts with anything but its header, or a stream's index is unusual:
// such a file is read as it is.
QXPDF_EXPORT std::shared_ptr<const std::string> spreadObjectStreams(QPDF& opened, const std::string& bytes,
                                                                    int minObjects = kSpreadStreamObjects);
// The same for bytes not opened yet (they are opened without a password).
QXPDF_EXPORT std::shared_ptr<const std::string> spreadObjectStreams(const std::string& bytes,
                                                                    int minObjects = kSpreadStreamObjects);

} // namespace QXPDFNS
