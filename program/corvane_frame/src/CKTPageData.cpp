/*
 * Holds the page thumbnails' own data and drawing: rotation, placeholders for missing pictures,
 * mark boxes and the size a page gets in a box. MakePageEntries turns page descriptions into
 * entries owned by one container and listed by raw pointer in another, which the thumbnail control
 * shows. Choosing an entry reports its page index by signal, unless the control is drawing marks.
 */
#include "corvane_frame/CKTPageData.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

namespace {

// The remainder of a negative number is negative in C++, hence the added turn: -90 gives 270, and
// 450 gives 90.
int normalDegrees(int degrees) { return ((degrees % 360) + 360) % 360; }

} // namespace

// A source of another type leaves the page index and angles as they were.
void CKTPageData::CopyContents(const CRVThumbData* source) {
    CRVThumbData::CopyContents(source);
    if (const auto* page = dynamic_cast<const CKTPageData*>(source)) {
        m_pageIndex = page->m_pageIndex;
        m_rotate = page->m_rotate;
        m_orgRotate = page->m_orgRotate;
    }
}

void DrawThumbPlaceholder(QPainter& painter, const CRVThumbData& entry, QPoint at, const QString& text,
                          const QColor& color) {
    // Without a size there is no box to draw.
    const QSize shown = entry.GetImageRotSize();
    if (shown.isEmpty()) return;
    const QPalette palette = QGuiApplication::palette();
    const QRect inner(at + QPoint(1, 1), shown);
    painter.save();
    painter.fillRect(inner, palette.color(QPalette::Base));
    if (!text.isEmpty()) {
        // One line, cut with an ellipsis where the box is too narrow (a 15-pixel label box).
        painter.setPen(color);
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width() - 4);
        painter.drawText(inner, Qt::AlignCenter, shown);
    }
    painter.setPen(QPen(palette.color(QPalette::Shadow), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size, hence the -1:
    // a picture 100 wide gets a frame 102 wide, one pixel outside it on either side.
    painter.drawRect(QRect(at, shown + QSize(2, 2)).adjusted(0, 0, -1, -1));
    painter.restore();
}

void CKTPageData::Draw(QPainter& painter, QPoint at, bool marks) const {
    if (HasBitmap())
        CRVThumbData::Draw(painter, at, marks);
    else if (IsNotDrawn())
        DrawThumbPlaceholder(painter, *this, at, QString::fromUtf8(kThumbNotDrawn), QColor(96, 96, 96));
    else
        DrawThumbPlaceholder(painter, *this, at, QStringLiteral("準備中"), QColor(255, 0, 0));
    if (!marks) return;
    // The box overhangs the top left corner by two pixels. Shrinking it by one keeps the two-pixel
    // pen inside the 16 by 16 area.
    const QRect box(at - QPoint(2, 2), QSize(16, 16));
    painter.save();
    painter.setPen(QPen(QColor(64, 0, 0), 2));
    painter.setBrush(GetMark() == 1 ? QColor(192, 64, 64) : QColor(Qt::white));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
    painter.restore();
}

// Leaves m_rotate out of the shown angle, so SetRotate has to follow, as in MakePageEntries. With
// 90 here and 270 there, the sum wraps to 0.
void CKTPageData::SetOrgRotate(int degrees) {
    m_orgRotate = normalDegrees(degrees);
    SetRotation(m_orgRotate);
}

void CKTPageData::SetRotate(int degrees) {
    m_rotate = normalDegrees(degrees);
    SetRotation((m_orgRotate + m_rotate) % 360);
}

QSize PageThumbSize(QSizeF pageSize, int dpiX, int dpiY, QSize box) {
    double width = pageSize.width();
    double height = pageSize.height();
    if (width <= 0 || height <= 0) {
        // 215.9 × 279.4 mm.
        width = 612.0;
        height = 792.0;
    }
    // Twentieths of a point, 1440 to the inch: 612 × 792 becomes 816 × 1056 pixels at 96 dpi, and
    // about 77 × 100 in a box of 100 × 100.
    const long long tw = (long long)(width * 20);
    const long long th = (long long)(height * 20);
    // A screen that names no resolution counts as 96 dpi.
    const long long pw = std::max(1LL, tw * (dpiX > 0 ? dpiX : 96) / 1440);
    const long long ph = std::max(1LL, th * (dpiY > 0 ? dpiY : 96) / 1440);
    const float scale = std::min(float(box.width()) / float(pw), float(box.height()) / float(ph));
    return QSize(std::max(1, int(float(pw) * scale)), std::max(1, int(float(ph) * scale)));
}

void MakePageEntries(const QList<CPageThumbInfo>& pages, std::vector<std::unique_ptr<CKTPageData>>& entries,
                     CKTPageDataLst& list) {
    // The raw pointers go before the entries they point to.
    list.clear();
    entries.clear();
    entries.reserve(size_t(pages.size()));
    list.reserve(pages.size());
    for (int i = 0; i < int(pages.size()); ++i) {
        auto entry = std::make_unique<CKTPageData>();
        entry->SetImageSize(pages.at(i).imageSize);
        entry->SetPageIndex(i);
        entry->SetOrgRotate(pages.at(i).orgRotate);
        entry->SetRotate(pages.at(i).rotate);
        list.append(entry.get());
        entries.push_back(std::move(entry));
    }
}

void CKTPageThumbWnd::ChangeSelThumb(CRVThumbData* entry) {
    CRVThumbnailCtrl::ChangeSelThumb(entry);
    if (m_drawMarks || !entry) return;
    if (auto* page = dynamic_cast<CKTPageData*>(entry)) emit pageSelected(page->GetPageIndex());
}

void CKTPageThumbWnd::AnnouncePointed() {
    if (CRVThumbData* entry = GetPointedThumb()) ChangeSelThumb(entry);
}
