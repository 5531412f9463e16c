#include "kolt_walked_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <variant>

#include <unicode/uchar.h>

#include "kolt_figureregion.h"
#include "kolt_graphic.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

namespace {

constexpr unsigned kImageBits = KOLT_MASK_INLINE_IMAGE | KOLT_MASK_IMAGE_XOBJECT;

// Whether a walk read with walked serves a conversion that asks for mask: the same bits but
// for images, of which it may ask fewer.
bool Serves(unsigned walked, unsigned mask) {
    return (mask & ~walked) == 0 && ((walked & ~mask) & ~kImageBits) == 0;
}

bool ImagePasses(const CQXPW_Image& image, unsigned mask) {
    return (mask & (image.objectNo == -1 ? KOLT_MASK_INLINE_IMAGE : KOLT_MASK_IMAGE_XOBJECT)) != 0;
}

// Slack for where a rule lies, in page units: rules sit on a table's edge, half their width out.
constexpr double kRuleSlack = 2.0;
// A fill at most this thick is a rule drawn as a bar.
constexpr double kBarThickness = 3.6;
// Decoration beside tables: parts read at most, and the pictures they may make.
constexpr size_t kMaxDecorationParts = 128;
constexpr size_t kMaxDecorations = 4;
// Drawing other than straight lines stands at least this far from every table to be a picture
// of its own (a chart beside a table); nearer, it and the table are likely one figure.
constexpr double kFigureApart = 10.0;
// How far inside its rules a cell's shading may stop.
constexpr double kShadingInset = 8.0;
// A step this small across a line's direction leaves it straight.
constexpr double kStraight = 0.5;

KOLT_Box BoxOf(double x0, double y0, double x1, double y1) {
    return KOLT_NormalizedBox(KOLT_Box{x0, y0, x1, y1});
}

// Whether the boxes share more than the slack across both directions.
bool Overlap(const KOLT_Box& a, const KOLT_Box& b) {
    return a.x0 < b.x1 - kRuleSlack && b.x0 < a.x1 - kRuleSlack && a.y0 < b.y1 - kRuleSlack &&
           b.y0 < a.y1 - kRuleSlack;
}

bool Inside(const KOLT_Box& inner, const KOLT_Box& outer) {
    return KOLT_BoxWithin(inner, outer, kRuleSlack);
}

// Whether the boxes come within gap of each other.
bool Near(const KOLT_Box& a, const KOLT_Box& b, double gap) {
    return a.x0 <= b.x1 + gap && b.x0 <= a.x1 + gap && a.y0 <= b.y1 + gap && b.y0 <= a.y1 + gap;
}

double Area(const KOLT_Box& b) {
    return std::max(0.0, b.x1 - b.x0) * std::max(0.0, b.y1 - b.y0);
}

// Whether the boxes share more than a quarter of the smaller one: pictures of them would show
// much of the same drawing twice (where two rules cross, they share a sliver).
bool ShareMuch(const KOLT_Box& a, const KOLT_Box& b) {
    const KOLT_Box both{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return Area(both) * 4 > std::min(Area(a), Area(b));
}

// A walk that holds the page whole with its pictures read answers what the page paints.
bool HoldsAllPainting(const KOLT_WalkedPage& page) {
    return page.whole && page.mask != ~0u && (page.mask & kImageBits) == kImageBits;
}

bool Straight(double xa, double ya, double xb, double yb) {
    return std::fabs(xb - xa) <= kStraight || std::fabs(yb - ya) <= kStraight;
}

// The box of an image of the walk; false for any other item.
bool ImageBox(const KOLT_WalkedItem& item, KOLT_Box& box) {
    const KOLT_WalkedImage* image = KOLT_ImageOf(item);
    if (!image)
        return false;
    const CQXPW_Image& r = image->record;
    box = BoxOf(r.x0, r.y0, r.x1, r.y1);
    return true;
}

// A graphic of the walk that leaves paint on the page, with its box; null for any other item.
const CQXPW_Graphic* PaintingGraphic(const KOLT_WalkedItem& item, KOLT_Box& box) {
    const auto* kept = std::get_if<std::unique_ptr<CQXPW_Graphic>>(&item);
    const CQXPW_Graphic* graphic = kept ? kept->get() : nullptr;
    if (!graphic || graphic->path.empty() || graphic->paintType == QXPW_PaintNone ||
        graphic->paintType == QXPW_PaintNoPaint || graphic->paintType == QXPW_PaintNoPaintClosed)
        return nullptr;
    box = KOLT_NormalizedBox(KOLT_GetPathBounds(*graphic));
    return graphic;
}

bool IsFill(int32_t paintType) {
    return paintType != QXPW_PaintStroke && paintType != QXPW_PaintCloseStroke;
}

// The bounds of each subpath of a path made only of horizontal and vertical lines, closing
// lines included; false for a path with a curve or a slanted line.
bool RectilinearParts(const std::vector<CQXPW_Operator>& path, std::vector<KOLT_Box>& parts) {
    double x = 0, y = 0, startX = 0, startY = 0;
    for (const CQXPW_Operator& op : path) {
        switch (op.kind) {
        case QXPW_OpMoveTo:
        case QXPW_OpRectangle:
            parts.push_back(op.kind == QXPW_OpMoveTo ? BoxOf(op.x1, op.y1, op.x1, op.y1)
                                                     : BoxOf(op.x1, op.y1, op.x1 + op.x2, op.y1 + op.y2));
            x = startX = op.x1;
            y = startY = op.y1;
            break;
        case QXPW_OpLineTo:
            if (!Straight(x, y, op.x1, op.y1))
                return false;
            x = op.x1;
            y = op.y1;
            if (parts.empty())
                parts.push_back(BoxOf(x, y, x, y));
            parts.back() = BoxOf(std::min(parts.back().x0, x), std::min(parts.back().y0, y),
                                 std::max(parts.back().x1, x), std::max(parts.back().y1, y));
            break;
        case QXPW_OpClose:
            if (!Straight(x, y, startX, startY))
                return false;
            x = startX;
            y = startY;
            break;
        default:
            return false; // a curve
        }
    }
    return true;
}

// Whether v lies on one of the sorted places, or within reach of one.
bool OnOneOf(double v, const std::vector<double>& places, double reach = kRuleSlack) {
    const auto at = std::lower_bound(places.begin(), places.end(), v - reach);
    return at != places.end() && *at <= v + reach;
}

// Whether one of the sorted places lies well between low and high.
bool OneWithin(double low, double high, const std::vector<double>& places) {
    const auto at = std::upper_bound(places.begin(), places.end(), low + kRuleSlack);
    return at != places.end() && *at < high - kRuleSlack;
}

// Moves the side of box that reaches least into table t or up to its rules (within the
// slack, as decorations drawn up to a table's edge do) to beyond them. False when nothing of
// box would stay.
bool StepAwayFrom(const KOLT_Box& t, KOLT_Box& box) {
    const double clear = kRuleSlack / 2; // half a thick rule, and its anti-aliased edge
    if (!(box.x0 < t.x1 + clear && t.x0 - clear < box.x1 && box.y0 < t.y1 + clear && t.y0 - clear < box.y1))
        return true;
    const double reach[] = {t.x1 - box.x0, box.x1 - t.x0, t.y1 - box.y0, box.y1 - t.y0};
    switch (std::min_element(std::begin(reach), std::end(reach)) - std::begin(reach)) {
    case 0: box.x0 = t.x1 + clear; break;
    case 1: box.x1 = t.x0 - clear; break;
    case 2: box.y0 = t.y1 + clear; break;
    default: box.y1 = t.y0 - clear; break;
    }
    return box.x0 < box.x1 && box.y0 < box.y1;
}

} // namespace

KOLT_WalkedPdf::KOLT_WalkedPdf(bool withImages) : m_data(std::make_unique<Data>()) {
    m_data->withImages = withImages;
}

KOLT_WalkedPdf::~KOLT_WalkedPdf() = default;

bool KOLT_WalkedPdf::IsKept() const {
    return m_data->kept && !m_data->unusable;
}

bool KOLT_WalkedPdf::DrawsOnlyText(int pageNo) const {
    if (!IsKept())
        return false;
    bool found = false;
    for (const auto& [key, page] : m_data->pages) {
        if (key.second != pageNo)
            continue;
        if (!HoldsAllPainting(page))
            return false;
        for (const KOLT_WalkedItem& item : page.items)
            if (!std::holds_alternative<KOLT_WalkedText>(item))
                return false;
        found = true;
    }
    return found;
}

int KOLT_WalkedPdf::TextTurns(int pageNo) const {
    long long drawn[4] = {}, all = 0;
    for (const auto& [key, page] : m_data->pages) {
        if (key.second != pageNo)
            continue;
        for (const KOLT_WalkedItem& item : page.items) {
            const KOLT_WalkedText* text = std::get_if<KOLT_WalkedText>(&item);
            if (!text)
                continue;
            long long characters = 0;
            for (const char16_t unit : text->parts.Text())
                if (!u_isWhitespace(unit))
                    ++characters;
            all += characters;
            // The run's direction to the nearest quarter, within 10 degrees; text at a slant
            // (a watermark across the page) holds none.
            const int degrees = (text->angle % 360 + 360 + 45) % 360;
            if (std::abs(degrees % 90 - 45) <= 10)
                drawn[degrees / 90] += characters;
        }
        // One walk of the page is enough: other boxes hold the same text.
        break;
    }
    if (2 * drawn[0] > all)
        return 0;
    // A few words turned (a chart's axis title) do not say how the page reads.
    constexpr long long kFewest = 40;
    for (int quarter = 1; quarter < 4; ++quarter)
        if (2 * drawn[quarter] > all && drawn[quarter] >= kFewest)
            return quarter;
    return -1;
}

bool KOLT_WalkedPdf::TextWithoutUnicode(int pageNo) const {
    long long codes = 0, without = 0;
    for (const auto& [key, page] : m_data->pages) {
        if (key.second != pageNo)
            continue;
        for (const KOLT_WalkedItem& item : page.items)
            if (const KOLT_WalkedText* text = std::get_if<KOLT_WalkedText>(&item)) {
                codes += text->singleUnits > 0 ? text->singleUnits : text->parts.Counts().size();
                without += text->codesWithoutUnicode;
            }
        // One walk of the page is enough: other boxes hold the same text.
        break;
    }
    return without > 0 && 10 * without >= 9 * codes;
}

const KOLT_WalkedPage* KOLT_WalkedPdf::PaintingOf(int pageNo) const {
    if (!IsKept())
        return nullptr;
    const KOLT_WalkedPage* walked = nullptr;
    for (const auto& [key, page] : m_data->pages) {
        if (key.second != pageNo)
            continue;
        // Walks of other page boxes would place the same painting elsewhere.
        if (walked || !HoldsAllPainting(page))
            return nullptr;
        walked = &page;
    }
    return walked;
}

bool KOLT_WalkedPdf::DrawsOnlyRules(int pageNo, const Box& area) const {
    const KOLT_WalkedPage* walked = PaintingOf(pageNo);
    if (!walked)
        return false;
    const KOLT_Box within = BoxOf(area.x0, area.y0, area.x1, area.y1);
    std::vector<KOLT_Box> parts;
    bool ruled = false;
    for (const KOLT_WalkedItem& item : walked->items) {
        KOLT_Box box;
        if (ImageBox(item, box)) {
            if (Overlap(box, within))
                return false;
            continue;
        }
        const CQXPW_Graphic* graphic = PaintingGraphic(item, box);
        if (!graphic)
            continue;
        // A background reaches beyond the area; a box drawn around it is its drawing.
        if (!Near(box, within, 0) || (Inside(within, box) && !Inside(box, within)))
            continue;
        parts.clear();
        if (!RectilinearParts(graphic->path, parts))
            return false;
        const bool fill = IsFill(graphic->paintType);
        for (const KOLT_Box& part : parts) {
            if (!Near(part, within, 0))
                continue;
            // A stroked path is lines whatever its extent; a fill only as a thin bar.
            if (fill && std::min(part.x1 - part.x0, part.y1 - part.y0) > kBarThickness)
                return false;
            ruled = true;
        }
    }
    return ruled;
}

bool KOLT_WalkedPdf::DrawsOnlyRulesWithin(int pageNo, const Box& area, const std::vector<Box>& tables) const {
    std::vector<Box> beside;
    return PaintsRulesBesideDecoration(pageNo, area, tables, beside) && beside.empty();
}

bool KOLT_WalkedPdf::PaintsRulesBesideDecoration(int pageNo, const Box& area, const std::vector<Box>& tables,
                                                 std::vector<Box>& beside) const {
    beside.clear();
    const KOLT_WalkedPage* walked = PaintingOf(pageNo);
    if (!walked)
        return false;
    const KOLT_Box within = BoxOf(area.x0, area.y0, area.x1, area.y1);
    std::vector<KOLT_Box> inTables;
    for (const Box& t : tables)
        inTables.push_back(BoxOf(t.x0, t.y0, t.x1, t.y1));
    // Where rules run across and down, the tables' edges among them.
    std::vector<double> across, down;
    for (const KOLT_Box& t : inTables) {
        across.insert(across.end(), {t.y0, t.y1});
        down.insert(down.end(), {t.x0, t.x1});
    }
    const auto reachesIntoTable = [&](const KOLT_Box& box) {
        return std::any_of(inTables.begin(), inTables.end(), [&](const KOLT_Box& t) { return Overlap(box, t); });
    };
    // Broad fills: cells shaded between rules, known only once every rule is.
    std::vector<KOLT_Box> shading;
    std::vector<KOLT_Box> parts;
    // figure: it holds a picture, a curve or a slanted line.
    struct Decoration {
        KOLT_Box box;
        bool figure = false;
    };
    std::vector<Decoration> decoration;
    // Painting wholly outside every table is the page's own (a margin rule, a band, a chart or
    // a logo beside a table); across a table's edge it is neither decoration nor ruling.
    // A stroke's width counts towards the picture, not towards where the part lies.
    const auto addDecoration = [&](const KOLT_Box& part, double reach, bool figure) {
        if (reachesIntoTable(part) || decoration.size() >= kMaxDecorationParts)
            return false;
        decoration.push_back({KOLT_Box{part.x0 - reach, part.y0 - reach, part.x1 + reach, part.y1 + reach}, figure});
        return true;
    };
    for (const KOLT_WalkedItem& item : walked->items) {
        KOLT_Box box;
        if (ImageBox(item, box)) {
            if (Overlap(box, within) && !addDecoration(box, 0.0, true))
                return false;
            continue;
        }
        const CQXPW_Graphic* graphic = PaintingGraphic(item, box);
        if (!graphic)
            continue;
        if (!Overlap(box, within) || Inside(within, box))
            continue;
        const bool fill = IsFill(graphic->paintType);
        // A stroke paints half its width beyond the path, and at least a pixel.
        const double reach = fill ? 0.0 : std::max(graphic->state.lineWidth / 2, 0.5);
        parts.clear();
        if (!RectilinearParts(graphic->path, parts)) {
            // Curves and slanted lines are never ruling: decoration as a whole, or nothing.
            if (!addDecoration(box, reach, true))
                return false;
            continue;
        }
        for (const KOLT_Box& part : parts) {
            if (!Overlap(part, within))
                continue;
            if (std::none_of(inTables.begin(), inTables.end(), [&](const KOLT_Box& t) { return Inside(part, t); })) {
                if (!addDecoration(part, reach, false))
                    return false;
                continue;
            }
            if (fill && std::min(part.x1 - part.x0, part.y1 - part.y0) > kBarThickness) {
                shading.push_back(part);
                continue;
            }
            across.insert(across.end(), {part.y0, part.y1});
            down.insert(down.end(), {part.x0, part.x1});
        }
    }
    std::sort(across.begin(), across.end());
    std::sort(down.begin(), down.end());
    // A fill whose sides all lie on rules shades cells; so does one that no rule runs through
    // and whose sides stop a little inside the rules around it. Any other is a drawing of its
    // own, such as a chart's bar.
    const auto sidesOnRules = [&](const KOLT_Box& s, double reach) {
        return OnOneOf(s.x0, down, reach) && OnOneOf(s.x1, down, reach) && OnOneOf(s.y0, across, reach) &&
               OnOneOf(s.y1, across, reach);
    };
    for (const KOLT_Box& s : shading) {
        const bool inset = sidesOnRules(s, kShadingInset) && !OneWithin(s.x0, s.x1, down) && !OneWithin(s.y0, s.y1, across);
        if (!sidesOnRules(s, kRuleSlack) && !inset)
            return false;
    }
    // Decorations join while the box around them stays clear of the tables: a margin rule and
    // a footnote rule on either side of a table stay apart.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < decoration.size(); ++i)
            for (size_t j = i + 1; j < decoration.size();) {
                const KOLT_Box both = KOLT_BoxUnion(decoration[i].box, decoration[j].box);
                if (reachesIntoTable(both)) {
                    ++j;
                    continue;
                }
                decoration[i] = {both, decoration[i].figure || decoration[j].figure};
                decoration.erase(decoration.begin() + std::ptrdiff_t(j));
                joined = true;
            }
    }
    if (decoration.size() > kMaxDecorations)
        return false;
    for (const Decoration& d : decoration)
        if (d.figure &&
            std::any_of(inTables.begin(), inTables.end(), [&](const KOLT_Box& t) { return Near(d.box, t, kFigureApart); }))
            return false;
    for (Decoration& d : decoration) {
        KOLT_Box& b = d.box;
        b = KOLT_Box{std::max(b.x0, within.x0), std::max(b.y0, within.y0), std::min(b.x1, within.x1),
                     std::min(b.y1, within.y1)};
        for (const KOLT_Box& t : inTables)
            if (!StepAwayFrom(t, b))
                return false;
    }
    // Pictures that would show much the same drawing twice: it is one figure after all.
    for (size_t i = 0; i < decoration.size(); ++i)
        for (size_t j = i + 1; j < decoration.size(); ++j)
            if (ShareMuch(decoration[i].box, decoration[j].box))
                return false;
    for (const Decoration& d : decoration)
        beside.push_back(Box{d.box.x0, d.box.y0, d.box.x1, d.box.y1});
    return true;
}

