#include "qxocr/OcrEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>

#include <tesseract/baseapi.h>

#if __has_include(<omp.h>)
#include <omp.h>
#define QXOCR_HAVE_OMP 1
#endif

#include "qxocr/OcrReadingOrder.h"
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

bool intersect(const OcrRect& a, const OcrRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

OcrRect unite(const OcrRect& a, const OcrRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return OcrRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

long long area(const OcrRect& r) { return r.empty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

// Pieces the layout analysis cut one line or column into (one after the other along it, or one
// in the other), and blocks mostly inside another of their direction: read apart, each piece
// would be read with part of the next, or the place twice.
bool sameText(const LayoutBlock& a, const LayoutBlock& b) {
    const OcrRect common{std::max(a.rect.top, b.rect.top), std::max(a.rect.left, b.rect.left),
                         std::min(a.rect.bottom, b.rect.bottom), std::min(a.rect.right, b.rect.right)};
    if (2 * area(common) >= std::min(area(a.rect), area(b.rect))) return true;
    if (a.lines > 1 && b.lines > 1) return false;
    // Along: x for horizontal lines, y for columns.
    const auto along = [&](const OcrRect& r, bool from) { return a.vertical ? (from ? r.top : r.bottom) : (from ? r.left : r.right); };
    const auto across = [&](const OcrRect& r, bool from) { return a.vertical ? (from ? r.left : r.right) : (from ? r.top : r.bottom); };
    const int shared = std::min(across(a.rect, false), across(b.rect, false)) - std::max(across(a.rect, true), across(b.rect, true));
    const int thinner = std::min(across(a.rect, false) - across(a.rect, true), across(b.rect, false) - across(b.rect, true));
    const int gap = std::max(along(a.rect, true), along(b.rect, true)) - std::min(along(a.rect, false), along(b.rect, false));
    return 2 * shared >= thinner && gap <= std::max(a.lineSize, b.lineSize);
}

// Joins the blocks (all of one direction) that hold the same text until none do.
void joinBlocks(std::vector<LayoutBlock>& blocks) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = i + 1; j < blocks.size();) {
                if (!sameText(blocks[i], blocks[j])) {
                    ++j;
                    continue;
                }
                blocks[i].rect = unite(blocks[i].rect, blocks[j].rect);
                blocks[i].lines = std::max(blocks[i].lines, blocks[j].lines);
                blocks[i].lineSize = std::max(blocks[i].lineSize, blocks[j].lineSize);
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                j = i + 1; // the grown block may now reach one passed over
            }
    }
}

// The block's rectangle with a margin of white round it: Tesseract misreads the letters that
// touch the edge of what it is given. Half a line along the text, a quarter across it; none
// where the margin would reach into another block.
OcrRect withMargin(const LayoutBlock& b, const std::vector<const LayoutBlock*>& others, int width, int height) {
    const int along = b.lineSize / 2, across = b.lineSize / 4;
    const int dx = b.vertical ? across : along, dy = b.vertical ? along : across;
    OcrRect r{b.rect.top - dy, b.rect.left - dx, b.rect.bottom + dy, b.rect.right + dx};
    clip(r, width, height);
    for (const LayoutBlock* o : others)
        if (o != &b && intersect(r, o->rect) && !intersect(b.rect, o->rect)) return b.rect;
    return r;
}

// A copy of the image with the lines of these zones that reach into one of `areas` painted
// white, so that reading the areas does not read those lines again.
OcrImage withoutLines(const OcrImage& image, const std::vector<OcrZone>& zones, const std::vector<OcrRect>& areas) {
    OcrImage out;
    for (const auto& z : zones)
        for (const auto& l : z.lines) {
            if (std::none_of(areas.begin(), areas.end(), [&](const OcrRect& a) { return intersect(l.rect, a); })) continue;
            if (out.empty()) {
                out = image.clone();
                out.setResolution(image.resolution());
            }
            out.paintWhite(l.rect);
        }
    return out;
}

OcrRect boxOfLines(const std::vector<OcrLine>& lines) {
    OcrRect box;
    for (const auto& l : lines) box = unite(box, l.rect);
    return box;
}

