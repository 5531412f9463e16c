// An error code (the id of the program string that describes it) with a detail text.
//
// Errors of this library: its calls answer false, null or an empty value for what they cannot
// do; what they throw is a CRVException: CRVCommon::issueError throws CRVIssuedError and a
// damaged archive throws CRVArchiveException.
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

// The one exception type of this library: a category, a code (the string id of an issued error,
// the cause of an archive's) and the text; what() gives the text in UTF-8.
class BRASKEN_EXPORT CRVException : public std::exception {
public:
    enum Category {
        issued,
        archive
    };

    CRVException(Category category, int code, const QString& text)
        : m_category(category), m_code(code), m_text(text), m_utf8(text.toUtf8()) {}

    Category category() const { return m_category; }
    int code() const { return m_code; }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Category m_category;
    int m_code;
    QString m_text;
    QByteArray m_utf8;
};

// What CRVCommon::issueError throws: the string id and the message text.
class BRASKEN_EXPORT CRVIssuedError : public CRVException {
public:
    CRVIssuedError(int id, const QString& text) : CRVException(issued, id, text) {}
};