KOLT_WalkedPageSource::KOLT_WalkedPageSource(std::unique_ptr<KOLT_PageSource> walker,
                                             std::shared_ptr<KOLT_WalkedPdf> walked)
    : m_walker(std::move(walker)), m_walked(std::move(walked)), m_data(m_walked->Kept()) {
}

KOLT_PageSource* KOLT_WalkedPageSource::Walker() {
    if (m_walkerOpen)
        return m_walker.get();
    if (m_walkerFailed || !m_in || !m_walker)
        return nullptr;
    int flags = 0;
    m_walkerOpen = true; // closed whatever the open answers
    if (m_walker->OpenPdfInput(m_in, flags) != 0) {
        m_walkerFailed = true;
        return nullptr;
    }
    m_walker->SetIgnorePagination(m_ignorePagination);
    m_walker->SetTargetBoxType(m_box);
    return m_walker.get();
}

int KOLT_WalkedPageSource::OpenPdfFile(std::istream& in, int& passwordFlags) {
    m_in = KOLT_PdfInput{&in, nullptr};
    return Open(passwordFlags);
}

int KOLT_WalkedPageSource::OpenParsedPdf(const std::shared_ptr<QXPDFNS::QXPDFParse>& pdf, int& passwordFlags) {
    m_in = KOLT_PdfInput{nullptr, pdf};
    return Open(passwordFlags);
}

