/*
 * Reads one line as a password from a descriptor, and finds out from an environment variable which
 * descriptor to use. On a terminal, a guard object turns echo off while the line is typed and
 * restores the saved settings when ReadLine returns. The prompt and the closing line break go to
 * standard error, and only if echo was really turned off, so piped input produces neither.
 */
#include "corvane_core/CPasswordSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace CPasswordSource {

namespace {

constexpr size_t kMaxBytes = 4096;

// Turns echo off on a terminal for its life.
class NoEcho {
public:
    explicit NoEcho(int fd) : m_fd(fd) {
        if (::isatty(fd) && ::tcgetattr(fd, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~NoEcho() {
        if (m_active) ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    bool Active() const { return m_active; }

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

} // namespace

bool ReadLine(int fd, QString& password, const QString& prompt) {
    if (fd < 0) return false;
    NoEcho quiet(fd);
    if (quiet.Active() && !prompt.isEmpty()) {
        const QByteArray text = prompt.toLocal8Bit();
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.constData(), size_t(text.size()));
    }
    char buffer[kMaxBytes];
    size_t length = 0;
    bool any = false;
    // Byte by byte, so that nothing after the line is taken from a shared input.
    while (length < sizeof buffer) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        buffer[length++] = c;
    }
    if (quiet.Active()) {
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "\n", 1);
    }
    // A line ended by CR LF loses the CR too, which would otherwise become part of the password.
    if (length > 0 && buffer[length - 1] == '\r') --length;
    password = QString::fromUtf8(buffer, qsizetype(length));
    std::memset(buffer, 0, sizeof buffer);
    // An empty line still counts as read and gives an empty password; end of input before the
    // first byte gives false.
    return any;
}

int TakeDescriptorFromEnvironment() {
    const char* value = std::getenv(kDescriptorVariable);
    if (!value) return -1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    // Judged before unsetenv, because value points into the environment. "7" gives 7; "7x" and ""
    // give -2, which callers can tell from -1 for an unset variable.
    const bool valid = *value != '\0' && end && *end == '\0' && errno == 0 && fd >= 0 && fd <= 1 << 20;
    ::unsetenv(kDescriptorVariable);
    return valid ? int(fd) : -2;
}

} // namespace CPasswordSource
