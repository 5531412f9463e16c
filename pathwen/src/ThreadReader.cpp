/*
 * Reads article threads from an open document: one entry point gives their number, the other
 * copies a single thread into a record by following its chain of linked beads. Both look up the
 * catalog's array anew on a call, so no state is kept between calls. A lookup that fails, or finds
 * the wrong type, leaves its part of the record as it was. Bead rectangles are turned from PDF's
 * upward y axis into distances from the top-left corner of the page's media box.
 */
#include "ThreadReader.h"

#include <cmath>
#include <set>
#include <utility>

#include "QXPDFExplorerLib.h"

namespace Pathwen {

using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;
using QXPDFNS::QXPDFObject;

namespace {

// A missing catalog, a missing entry and an entry that is no array all give null, so callers need
// a single test.
QXPtr<QXPDFObject> threadsArray(const QXPDFNS::QXPDF& pdf) {
    QXPtr<QXPDFObject> catalog = pdf.getCatalog();
    if (!catalog) return nullptr;
    QXPtr<QXPDFObject> threads = pdf.lookupDictionary(*catalog, QXPDFNameEnum::Threads);
    return threads && threads->isArray() ? threads : nullptr;
}

// Leaves `out` alone when the key is missing or its value is not a string.
void copyString(const QXPDFNS::QXPDF& pdf, const QXPDFObject& dict, const char* key, icu::UnicodeString& out) {
    QXPtr<QXPDFObject> v = pdf.lookupDictionary(dict, QXPDFName(key));
    if (v && v->isString()) out = v->getTextString();
}

} // namespace

int ThreadReader::count(const QXPDFExplorerLib& s) {
    if (!s.pdf) return 0;
    QXPtr<QXPDFObject> threads = threadsArray(*s.pdf);
    return threads ? threads->getArraySize() : 0;
}

CQXPW_Thread ThreadReader::read(const QXPDFExplorerLib& s, int i) {
    CQXPW_Thread thread;
    thread.threadNo = i;
    if (!s.pdf) return thread;
    const QXPDFNS::QXPDF& pdf = *s.pdf;
    QXPtr<QXPDFObject> threads = threadsArray(pdf);
    if (!threads || i < 0 || i >= threads->getArraySize()) return thread;
    QXPtr<QXPDFObject> t = pdf.lookupArray(*threads, i);
    if (!t || !t->isDictionary()) return thread;

    QXPtr<QXPDFObject> info = pdf.lookupDictionary(*t, QXPDFName("I"));
    if (info && info->isDictionary() && info->getDictionarySize() > 0) {
        copyString(pdf, *info, "Title", thread.title);
        copyString(pdf, *info, "Author", thread.author);
        copyString(pdf, *info, "Subject", thread.subject);
        copyString(pdf, *info, "Keywords", thread.keywords);
        copyString(pdf, *info, "Creator", thread.creator);
        copyString(pdf, *info, "CreationDate", thread.creationDate);
        copyString(pdf, *info, "ModDate", thread.modDate);
    }

    // Without a page, beads are measured on an A4 page.
    int pageNo = 0;
    // Declared outside the loop because a bead without a /P dictionary keeps the page number and
    // corner of the bead before it.
    double top = 841.89, left = 0;
    QXPtr<QXPDFObject> bead = pdf.lookupDictionary(*t, QXPDFName("F"));
    // Kept to recognise the end of the ring. Direct objects have no identity to compare, hence the
    // isIndirect tests below.
    const QXPDFNS::QXPDFObjectIdPair first = bead ? bead->getObjectId() : QXPDFNS::QXPDFObjectIdPair();
    // A chain that never comes back to its first bead but cycles further on ends at the first
    // bead met twice.
    std::set<std::pair<int, int>> seen;
    while (bead && bead->isDictionary() && thread.beadCount < MaxBeads) {
        const QXPDFNS::QXPDFObjectIdPair id = bead->getObjectId();
        // For a chain A, B, C, B the insert fails at the second B, so beadCount stays 3.
        if (id.isIndirect() && !seen.insert({id.objectNumber, id.generation}).second) break;
        ++thread.beadCount;
        QXPtr<QXPDFObject> p = pdf.lookupDictionary(*bead, QXPDFName("P"));
        if (p && p->isDictionary()) {
            const QXPDFNS::QXPDFObjectIdPair pid = p->getObjectId();
            pageNo = pdf.getPageNumber(pid.objectNumber, pid.generation);
            QXPtr<QXPDFNS::QXPDFPage> page = pageNo > 0 ? pdf.getPage(pageNo) : nullptr;
            // Set back first, so that a /P leading to no page does not keep the corner of the
            // previous bead's page.
            top = 841.89, left = 0;
            if (page) {
                QXPDFNS::QXPDFRect media;
                page->getMediaBox(media);
                media.normalize();
                // Measured from the media box's top-left corner, which need not be at (0, H).
                top = media.y1;
                left = media.x0;
            }
        }
        CQXPW_Bead b;
        b.pageNo = pageNo;
        QXPtr<QXPDFObject> r = pdf.lookupDictionary(*bead, QXPDFName("R"));
        QXPDFNS::QXPDFRect rect;
        if (r && r->getRect(rect)) {
            // With a media box of 10 20 605 862 and a bead at 110 720 210 820, left is 100, top
            // 42, right 200 and bottom 142.
            b.left = rect.x0 - left;
            b.top = top - rect.y1;
            b.right = rect.x1 - left;
            b.bottom = top - rect.y0;
        }
        // Added even when /R gives no rectangle, so that the list grows in step with beadCount.
        thread.beads.push_back(b);
        bead = pdf.lookupDictionary(*bead, QXPDFName("N"));
        // In a well-formed ring the last bead leads back to the first, which must not be added
        // again.
        if (bead && first.isIndirect() && bead->getObjectId() == first) break;
    }
    return thread;
}

} // namespace Pathwen
