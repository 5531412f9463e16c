/*
 * Plays a document written in code to the converter as if it were an opened PDF, and records in a
 * shared log what the caller asked for. After OpenPdfFile and BeginPage, repeated LoadContents
 * calls copy the next item into one of three buffers, which GetText, GetGraphic and GetImage
 * expose, until 0 ends the page. EndPage and ClosePdfFile drop the current page. The free
 * functions build the runs, paths and images for such pages, and TempDir provides a folder that
 * goes away with the object.
 */
#include "ScriptedPageSource.h"

#include <algorithm>

namespace KOLT_TEST {

// A null log is replaced by a fresh one, so the methods can write to it without a check. Shared
// ownership lets a test read the log after the source is gone.
ScriptedPageSource::ScriptedPageSource(ScriptedDocument doc, std::shared_ptr<ScriptedLog> log)
    : m_doc(std::move(doc)), m_log(log ? std::move(log) : std::make_shared<ScriptedLog>()) {
}

int ScriptedPageSource::OpenPdfFile(std::istream&, int& passwordFlags) {
    ++m_log->opens;
    passwordFlags = m_doc.passwordFlags;
    return m_doc.openResult;
}

int ScriptedPageSource::SetPassword(int kind, const icu::UnicodeString& password) {
    ++m_log->passwordsTried;
    m_log->lastPasswordKind = kind;
    return password == m_doc.password ? 0 : 1;
}

bool ScriptedPageSource::IsCopyProtected() {
    return m_doc.copyProtected;
}

int ScriptedPageSource::GetPageCount() {
    return static_cast<int>(m_doc.pages.size());
}

void ScriptedPageSource::SetIgnorePagination(bool ignore) {
    m_log->ignorePagination = ignore;
}

const CQXPW_DocInfo* ScriptedPageSource::GetDocumentInfo() {
    return &m_doc.info;
}

void ScriptedPageSource::SetTargetBoxType(int box) {
    m_log->targetBox = box;
}

// Page numbers start at 1: with two pages, 0 and 3 return -1. The number is logged before the
// check, so failed requests appear in the log too, and a failure leaves the current page as it
// was.
int ScriptedPageSource::BeginPage(int pageNo) {
    m_log->pagesBegun.push_back(pageNo);
    if (pageNo < 1 || pageNo > GetPageCount() || m_doc.pages[pageNo - 1].beginFails)
        return -1;
    m_page = pageNo - 1;
    m_next = 0;
    return 0;
}

double ScriptedPageSource::GetPageWidth() {
    return m_page >= 0 ? m_doc.pages[m_page].width : 0;
}

double ScriptedPageSource::GetPageHeight() {
    return m_page >= 0 ? m_doc.pages[m_page].height : 0;
}

int ScriptedPageSource::GetRotate() {
    return m_page >= 0 ? m_doc.pages[m_page].rotate : 0;
}

int ScriptedPageSource::LoadContents(unsigned mask) {
    m_log->masks.push_back(mask);
    if (m_page < 0)
        return 0;
    auto& items = m_doc.pages[m_page].items;
    while (m_next < items.size()) {
        // The position moves on before the kind is known, so an image that the mask leaves out is
        // passed over for good on this pass through the page.
        ScriptedItem& item = items[m_next++];
        if (auto* t = std::get_if<CQXPW_Text>(&item)) {
            m_text = *t;
            m_text.pageNo = m_page + 1;
            return 1;
        }
        if (auto* g = std::get_if<CQXPW_Graphic>(&item)) {
            m_graphic = *g;
            m_graphic.pageNo = m_page + 1;
            return 2;
        }
        auto& image = std::get<ScriptedImage>(item);
        if (!(mask & 0x4000))
            continue; // image drawing is not asked for
        m_image = image.record;
        m_image.pageNo = m_page + 1;
        // Points into the document's own bytes, so it holds for as long as this source does.
        m_image.data = image.bytes.data();
        m_image.dataSize = static_cast<int32_t>(image.bytes.size());
        return 3;
    }
    return 0;
}

CQXPW_Text* ScriptedPageSource::GetText() {
    return &m_text;
}

CQXPW_Graphic* ScriptedPageSource::GetGraphic() {
    return &m_graphic;
}

CQXPW_Image* ScriptedPageSource::GetImage() {
    return &m_image;
}

// Counts only a page that is open, so a second call adds nothing; ClosePdfFile drops an open page
// without counting it.
int ScriptedPageSource::EndPage() {
    if (m_page >= 0)
        ++m_log->pagesEnded;
    m_page = -1;
    return 0;
}

int ScriptedPageSource::GetThreadsCount() {
    return static_cast<int>(m_doc.threads.size());
}

CQXPW_Thread ScriptedPageSource::GetThread(int index) {
    if (index < 0 || index >= static_cast<int>(m_doc.threads.size()))
        return {};
    return m_doc.threads[static_cast<size_t>(index)];
}

int ScriptedPageSource::GetOutlineCount() {
    return static_cast<int>(m_doc.outlines.size());
}

const CQXPW_Outline* ScriptedPageSource::GetOutline(int index) {
    if (index < 0 || index >= static_cast<int>(m_doc.outlines.size()))
        return nullptr;
    return &m_doc.outlines[static_cast<size_t>(index)];
}

int ScriptedPageSource::GetMetaData(const unsigned char** data) {
    *data = reinterpret_cast<const unsigned char*>(m_doc.metadata.data());
    return static_cast<int>(m_doc.metadata.size());
}

int ScriptedPageSource::GetEmbeddedFileCount() {
    return static_cast<int>(m_doc.embedded.size());
}

int ScriptedPageSource::GetEmbeddedFile(int index, icu::UnicodeString& name, icu::UnicodeString& type,
                                        const unsigned char** data) {
    // An index out of range leaves the three outputs untouched, so the caller has to look at the
    // returned length; an empty file also gives 0.
    if (index < 0 || index >= static_cast<int>(m_doc.embedded.size()))
        return 0;
    const ScriptedDocument::Embedded& e = m_doc.embedded[static_cast<size_t>(index)];
    name = e.name;
    type = e.type;
    *data = reinterpret_cast<const unsigned char*>(e.bytes.data());
    return static_cast<int>(e.bytes.size());
}

int ScriptedPageSource::ClosePdfFile() {
    ++m_log->closes;
    m_page = -1;
    return 0;
}

// Each character is half the font size wide: three characters at size 10 start at 0, 5 and 10 and
// make a run 15 wide. The three lists get one entry per UTF-16 unit and so stay as long as the
// text.
CQXPW_Text MakeRun(const std::u16string& text, double x, double y, double size, const std::u16string& font) {
    CQXPW_Text r;
    r.formObjNo = -1;
    r.text = icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
    r.fontSize = size;
    r.textState.fontWidthSize = size;
    r.fontInfo.fontName = icu::UnicodeString(font.data(), static_cast<int32_t>(font.size()));
    r.fontInfo.familyName = r.fontInfo.fontName;
    r.fontInfo.encoding = u"WinAnsiEncoding";
    r.fontInfo.ascent = 750;
    r.fontInfo.descent = -250;
    r.originX = x;
    r.originY = y;
    const double advance = size * 0.5;
    for (size_t i = 0; i < text.size(); ++i) {
        r.glyphOffsets.push_back(advance * static_cast<double>(i));
        r.charCounts.push_back(1);
        r.bytes.push_back(static_cast<char>(text[i] & 0xFF));
    }
    r.totalWidth = advance * static_cast<double>(text.size());
    return r;
}

namespace {
// The limits start inverted, so the first point replaces them; a path without operators would keep
// them. The line width is not added.
CQXPW_Graphic WithBounds(CQXPW_Graphic g) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& op : g.path) {
        auto take = [&](double x, double y) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        };
        take(op.x1, op.y1);
        // x2 and y2 are a width and a height here, and taking the opposite corner covers negative
        // sizes too.
        if (op.kind == QXPW_OpRectangle)
            take(op.x1 + op.x2, op.y1 + op.y2);
    }
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    return g;
}
} // namespace

