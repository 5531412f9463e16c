// Helpers shared by the element classes: deep copies of child lists and checked indexing.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

namespace QXPDFXMLReaderNS {

// New children copied from the source's, in order: the copy shares nothing with the source.
template <class T>
std::vector<std::shared_ptr<T>> deepCopy(const std::vector<std::shared_ptr<T>>& from) {
    std::vector<std::shared_ptr<T>> to;
    to.reserve(from.size());
    for (const auto& child : from)
        to.push_back(std::make_shared<T>(*child));
    return to;
}

// The child at index; std::out_of_range outside 0 .. size - 1.
template <class T>
T& childAt(const std::vector<std::shared_ptr<T>>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw std::out_of_range("PDF-XML element index out of range");
    return *list[static_cast<size_t>(index)];
}

// A new child parsed from element, appended to list.
template <class T, class E>
void appendParsed(std::vector<std::shared_ptr<T>>& list, E* element) {
    auto child = std::make_shared<T>();
    child->parse(element, false);
    list.push_back(std::move(child));
}

} // namespace QXPDFXMLReaderNS
