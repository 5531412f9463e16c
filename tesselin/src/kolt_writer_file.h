// The XML files of the PDF-XML set beside the document file (style, article, outline): opened
// on a serializer with the "qxp" prefix declared, and completed or reported as unwritable.
#pragma once

#include <qxcommon/QXRCObject.h>
#include <qxcommon/QXXmlSerializer.h>

namespace KOLT_ANALYZER {

class CKOLT_Lib;

// A serializer writing to path (in the conversion's memory set when it has one) (replaced only once the file is complete), the document
// started, the prefix declared and the root element opened in the namespace.
QXCommonNS::QXPtr<QXCommonNS::QXXmlSerializer> KOLT_OpenXmlFile(CKOLT_Lib& lib, const icu::UnicodeString& path,
                                                                const icu::UnicodeString& ns,
                                                                const icu::UnicodeString& root);
// Closes what is open and completes the file; throws KOLT_DOCUMENT_WRITE_ERROR when anything
// failed on the way, in which case an earlier file of that name stays as it was.
void KOLT_CloseXmlFile(QXCommonNS::QXXmlSerializer* w);

} // namespace KOLT_ANALYZER
