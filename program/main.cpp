// The program Corvane. This build runs the command-line batch; started without switches it
// prints how the batch is used.
#include <csignal>
#include <cstring>

#include <signal.h>

#include <QString>
#include <QStringList>

#include "corvane/CCorvaneApp.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a pattern of the renderer's font lookup for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

// The first interrupt (Ctrl+C) lets the batch stop after its page and clean up; a second one
// ends the program at once. A termination request keeps its usual meaning, so that a time
// limit put on the program ends it even inside a page.
void stopOnSignal(int) { CCorvaneApp::RequestBatchStop(); }

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

// The password's bytes in the process's argument block are blanked once read, so that they
// no longer show in the process list.
void blankPasswordArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const char* token = argv[i];
        if ((token[0] == '/' || token[0] == '-') && ::strcasecmp(token + 1, "password") == 0) {
            std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
            ++i;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    blankPasswordArgument(argc, argv);
    // A reader of the console that goes away must not end the job before it cleans up.
    std::signal(SIGPIPE, SIG_IGN);
    installStopHandler();

    int status = 0;
    {
        CCorvaneApp app;
        app.InitInstance(arguments);
        arguments.clear();
        status = app.ExitInstance();
    }
    return status;
}
