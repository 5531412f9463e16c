#include "corvane_tagged/CPageContentSources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <QFile>

#include "gleaner/GleanerGeometry.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPage.h"
#include "quillet/QXPDFEditText.h"

using QXCommonNS::QXPtr;
using Tallowin::GleanerRect;
using Tallowin::GleanerRectF;
using namespace QXPDFEditNS;

namespace {

constexpr int kPasswordRequired = QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED;
constexpr int kMaxFormDepth = 32;
constexpr double kCell = 24.0; // points: the side of a cell of the glyph index

icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double Width() const { return x1 - x0; }
    double Height() const { return y1 - y0; }
    double CenterX() const { return (x0 + x1) / 2; }
    double CenterY() const { return (y0 + y1) / 2; }
    bool Contains(double x, double y, double margin = 0) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
    static Box Of(const QXPDFNS::QXPDFRect& r) {
        return Box{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
    }
};

// The part of box that lies in region; for a box without area (a line), whether its middle does.
double PartInside(const Box& box, const Box& region) {
    const double w = std::min(box.x1, region.x1) - std::max(box.x0, region.x0);
    const double h = std::min(box.y1, region.y1) - std::max(box.y0, region.y0);
    const double area = box.Width() * box.Height();
    if (area <= 1e-6) return region.Contains(box.CenterX(), box.CenterY(), 0.5) ? 1.0 : 0.0;
    if (w <= 0 || h <= 0) return 0;
    return w * h / area;
}

// An affine map (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    std::pair<double, double> Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    bool Invert(Affine& out) const {
        const double det = a * d - b * c;
        if (std::fabs(det) < 1e-12) return false;
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.e = -(out.a * e + out.c * f);
        out.f = -(out.b * e + out.d * f);
        return true;
    }
};

// Display units of the page record -> PDF user space, the inverse of the model's own transforms
// from user space to display units (so both always agree).
bool DisplayToUser(const Tallowin::CGleanerPage& record, int textDpi, const QXPDFNS::QXPDFRect& crop, Affine& out) {
    const GleanerRectF cropBox(crop.x0, crop.y1, crop.x1, crop.y0);
    const auto forward = [&](double x, double y) {
        const GleanerRectF upright = Tallowin::PdfRectToPageRect(record, cropBox, GleanerRectF(float(x), float(y), float(x), float(y)));
        const GleanerRectF disp =
            Tallowin::PageRectToDispRect(record, GleanerRectF(upright.left, upright.bottom, upright.right, upright.top), textDpi);
        return std::pair<double, double>(disp.left, disp.top);
    };
    const double x0 = crop.x0, y0 = crop.y0, step = 100;
    const auto [ox, oy] = forward(x0, y0);
    const auto [px, py] = forward(x0 + step, y0);
    const auto [qx, qy] = forward(x0, y0 + step);
    Affine toDisplay;
    toDisplay.a = (px - ox) / step;
    toDisplay.b = (py - oy) / step;
    toDisplay.c = (qx - ox) / step;
    toDisplay.d = (qy - oy) / step;
    toDisplay.e = ox - toDisplay.a * x0 - toDisplay.c * y0;
    toDisplay.f = oy - toDisplay.b * x0 - toDisplay.d * y0;
    return toDisplay.Invert(out);
}

struct Glyph {
    Box box;
    std::u16string text;
    int source = 0; // index into the page's sources
};

// Something drawn: a shown string (its glyphs), a path, an image, a shading or a form.
struct Drawn {
    enum Kind {
        Text,
        Graphic,
        Form
    };
    Kind kind = Graphic;
    CContentSource source;
    Box box;
    int end = 0; // a form: index just past the last entry drawn inside it
};

} // namespace

struct CPageContentSources::Document {
    QXPtr<QXPDFNS::QXPDF> pdf;
    int error = QXPDFNS::QXPDF_ERR_NOT_OPEN;
};

struct CPageContentSources::Page {
    Affine toUser;
    std::vector<Drawn> drawn; // in content order, a form before what it draws
    std::vector<Glyph> glyphs;
    std::map<std::pair<int, int>, std::vector<int>> cells; // glyph index

