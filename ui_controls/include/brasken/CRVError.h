// An error code (the id of the program string that describes it) with a detail text.
#pragma once

#include <QString>

class CRVError {
public:
    CRVError(int code, const QString& detail = QString()) : m_code(code), m_detail(detail) {}

    int GetErrorCode() const { return m_code; }
    QString GetMessage() const { return m_detail; }
    // [prefix] + the code's string (or "システムエラー" when it has none) + the detail.
    QString GetFullMessage(const QString& prefix = QString()) const;

private:
    int m_code;
    QString m_detail;
};
