/*
 * Each text is converted to bytes by one shared helper and goes to a stream held by reference, so
 * both streams must outlive the console. Text written without a line end may wait in the stream's
 * buffer.
 */
#include "corvane_cmdline/CConsole.h"

#include <iostream>

CConsole& CConsole::Standard() {
    static CConsole console(std::cout, std::cerr);
    return console;
}

void CConsole::put(std::ostream& stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    stream.write(bytes.constData(), bytes.size());
}

void CConsole::Write(const QString& text) { put(m_out, text); }

void CConsole::WriteLine(const QString& text) {
    put(m_out, text);
    m_out << '\n';
    m_out.flush();
}

void CConsole::Flush() { m_out.flush(); }

void CConsole::WriteError(const QString& text) { put(m_err, text); }

void CConsole::WriteErrorLine(const QString& text) {
    put(m_err, text);
    m_err << '\n';
    m_err.flush();
}
