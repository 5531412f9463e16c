/*
 * Loads outline entries, each with its destinations, into one flat list. Only direct children of
 * the root element become entries; how they relate is held in their parent, previous, next and
 * child attributes, which are stored as read and not turned into references. An entry can be found
 * by position or by outlineId, with defaultOutline as the answer when no id matches.
 */
#include "lorvex/QxpOutlines.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"

namespace QXPDFXMLReaderNS {

void QxpDestination::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, pageNo, A_page_no);
    readAttribute(element, uri, A_uri);
    readAttribute(element, destinationType, A_destination_type);
    rect.parse(element, false);
}

QxpOutline::QxpOutline(const QxpOutline& o)
    : destinations(deepCopy(o.destinations)), outlineId(o.outlineId), childFirst(o.childFirst),
      childLast(o.childLast), childCount(o.childCount), parent(o.parent), previous(o.previous), next(o.next),
      title(o.title) {
}

// The copy is complete before the target changes, so an exception while copying leaves it as it
// was. The inner assignment has to be a move, or it would call this operator again.
QxpOutline& QxpOutline::operator=(const QxpOutline& o) {
    if (this != &o)
        *this = QxpOutline(o);
    return *this;
}

QxpDestination& QxpOutline::getDestination(int index) {
    return childAt(destinations, index);
}

const QxpDestination& QxpOutline::getDestination(int index) const {
    return childAt(destinations, index);
}

std::shared_ptr<QxpDestination> QxpOutline::create_destination() {
    return std::make_shared<QxpDestination>();
}

void QxpOutline::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, outlineId, A_outline_id);
    readAttribute(element, childFirst, A_child_first);
    readAttribute(element, childLast, A_child_last);
    readAttribute(element, childCount, A_child_count);
    readAttribute(element, parent, A_parent);
    readAttribute(element, previous, A_previous);
    readAttribute(element, next, A_next);
    readAttribute(element, title, A_title);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_destination)
            appendParsed(destinations, &child);
    });
}

QxpOutlines::QxpOutlines(const QxpOutlines& o)
    : outlines(deepCopy(o.outlines)), outlineId(o.outlineId), childFirst(o.childFirst), childLast(o.childLast),
      childCount(o.childCount) {
}

QxpOutlines& QxpOutlines::operator=(const QxpOutlines& o) {
    if (this != &o) {
        // Cloned first, then swapped in: if cloning throws, the old list is intact. The old list
        // goes away when copied leaves scope. defaultOutline is left alone.
        auto copied = deepCopy(o.outlines);
        outlines.swap(copied);
        outlineId = o.outlineId;
        childFirst = o.childFirst;
        childLast = o.childLast;
        childCount = o.childCount;
    }
    return *this;
}

QxpOutline& QxpOutlines::getOutline(int index) {
    return childAt(outlines, index);
}

const QxpOutline& QxpOutlines::getOutline(int index) const {
    return childAt(outlines, index);
}

// With duplicate ids the first entry wins. The fallback is handed out writable, so check the
// result before editing it.
QxpOutline& QxpOutlines::getOutline(const icu::UnicodeString& id) {
    for (const auto& outline : outlines)
        if (outline->outlineId == id)
            return *outline;
    return defaultOutline;
}

std::shared_ptr<QxpOutline> QxpOutlines::create_outline() {
    return std::make_shared<QxpOutline>();
}

void QxpOutlines::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, outlineId, A_outline_id);
    readAttribute(element, childCount, A_child_count);
    readAttribute(element, childFirst, A_child_first);
    readAttribute(element, childLast, A_child_last);
    // With the closing entry, two outline children make a list of three, and a loop over the list
    // must expect that. A second parse leaves the empty entry of the first one in the middle.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_outline)
            appendParsed(outlines, &child);
    });
    // The list of every parse ends with one empty entry.
    outlines.push_back(create_outline());
}

} // namespace QXPDFXMLReaderNS
