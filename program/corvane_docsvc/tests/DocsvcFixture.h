// An open document as the application holds one: the toolkit handle, the renderer document,
// the page records built from the toolkit's pages, and a basic model host with its settings in
// a private folder (not registered: the services take the model as an argument).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include <QTemporaryDir>

#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/OnePageCache.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"
#include "qxrender/PDFDocument.h"
#include "testsupport/PdfBuilder.h"

namespace docsvctest {

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the PDF into the toolkit handle and the renderer and builds one page record per
    // page at the option text_dpi, with the user's rotation optRotate.
    void open(const std::string& pdf, int optRotate = 0, const QString& password = QString());
    // Display units (pixels at text_dpi) of a length in points.
    int disp(double points);

    // The document's model, handed to the services under test (no host is registered, so a
    // service that reads the global host reads an empty model).
    Tallowin::CGleanerTemplate& model() { return host->GetGleanerAppData().gleaner_template; }
    Tallowin::CGleanerOption& options() { return model().option; }
    Tallowin::CGleanerPage& pageData(int index) { return Tallowin::GetPageData(model(), index); }

    QTemporaryDir dir;
    // Made with the fixture, so that members of derived fixtures may hold its model.
    std::unique_ptr<Tallowin::CGleanerBasicHost> host =
        std::make_unique<Tallowin::CGleanerBasicHost>(dir.filePath("settings/Corvane.ini"));
    Keld::KeldTool tool;
    QXRenderNS::PDFDocument renderer;
    std::mutex renderLock;
    COnePageCache cache;
};

// A builder with Helvetica as /F1.
testsupport::PdfBuilder helvetica();

} // namespace docsvctest
