/*
 * Runs COutputHtml in a temporary folder, with FakeServices answering its requests from values the
 * test sets. SetUp ties the services to a fresh host, the test then adds pages before areas, and
 * an export copies its outcome into the fixture's fields, failed or not. Those fields are
 * overwritten by the next export, while the services' calls and imageFiles grow until the test
 * clears them.
 */
#include "ExportFixture.h"

#include <fstream>
#include <sstream>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace exporttest {

AreaText Boxed(const QString& text, int row) {
    AreaText t{text, {}};
    // Counts UTF-16 units, so a character outside the basic plane gets two boxes. Unit 2 of row 1
    // gets (20, 20, 30, 30).
    for (int i = 0; i < text.size(); ++i) t.boxes.append(GleanerRect(i * 10, row * 20, i * 10 + 10, row * 20 + 10));
    return t;
}

bool FakeServices::GetAreaText(int, const CGleanerArea& area, QString& text, QList<GleanerRect>& boxes, bool) {
    // Logged before the lookup, so a request that fails shows in calls too.
    calls.append(QStringLiteral("text %1").arg(area.id));
    const auto it = texts.find(area.id);
    if (it == texts.end()) return false;
    text = it->text;
    boxes = it->boxes;
    return true;
}

bool FakeServices::ExtractAreaText(int, int, int, int, int, int, const GleanerRect& rect, QString& text,
                                   QList<GleanerRect>& boxes, bool, bool) {
    AreaText t;
    // An unset cells must be caught first, as calling an empty std::function throws. On failure
    // the caller's text and boxes stay untouched.
    if (!cells || !cells(rect, t)) return false;
    text = t.text;
    boxes = t.boxes;
    return true;
}

bool FakeServices::GetTableCells(int, const CGleanerArea& area, bool, Tallowin::GleanerTableText& table) {
    table.clear();
    for (const QList<GleanerRect>& row : area.table.CellRects(area.rect)) {
        QList<Tallowin::GleanerCellText> cellsOfRow;
        for (const GleanerRect& rect : row) {
            AreaText t;
            Tallowin::GleanerCellText cell;
            // A cell without text fails alone through its ok flag; the table as a whole still
            // succeeds.
            cell.ok = cells && cells(rect, t);
            if (cell.ok) {
                cell.text = t.text;
                cell.boxes = t.boxes;
            }
            cellsOfRow.append(cell);
        }
        table.append(cellsOfRow);
    }
    return true;
}

bool FakeServices::SaveAreaImage(int, const CGleanerArea&, const QString& fileName) {
    imageFiles.append(fileName);
    // The name is already in the list, so its size is this image's one-based number: with
    // failFromImage 1 the first passes (1 > 1 is false) and the second fails.
    if (imagesFail || (failFromImage >= 0 && imageFiles.size() > failFromImage)) return false;
    QFile f(fileName);
    // QFile buffers writes, so a full disk may show only at the flush.
    return f.open(QIODevice::WriteOnly) && f.write(imageBytes) == imageBytes.size() && f.flush();
}

bool FakeServices::StartAreaImage(int page, const CGleanerArea& area, const QString& fileName) {
    calls.append(QStringLiteral("image ") + QFileInfo(fileName).fileName());
    if (!deferImages) return SaveAreaImage(page, area, fileName);
    // Success here means only queued; a failure comes out later, from FinishAreaImages.
    deferred.append(fileName);
    return true;
}

QList<CExportServices::ImageNotWritten> FakeServices::FinishAreaImages(bool discard) {
    QList<ImageNotWritten> failed;
    // Discarding writes nothing and reports nothing, but the queue is still emptied below.
    for (const QString& fileName : discard ? QStringList() : deferred) {
        // Checked before saving, so an undrawable picture is neither counted in imageFiles nor
        // returned as a failed write; it waits in notDrawn.
        if (undrawable.contains(QFileInfo(fileName).fileName()))
            notDrawn.append({fileName, QStringLiteral(u"ページを読み取れませんでした。")});
        else if (!SaveAreaImage(0, CGleanerArea(), fileName))
            failed.append({fileName, imageWriteError});
    }
    deferred.clear();
    return failed;
}

// Hands the list over once; a second call gets an empty one.
QList<CExportServices::ImageNotDrawn> FakeServices::TakeImagesNotDrawn() { return std::exchange(notDrawn, {}); }

void ExportTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    host = std::make_unique<Tallowin::CGleanerBasicHost>(dir.filePath("settings/Corvane.ini"));
    services.host = host.get();
    // The export does not create its output folder and fails without it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
}

void ExportTest::TearDown() {
    // The services hold a plain pointer, so it is cleared before the host it points to is
    // destroyed.
    services.host = nullptr;
    host.reset();
}

void ExportTest::addPages(int count) {
    for (int i = 0; i < count; ++i) {
        Tallowin::CGleanerPage p;
        p.page_width_mm = 210;
        p.page_height_mm = 297;
        p.SetDisplayDpi(options().text_dpi, false);
        model().pages.append(p);
    }
    host->GetGleanerAppData().doc_open = 1;
}

CGleanerArea& ExportTest::addArea(int pageIndex, int type, GleanerRect rect, int id, int order) {
    CGleanerArea a;
    a.area_type = type;
    a.rect = rect;
    a.id = id;
    a.output_order = order;
    QList<CGleanerArea>& list = page(pageIndex).ListForType(type);
    list.append(a);
    // The reference points into the list, so finish with it before adding another area of that
    // type to the page, which may move the elements.
    return list.last();
}

bool ExportTest::exportTo(const QString& name, int html, int encoding, int csvEncoding) {
    COutputHtml exporter(html, encoding, out(name), csvEncoding, services);
    exporter.SetCurrentPage(currentPage);
    if (stopCheck) exporter.SetStopCheck(stopCheck);
    std::ostringstream text;
    const bool ok = exporter.OutputFileConsole(text);
    console = text.str();
    errors = exporter.GetErrors();
    written = exporter.GetWrittenFiles();
    stopped = exporter.WasStopped();
    return ok;
}

// Neither stopCheck, console nor stopped is touched here; the last two keep the values of an
// earlier exportTo.
bool ExportTest::exportWithProgress(const QString& name, int html, ScriptedProgress& progress, int encoding,
                                    int csvEncoding) {
    COutputHtml exporter(html, encoding, out(name), csvEncoding, services);
    exporter.SetCurrentPage(currentPage);
    const bool ok = exporter.OutputFile(progress);
    errors = exporter.GetErrors();
    written = exporter.GetWrittenFiles();
    return ok;
}

// Binary mode keeps byte order marks and CR LF for exact comparison. A file that cannot be opened
// reads as empty, so use Exists to tell the two apart.
std::string ReadBytes(const QString& path) {
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

QString ReadUtf8(const QString& path) { return QString::fromStdString(ReadBytes(path)); }

bool Exists(const QString& path) { return QFileInfo::exists(path); }

std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace exporttest
