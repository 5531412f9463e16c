/*
 * Collects resource entries in the order of the calls. The category methods all forward to add
 * with the PDF name of their category, while merge keeps raw dictionary text in a list of its own.
 * Nothing is parsed or checked at this point, and returning the object itself lets calls be
 * chained.
 */
#include "testsupport/PdfBuilder.h"

namespace testsupport {

Resources& Resources::font(std::string name, ResourceValue value) {
    return add("Font", std::move(name), std::move(value));
}

Resources& Resources::xobject(std::string name, ResourceValue value) {
    return add("XObject", std::move(name), std::move(value));
}

Resources& Resources::extGState(std::string name, ResourceValue value) {
    return add("ExtGState", std::move(name), std::move(value));
}

Resources& Resources::colorSpace(std::string name, ResourceValue value) {
    return add("ColorSpace", std::move(name), std::move(value));
}

Resources& Resources::pattern(std::string name, ResourceValue value) {
    return add("Pattern", std::move(name), std::move(value));
}

Resources& Resources::shading(std::string name, ResourceValue value) {
    return add("Shading", std::move(name), std::move(value));
}

Resources& Resources::properties(std::string name, ResourceValue value) {
    return add("Properties", std::move(name), std::move(value));
}

// Appends without looking for an earlier entry, so a repeated category and name is stored twice.
Resources& Resources::add(std::string category, std::string name, ResourceValue value) {
    entries.push_back({std::move(category), std::move(name), std::move(value)});
    return *this;
}

Resources& Resources::merge(std::string rawDictionary) {
    merges.push_back(std::move(rawDictionary));
    return *this;
}

} // namespace testsupport
