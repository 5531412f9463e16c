/*
 * Starts new extraction data at the current file format version.
 */
#include "gleaner/CGleanerAppData.h"

#include "gleaner/GleanerFileVersion.h"

namespace Tallowin {

CGleanerAppData::CGleanerAppData() : file_version(GetCurrentFileVersion()) {}

} // namespace Tallowin
