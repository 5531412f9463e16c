// The console of the batch mode: texts on standard output and standard error in the locale's
// encoding. A line end is a line feed followed by a flush.
#pragma once

#include "corvane_cmdline_export.h"

#include <ostream>

#include <QString>

class CORVANE_CMDLINE_EXPORT CConsole {
public:
    CConsole(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // The process's own standard output and error.
    static CConsole& Standard();

    void Write(const QString& text);
    void WriteLine(const QString& text = QString());
    void Flush();
    void WriteError(const QString& text);
    void WriteErrorLine(const QString& text = QString());
    // The standard output stream itself, for writers that print as they go.
    std::ostream& OutStream() { return m_out; }

private:
    static void put(std::ostream& stream, const QString& text);

    std::ostream& m_out;
    std::ostream& m_err;
};
