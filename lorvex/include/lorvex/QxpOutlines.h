// The bookmarks of the outline file as a flat list; the tree is carried by id texts that a
// caller follows with getOutline(id).
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpGeometry.h"

namespace QXPDFXMLReaderNS {

class XmlElement;

class LORVEX_EXPORT QxpDestination {
public:
    QxpDestination() = default;
    QxpDestination(const QxpDestination&) = default;
    QxpDestination(QxpDestination&&) noexcept = default;
    QxpDestination& operator=(const QxpDestination&) = default;
    QxpDestination& operator=(QxpDestination&&) noexcept = default;
    virtual ~QxpDestination() = default;

    int getPageNo() const { return pageNo; }
    icu::UnicodeString getUri() const { return uri; }
    icu::UnicodeString getDestinationType() const { return destinationType; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }

    void parse(XmlElement* element, bool skip);

private:
    int pageNo = 0;
    icu::UnicodeString uri;
    icu::UnicodeString destinationType;
    QxpRect rect;
};

class LORVEX_EXPORT QxpOutline {
public:
    QxpOutline() = default;
    QxpOutline(const QxpOutline& other);
    QxpOutline(QxpOutline&&) noexcept = default;
    QxpOutline& operator=(const QxpOutline& other);
    QxpOutline& operator=(QxpOutline&&) noexcept = default;
    virtual ~QxpOutline() = default;

    int getNumberOfDestinations() const { return static_cast<int>(destinations.size()); }
    QxpDestination& getDestination(int index);
    const QxpDestination& getDestination(int index) const;
    icu::UnicodeString getOutlineId() const { return outlineId; }
    icu::UnicodeString getChildFirst() const { return childFirst; }
    icu::UnicodeString getChildLast() const { return childLast; }
    int getChildCount() const { return childCount; }
    icu::UnicodeString getParent() const { return parent; }
    icu::UnicodeString getPrevious() const { return previous; }
    icu::UnicodeString getNext() const { return next; }
    icu::UnicodeString getTitle() const { return title; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpDestination> create_destination();

private:
    friend class QxpOutlines;
    std::vector<std::shared_ptr<QxpDestination>> destinations;
    icu::UnicodeString outlineId;
    icu::UnicodeString childFirst;
    icu::UnicodeString childLast;
    int childCount = 0;
    icu::UnicodeString parent;
    icu::UnicodeString previous;
    icu::UnicodeString next;
    icu::UnicodeString title;
};

class LORVEX_EXPORT QxpOutlines {
public:
    QxpOutlines() = default;
    // Deep copies of the list; the default outline of the target stays as it is.
    QxpOutlines(const QxpOutlines& other);
    QxpOutlines& operator=(const QxpOutlines& other);
    QxpOutlines(QxpOutlines&&) noexcept = default;
    QxpOutlines& operator=(QxpOutlines&&) noexcept = default;
    virtual ~QxpOutlines() = default;

    // The root entry's attributes.
    icu::UnicodeString getOutlineId() const { return outlineId; }
    icu::UnicodeString getChildFirst() const { return childFirst; }
    icu::UnicodeString getChildLast() const { return childLast; }
    int getChildCount() const { return childCount; }

    // Every parse ends the list with one empty entry, so the count is the number of "outline"
    // elements plus one per parse.
    int getNumberOfOutlines() const { return static_cast<int>(outlines.size()); }
    QxpOutline& getOutline(int index);
    const QxpOutline& getOutline(int index) const;
    // The first entry of that id (exact comparison); the default outline when none has it.
    QxpOutline& getOutline(const icu::UnicodeString& id);

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpOutline> create_outline();

private:
    std::vector<std::shared_ptr<QxpOutline>> outlines;
    QxpOutline defaultOutline;
    icu::UnicodeString outlineId;
    icu::UnicodeString childFirst;
    icu::UnicodeString childLast;
    int childCount = 0;
};

} // namespace QXPDFXMLReaderNS
