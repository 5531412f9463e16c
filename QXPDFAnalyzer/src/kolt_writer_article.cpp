// The article file (the PDF's article threads and their beads) and the outline file (its
// bookmarks, a flat list whose tree is carried by the ids), written at document start when
// the PDF has any.
#include "kolt_const.h"
#include "kolt_lib.h"
#include "kolt_writer_attrs.h"
#include "kolt_writer_file.h"

namespace KOLT_ANALYZER {

void CKOLT_Lib::WriteArticleFile()
{
    // Returning before the name is registered keeps a PDF without threads from listing an article
    // file.
    const int count = m_source->GetThreadsCount();
    if (count <= 0)
        return;
    const icu::UnicodeString name = m_baseName + u"_article" + KOLT_EXT_XML;
    RegisterListedFile(KOLT_FILE_ARTICLE, name);
    const icu::UnicodeString& ns = NamespaceUri();
    auto w = KOLT_OpenXmlFile(m_outFolder + name, ns, u"threads");
    for (int i = 0; i < count; ++i) {
        const CQXPW_Thread thread = m_source->GetThread(i);
        w->startElement(ns, u"thread");
        w->attribute(ns, u"thread-id", KOLT_FormatInt(thread.threadNo));
        w->attribute(ns, u"title", thread.title);
        w->attribute(ns, u"author", thread.author);
        w->attribute(ns, u"subject", thread.subject);
        w->attribute(ns, u"keyword", thread.keywords);
        w->attribute(ns, u"creator", thread.creator);
        // The beads the record holds, whatever count it states.
        for (const CQXPW_Bead& bead : thread.beads) {
            w->startElement(ns, u"bead");
            KOLT_WriteRectAttributes(*w, ns, KOLT_Box{bead.left, bead.top, bead.right, bead.bottom});
            w->attribute(ns, u"page-no", KOLT_FormatInt(bead.pageNo));
            w->endElement(ns, u"bead");
        }
        w->endElement(ns, u"thread");
    }
    // Ends the root element that was named when the file was opened; this must happen before the
    // file is closed.
    w->endElement(ns, u"threads");
    KOLT_CloseXmlFile(w.get());
}

// Writes the target of one bookmark as a child of the outline element the caller has open. Page,
// type and position are written for every entry, and the uri only when there is one.
void CKOLT_Lib::WriteDestination(QXCommonNS::QXXmlSerializer& w, const CQXPW_Outline& entry)
{
    const icu::UnicodeString& ns = NamespaceUri();
    w.startElement(ns, u"destination");
    w.attribute(ns, u"page-no", KOLT_FormatInt(entry.destPageNo));
    w.attribute(ns, u"destination-type", entry.destType);
    w.attribute(ns, u"l", KOLT_FormatPoints(entry.left));
    w.attribute(ns, u"t", KOLT_FormatPoints(entry.top));
    if (!entry.uri.isEmpty())
        w.attribute(ns, u"uri", entry.uri);
    w.endElement(ns, u"destination");
}

void CKOLT_Lib::WriteOutlineFile()
{
    // The count includes the root record at index 0, so a count of 1 gives a file with root
    // attributes at most and no outline elements.
    const int count = m_source->GetOutlineCount();
    if (count <= 0)
        return;
    const icu::UnicodeString name = m_baseName + u"_outline" + KOLT_EXT_XML;
    RegisterListedFile(KOLT_FILE_OUTLINE, name);
    const icu::UnicodeString& ns = NamespaceUri();
    auto w = KOLT_OpenXmlFile(m_outFolder + name, ns, u"outlines");
    // The root's ids become attributes of the outlines element itself, so this has to come before
    // the first outline child starts.
    if (const CQXPW_Outline* root = m_source->GetOutline(0)) {
        w->attribute(ns, u"outline-id", KOLT_FormatInt(root->outlineId));
        w->attribute(ns, u"child-count", KOLT_FormatInt(root->childCount));
        w->attribute(ns, u"child-first", KOLT_FormatInt(root->firstChild));
        w->attribute(ns, u"child-last", KOLT_FormatInt(root->lastChild));
    }
    for (int i = 1; i < count; ++i) {
        const CQXPW_Outline* entry = m_source->GetOutline(i);
        // A missing record is skipped; ids in other records that point to it are written
        // unchanged.
        if (!entry)
            continue;
        w->startElement(ns, u"outline");
        w->attribute(ns, u"outline-id", KOLT_FormatInt(entry->outlineId));
        // Child links are left out for an entry whose child count is zero or negative.
        if (entry->childCount > 0) {
            w->attribute(ns, u"child-count", KOLT_FormatInt(entry->childCount));
            w->attribute(ns, u"child-first", KOLT_FormatInt(entry->firstChild));
            w->attribute(ns, u"child-last", KOLT_FormatInt(entry->lastChild));
        }
        w->attribute(ns, u"parent", KOLT_FormatInt(entry->parent));
        // Only positive ids are written. Of two siblings 1 and 2, entry 1 gets next=2 and entry 2
        // gets previous=1, provided the open ends hold 0.
        if (entry->previous > 0)
            w->attribute(ns, u"previous", KOLT_FormatInt(entry->previous));
        if (entry->next > 0)
            w->attribute(ns, u"next", KOLT_FormatInt(entry->next));
        w->attribute(ns, u"title", entry->title);
        WriteDestination(*w, *entry);
        w->endElement(ns, u"outline");
    }
    w->endElement(ns, u"outlines");
    KOLT_CloseXmlFile(w.get());
}

} // namespace KOLT_ANALYZER
