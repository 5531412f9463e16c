// tag-pdf: writes the tagged PDF of an extraction package (.ivor) as the program's tagged-PDF
// command does once its dialogs are done: the package's areas of the chosen pages become the
// structure of a tagged copy of its PDF.
//
//   tag-pdf PACKAGE.ivor OUT.tag.pdf [--pages A-B] [--password P]
//
// Exit status: 0 written, 1 the package, its PDF or the output failed, or the chosen pages have
// no text area, 2 bad arguments.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "corvane_res/AppTexts.h"
#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/OnePageCache.h"
#include "corvane_export/DocsvcExportServices.h"
#include "corvane_export/ExportChecks.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"
#include "qxcommon/QXWorkFolder.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "qxrender/PDFDocument.h"
#include "corvane_tagged/CTaggedPdfExport.h"
#include "corvane_tagged/CTaggedPdfMaker.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage = "usage: tag-pdf PACKAGE.ivor OUT.tag.pdf [--pages A-B] [--password P]\n";

struct Arguments {
    QString package;
    QString output;
    int first = 0; // 0: every page
    int last = 0;
    QString password;
};

bool ParsePages(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    try {
        size_t used = 0;
        first = std::stoi(text.substr(0, dash), &used);
        if (used != dash) return false;
        const std::string rest = text.substr(dash + 1);
        last = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return first >= 1 && last >= first;
}

bool Parse(int argc, char** argv, Arguments& a, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pages" || arg == "--password") {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--password") {
                a.password = QString::fromLocal8Bit(value.c_str());
                // Not left readable in the process list.
                std::memset(argv[i], 'x', value.size());
            } else if (!ParsePages(value, a.first, a.last)) {
                error = "--pages takes FIRST-LAST, one-based: " + value;
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        error = "a package and an output file are needed";
        return false;
    }
    a.package = QString::fromLocal8Bit(positional[0].c_str());
    a.output = QString::fromLocal8Bit(positional[1].c_str());
    std::error_code ec;
    if (std::filesystem::equivalent(positional[0], positional[1], ec) && !ec) {
        error = "the output may not be the package";
        return false;
    }
    return true;
}

// Why the tagged-PDF writer wrote nothing.
std::string FailureText(int result, const QString& output) {
    switch (result) {
    case CTaggedPdfMaker::SourceUnreadable:
        return "the package's PDF could not be read again (damaged, larger than 2 GiB, or a wrong password)";
    case CTaggedPdfMaker::NoCatalog: return "the package's PDF has no document catalog";
    case CTaggedPdfMaker::Failed:
        return "the page descriptions could not be written or read back, or a page's content could not be marked";
    case CTaggedPdfMaker::OutputUnwritable: {
        const QFileInfo folder(QFileInfo(output).absolutePath());
        const std::string path = output.toStdString();
        if (!folder.isDir()) return "cannot write " + path + ": its folder does not exist";
        if (!folder.isWritable()) return "cannot write " + path + ": its folder is not writable";
        return "cannot write " + path + ": the file system refused it (disk full?)";
    }
    default: return "the tagged-PDF writer ended with " + std::to_string(result);
    }
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (!Parse(argc, argv, args, error)) {
        std::cerr << "tag-pdf: " << error << '\n'
                  << kUsage;
        return kExitUsage;
    }

    // The package is opened as the program opens one: its PDF and areas in a private work folder
    // ("corvane-host-XXXXXX": never swept by a batch starting meanwhile), removed at the end.
    QXCommonNS::QXWorkFolder folder(QFile::encodeName(QDir::tempPath()).toStdString(), "corvane-host-");
    const QString workFolder = QFile::decodeName(QByteArray::fromStdString(folder.path()));
    const Tallowin::TempFileNamer tempFiles = [&workFolder](const QString& suffix) {
        return Tallowin::MakeTempFilePath(workFolder, suffix);
    };
    Tallowin::CGleanerAppData data;
    QString why;
    if (!data.OpenPackage(args.package, tempFiles, &why)) {
        std::cerr << "tag-pdf: cannot read the package " << args.package.toStdString() << ": " << why.toStdString()
                  << '\n';
        return kExitFailed;
    }
    data.password = args.password;
    data.doc_open = 1;
    Keld::KeldTool tool;
    CSharedRenderer renderer(true);
    try {
        tool.SetPath(data.work_pdf_path);
        tool.SetPassword(args.password);
        tool.Open();
    } catch (const std::exception& e) {
        // The toolkit's reason: a password needed or wrong, damage, an unsupported encryption.
        std::cerr << "tag-pdf: cannot open the package's PDF: " << e.what() << '\n';
        return kExitFailed;
    }
    // The renderer reads the document through the text tool's reading of it: a damaged file of
    // many objects costs hundreds of megabytes a reading, and both see the same pages.
    if (!renderer.Draw()->openDocument(tool.SharedDocument(), args.password.toStdU16String())) {
        std::cerr << "tag-pdf: cannot open the package's PDF: none of its pages can be read\n";
        return kExitFailed;
    }

    Tallowin::CGleanerTemplate& model = data.gleaner_template;
    Tallowin::CGleanerOption& options = model.option;
    const int pageCount = int(model.pages.size());
    for (int i = 0; i < pageCount; ++i) Tallowin::GetPageData(model, i).SetDisplayDpi(options.text_dpi, true);
    if (args.first > 0) {
        if (args.last > pageCount) {
            std::cerr << "tag-pdf: the package has " << pageCount << " pages\n";
            return kExitUsage;
        }
        options.exp_pageno_mode = 2;
        options.exp_pageno_top = args.first;
        options.exp_pageno_end = args.last;
    } else {
        options.exp_pageno_mode = 0;
    }

    // The checks the command makes before its dialogs: nothing to tag is an error; areas that
    // overlap are told (their text is tagged twice), as the batch answers every question.
    if (!ExportChecks::HasTextAreasInOutputRange(model, 0)) {
        std::cerr << "tag-pdf: the chosen pages have no text area\n";
        return kExitFailed;
    }
    QString overlap;
    if (ExportChecks::CheckOverlappingAreas(model, 0, overlap))
        std::cerr << "tag-pdf: " << CorvaneText::kOverlapWarning << overlap.toStdString() << '\n';

    COnePageCache cache;
    CAreaTextExtractor text(model, tool, cache, nullptr, [] { return 1.0; });
    CAreaImageExporter images(model, renderer);
    CDocsvcExportServices services(data, tempFiles, text, images, cache);
    QString message;
    const int result = CTaggedPdfExport::SaveTaggedPdf(services, args.output, 0, message);
    std::cout << message.toStdString() << '\n';
    if (result != 0) std::cerr << "tag-pdf: " << FailureText(result, args.output) << '\n';
    cache.Clear();
    data.password.fill(QChar(u'\0'));
    data.password.clear();
    return result == 0 ? 0 : kExitFailed;
}