int KOLT_WalkedPageSource::Open(int& passwordFlags) {
    m_played = nullptr;
    m_recording = nullptr;
    m_walkerFailed = false;
    if (m_walked->IsKept()) {
        m_playing = true;
        passwordFlags = m_data.passwordFlags;
        return 0;
    }
    m_playing = false;
    const bool withImages = m_data.withImages;
    m_data = KOLT_WalkedPdf::Data{};
    m_data.withImages = withImages;
    m_walkerOpen = true;
    const int opened = m_walker->OpenPdfInput(m_in, passwordFlags);
    m_data.passwordFlags = passwordFlags;
    if (opened != 0)
        m_data.unusable = true;
    return opened;
}

int KOLT_WalkedPageSource::SetPassword(int kind, const icu::UnicodeString& password) {
    if (!Playing())
        m_data.unusable = true;
    KOLT_PageSource* walker = Walker();
    return walker ? walker->SetPassword(kind, password) : -1;
}

bool KOLT_WalkedPageSource::IsCopyProtected() {
    if (Playing())
        return m_data.copyProtected;
    return m_data.copyProtected = m_walker->IsCopyProtected();
}

int KOLT_WalkedPageSource::GetPageCount() {
    if (Playing())
        return m_data.pageCount;
    return m_data.pageCount = m_walker->GetPageCount();
}

