/*
 * Starts a template at the current file version and exchanges two templates member by member, so a
 * new member must be added to Swap too.
 */
#include "gleaner/CGleanerTemplate.h"

#include <utility>

#include "gleaner/GleanerFileVersion.h"

namespace Tallowin {

CGleanerTemplate::CGleanerTemplate() : file_version(GetCurrentFileVersion()) {}

void CGleanerTemplate::Swap(CGleanerTemplate& other) {
    std::swap(file_version, other.file_version);
    std::swap(option, other.option);
    std::swap(color, other.color);
    std::swap(default_page, other.default_page);
    pages.swap(other.pages);
}

} // namespace Tallowin