    void Collect(const QXPtr<QXPDFEditContent>& content, int strNo, int depth);
    Box ToUser(const GleanerRect& r) const {
        Box b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
              -std::numeric_limits<double>::max()};
        for (const auto& [x, y] : {std::pair<int, int>{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}}) {
            const auto [ux, uy] = toUser.Apply(x, y);
            b.x0 = std::min(b.x0, ux);
            b.y0 = std::min(b.y0, uy);
            b.x1 = std::max(b.x1, ux);
            b.y1 = std::max(b.y1, uy);
        }
        return b;
    }
    static std::pair<int, int> Cell(double x, double y) { return {int(std::floor(x / kCell)), int(std::floor(y / kCell))}; }
    void Index() {
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Box& b = glyphs[i].box;
            const auto [cx0, cy0] = Cell(b.x0, b.y0);
            const auto [cx1, cy1] = Cell(b.x1, b.y1);
            // A glyph beyond a few cells is not a glyph one looks for by its middle.
            for (int x = cx0; x <= std::min(cx1, cx0 + 8); ++x)
                for (int y = cy0; y <= std::min(cy1, cy0 + 8); ++y) cells[{x, y}].push_back(int(i));
        }
    }
};

void CPageContentSources::Page::Collect(const QXPtr<QXPDFEditContent>& content, int strNo, int depth) {
    if (!content || depth > kMaxFormDepth) return;
    for (int i = 0; i < content->getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> element = content->getElement(i);
        if (!element) continue;
        switch (element->getType()) {
        case QXPDFEditObject::Text: {
            QXPtr<QXPDFEditText> text = element;
            if (!text) break;
            for (int k = 0; k < text->getItemCount(); ++k) {
                QXPtr<QXPDFEditTextItem> item = text->getItem(k);
                if (!item) continue;
                const CContentSource source{strNo, item->getOpeNo()};
                const int n = item->getNumChars();
                Box all;
                bool any = false;
                for (int g = 0; g < n; ++g) {
                    const Box box = Box::Of(item->getBBoxAtChar(g, true));
                    const icu::UnicodeString unicode = item->getTextAtChar(g);
                    glyphs.push_back(Glyph{box, std::u16string(unicode.getBuffer(), size_t(unicode.length())), int(drawn.size())});
                    all = any ? Box{std::min(all.x0, box.x0), std::min(all.y0, box.y0), std::max(all.x1, box.x1),
                                    std::max(all.y1, box.y1)}
                              : box;
                    any = true;
                }
                if (any) drawn.push_back(Drawn{Drawn::Text, source, all, 0});
            }
            break;
        }
        case QXPDFEditObject::MCContainer: {
            QXPtr<QXPDFEditMCContainer> container = element;
            if (container) Collect(container->getContent(), strNo, depth + 1);
            break;
        }
        case QXPDFEditObject::Form: {
            QXPtr<QXPDFEditForm> form = element;
            if (!form) break;
            const size_t at = drawn.size();
            drawn.push_back(Drawn{Drawn::Form, CContentSource{strNo, element->getOpeNo()}, Box::Of(element->getBBox(true)), 0});
            const int objectNo = form->getObjectId().objectNumber;
            if (objectNo > 0) Collect(form->getContent(0xFFFFFFFFu), objectNo, depth + 1);
            drawn[at].end = int(drawn.size());
            break;
        }
        case QXPDFEditObject::Path:
        case QXPDFEditObject::Image:
        case QXPDFEditObject::Shading:
        case QXPDFEditObject::PS:
            drawn.push_back(Drawn{Drawn::Graphic, CContentSource{strNo, element->getOpeNo()}, Box::Of(element->getBBox(true)), 0});
            break;
        default: break;
        }
    }
}

CPageContentSources::CPageContentSources(const QString& pdfPath, const QString& password,
                                         const Tallowin::CGleanerTemplate& model)
    : m_model(model), m_document(std::make_unique<Document>()) {
    m_document->error = QXPDFNS::QXPDF_ERR_READ;
    const std::filesystem::path local(QFile::encodeName(pdfPath).toStdString());
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(local, failed);
    std::ifstream in(local, std::ios::binary);
    if (failed || !in) return;
    QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
    // Only the pages' content is read: a file of a very large object stream is read an object
    // at a time (the objects keep their numbers).
    pdf->setSpreadLargeObjectStreams(true);
    // The size is known before anything is read: a file over the PDF layer's bound is refused
    // unread. A password given must open the document, as the writer opens it with it.
    int opened = pdf->begin(in, true, static_cast<long long>(std::min<std::uintmax_t>(size, QXPDFNS::QXPDF_MAX_FILE_SIZE + 1)),
                            U(password));
    if (opened == kPasswordRequired && !password.isEmpty()) opened = pdf->setPassword(U(password));
    m_document->error = opened;
    if (opened == 0) m_document->pdf = pdf;
}