void KOLT_WalkedPageSource::SetIgnorePagination(bool ignore) {
    m_ignorePagination = ignore;
    if (m_walkerOpen && !m_walkerFailed)
        m_walker->SetIgnorePagination(ignore);
}

const CQXPW_DocInfo* KOLT_WalkedPageSource::GetDocumentInfo() {
    if (Playing())
        return m_data.hasInfo ? &m_data.info : nullptr;
    const CQXPW_DocInfo* info = m_walker->GetDocumentInfo();
    m_data.hasInfo = info != nullptr;
    if (info)
        m_data.info = *info;
    return info;
}

void KOLT_WalkedPageSource::SetTargetBoxType(int box) {
    m_box = box;
    if (m_walkerOpen && !m_walkerFailed)
        m_walker->SetTargetBoxType(box);
}

int KOLT_WalkedPageSource::BeginPage(int pageNo) {
    m_played = nullptr;
    m_recording = nullptr;
    m_next = 0;
    m_pageNo = pageNo;
    if (Playing()) {
        const auto kept = m_data.pages.find({m_box, pageNo});
        if (kept != m_data.pages.end() && kept->second.whole) {
            m_played = &kept->second;
            return 0;
        }
        KOLT_PageSource* walker = Walker();
        return walker ? walker->BeginPage(pageNo) : -1;
    }
    const int begun = m_walker->BeginPage(pageNo);
    if (begun != 0) {
        m_data.pages.erase({m_box, pageNo});
        return begun;
    }
    KOLT_WalkedPage& page = m_data.pages[{m_box, pageNo}] = KOLT_WalkedPage{};
    page.width = m_walker->GetPageWidth();
    page.height = m_walker->GetPageHeight();
    page.rotate = m_walker->GetRotate();
    m_recording = &page;
    return 0;
}

