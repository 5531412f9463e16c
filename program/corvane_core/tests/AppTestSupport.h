// Helpers of the application-core tests: a private environment (settings, runtime and
// temporary folders) for the program and for in-process application objects, runs of the
// corvane executable, and small PDFs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "gleaner/CGleanerPage.h"

namespace apptest {

// Folders of one test: config/ (XDG_CONFIG_HOME), runtime/ (XDG_RUNTIME_DIR, mode 0700), tmp/
// (TMPDIR, where work folders go) and files/ for the test's own files. Install() points this
// process's environment at them.
class Sandbox {
public:
    Sandbox();
    QString path(const QString& name) const; // in files/
    QString configDir() const { return m_root.filePath(QStringLiteral("config")); }
    QString runtimeDir() const { return m_root.filePath(QStringLiteral("runtime")); }
    QString tmpDir() const { return m_root.filePath(QStringLiteral("tmp")); }
    QProcessEnvironment environment() const;
    void Install() const;
    // Writes bytes to files/name; its path.
    QString write(const QString& name, const std::string& bytes) const;

private:
    QTemporaryDir m_root;
};

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the corvane executable with arguments in the sandbox's environment.
RunResult runCorvane(const Sandbox& sandbox, const QStringList& arguments);
// The same with input on its standard input and extra variables in its environment.
RunResult runCorvane(const Sandbox& sandbox, const QStringList& arguments, const QByteArray& input,
                     const QStringList& extraEnvironment = {});

// The page recognised as the batch does it, with the default options, from a one-page PDF of
// width × height points as shown: the file is its own one-page copy. orgRotate: the page's own
// rotation in quarter turns.
Tallowin::CGleanerPage recognizeOnePage(const std::string& pdf, double width = 612, double height = 792,
                                        int orgRotate = 0);

// A PDF of pages pages, each with two lines of Helvetica text and, on page 1, an image.
std::string textPdf(int pages = 2);
// The same, encrypted with a user and an owner password.
std::string encryptedPdf(const std::string& user, const std::string& owner);

// A PDF of one image-only page of width x height points: the lines of text set in Helvetica at
// fontSize, rendered at dpi and placed as a grey picture, as a scanner would give it. drawing:
// more content drawn after the lines (the font is /F1).
std::string scannedPdf(const std::vector<std::string>& lines, double width = 360, double height = 90,
                       double fontSize = 24, int dpi = 150, const std::string& drawing = std::string());
// The first page of pdf rendered at dpi and placed as a grey picture on an image-only page, as a
// scanner would give it; turned clockwise by quarters quarter turns, as a page fed in sideways.
std::string scanOf(const std::string& pdf, int dpi, int quarters = 0);

QString readFile(const QString& path);

} // namespace apptest
