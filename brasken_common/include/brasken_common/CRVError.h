// An error code (the id of the program string that describes it) with a detail text.
//
// Errors of this library: its calls answer false, null or an empty value for what they cannot
// do; CRVCommon::issueError throws CRVIssuedError and a damaged archive throws
// CRVArchiveException, both std::exception types.
#pragma once

#include "brasken_export.h"

#include <exception>

#include <QByteArray>
#include <QString>

class BRASKEN_EXPORT CRVError {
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

// What CRVCommon::issueError throws: the message text; what() gives it in UTF-8.
class BRASKEN_EXPORT CRVIssuedError : public std::exception {
public:
    explicit CRVIssuedError(const QString& text) : m_text(text), m_utf8(text.toUtf8()) {}

    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