double KOLT_WalkedPageSource::GetPageWidth() {
    if (m_played)
        return m_played->width;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetPageWidth() : 0;
}

double KOLT_WalkedPageSource::GetPageHeight() {
    if (m_played)
        return m_played->height;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetPageHeight() : 0;
}

int KOLT_WalkedPageSource::GetRotate() {
    if (m_played)
        return m_played->rotate;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetRotate() : 0;
}

bool KOLT_WalkedPageSource::Passes(const KOLT_WalkedItem& item, unsigned mask) {
    if (const KOLT_WalkedImage* image = KOLT_ImageOf(item))
        return ImagePasses(image->record, mask);
    return true;
}

int KOLT_WalkedPageSource::LoadContents(unsigned mask) {
    if (m_played && m_next == 0 && !Serves(m_played->mask, mask)) {
        // Kept without what this conversion reads: the page is walked after all.
        m_played = nullptr;
        KOLT_PageSource* walker = Walker();
        if (!walker || walker->BeginPage(m_pageNo) != 0)
            return QXPW_ContentEnd;
    }
    if (m_played) {
        if (!Serves(m_played->mask, mask))
            return QXPW_ContentEnd; // a page reads with one mask
        while (m_next < m_played->items.size()) {
            const KOLT_WalkedItem& item = m_played->items[m_next++];
            if (!Passes(item, mask))
                continue;
            if (const auto* text = std::get_if<KOLT_WalkedText>(&item)) {
                text->Restore(m_text);
                return QXPW_ContentText;
            }
            if (const auto* graphic = std::get_if<std::unique_ptr<CQXPW_Graphic>>(&item)) {
                m_graphic = **graphic;
                return QXPW_ContentGraphic;
            }
            if (const KOLT_WalkedImage* image = KOLT_ImageOf(item)) {
                m_image = image->record;
                m_image.data = image->bytes.empty() ? nullptr : image->bytes.data();
                return QXPW_ContentImage;
            }
            return QXPW_ContentForm;
        }
        return QXPW_ContentEnd;
    }
    return WalkerContents(mask);
}

