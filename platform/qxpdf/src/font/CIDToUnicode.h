// CID-to-Unicode tables of the Adobe character collections (poppler-data's cidToUnicode files),
// loaded once per process and collection.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QXPDFNS::cidtounicode {

// The table of "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1" (index CID, value a
// Unicode scalar or 0); null for other collections.
std::shared_ptr<const std::vector<char32_t>> table(std::string_view registryOrdering);
void setDataDirectory(const std::string& dir);

} // namespace QXPDFNS::cidtounicode