CQXPW_Graphic MakeLine(double x1, double y1, double x2, double y2, double lineWidth) {
    CQXPW_Graphic g;
    g.formObjNo = -1;
    g.paintType = QXPW_PaintStroke;
    g.state.lineWidth = lineWidth;
    CQXPW_Operator move;
    move.kind = QXPW_OpMoveTo;
    move.pointCount = 1;
    move.x1 = x1;
    move.y1 = y1;
    CQXPW_Operator line;
    line.kind = QXPW_OpLineTo;
    line.pointCount = 1;
    line.x1 = x2;
    line.y1 = y2;
    g.path = {move, line};
    return WithBounds(g);
}

CQXPW_Graphic MakeRect(double x, double y, double w, double h, int paintType) {
    CQXPW_Graphic g;
    g.formObjNo = -1;
    g.paintType = paintType;
    g.state.lineWidth = 1;
    CQXPW_Operator rect;
    rect.kind = QXPW_OpRectangle;
    rect.pointCount = 2;
    rect.x1 = x;
    rect.y1 = y;
    rect.x2 = w;
    rect.y2 = h;
    g.path = {rect};
    return WithBounds(g);
}

std::vector<unsigned char> OnePixelPng() {
    return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00,
            0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01,
            0x01, 0x00, 0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
            0x82};
}

ScriptedImage MakeImage(double x, double y, double w, double h, int objectNo, int kind,
                        std::vector<unsigned char> bytes) {
    ScriptedImage im;
    im.record.formObjNo = -1;
    im.record.imageKind = kind;
    im.record.x0 = x;
    im.record.y0 = y;
    im.record.x1 = x + w;
    im.record.y1 = y + h;
    // Maps the unit square to the rectangle: (0, 0) goes to (x, y) and (1, 1) to (x + w, y + h).
    im.record.matrix = CQXPW_TransMatrix{w, 0, 0, h, x, y};
    im.record.objectNo = objectNo;
    im.record.width = 10;
    im.record.height = 10;
    im.bytes = std::move(bytes);
    return im;
}

} // namespace KOLT_TEST

#include <cstdlib>
#include <filesystem>

namespace KOLT_TEST {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesselin-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer. On
    // failure m_path stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir() {
    if (!m_path.empty()) {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
}

} // namespace KOLT_TEST
