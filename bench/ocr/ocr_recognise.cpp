// Recognition by OCR as the window runs it (自動認識 › ページを画像化して認識 on each page),
// then the text export, without a window: the application's document jobs on a PDF.
//
//     ocr_recognise IN.pdf OUT.txt [--dpi N] [--language 47|0]
//
// --dpi: text_dpi of the recognition (default 300); --language: the option language (47
// Japanese with English, 0 English). The settings live in a folder of the run's own (under
// TMPDIR), so no user settings are read or written. Exit 0 when every page was recognised and the
// text written, 1 otherwise (the reason on standard error). bench/ocr/run.py scores its output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "brasken_common/CRVProfile.h"
#include "corvane_cmdline/CConsole.h"
#include "corvane_core/CCorvaneApp.h"
#include "corvane_core/CTesseractOcrEngine.h"

namespace {

// The application without its window, as the window's view calls it.
class RecognisingApp : public CCorvaneApp {
public:
    using CCorvaneApp::CCorvaneApp;

protected:
    bool CreateMainWindow() override { return true; }
};

int usage() {
    std::fputs("usage: ocr_recognise IN.pdf OUT.txt [--dpi N] [--language 47|0]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    int dpi = 300, language = 47;
    for (int i = 3; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--dpi") == 0)
            dpi = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--language") == 0)
            language = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (dpi < 72 || dpi > 1200) return usage();

    QTemporaryDir settings;
    if (!settings.isValid()) {
        std::fputs("ocr_recognise: no folder for the settings\n", stderr);
        return 1;
    }
    const QString profilePath = QDir(settings.path()).filePath(QStringLiteral("Corvane.ini"));
    {
        CRVProfile profile(profilePath);
        profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), dpi);
        profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("language"), language);
        profile.Flush();
    }

    int status = 0;
    {
        RecognisingApp app(CConsole::Standard(), profilePath);
        app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
        if (!app.InitInstance({}) || !app.OpenDocument(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "ocr_recognise: %s cannot be opened\n", argv[1]);
            app.ExitInstance();
            return 1;
        }
        for (int page = 0; page < app.Document().PageCount(); ++page) {
            app.SetCurrentPage(page, false);
            if (app.RecognizePageByOcr(false) != 0) {
                std::fprintf(stderr, "ocr_recognise: page %d was not recognised\n", page + 1);
                status = 1;
            }
        }
        app.SetCurrentPage(0, false);
        if (!app.SaveTextConsole(QString::fromLocal8Bit(argv[2]))) status = 1;
        app.GetGleanerAppData().modified = 0;
        app.CloseDocument();
        app.ExitInstance();
    }
    return status;
}
