#include "qxocr/OcrEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <tesseract/baseapi.h>

#if __has_include(<omp.h>)
#include <omp.h>
#define QXOCR_HAVE_OMP 1
#endif

#include "qxocr/RuledTables.h"
#include "CLocaleScope.h"
#include "TesseractResults.h"

namespace QXOCRNS {

namespace {

#define OCR_FAIL(code, what) throw OcrEngineError((code), __FILE__, __LINE__, (what))

const char* modelsFor(int language) { return language == OcrJapanese ? "jpn+eng" : "eng"; }

// An API that says nothing on the console.
std::unique_ptr<tesseract::TessBaseAPI> openApi(const std::string& dataPath, const char* models,
                                                tesseract::OcrEngineMode mode = tesseract::OEM_LSTM_ONLY) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(dataPath.empty() ? nullptr : dataPath.c_str(), models, mode) != 0)
        OCR_FAIL(OcrEngineError::NoData, std::string("cannot load the OCR models ") + models);
    api->SetVariable("debug_file", "/dev/null");
    return api;
}

// frame -> source for an image turned clockwise by `quarters` then by `degrees` about its
// centre (source size w x h).
OcrAffine frameToSource(int quarters, double degrees, int w, int h) {
    // source -> upright
    OcrAffine turn;
    switch (quarters) {
    case 1: turn = OcrAffine{0, 1, -1, 0, double(h), 0}; break;          // (x,y) -> (h - y, x)
    case 2: turn = OcrAffine{-1, 0, 0, -1, double(w), double(h)}; break; // (x,y) -> (w - x, h - y)
    case 3: turn = OcrAffine{0, -1, 1, 0, 0, double(w)}; break;          // (x,y) -> (y, w - x)
    default: break;
    }
    const int uw = quarters % 2 ? h : w, uh = quarters % 2 ? w : h;
    // upright -> straight: clockwise by degrees about the centre (y grows downwards)
    const double t = degrees * M_PI / 180.0, cs = std::cos(t), sn = std::sin(t);
    const double cx = uw / 2.0, cy = uh / 2.0;
    OcrAffine skew{cs, sn, -sn, cs, 0, 0};
    skew.e = cx - (cs * cx - sn * cy);
    skew.f = cy - (sn * cx + cs * cy);
    return skew.after(turn).inverted();
}

// The largest table not yet used whose centre lies in the area; tables.size() when none.
size_t largestTableIn(const std::vector<OcrZone>& tables, const std::vector<bool>& used, const OcrRect& area) {
    size_t best = tables.size();
    long long bestArea = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        const OcrRect& t = tables[i].rect;
        const int cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
        if (used[i] || cx < area.left || cx >= area.right || cy < area.top || cy >= area.bottom) continue;
        const long long a = static_cast<long long>(t.width()) * t.height();
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    return best;
}

void clip(OcrRect& r, int w, int h) {
    r.left = std::clamp(r.left, 0, w);
    r.right = std::clamp(r.right, 0, w);
    r.top = std::clamp(r.top, 0, h);
    r.bottom = std::clamp(r.bottom, 0, h);
}

} // namespace

struct OcrEngine::Impl {
    std::string dataPath;
    int language = -1;
    std::unique_ptr<tesseract::TessBaseAPI> main;
    std::unique_ptr<tesseract::TessBaseAPI> vertical;
    std::unique_ptr<tesseract::TessBaseAPI> osd;

    tesseract::TessBaseAPI& mainApi(int lang) {
        if (!main || language != lang) {
            main = openApi(dataPath, modelsFor(lang));
            language = lang;
        }
        return *main;
    }
    tesseract::TessBaseAPI& verticalApi() {
        if (!vertical) vertical = openApi(dataPath, "jpn_vert");
        return *vertical;
    }
    tesseract::TessBaseAPI& osdApi() {
        // The orientation model has no LSTM part.
        if (!osd) osd = openApi(dataPath, "osd", tesseract::OEM_TESSERACT_ONLY);
        return *osd;
    }

    void recogniseBlock(tesseract::TessBaseAPI& api, const OcrImage& image, const OcrRect& rect,
                        tesseract::PageSegMode mode, int direction, std::vector<OcrZone>& zones) {
        api.SetImage(image.pix());
        api.SetSourceResolution(image.resolution());
        api.SetPageSegMode(mode);
        api.SetRectangle(rect.left, rect.top, rect.width(), rect.height());
        if (api.Recognize(nullptr) != 0) OCR_FAIL(OcrEngineError::Recognition, "recognition failed");
        TesseractResults::readText(api, image.resolution(), direction, {}, zones);
    }