// What two readings took of one place stays with the one read first: a character whose centre
// lies in a character of an earlier reading goes. The first `onePass` zones are one reading.
// A zone that lost characters, or whose rectangle reaches into another's, is cut down to the box
// round its lines. Zones of one reading alone stay as they are.
void keepFirstReading(std::vector<OcrZone>& zones, size_t onePass) {
    if (zones.size() <= std::max<size_t>(onePass, 1)) return;
    std::vector<std::pair<size_t, OcrRect>> kept; // reading, character
    bool dropped = false;
    for (size_t i = 0; i < zones.size(); ++i) {
        OcrZone& z = zones[i];
        const size_t reading = i < onePass ? 0 : i;
        bool lost = false;
        // The first reading has nothing read before it to give way to.
        for (auto& l : reading == 0 ? std::span<OcrLine>() : std::span<OcrLine>(z.lines)) {
            for (auto& w : l.words) {
                const size_t before = w.chars.size();
                std::erase_if(w.chars, [&](const OcrChar& c) {
                    const int cx = (c.rect.left + c.rect.right) / 2, cy = (c.rect.top + c.rect.bottom) / 2;
                    return std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
                        return k.first != reading && cx >= k.second.left && cx < k.second.right && cy >= k.second.top &&
                               cy < k.second.bottom;
                    });
                });
                if (w.chars.size() == before) continue;
                lost = true;
                w.rect = OcrRect{};
                for (const auto& c : w.chars) w.rect = unite(w.rect, c.rect);
            }
            if (!lost) continue;
            std::erase_if(l.words, [](const OcrWord& w) { return w.chars.empty(); });
            l.rect = OcrRect{};
            for (const auto& w : l.words) l.rect = unite(l.rect, w.rect);
        }
        std::erase_if(z.lines, [](const OcrLine& l) { return l.words.empty(); });
        if (lost) {
            z.rect = boxOfLines(z.lines);
            dropped = true;
        }
        for (const auto& l : z.lines)
            for (const auto& w : l.words)
                for (const auto& c : w.chars) kept.emplace_back(reading, c.rect);
    }
    if (dropped) std::erase_if(zones, [](const OcrZone& z) { return z.lines.empty(); });
    for (size_t i = 0; i < zones.size(); ++i)
        for (size_t j = 0; j < zones.size(); ++j)
            if (i != j && intersect(zones[i].rect, zones[j].rect)) {
                zones[i].rect = boxOfLines(zones[i].lines);
                break;
            }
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

    // tables: the ruled tables of the image; used: set for each one that became a zone. blank:
    // the image has nothing to read, and Tesseract is not asked.
    void recognisePage(const OcrImage& image, const OcrSettings& settings, bool blank, std::vector<OcrZone>& tables,
                       std::vector<bool>& used, OcrPage& page);
    // The text of the page in reading order, and its picture zones into page.
    void readPage(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& text, OcrPage& page);
    void recogniseZones(const OcrImage& image, const OcrSettings& settings, bool blank, std::vector<OcrZone>& tables,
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

    // An image of one grey value (a blank page, or a picture whose data holds next to nothing)
    // or of flat blocks alone (such a picture drawn as a grey block, empty ruled boxes) has
    // nothing to read: Tesseract is not asked, nor its models loaded, which would cost as much
    // memory and time as a scan. Its answers on such an image are none, whatever turn or slant
    // is asked for.
    const bool blank = image.isFlatBlocks();
    // Upright: a fixed turn, or the one found.
    int turn = settings.rotation;
    if (turn < 0) turn = settings.autoOrientation && !blank ? detectOrientation(image) : 0;
    turn = ((turn % 360) + 360) % 360 / 90 * 90;
    // The image shows its text turned clockwise by `turn`: turn it back.
    const int quarters = (4 - turn / 90) % 4;
    OcrImage upright = image.rotatedQuarters(quarters);
    upright.setResolution(image.resolution());

    double skew = 0;
    if (settings.deskew && !blank) skew = settings.autoDeskew ? upright.measureSkew() : settings.deskewAngle;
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
        m_impl->recognisePage(source, settings, blank, tables, used, page);
    else
        m_impl->recogniseZones(source, settings, blank, tables, used, page);
    // The rules of a table that became a zone are its cells' borders.
    for (size_t i = 0; i < rules.size(); ++i) {
        const OcrRuledLine& l = rules[i];
        if (owners[i] >= 0 && used[static_cast<size_t>(owners[i])]) continue;
        if ((l.orientation == 1 ? l.rect.width() : l.rect.height()) >= dpi / 2) page.ruledLines.push_back(l);
    }
    if (frame) *frame = std::move(straight);
    return page;
}

void OcrEngine::Impl::recognisePage(const OcrImage& image, const OcrSettings& settings, bool blank,
                                    std::vector<OcrZone>& tables, std::vector<bool>& used, OcrPage& page) {
    std::vector<OcrZone> text;
    if (!blank) readPage(image, settings, text, page);
    // A grid of rules in a drawing is no table; what was read inside a ruled table is the text
    // of its cells.
    const std::vector<bool> drawn = RuledTables::pictures(tables, text, image);
    std::vector<OcrZone> kept;
    for (size_t i = 0; i < tables.size(); ++i) {
        used[i] = !drawn[i];
        if (used[i]) kept.push_back(std::move(tables[i]));
    }
    RuledTables::fillCells(kept, text);
    for (auto& z : kept) page.zones.push_back(std::move(z));
    for (auto& z : text) page.zones.push_back(std::move(z));
}