int KOLT_WalkedPageSource::WalkerContents(unsigned mask) {
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    if (!walker)
        return QXPW_ContentEnd;
    if (!m_recording)
        return walker->LoadContents(mask);
    KOLT_WalkedPage& page = *m_recording;
    // ~0 marks a page read with masks the kept walk cannot serve: it is walked again when
    // played back.
    if (page.mask == 0)
        page.mask = mask | (m_data.withImages ? kImageBits : 0);
    if (page.mask != ~0u && !Serves(page.mask, mask))
        page.mask = ~0u;
    const unsigned walkMask = page.mask == ~0u ? mask : page.mask;
    for (;;) {
        const int item = walker->LoadContents(walkMask);
        switch (item) {
        case QXPW_ContentEnd:
            page.whole = page.mask != ~0u;
            return item;
        case QXPW_ContentText:
            page.items.emplace_back(KOLT_WalkedText::Keep(*walker->GetText(), m_lastCommon));
            return item;
        case QXPW_ContentGraphic:
            page.items.emplace_back(std::make_unique<CQXPW_Graphic>(*walker->GetGraphic()));
            return item;
        case QXPW_ContentImage: {
            const CQXPW_Image& image = *walker->GetImage();
            auto kept = std::make_unique<KOLT_WalkedImage>(KOLT_WalkedImage{image, {}});
            if (image.data && image.dataSize > 0)
                kept->bytes.assign(image.data, image.data + image.dataSize);
            kept->record.data = nullptr;
            const bool passes = ImagePasses(image, mask);
            page.items.emplace_back(std::move(kept));
            if (passes)
                return item;
            break;
        }
        case QXPW_ContentForm:
            page.items.emplace_back(KOLT_WalkedForm{});
            return item;
        default:
            // An answer the kept walk cannot hold.
            page.mask = ~0u;
            return item;
        }
    }
}