    // tables: the ruled tables of the image; used: set for each one that became a zone.
    void recognisePage(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& tables,
                       std::vector<bool>& used, OcrPage& page);
    void recogniseZones(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& tables,
                        std::vector<bool>& used, OcrPage& page);
};

OcrEngine::OcrEngine(std::string dataPath) : m_impl(std::make_unique<Impl>()) {
    m_impl->dataPath = dataPath.empty() ? defaultDataPath() : std::move(dataPath);
}

OcrEngine::~OcrEngine() {
    CLocaleScope c;
    m_impl.reset();
}

void OcrEngine::useCallingThreadOnly() {
#ifdef QXOCR_HAVE_OMP
    // Tesseract asks for its thread counts outright: only closing parallel regions to this
    // thread keeps it on one core.
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
#endif
}

void OcrEngine::prepare(int language) {
    CLocaleScope c;
    m_impl->mainApi(language == OcrJapanese ? OcrJapanese : OcrEnglish);
}

int OcrEngine::detectOrientation(const OcrImage& image) {
    if (image.empty()) return 0;
    CLocaleScope c;
    tesseract::TessBaseAPI& api = m_impl->osdApi();
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    api.SetImage(image.pix());
    api.SetSourceResolution(image.resolution());
    int degrees = 0;
    float confidence = 0, scriptConfidence = 0;
    const char* script = nullptr;
    const bool found = api.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    api.Clear();
    // Below this Tesseract's own tools call the orientation a guess.
    if (!found || confidence < 1.5f) return 0;
    // Tesseract answers the clockwise turn the image shows.
    return (degrees % 360 + 360) % 360 / 90 * 90;
}

OcrPage OcrEngine::recognise(const OcrImage& image, const OcrSettings& settings, OcrImage* frame) {
    if (image.empty() || image.width() < 4 || image.height() < 4)
        OCR_FAIL(OcrEngineError::BadImage, "the page image is empty");
    CLocaleScope c;
    OcrPage page;

    // Upright: a fixed turn, or the one found.
    int turn = settings.rotation;
    if (turn < 0) turn = settings.autoOrientation ? detectOrientation(image) : 0;
    turn = ((turn % 360) + 360) % 360 / 90 * 90;
    // The image shows its text turned clockwise by `turn`: turn it back.
    const int quarters = (4 - turn / 90) % 4;
    OcrImage upright = image.rotatedQuarters(quarters);
    upright.setResolution(image.resolution());

    double skew = 0;
    if (settings.deskew) skew = settings.autoDeskew ? upright.measureSkew() : settings.deskewAngle;
    OcrImage straight = std::fabs(skew) >= 0.05 ? upright.rotated(skew) : std::move(upright);
    straight.setResolution(image.resolution());
    page.orientation = turn;
    page.skew = skew;
    page.width = straight.width();
    page.height = straight.height();
    page.toSource = frameToSource(quarters, std::fabs(skew) >= 0.05 ? skew : 0.0, image.width(), image.height());

    // Rules down to a quarter inch make tables (a row's own dividers are short); of the others
    // only those of half an inch or more count as ruled lines.
    const int dpi = std::max(image.resolution(), 72);
    std::vector<OcrRuledLine> rules;
    std::vector<OcrZone> tables;
    std::vector<int> owners;
    if (settings.findLayout) {
        rules = straight.findRuledLines(dpi / 4);
        tables = RuledTables::find(rules, dpi, &straight, &owners);
    }
    std::vector<bool> used(tables.size(), false);
    OcrImage lineFree;
    if (settings.removeRuledLines) {
        lineFree = straight.withoutRuledLines();
        lineFree.setResolution(image.resolution());
    }
    const OcrImage& source = lineFree.empty() ? straight : lineFree;
    if (settings.zones.empty())
        m_impl->recognisePage(source, settings, tables, used, page);
    else
        m_impl->recogniseZones(source, settings, tables, used, page);
    // The rules of a table that became a zone are its cells' borders.
    for (size_t i = 0; i < rules.size(); ++i) {
        const OcrRuledLine& l = rules[i];
        if (owners[i] >= 0 && used[static_cast<size_t>(owners[i])]) continue;
        if ((l.orientation == 1 ? l.rect.width() : l.rect.height()) >= dpi / 2) page.ruledLines.push_back(l);
    }
    if (frame) *frame = std::move(straight);
    return page;
}

