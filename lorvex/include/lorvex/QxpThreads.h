// The article threads of the article file, each with the beads it flows through.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpGeometry.h"

namespace QXPDFXMLReaderNS {

class XmlElement;

class LORVEX_EXPORT QxpBead {
public:
    QxpBead() = default;
    QxpBead(const QxpBead&) = default;
    QxpBead(QxpBead&&) noexcept = default;
    QxpBead& operator=(const QxpBead&) = default;
    QxpBead& operator=(QxpBead&&) noexcept = default;
    virtual ~QxpBead() = default;

    int getPageNo() const { return pageNo; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }

    void parse(XmlElement* element, bool skip);

private:
    // 0 in a fresh bead, so a page number of 0 may simply mean that none was set.
    int pageNo = 0;
    QxpRect rect;
};

class LORVEX_EXPORT QxpThread {
public:
    QxpThread() = default;
    // Defaulted copying would leave both threads pointing at the same beads, so it is declared
    // here to be written by hand; the defaulted move can pass the list on as it is.
    QxpThread(const QxpThread& other);
    QxpThread(QxpThread&&) noexcept = default;
    QxpThread& operator=(const QxpThread& other);
    QxpThread& operator=(QxpThread&&) noexcept = default;
    virtual ~QxpThread() = default;

    int getNumberOfBeads() const { return static_cast<int>(beads.size()); }
    QxpBead& getBead(int index);
    const QxpBead& getBead(int index) const;
    icu::UnicodeString getThreadId() const { return threadId; }
    icu::UnicodeString getTitle() const { return title; }
    icu::UnicodeString getAuthor() const { return author; }
    icu::UnicodeString getSubject() const { return subject; }
    icu::UnicodeString getKeyword() const { return keyword; }
    icu::UnicodeString getCreator() const { return creator; }
    icu::UnicodeString getCreateDate() const { return createDate; }
    icu::UnicodeString getModifyDate() const { return modifyDate; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpBead> create_bead();

private:
    // The thread has no setters, and friendship gives QxpThreads direct access to these fields. A
    // change to their names or meaning has to be checked against that class too.
    friend class QxpThreads;
    std::vector<std::shared_ptr<QxpBead>> beads;
    icu::UnicodeString threadId;
    icu::UnicodeString title;
    icu::UnicodeString author;
    icu::UnicodeString subject;
    icu::UnicodeString keyword;
    icu::UnicodeString creator;
    // Both dates are plain text in this model, so comparing them compares characters, not points
    // in time.
    icu::UnicodeString createDate;
    icu::UnicodeString modifyDate;
};

class LORVEX_EXPORT QxpThreads {
public:
    QxpThreads() = default;
    // Deep copies of the list; the default thread of the target stays as it is.
    QxpThreads(const QxpThreads& other);
    QxpThreads& operator=(const QxpThreads& other);
    QxpThreads(QxpThreads&&) noexcept = default;
    // Unlike the copies, the defaulted moves carry the default thread along. Assigning a temporary
    // QxpThreads() therefore resets the list and the default thread together.
    QxpThreads& operator=(QxpThreads&&) noexcept = default;
    virtual ~QxpThreads() = default;

    int getNumberOfThreads() const { return static_cast<int>(threads.size()); }
    QxpThread& getThread(int index);
    const QxpThread& getThread(int index) const;
    // The first thread of that id (exact comparison); the default thread when none has it.
    QxpThread& getThread(const icu::UnicodeString& id);

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpThread> create_thread();

private:
    std::vector<std::shared_ptr<QxpThread>> threads;
    // A lookup by id that finds nothing hands out this object by non-const reference. A caller
    // that writes to it changes what later failed lookups return, and a caller that must know
    // whether the id exists has to compare the id of the result.
    QxpThread defaultThread;
};

} // namespace QXPDFXMLReaderNS