CQXPW_Text* KOLT_WalkedPageSource::GetText() {
    if (m_played)
        return &m_text;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetText() : &m_text;
}

CQXPW_Graphic* KOLT_WalkedPageSource::GetGraphic() {
    if (m_played)
        return &m_graphic;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetGraphic() : &m_graphic;
}

CQXPW_Image* KOLT_WalkedPageSource::GetImage() {
    if (m_played)
        return &m_image;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    return walker ? walker->GetImage() : &m_image;
}

int KOLT_WalkedPageSource::EndPage() {
    if (m_played) {
        const int ended = m_played->ended;
        m_played = nullptr;
        return ended;
    }
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    const int ended = walker ? walker->EndPage() : 0;
    if (m_recording)
        m_recording->ended = ended;
    m_recording = nullptr;
    return ended;
}

int KOLT_WalkedPageSource::GetThreadsCount() {
    if (Playing() && m_data.threadCount)
        return *m_data.threadCount;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    const int count = walker ? walker->GetThreadsCount() : 0;
    if (!Playing())
        m_data.threadCount = count;
    return count;
}

CQXPW_Thread KOLT_WalkedPageSource::GetThread(int index) {
    if (Playing()) {
        const auto kept = m_data.threads.find(index);
        if (kept != m_data.threads.end())
            return kept->second;
        KOLT_PageSource* walker = Walker();
        return walker ? walker->GetThread(index) : CQXPW_Thread{};
    }
    return m_data.threads[index] = m_walker->GetThread(index);
}

