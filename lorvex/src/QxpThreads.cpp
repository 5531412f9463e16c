/*
 * Loads threads and their beads, a bead being a page number with a rectangle. Threads can be found
 * by position or by id, and an unknown id yields defaultThread. Parsing adds to the lists without
 * clearing them, so parsing the same object twice keeps the entries of both runs.
 */
#include "lorvex/QxpThreads.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"

namespace QXPDFXMLReaderNS {

void QxpBead::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, pageNo, A_page_no);
    rect.parse(element, false);
}

QxpThread::QxpThread(const QxpThread& o)
    : beads(deepCopy(o.beads)), threadId(o.threadId), title(o.title), author(o.author), subject(o.subject),
      keyword(o.keyword), creator(o.creator), createDate(o.createDate), modifyDate(o.modifyDate) {
}

// A full copy is made and then moved in, so the target is unchanged if copying throws. The move is
// needed, as a copy assignment at this point would enter this operator again.
QxpThread& QxpThread::operator=(const QxpThread& o) {
    if (this != &o)
        *this = QxpThread(o);
    return *this;
}

QxpBead& QxpThread::getBead(int index) {
    return childAt(beads, index);
}

const QxpBead& QxpThread::getBead(int index) const {
    return childAt(beads, index);
}

std::shared_ptr<QxpBead> QxpThread::create_bead() {
    return std::make_shared<QxpBead>();
}

void QxpThread::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, threadId, A_thread_id);
    readAttribute(element, title, A_title);
    readAttribute(element, author, A_author);
    readAttribute(element, subject, A_subject);
    readAttribute(element, keyword, A_keyword);
    readAttribute(element, creator, A_creator);
    readAttribute(element, createDate, A_create_date);
    readAttribute(element, modifyDate, A_modify_date);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_bead)
            appendParsed(beads, &child);
    });
}

QxpThreads::QxpThreads(const QxpThreads& o) : threads(deepCopy(o.threads)) {}

QxpThreads& QxpThreads::operator=(const QxpThreads& o) {
    if (this != &o) {
        // Swapping in a finished copy keeps the present threads until cloning has succeeded;
        // defaultThread is not touched.
        auto copied = deepCopy(o.threads);
        threads.swap(copied);
    }
    return *this;
}

QxpThread& QxpThreads::getThread(int index) {
    return childAt(threads, index);
}

const QxpThread& QxpThreads::getThread(int index) const {
    return childAt(threads, index);
}

// The first thread with the id wins if there are duplicates. The result may be the fallback, so
// compare its threadId before writing to it.
QxpThread& QxpThreads::getThread(const icu::UnicodeString& id) {
    for (const auto& thread : threads)
        if (thread->threadId == id)
            return *thread;
    return defaultThread;
}

std::shared_ptr<QxpThread> QxpThreads::create_thread() {
    return std::make_shared<QxpThread>();
}

void QxpThreads::parse(XmlElement* element, bool skip) {
    if (skip)
        return;
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_thread)
            appendParsed(threads, &child);
    });
}

} // namespace QXPDFXMLReaderNS
