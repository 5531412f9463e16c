// Exports of a model built in the test, with text services that answer from a table: each
// area's text by its id, each table cell's text by its rectangle, images as small files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QMap>
#include <QTemporaryDir>

#include <unicode/unistr.h>

#include "corvane_export/COutputHtml.h"
#include "corvane_export/ExportProgress.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/CGleanerHost.h"

namespace exporttest {

struct AreaText {
    QString text;
    QList<Tallowin::GleanerRect> boxes;
};

// Text with one distinct box per unit, 10 × 10 view pixels side by side along y = row × 20.
AreaText Boxed(const QString& text, int row = 0);

class FakeServices : public CExportServices {
public:
    // The model and the work folder are the host's (not registered: the exporters reach the
    // document only through their services).
    Tallowin::CGleanerAppData& GetGleanerAppData() override { return host->GetGleanerAppData(); }
    QString GetTempFilePath(const QString& suffix) override { return host->GetTempFilePath(suffix); }
    bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                     QList<Tallowin::GleanerRect>& boxes, bool applyRange) override;
    bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes,
                         bool applyRange, bool applyExclusion) override;
    // Each cell from cells, as the services of the program read them one by one.
    bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                       Tallowin::GleanerTableText& table) override;
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    // With deferImages, images are written only when the export finishes them.
    bool StartAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    QList<ImageNotWritten> FinishAreaImages(bool discard) override;
    QList<ImageNotDrawn> TakeImagesNotDrawn() override;
    void ClearPageCache() override { ++clearCalls; }
    double GetDisplayScale() const override { return scale; }

    QMap<int, AreaText> texts;                                          // by area id; a missing id fails
    std::function<bool(const Tallowin::GleanerRect&, AreaText&)> cells; // table cells
    bool imagesFail = false;
    int failFromImage = -1;            // this image (0-based, over the export) and later ones fail
    QByteArray imageBytes = "PNGDATA"; // what each image file holds
    QStringList imageFiles;
    QStringList calls; // "text <area id>" and "image <file name>", in the order asked for
    bool deferImages = false;
    QStringList deferred;
    QStringList undrawable;        // file names (no folder) of deferred images whose drawing fails
    int imageWriteError = 0;       // the system's reason given for deferred images not written
    QList<ImageNotDrawn> notDrawn; // what the last FinishAreaImages found undrawable
    int clearCalls = 0;
    double scale = 1.0;
    Tallowin::CGleanerBasicHost* host = nullptr;
};

class ScriptedProgress : public CExportProgress {
public:
    void SetProgress(int percent, const QString& message) override {
        percents.append(percent);
        messages.append(message);
    }
    bool IsCancelled() override { return cancelAt >= 0 && percents.size() > cancelAt; }
    void Begin() override { ++begins; }
    void End() override { ++ends; }

    QList<int> percents;
    QStringList messages;
    int cancelAt = -1; // cancel after this many pages
    int begins = 0, ends = 0;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds pages of 210 × 297 mm at text_dpi.
    void addPages(int count);
    Tallowin::CGleanerTemplate& model() { return host->GetGleanerAppData().gleaner_template; }
    Tallowin::CGleanerPage& page(int index) { return model().pages[index]; }
    // An area of the given type added to its list on page index, with its output order.
    Tallowin::CGleanerArea& addArea(int pageIndex, int type, Tallowin::GleanerRect rect, int id, int order = -1);
    Tallowin::CGleanerOption& options() { return model().option; }

    QString out(const QString& name) const { return dir.filePath(QStringLiteral("out/") + name); }
    // Runs the command-line export into out/<name>; the console text goes to console.
    bool exportTo(const QString& name, int html, int encoding = 0, int csvEncoding = 1);
    // The GUI export with progress.
    bool exportWithProgress(const QString& name, int html, ScriptedProgress& progress, int encoding = 0,
                            int csvEncoding = 0);

    QTemporaryDir dir;
    std::unique_ptr<Tallowin::CGleanerBasicHost> host;
    FakeServices services;
    std::string console;
    QStringList errors;
    QStringList written;
    int currentPage = 0;             // the page of an export of the current page
    std::function<bool()> stopCheck; // handed to the command-line export when set
    bool stopped = false;
};

std::string ReadBytes(const QString& path);
QString ReadUtf8(const QString& path);
bool Exists(const QString& path);
std::string Utf8(const icu::UnicodeString& s);

} // namespace exporttest