void OcrEngine::Impl::recognisePage(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& tables,
                                    std::vector<bool>& used, OcrPage& page) {
    const int lang = settings.language == OcrJapanese ? OcrJapanese : OcrEnglish;
    tesseract::TessBaseAPI& api = mainApi(lang);
    api.SetImage(image.pix());
    api.SetSourceResolution(image.resolution());
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const std::vector<LayoutBlock> blocks = TesseractResults::layout(api);

    std::vector<OcrRect> verticalBlocks, horizontalBlocks;
    long long verticalArea = 0, horizontalArea = 0;
    const bool verticalWriting = lang == OcrJapanese && !settings.horizontalOnly;
    for (const auto& b : blocks) {
        if (b.isPicture() && settings.findLayout) {
            OcrZone z;
            z.type = OcrZonePicture;
            z.rect = b.rect;
            page.zones.push_back(z);
        } else if (b.isText()) {
            const long long area = static_cast<long long>(b.rect.width()) * b.rect.height();
            if (verticalWriting && b.vertical) {
                verticalBlocks.push_back(b.rect);
                verticalArea += area;
            } else {
                horizontalBlocks.push_back(b.rect);
                horizontalArea += area;
            }
        }
    }

    std::vector<OcrZone> text;
    if (verticalArea > horizontalArea) {
        // A page of vertical writing: every block on its own, the vertical ones with the
        // vertical model (the whole-page pass would read them across).
        for (const auto& r : horizontalBlocks)
            recogniseBlock(api, image, r, tesseract::PSM_SINGLE_BLOCK, OcrHorizontal, text);
    } else {
        if (api.Recognize(nullptr) != 0) OCR_FAIL(OcrEngineError::Recognition, "recognition failed");
        TesseractResults::readText(api, image.resolution(), 0, verticalBlocks, text);
    }
    for (const auto& r : verticalBlocks)
        recogniseBlock(verticalApi(), image, r, tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, OcrVertical, text);
    api.Clear();
    if (vertical) vertical->Clear();
    // What was read inside a ruled table is the text of its cells.
    RuledTables::fillCells(tables, text);
    for (auto& z : tables) page.zones.push_back(std::move(z));
    used.assign(tables.size(), true);
    for (auto& z : text) page.zones.push_back(std::move(z));
}

void OcrEngine::Impl::recogniseZones(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& tables,
                                     std::vector<bool>& used, OcrPage& page) {
    const int lang = settings.language == OcrJapanese ? OcrJapanese : OcrEnglish;
    tesseract::TessBaseAPI& api = mainApi(lang);
    for (const auto& request : settings.zones) {
        OcrRect r = request.rect;
        clip(r, image.width(), image.height());
        if (r.empty()) OCR_FAIL(OcrEngineError::BadZone, "the recognition zone lies outside the image");
        if (request.type == OcrZonePicture) {
            OcrZone z;
            z.type = OcrZonePicture;
            z.rect = r;
            page.zones.push_back(z);
            continue;
        }
        std::vector<OcrZone> text;
        const bool vertical = request.direction == OcrVertical && lang == OcrJapanese && !settings.horizontalOnly;
        if (vertical)
            recogniseBlock(verticalApi(), image, r, tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, OcrVertical, text);
        else if (request.type == OcrZoneTable)
            // The page analysis takes the table's rules out and finds its cells' blocks; read as
            // one block, the rules hide the text.
            recogniseBlock(api, image, r, tesseract::PSM_AUTO, OcrHorizontal, text);
        else
            recogniseBlock(api, image, r, tesseract::PSM_SINGLE_BLOCK, OcrHorizontal, text);
        if (request.type == OcrZoneTable) {
            // The zone is one table: the ruled table in it gives the cells, and what was read
            // outside them stays text; without rules its cells are the text blocks found in it.
            const size_t ruled = largestTableIn(tables, used, r);
            if (ruled < tables.size()) {
                std::vector<OcrZone> table{std::move(tables[ruled])};
                used[ruled] = true;
                table[0].rect = r;
                RuledTables::fillCells(table, text);
                page.zones.push_back(std::move(table[0]));
                for (auto& z : text) page.zones.push_back(std::move(z));
                continue;
            }
            OcrZone table;
            table.type = OcrZoneTable;
            table.rect = r;
            for (auto& z : text) {
                OcrCell cell;
                cell.rect = z.rect;
                cell.lines = std::move(z.lines);
                table.cells.push_back(std::move(cell));
            }
            page.zones.push_back(std::move(table));
        } else {
            for (auto& z : text) page.zones.push_back(std::move(z));
        }
    }
    api.Clear();
}

} // namespace QXOCRNS
