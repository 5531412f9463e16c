// Checks of a tagged PDF through the tools a user would try it with (qpdf --check, pdfinfo
// -struct and -struct-text, pdftoppm) and through the PDF layer (every MCID once and reachable
// from the parent tree, marks nested with BT/ET and q/Q and with each other, nothing painted
// outside a mark); and a document open as the program holds one, with areas on its pages, to
// be tagged by the export command's steps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "DocsvcFixture.h"
#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_export/DocsvcExportServices.h"
#include "gleaner/CGleanerArea.h"

namespace taggedtest {

// Standard output and error of a program run to its end; its exit status in status. With a
// folder, the program runs with its own settings, runtime and temporary folders inside it.
std::string RunProgram(const QString& program, const QStringList& arguments, int* status = nullptr,
                       const QString& sandbox = QString());

// "" when qpdf --check finds nothing wrong, else what it says.
std::string QpdfCheck(const QString& pdf, const QString& password = QString());

// The element types of pdfinfo -struct, indented two spaces a level ("Document", "  P" ...).
std::vector<std::string> StructureOf(const QString& pdf, const QString& password = QString());
// The texts of pdfinfo -struct-text in order, each with its element's type ("P: Hello").
std::vector<std::string> StructTextOf(const QString& pdf, const QString& password = QString());

// "" when both documents render alike at 72 dpi, page for page and pixel for pixel.
std::string RenderDifference(const QString& before, const QString& after, const QString& password = QString());

struct ContentReport {
    std::vector<std::string> faults; // one line per fault
    int marks = 0;                   // marked-content sequences with an MCID
    int artifacts = 0;
};
// Walks every page's content (and the forms it draws) of the PDF at path.
ContentReport CheckContents(const QString& pdf, const QString& password = QString());

// All of the above that hold for every tagged PDF; fails the test with what is wrong.
void ExpectSoundTaggedPdf(const QString& source, const QString& tagged, const QString& password = QString());

class TaggedTest : public docsvctest::DocumentTest {
protected:
    void SetUp() override;

    // Opens the document as the program's working copy.
    void OpenDocument(const std::string& pdf, const QString& password = QString());
    // An area in points from the page's top-left corner, added with the next output order.
    Tallowin::CGleanerArea& AddArea(int page, int type, double left, double top, double right, double bottom);
    // Tags the open document into out/name through the export command's steps.
    int Tag(const QString& name, QString* message = nullptr);

    QString Out(const QString& name) const { return dir.filePath(QStringLiteral("out/") + name); }
    QString SourcePath() const { return dir.filePath(QStringLiteral("source.pdf")); }

    CAreaTextExtractor text{model(), tool, cache, nullptr, [] { return 1.0; }};
    CAreaImageExporter images{model(), renderer, renderLock};
    CDocsvcExportServices services{host->GetGleanerAppData(), host->TempFiles(), text, images, cache};
    int nextOrder = 1;
};

} // namespace taggedtest
