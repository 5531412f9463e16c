/*
 * Runs the qpdf command line tool on a file in a child process and returns an empty string on
 * success, or else a message. The child's stdout and stderr share one pipe, which the parent
 * drains before it waits for the exit status.
 */
#include "testsupport/QpdfCheck.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string qpdfCheck(const std::filesystem::path& pdf, const std::string& password) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "cannot make a pipe for qpdf";
    std::vector<std::string> arguments{"qpdf", "--check"};
    if (!password.empty()) arguments.push_back("--password=" + password);
    arguments.push_back(pdf.string());
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return "cannot start qpdf";
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The pointers refer to the strings in arguments, so that vector must not change between
        // here and execvp.
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("qpdf", argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Reading to the end before waitpid matters: a child that fills the pipe would otherwise block
    // and never exit.
    std::string said;
    std::array<char, 4096> buffer;
    for (ssize_t n; (n = ::read(pipeFds[0], buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        said.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // The code is 127 when execvp failed, and -1 when the child did not exit normally, for
    // instance after a signal.
    return "qpdf --check exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + said;
}

} // namespace testsupport
