/*
 * Builds an error message from prefix, text for the code and detail, using a generic text when the
 * code yields none.
 */
#include "brasken_common/CRVError.h"

#include "brasken_common/CRVCommon.h"

QString CRVError::GetFullMessage(const QString& prefix) const {
    QString text = m_code >= 0 ? CRVCommon::loadString(unsigned(m_code)) : QString();
    if (text.isEmpty()) text = QStringLiteral("システムエラー");
    if (!m_detail.isEmpty()) text += m_detail;
    if (!prefix.isNull()) text.prepend(prefix);
    return text;
}
