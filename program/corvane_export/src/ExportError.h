// The one exception of the export writers. It ends an export early and is caught where the
// export's facade turns it into its result and message list.
#pragma once

#include <stdexcept>

#include <QString>

class CExportError : public std::runtime_error {
public:
    enum Category {
        Stopped,     // a stop was asked for between files
        WriteFailed, // a file could not be written; the failure is in the message list already
        Staging,     // the staging folder could not be made or published
    };

    // code: the errno of a failed file operation, else 0. reason: for the user, may be empty.
    CExportError(Category category, int code = 0, const QString& reason = QString())
        : std::runtime_error(reason.toStdString()), m_category(category), m_code(code), m_reason(reason) {}

    Category category() const { return m_category; }
    int code() const { return m_code; }
    const QString& reason() const { return m_reason; }

private:
    Category m_category;
    int m_code;
    QString m_reason;
};
