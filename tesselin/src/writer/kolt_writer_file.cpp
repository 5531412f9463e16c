/*
 * Opens an XML output file up to its started root element and finishes it again, turning each
 * failure on the way into a document write error.
 */
#include "kolt_writer_file.h"

#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_lib.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

using namespace QXCommonNS;

QXPtr<QXXmlSerializer> KOLT_OpenXmlFile(CKOLT_Lib& lib, const icu::UnicodeString& path, const icu::UnicodeString& ns,
                                        const icu::UnicodeString& root) {
    QXPtr<QXXmlSerializer> w = lib.OpenXmlOutput(path);
    if (!w || !w->startDocument(u"UTF-8") ||
        !w->declarePrefix(KOLT_NAMESPACE_PREFIX, ns) || !w->startElement(ns, root, KOLT_NAMESPACE_PREFIX))
        KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
    return w;
}

void KOLT_CloseXmlFile(QXXmlSerializer* w) {
    // The caller must have ended the root element already; only the document is ended here.
    if (!w || !w->endDocument())
        KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
}

} // namespace KOLT_ANALYZER
