// The program Corvane: with switches (/D and the others) the command-line batch, without a
// window; otherwise the desktop program, opening the PDF or package named on the command line.
// The desktop program's libraries are opened only when the window is wanted.
#include <csignal>
#include <cstdio>
#include <string>

#include <signal.h>

#include <QString>
#include <QStringList>

#include "corvane_core/CCorvaneApp.h"
#include "corvane_cmdline/CKTCommandLineInfo.h"
#include "corvane_core/CTesseractOcrEngine.h"
#include "corvane_core/PasswordArgument.h"
#include "corvane_cmdline/ProgramModules.h"
#include "corvane_window/WindowEntry.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a pattern of the renderer's font lookup for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

// The first interrupt (Ctrl+C) lets the batch stop after its page or file and clean up; a
// second one ends the program at once. A termination request keeps its usual meaning, so that
// a time limit put on the program ends it even inside a page.
void stopOnSignal(int) { CCorvaneApp::RequestBatchStop(); }

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

// The window needs a display; without one the program says how the batch is used, as a
// build without windows would.
bool canShowWindows() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

// Opens the window's library only now: the batch never loads the window's code.
int runWindow(int argc, char** argv, QStringList& arguments) {
    std::string error;
    void* library = CorvaneModules::Open(kWindowLibraryName, error);
    const auto run = library ? reinterpret_cast<CorvaneRunWindow>(CorvaneModules::Entry(library, kWindowEntryName, error))
                             : nullptr;
    if (!run) {
        std::fprintf(stderr, "ウィンドウを開けません (%s)\n", error.c_str());
        for (QString& argument : arguments) argument.fill(QChar(u'\0'));
        arguments.clear();
        return 3;
    }
    // The library stays loaded until the process ends: Qt's exit handlers live in it.
    return run(argc, argv, &arguments);
}

} // namespace

// The password given on the command line leaves the process's argument block before anything
// else runs: the loader calls this ahead of every initialiser of the program. Reading it from
// standard input or a descriptor (see the usage text) keeps it off the command line altogether.
static void hidePasswordArgument(int argc, char** argv, char**) { CorvanePasswordArgument::Hide(argc, argv); }
__attribute__((section(".preinit_array"), used)) static void (*const g_hidePassword)(int, char**, char**) =
    hidePasswordArgument;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CorvanePasswordArgument::Wipe(argc, argv);
    // A reader of the console that goes away must not end the job before it cleans up.
    std::signal(SIGPIPE, SIG_IGN);
    installStopHandler();

    CKTCommandLineInfo probe;
    probe.Parse(arguments);
    const bool batch = (probe.Flags() & ~uint32_t(CKTCommandLineInfo::FlagPlain)) != 0;
    if (!batch && canShowWindows()) return runWindow(argc, argv, arguments);

    int status = 0;
    {
        CCorvaneApp app;
        app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
        app.InitInstance(arguments);
        for (QString& argument : arguments) argument.fill(QChar(u'\0'));
        arguments.clear();
        status = app.ExitInstance();
    }
    return status;
}