void OcrEngine::Impl::readPage(const OcrImage& image, const OcrSettings& settings, std::vector<OcrZone>& text,
                               OcrPage& page) {
    const int lang = settings.language == OcrJapanese ? OcrJapanese : OcrEnglish;
    tesseract::TessBaseAPI& api = mainApi(lang);
    api.SetImage(image.pix());
    api.SetSourceResolution(image.resolution());
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const std::vector<LayoutBlock> blocks = TesseractResults::layout(api);

    std::vector<LayoutBlock> verticalBlocks, horizontalBlocks;
    long long verticalArea = 0, horizontalArea = 0;
    const bool verticalWriting = lang == OcrJapanese && !settings.horizontalOnly;
    for (const auto& b : blocks) {
        if (b.isPicture() && settings.findLayout) {
            OcrZone z;
            z.type = OcrZonePicture;
            z.rect = b.rect;
            page.zones.push_back(z);
        } else if (b.isText()) {
            if (verticalWriting && b.vertical) {
                verticalBlocks.push_back(b);
                verticalArea += area(b.rect);
            } else {
                horizontalBlocks.push_back(b);
                horizontalBlocks.back().vertical = false;
                horizontalArea += area(b.rect);
            }
        }
    }
    const bool verticalPage = verticalArea > horizontalArea;
    joinBlocks(verticalBlocks);
    if (verticalPage) joinBlocks(horizontalBlocks);
    std::vector<const LayoutBlock*> all;
    std::vector<OcrRect> verticalRects;
    for (const auto& b : horizontalBlocks) all.push_back(&b);
    for (const auto& b : verticalBlocks) {
        all.push_back(&b);
        verticalRects.push_back(b.rect);
    }

    size_t onePass = 0; // zones of the whole-page pass, which reads no place twice
    if (verticalPage) {
        // A page of vertical writing: every block on its own, the vertical ones with the
        // vertical model (the whole-page pass would read them across); a line in pieces as one.
        for (const auto& b : horizontalBlocks)
            recogniseBlock(api, image, withMargin(b, all, image.width(), image.height()), tesseract::PSM_SINGLE_BLOCK,
                           OcrHorizontal, text);
    } else {
        if (api.Recognize(nullptr) != 0) OCR_FAIL(OcrEngineError::Recognition, "recognition failed");
        TesseractResults::readText(api, image.resolution(), 0, verticalRects, text);
        onePass = text.size();
    }
    // The horizontal lines already read are not read again across by the vertical model.
    const OcrImage lineFree = withoutLines(image, text, verticalRects);
    for (const auto& b : verticalBlocks)
        recogniseBlock(verticalApi(), lineFree.empty() ? image : lineFree, withMargin(b, all, image.width(), image.height()),
                       tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, OcrVertical, text);
    api.Clear();
    if (vertical) vertical->Clear();
    keepFirstReading(text, onePass);
    if (verticalPage) {
        // The zones in reading order: tier after tier, a heading before the columns it heads.
        std::vector<const OcrZone*> order;
        for (const auto& z : text) order.push_back(&z);
        orderVerticalZones(order);
        std::vector<OcrZone> ordered;
        ordered.reserve(text.size());
        for (const OcrZone* z : order) ordered.push_back(*z);
        text = std::move(ordered);
    }
}

void OcrEngine::Impl::recogniseZones(const OcrImage& image, const OcrSettings& settings, bool blank,
                                     std::vector<OcrZone>& tables, std::vector<bool>& used, OcrPage& page) {
    const int lang = settings.language == OcrJapanese ? OcrJapanese : OcrEnglish;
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
        if (!blank) {
            if (vertical)
                recogniseBlock(verticalApi(), image, r, tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, OcrVertical, text);
            else if (request.type == OcrZoneTable)
                // The page analysis takes the table's rules out and finds its cells' blocks; read
                // as one block, the rules hide the text.
                recogniseBlock(mainApi(lang), image, r, tesseract::PSM_AUTO, OcrHorizontal, text);
            else
                recogniseBlock(mainApi(lang), image, r, tesseract::PSM_SINGLE_BLOCK, OcrHorizontal, text);
        }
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
    if (main) main->Clear();
}

} // namespace QXOCRNS