int KOLT_WalkedPageSource::GetOutlineCount() {
    if (Playing() && m_data.outlineCount)
        return *m_data.outlineCount;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    const int count = walker ? walker->GetOutlineCount() : 0;
    if (!Playing())
        m_data.outlineCount = count;
    return count;
}

const CQXPW_Outline* KOLT_WalkedPageSource::GetOutline(int index) {
    if (Playing()) {
        const auto kept = m_data.outlines.find(index);
        if (kept != m_data.outlines.end())
            return kept->second ? &*kept->second : nullptr;
        KOLT_PageSource* walker = Walker();
        return walker ? walker->GetOutline(index) : nullptr;
    }
    const CQXPW_Outline* entry = m_walker->GetOutline(index);
    std::optional<CQXPW_Outline>& kept = m_data.outlines[index];
    if (entry)
        kept = *entry;
    else
        kept.reset();
    return entry;
}

int KOLT_WalkedPageSource::GetMetaData(const unsigned char** data) {
    if (Playing() && m_data.metadataResult) {
        if (m_data.hasMetadata)
            *data = reinterpret_cast<const unsigned char*>(m_data.metadata.data());
        return *m_data.metadataResult;
    }
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    if (!walker)
        return 0;
    const unsigned char* bytes = nullptr;
    const int length = walker->GetMetaData(&bytes);
    if (!Playing()) {
        m_data.metadataResult = length;
        m_data.hasMetadata = bytes != nullptr;
        m_data.metadata.assign(bytes && length > 0 ? reinterpret_cast<const char*>(bytes) : "",
                               bytes && length > 0 ? size_t(length) : 0);
    }
    if (bytes)
        *data = bytes;
    return length;
}

int KOLT_WalkedPageSource::GetEmbeddedFileCount() {
    if (Playing() && m_data.embeddedCount)
        return *m_data.embeddedCount;
    KOLT_PageSource* walker = Playing() ? Walker() : m_walker.get();
    const int count = walker ? walker->GetEmbeddedFileCount() : 0;
    if (!Playing())
        m_data.embeddedCount = count;
    return count;
}

int KOLT_WalkedPageSource::GetEmbeddedFile(int index, icu::UnicodeString& name, icu::UnicodeString& typeName,
                                           const unsigned char** data) {
    if (Playing()) {
        const auto kept = m_data.embedded.find(index);
        if (kept != m_data.embedded.end()) {
            name = kept->second.name;
            typeName = kept->second.typeName;
            if (kept->second.hasData)
                *data = reinterpret_cast<const unsigned char*>(kept->second.bytes.data());
            return kept->second.result;
        }
        KOLT_PageSource* walker = Walker();
        return walker ? walker->GetEmbeddedFile(index, name, typeName, data) : 0;
    }
    const unsigned char* bytes = nullptr;
    const int size = m_walker->GetEmbeddedFile(index, name, typeName, &bytes);
    KOLT_WalkedEmbedded& kept = m_data.embedded[index];
    kept.result = size;
    kept.name = name;
    kept.typeName = typeName;
    kept.hasData = bytes != nullptr;
    kept.bytes.assign(bytes && size > 0 ? reinterpret_cast<const char*>(bytes) : "", bytes && size > 0 ? size_t(size) : 0);
    if (bytes)
        *data = bytes;
    return size;
}

int KOLT_WalkedPageSource::ClosePdfFile() {
    int closed = 0;
    if (m_walkerOpen) {
        m_walkerOpen = false;
        closed = m_walker->ClosePdfFile();
    }
    if (!Playing() && closed == 0 && !m_data.unusable)
        m_data.kept = true;
    m_playing = false;
    m_played = nullptr;
    m_recording = nullptr;
    m_in = KOLT_PdfInput{};
    return closed;
}

} // namespace KOLT_ANALYZER
