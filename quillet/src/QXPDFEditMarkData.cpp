/*
 * Turns a tag and its properties into the operator that opens a marked-content sequence or marks a
 * point. Both methods choose in the same order: a resource name first, then the inline object,
 * then the form without properties. The order matters because both kinds may be set at once, and
 * an operator carries only one.
 */
#include "QXPDFEditMarkData.h"

#include "qxpdf/QXPDFOperators.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace QXPDFEditNS {

QXPtr<QXPDFOperator> QXPDFEditMarkData::makeBeginOperator() const {
    QXPDFName tagName = QXPDFName::fromQXName(tag);
    if (!propertiesName.isEmpty())
        return QXPtr<QXPDFOperator>(new QXPDFOperatorBeginMarkedContentProperty(tagName, QXPDFName::fromQXName(propertiesName)));
    if (properties)
        return QXPtr<QXPDFOperator>(new QXPDFOperatorBeginMarkedContentProperty(tagName, *properties));
    return QXPtr<QXPDFOperator>(new QXPDFOperatorBeginMarkedContent(tagName));
}

QXPtr<QXPDFOperator> QXPDFEditMarkData::makePointOperator() const {
    QXPDFName tagName = QXPDFName::fromQXName(tag);
    if (!propertiesName.isEmpty())
        return QXPtr<QXPDFOperator>(new QXPDFOperatorMarkedContentProperty(tagName, QXPDFName::fromQXName(propertiesName)));
    if (properties)
        return QXPtr<QXPDFOperator>(new QXPDFOperatorMarkedContentProperty(tagName, *properties));
    return QXPtr<QXPDFOperator>(new QXPDFOperatorMarkedContent(tagName));
}

} // namespace QXPDFEditNS