CPageContentSources::~CPageContentSources() = default;

bool CPageContentSources::IsOpen() const { return m_document->pdf != nullptr; }

int CPageContentSources::OpenError() const { return m_document->error; }

bool CPageContentSources::BeginPage(int page) {
    m_page.reset();
    if (!m_document->pdf || page < 0 || page >= int(m_model.pages.size())) return false;
    try {
        QXPtr<QXPDFNS::QXPDFPage> pdfPage = m_document->pdf->getPage(page + 1);
        if (!pdfPage) return false;
        auto result = std::make_unique<Page>();
        QXPDFNS::QXPDFRect crop;
        pdfPage->getCropBox(crop);
        crop.normalize();
        if (!DisplayToUser(m_model.pages[page], m_model.option.text_dpi, crop, result->toUser)) return false;
        QXPtr<QXPDFEditPage> edit(new QXPDFEditPage(m_document->pdf, pdfPage));
        result->Collect(edit->getContent(0xFFFFFFFFu), -1, 0);
        result->Index();
        m_page = std::move(result);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CPageContentSources::EndPage() { m_page.reset(); }

CContentSource CPageContentSources::FindCharacter(char16_t ch, const GleanerRect& box) {
    if (!m_page || box.IsRectEmpty()) return {};
    const Page& page = *m_page;
    const Box wanted = page.ToUser(box);
    const double x = wanted.CenterX(), y = wanted.CenterY();
    // The glyph whose box holds the middle of the character's box, the one of that character
    // first; among equals the nearest, then the first drawn (text drawn over itself to look
    // bold is marked once, where it is first shown).
    int best = -1;
    bool bestSame = false;
    double bestDistance = 0;
    const auto it = page.cells.find(Page::Cell(x, y));
    if (it == page.cells.end()) return {};
    for (int g : it->second) {
        const Glyph& glyph = page.glyphs[size_t(g)];
        const double margin = 0.15 * std::min(glyph.box.Width(), glyph.box.Height());
        if (!glyph.box.Contains(x, y, margin)) continue;
        const bool same = glyph.text.find(ch) != std::u16string::npos;
        const double distance = std::hypot(glyph.box.CenterX() - x, glyph.box.CenterY() - y);
        if (best < 0 || (same && !bestSame) || (same == bestSame && distance < bestDistance - 1e-3)) {
            best = g;
            bestSame = same;
            bestDistance = distance;
        }
    }
    if (best < 0) return {};
    return page.drawn[size_t(page.glyphs[size_t(best)].source)].source;
}

QList<CContentSource> CPageContentSources::FindDrawing(const GleanerRect& rect, const QList<CContentSource>& taken) {
    QList<CContentSource> found;
    if (!m_page || rect.IsRectEmpty()) return found;
    const Page& page = *m_page;
    const Box region = page.ToUser(rect);
    std::set<std::pair<int, int>> takenSet;
    for (const CContentSource& s : taken) takenSet.insert({s.strNo, s.opeNo});
    const auto isTaken = [&takenSet](const CContentSource& s) { return takenSet.count({s.strNo, s.opeNo}) != 0; };
    std::set<std::pair<int, int>> added;
    const auto add = [&](const CContentSource& s) {
        if (s.IsValid() && added.insert({s.strNo, s.opeNo}).second) found.append(s);
    };
    for (size_t i = 0; i < page.drawn.size(); ++i) {
        const Drawn& d = page.drawn[i];
        if (d.kind == Drawn::Form) {
            // A form whose text no area takes is one picture; otherwise what it draws is
            // looked at piece by piece.
            bool textTaken = false;
            for (int k = int(i) + 1; k < d.end && !textTaken; ++k)
                textTaken = page.drawn[size_t(k)].kind == Drawn::Text && isTaken(page.drawn[size_t(k)].source);
            if (!textTaken) {
                if (PartInside(d.box, region) >= 0.5) add(d.source);
                i = size_t(d.end) - 1;
            }
            continue;
        }
        if (d.kind == Drawn::Text && isTaken(d.source)) continue;
        if (PartInside(d.box, region) >= 0.5) add(d.source);
    }
    return found;
}
