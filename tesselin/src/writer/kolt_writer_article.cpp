// The article file (the PDF's article threads and their beads) and the outline file (its
// bookmarks, a flat list whose tree is carried by the ids), written at document start when
// the PDF has any.
#include "kolt_const.h"
#include "kolt_lib.h"
#include "kolt_writer_attrs.h"
#include "kolt_writer_file.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

// With no threads it returns before registering a name, so neither a file nor a list entry
// results. Otherwise the name is registered first, then the file is opened, and the threads are
// written in index order; a thread without beads still gets its element.
void CKOLT_Lib::WriteArticleFile() {
    const int count = m_source->GetThreadsCount();
    if (count <= 0)
        return;
    const icu::UnicodeString name = m_baseName + u"_article" + KOLT_EXT_XML;
    RegisterListedFile(KOLT_FILE_ARTICLE, name);
    const icu::UnicodeString& ns = NamespaceUri();
    // The root element is already started when this returns, and a failure throws instead of
    // returning, so w needs no check. The endElement for threads further down closes that root.
    auto w = KOLT_OpenXmlFile(*this, m_outFolder + name, ns, QXPDFXML::E_threads);
    for (int i = 0; i < count; ++i) {
        const CQXPW_Thread thread = m_source->GetThread(i);
        w->startElement(ns, QXPDFXML::E_thread);
        w->attribute(ns, QXPDFXML::A_thread_id, KOLT_FormatInt(thread.threadNo));
        w->attribute(ns, QXPDFXML::A_title, thread.title);
        w->attribute(ns, QXPDFXML::A_author, thread.author);
        w->attribute(ns, QXPDFXML::A_subject, thread.subject);
        w->attribute(ns, QXPDFXML::A_keyword, thread.keywords);
        w->attribute(ns, QXPDFXML::A_creator, thread.creator);
        // The beads the record holds, whatever count it states.
        for (const CQXPW_Bead& bead : thread.beads) {
            w->startElement(ns, QXPDFXML::E_bead);
            // The box takes its corners in the order x0, y0, x1, y1, hence left, top, right,
            // bottom.
            KOLT_WriteRectAttributes(*w, ns, KOLT_Box{bead.left, bead.top, bead.right, bead.bottom});
            w->attribute(ns, QXPDFXML::A_page_no, KOLT_FormatInt(bead.pageNo));
            w->endElement(ns, QXPDFXML::E_bead);
        }
        w->endElement(ns, QXPDFXML::E_thread);
    }
    w->endElement(ns, QXPDFXML::E_threads);
    KOLT_CloseXmlFile(w.get());
}

// Must be called while the entry's outline element is open, so that the destination becomes its
// child. Page, type and position are written for every entry; the uri only when there is one.
void CKOLT_Lib::WriteDestination(QXCommonNS::QXXmlSerializer& w, const CQXPW_Outline& entry) {
    const icu::UnicodeString& ns = NamespaceUri();
    w.startElement(ns, QXPDFXML::E_destination);
    w.attribute(ns, QXPDFXML::A_page_no, KOLT_FormatInt(entry.destPageNo));
    w.attribute(ns, QXPDFXML::A_destination_type, entry.destType);
    w.attribute(ns, QXPDFXML::A_l, KOLT_FormatPoints(entry.left));
    w.attribute(ns, QXPDFXML::A_t, KOLT_FormatPoints(entry.top));
    if (!entry.uri.isEmpty())
        w.attribute(ns, QXPDFXML::A_uri, entry.uri);
    w.endElement(ns, QXPDFXML::E_destination);
}

// Entry 0 stands for the whole tree and lends its numbers to the root element; entries from 1 up
// become sibling outline elements in index order. Readers rebuild the nesting from the parent,
// previous, next and child ids.
void CKOLT_Lib::WriteOutlineFile() {
    const int count = m_source->GetOutlineCount();
    if (count <= 0)
        return;
    const icu::UnicodeString name = m_baseName + u"_outline" + KOLT_EXT_XML;
    RegisterListedFile(KOLT_FILE_OUTLINE, name);
    const icu::UnicodeString& ns = NamespaceUri();
    auto w = KOLT_OpenXmlFile(*this, m_outFolder + name, ns, QXPDFXML::E_outlines);
    // These attributes belong to the outlines element, so they have to be written before its first
    // child starts. Without an entry 0 the root simply carries none.
    if (const CQXPW_Outline* root = m_source->GetOutline(0)) {
        w->attribute(ns, QXPDFXML::A_outline_id, KOLT_FormatInt(root->outlineId));
        w->attribute(ns, QXPDFXML::A_child_count, KOLT_FormatInt(root->childCount));
        w->attribute(ns, QXPDFXML::A_child_first, KOLT_FormatInt(root->firstChild));
        w->attribute(ns, QXPDFXML::A_child_last, KOLT_FormatInt(root->lastChild));
    }
    for (int i = 1; i < count; ++i) {
        const CQXPW_Outline* entry = m_source->GetOutline(i);
        if (!entry)
            continue;
        w->startElement(ns, QXPDFXML::E_outline);
        w->attribute(ns, QXPDFXML::A_outline_id, KOLT_FormatInt(entry->outlineId));
        // An entry without children gets no child attributes at all, rather than zeros.
        if (entry->childCount > 0) {
            w->attribute(ns, QXPDFXML::A_child_count, KOLT_FormatInt(entry->childCount));
            w->attribute(ns, QXPDFXML::A_child_first, KOLT_FormatInt(entry->firstChild));
            w->attribute(ns, QXPDFXML::A_child_last, KOLT_FormatInt(entry->lastChild));
        }
        w->attribute(ns, QXPDFXML::A_parent, KOLT_FormatInt(entry->parent));
        // Sibling ids of zero or less count as no sibling: an entry with previous 0 and next 5
        // gets only the next attribute.
        if (entry->previous > 0)
            w->attribute(ns, QXPDFXML::A_previous, KOLT_FormatInt(entry->previous));
        if (entry->next > 0)
            w->attribute(ns, QXPDFXML::A_next, KOLT_FormatInt(entry->next));
        w->attribute(ns, QXPDFXML::A_title, entry->title);
        // Comes after the last attribute, because starting the child element ends the attributes
        // of the outline element.
        WriteDestination(*w, *entry);
        w->endElement(ns, QXPDFXML::E_outline);
    }
    w->endElement(ns, QXPDFXML::E_outlines);
    KOLT_CloseXmlFile(w.get());
}

} // namespace KOLT_ANALYZER
