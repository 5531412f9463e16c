// What the PDF says about itself: its document information on the document file's root
// element, its XMP metadata as a file of the set, and its embedded files.
#include <set>

#include <qxcommon/QXSafeOFStream.h>
#include <qxcommon/QXString.h>

#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_file.h"
#include "kolt_lib.h"
#include "kolt_writer_attrs.h"
#include "kolt_writer_embedded.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

void CKOLT_Lib::WriteDocumentInfo() {
    QXCommonNS::QXXmlSerializer* w = DocumentWriter();
    if (!w)
        return;
    const icu::UnicodeString& ns = NamespaceUri();
    const auto& [title, author, subject, keywords, creator, producer, created, modified] = m_docInfo;
    w->attribute(ns, QXPDFXML::A_page_count, KOLT_FormatInt(m_pageCount));
    w->attribute(ns, QXPDFXML::A_modify_date, modified);
    w->attribute(ns, QXPDFXML::A_create_date, created);
    w->attribute(ns, QXPDFXML::A_creator, creator);
    w->attribute(ns, QXPDFXML::A_producer, producer);
    w->attribute(ns, QXPDFXML::A_author, author);
    w->attribute(ns, QXPDFXML::A_keyword, keywords);
    w->attribute(ns, QXPDFXML::A_subject, subject);
    w->attribute(ns, QXPDFXML::A_title, title);
}

void CKOLT_Lib::WriteXmpFile() {
    const unsigned char* data = nullptr;
    const int length = m_source->GetMetaData(&data);
    if (length <= 0 || !data)
        return;
    const icu::UnicodeString name = m_baseName + KOLT_EXT_XMP;
    RegisterListedFile(KOLT_FILE_XMP, name);
    if (!WriteOutFile(m_outFolder + name, data, static_cast<size_t>(length)))
        KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
}

void CKOLT_Lib::WriteEmbeddedFiles() {
    const int count = m_source->GetEmbeddedFileCount();
    if (count <= 0)
        return;
    // Names the set already uses, the catalog's included: an embedded file never replaces them
    // nor another embedded file.
    std::set<icu::UnicodeString> taken;
    for (const CKOLT_Component& c : m_files)
        taken.insert(c.path);
    taken.insert(m_baseName + u"_catalog" + KOLT_EXT_XML);
    for (int i = 0; i < count; ++i) {
        icu::UnicodeString pdfName, typeName;
        const unsigned char* data = nullptr;
        int size = m_source->GetEmbeddedFile(i, pdfName, typeName, &data);
        if (size < 0 || !data)
            size = 0;
        const icu::UnicodeString name = KOLT_EmbeddedFileName(pdfName, taken);
        taken.insert(name);
        RegisterListedFile(KOLT_FILE_EMBEDDED, name, KOLT_EmbeddedFileType(typeName));
        if (!WriteOutFile(m_outFolder + name, data, static_cast<size_t>(size)))
            KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
    }
}

} // namespace KOLT_ANALYZER
