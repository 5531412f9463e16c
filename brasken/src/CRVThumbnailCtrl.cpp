// The thumbnail control: layout, scrolling, painting and the pictures from the workers.
#include "brasken/CRVThumbnailCtrl.h"

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>

CRVThumbnailCtrl::CRVThumbnailCtrl(QWidget* parent, const QCursor& dragCursor)
    : QWidget(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)), m_dragCursor(dragCursor),
      m_channel(std::make_shared<CRVThumbChannel>(this)) {
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(16);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CRVThumbnailCtrl::onScrollValue);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must fill the whole widget, even before
    // Setup.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_autoScroll, &QTimer::timeout, this, &CRVThumbnailCtrl::OnAutoScrollTimer);
}

CRVThumbnailCtrl::~CRVThumbnailCtrl() {
    // Only this control's results go; workers still holding the channel are refused.
    m_channel->Close();
}

void CRVThumbnailCtrl::Setup() {
    m_setup = 1;
    ResizeWnd();
}

void CRVThumbnailCtrl::Init() {
    if (!m_setup) return;
    // Clearing m_answered first lets the UpdateRequests call reached through Setup ask again for
    // entries that came back without a picture.
    RemovePostMessage();
    Setup();
    update();
}

void CRVThumbnailCtrl::SetThumbSize(QSize size) {
    m_thumbWidth = size.width();
    m_thumbHeight = size.height();
    // Layout and hit testing divide by both cell sides, so these must stay positive. Nothing is
    // laid out here; ResizeWnd has to follow.
    m_cellHeight = size.height() + m_topMargin + m_bottomMargin;
    m_cellWidth = size.width() + m_leftMargin + m_rightMargin;
}

void CRVThumbnailCtrl::InvalidateWnd() { update(CalcWndRect()); }

void CRVThumbnailCtrl::RemovePostMessage() {
    m_channel->Clear();
    m_answered.clear();
}

void CRVThumbnailCtrl::SetCacheLimit(qint64 bytes) {
    m_cacheLimit = std::max<qint64>(0, bytes);
    trimCache();
}

// --- Layout ---------------------------------------------------------------------------

bool CRVThumbnailCtrl::calcThumbRowCol() {
    const int n = int(m_list->size());
    int w = width();
    const int h = height();
    bool needBar = false;
    // The first pass tries the full width, the second the width left by a scroll bar. With 100 x
    // 100 cells, 13 entries, a 410 x 300 window and a 16 pixel bar, 4 columns need 400 pixels of
    // height, so the second pass settles on 394 / 100 = 3 columns and 5 rows.
    for (int pass = 0; pass < 2; ++pass) {
        m_columns = std::max(1, w / m_cellWidth);
        m_rows = n / m_columns + (n % m_columns ? 1 : 0);
        if (pass == 1 || m_rows * m_cellHeight <= h) break;
        w -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        needBar = true;
    }
    m_visibleRows = std::max(1, h / m_cellHeight) + (h % m_cellHeight ? 1 : 0);
    return needBar;
}

void CRVThumbnailCtrl::ResizeWnd() {
    if (!m_list) return;
    // Callers such as PasteThumbs come here after changing the list, so the number index is
    // rebuilt at the next lookup.
    m_indexDirty = true;
    m_scrollBarShown = calcThumbRowCol();
    CalcScrollRange();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    m_scrollBar->setVisible(m_scrollBarShown);
    CalcShowThumb();
    InvalidateWnd();
}

void CRVThumbnailCtrl::CalcScrollRange() {
    // A smaller range can clamp the value, and the signal would run onScrollValue in the middle of
    // the layout. ResizeWnd recomputes the visible entries itself afterwards.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, std::max(0, m_rows * m_cellHeight - height()));
    m_scrollBar->setPageStep(std::max(1, height()));
}

int CRVThumbnailCtrl::GetScrollPos() const { return m_scrollBar->value(); }

int CRVThumbnailCtrl::GetScrollLimit() const { return m_scrollBar->maximum(); }

void CRVThumbnailCtrl::CalcShowThumb() {
    const int p = GetScrollPos();
    const int h = height();
    // Covers partly visible rows too. At position 150 with 100 pixel cells, 300 pixels of height
    // and 4 columns, first is 4, 4 rows are touched and last is 19. Last can lie past the end of
    // the list, so users must clamp it.
    m_firstShown = (p / m_cellHeight) * m_columns;
    const int rowsTouched = (h + p % m_cellHeight + m_cellHeight - 1) / m_cellHeight;
    m_lastShown = m_firstShown + rowsTouched * m_columns - 1;
    if (m_setup && m_list) UpdateRequests();
}

void CRVThumbnailCtrl::CalcShowThumbAll(int* first, int* last) const {
    const int p = GetScrollPos();
    const int r = p % m_cellHeight;
    // Counts only rows wholly in view, unlike CalcShowThumb. At position 150 with 100 pixel cells,
    // 300 pixels of height and 4 columns, the cut row 1 is skipped, first is 8, (300 - 50) / 100 =
    // 2 rows fit and last is 15.
    const int f = (p / m_cellHeight) * m_columns + (r > 0 ? m_columns : 0);
    const int fitting = (height() - (r > 0 ? m_cellHeight - r : 0)) / m_cellHeight;
    const int l = f + fitting * m_columns - 1;
    if (first) *first = f;
    if (last) *last = l > 0 ? l : 0;
}

QRect CRVThumbnailCtrl::CalcWndRect() const {
    QRect r = rect();
    if (m_scrollBarShown) r.setRight(r.right() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return r;
}

// The scroll bar clamps the position to its range, so callers may pass values beyond either end.
int CRVThumbnailCtrl::SetVScrollPos(int position) {
    const int previous = GetScrollPos();
    m_scrollBar->setValue(position); // onScrollValue follows when it changed
    return previous;
}

void CRVThumbnailCtrl::onScrollValue(int) {
    CalcShowThumb();
    InvalidateWnd();
}

void CRVThumbnailCtrl::SchorollToPos(int index) {
    int first = 0, last = 0;
    CalcShowThumbAll(&first, &last);
    // Scrolls as little as needed: an entry above goes to the top edge, one below to the bottom
    // edge. Entry 17 with 4 columns, 100 pixel cells and 300 pixels of height gives (4 + 1) * 100
    // - 300 = 200.
    if (index < first)
        SetVScrollPos((index / m_columns) * m_cellHeight);
    else if (index > last)
        SetVScrollPos((index / m_columns + 1) * m_cellHeight - height());
    InvalidateWnd();
}

void CRVThumbnailCtrl::SchorollToPos(const CRVThumbData* entry) {
    if (m_list && entry) SchorollToPos(m_list->GetIndex(entry));
}

void CRVThumbnailCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_setup) ResizeWnd();
}

void CRVThumbnailCtrl::wheelEvent(QWheelEvent* event) {
    // Accepted even when nothing moves, so a parent does not scroll instead.
    event->accept();
    if (!m_setup || !m_list) return;
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    const int lines = QGuiApplication::styleHints()->wheelScrollLines();
    // An event moves one step whatever the size of its delta: the whole height for a negative line
    // count, else 48 pixels.
    const int step = lines < 0 ? height() : 48;
    const int p = GetScrollPos();
    const int next = std::clamp(delta > 0 ? p - step : p + step, 0, GetScrollLimit());
    if (next != p) {
        SetVScrollPos(next);
        InvalidateWnd();
    }
}

void CRVThumbnailCtrl::closeEvent(QCloseEvent* event) {
    RemovePostMessage();
    QWidget::closeEvent(event);
}

// --- Hit testing ----------------------------------------------------------------------

CRVThumbData* CRVThumbnailCtrl::SearchThumbByAp(QPoint point, uint32_t* code, int dragMode) const {
    if (!m_list || !CalcWndRect().contains(point)) return nullptr;
    const int y = point.y() + GetScrollPos();
    const int row = y / m_cellHeight;
    // Column m_columns stands for the strip right of the last column. With 4 columns and 20
    // ungrouped entries, the strip beside row 0 gives index 4, the place before the first entry of
    // the next row.
    const int column = std::min(point.x() / m_cellWidth, m_columns);
    int i = row * m_columns + column;
    const int n = int(m_list->size());
    uint32_t c = 0;
    CRVThumbData* e = nullptr;
    if (i >= n || (i + 1 >= n && column == m_columns)) {
        i = n - 1;
        c = HitAfter;
        e = m_list->GetIndexThumb(i);
    } else if (column == m_columns) {
        c = HitBefore;
        e = m_list->at(i);
    } else {
        e = m_list->at(i);
        const int xIn = point.x() % m_cellWidth;
        const int yIn = y % m_cellHeight;
        const QSize shown = e->GetImageRotSize();
        const QPoint start = e->GetImageStartPos(QSize(m_thumbWidth, m_thumbHeight));
        // These offsets must match the ones paintEntries uses, or clicks miss the drawn picture.
        const int left = m_leftMargin + start.x();
        const int top = m_topMargin + start.y();
        if (xIn < left - 1) {
            c = HitBefore;
        } else if (xIn > left + 1 + shown.width() || yIn < top - 1 || yIn > top + 1 + shown.height() || dragMode) {
            // In a drag every spot in the cell that is not left of the picture lands here, so drag
            // mode yields gaps and no HitPicture.
            if (i + 1 < n) {
                c = HitBefore;
                e = m_list->at(i + 1);
                ++i;
            } else {
                c = HitAfter;
            }
        } else {
            c = HitPicture;
        }
    }
    // A gap inside a group is not a place of its own.
    if (e && c == HitBefore && e->GetGroupID() != 0) {
        const int g = e->GetGroupID();
        const int at = m_list->GetIndex(e);
        if (at > 0 && m_list->at(at - 1)->GetGroupID() == g) {
            // A click there counts as one on the member itself. A drag moves on past the group:
            // with groups 0, 7, 7, 7, 0 the gap before index 2 becomes the one before index 4.
            if (!dragMode) {
                c = HitPicture;
            } else {
                int j = at;
                while (j < n && m_list->at(j)->GetGroupID() == g) ++j;
                if (j < n) {
                    e = m_list->at(j);
                    c = HitBefore;
                } else {
                    e = m_list->at(n - 1);
                    c = HitAfter;
                }
            }
        }
    }
    // The code is left untouched when no entry is returned, so callers preset it.
    if (e && code) *code = c;
    return e;
}

// --- Painting -------------------------------------------------------------------------

void CRVThumbnailCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_setup || !m_list) return;
    paintEntries(painter);
}

void CRVThumbnailCtrl::paintEntries(QPainter& painter) {
    const bool focused = hasFocus();
    const QPalette pal = palette();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int p = GetScrollPos();
    const int firstRow = p / m_cellHeight;
    int top = -(p % m_cellHeight);
    // A scrolled top row that is cut off makes room for one more row at the bottom.
    int rowEnd = firstRow + m_visibleRows + (top < 0 ? 1 : 0);
    rowEnd = std::min(rowEnd, m_rows);
    const int n = int(m_list->size());
    const QSize box(m_thumbWidth, m_thumbHeight);
    for (int row = firstRow; row < rowEnd; ++row, top += m_cellHeight) {
        for (int col = 0; col < m_columns; ++col) {
            const int index = row * m_columns + col;
            if (index >= n) break;
            CRVThumbData* e = m_list->at(index);
            if (!e) continue;
            const int j = index + 1;
            const int cellLeft = col * m_cellWidth;
            const QPoint start = e->GetImageStartPos(box);
            const QPoint at(cellLeft + m_leftMargin + start.x(), top + m_topMargin + start.y());
            // Painting counts as use, which keeps pictures seen lately away from the end trimCache
            // empties first.
            if (e->HasBitmap()) touchCache(e->GetRequestNo());
            e->Draw(painter, at, j == m_srcPage ? false : m_drawMarks);
            const QSize shown = e->GetImageRotSize();
            if (focused && e->IsSelected()) {
                painter.setPen(QPen(pal.color(QPalette::Highlight), 1));
                painter.setBrush(Qt::NoBrush);
                const QRect frame(at, shown + QSize(2, 2));
                painter.drawRect(frame.adjusted(-1, -1, 0, 0));
                painter.drawRect(frame.adjusted(-2, -2, 1, 1));
            }
            // The position number just above its own picture, well clear of the picture above;
            // the focused entry's stands out.
            const QString number = QString::number(j);
            const QFontMetrics fm(bold);
            const QPoint textAt(at.x(), at.y() - 3 - fm.descent());
            if (e->IsPointed()) {
                const QRect back(textAt.x(), textAt.y() - fm.ascent(), fm.horizontalAdvance(number), fm.height());
                painter.fillRect(back.adjusted(-2, 0, 2, 0), pal.color(QPalette::Highlight));
                painter.setPen(pal.color(QPalette::HighlightedText));
            } else {
                painter.setPen(pal.color(QPalette::Text));
            }
            painter.drawText(textAt, number);
            const uint32_t s = e->GetSelect();
            // The caret needs the focus, while the drop marker shows during a drag even without
            // it.
            const bool caret = focused && (s & (CRVThumbData::SEL_INSERTED | CRVThumbData::SEL_INSERTEDB |
                                                CRVThumbData::SEL_DRAGOVER | CRVThumbData::SEL_DRAGOVERB));
            const bool marker = (m_dragging || m_dragOtherWindow) &&
                                (s & (CRVThumbData::SEL_DRAGOVER | CRVThumbData::SEL_DRAGOVERB));
            if (caret || marker) {
                const bool before = s & (CRVThumbData::SEL_INSERTED | CRVThumbData::SEL_DRAGOVER);
                // The line after one entry and the line before its right neighbour fall together:
                // with 100 pixel cells and a left margin of 10, both are at x = 205 between
                // columns 1 and 2.
                const int x = (before ? cellLeft : cellLeft + m_cellWidth) + m_leftMargin / 2;
                painter.setPen(QPen(pal.color(QPalette::Highlight), marker ? 2 : 1));
                painter.drawLine(x, top + m_topMargin, x, top + m_topMargin + m_thumbHeight);
            }
        }
    }
}

void CRVThumbnailCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The selection frame and caret depend on the focus, so gaining or losing it repaints.
    if (m_setup) InvalidateWnd();
}

void CRVThumbnailCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (m_setup) InvalidateWnd();
}

// --- Pictures from the workers --------------------------------------------------------

bool CRVThumbnailCtrl::MakeRequest(const CRVThumbData& entry, int index, CRVThumbRequest& request) const {
    request.requestNo = entry.GetRequestNo();
    request.index = index;
    request.page = index + 1;
    request.size = entry.GetImageSize();
    request.rotation = entry.GetRotation();
    return !request.size.isEmpty();
}

void CRVThumbnailCtrl::UpdateRequests() {
    if (!m_list) return;
    const int n = int(m_list->size());
    const int last = std::min(m_lastShown, n - 1);
    m_channel->SetShowThumb(m_firstShown, last);
    // A negative row count prefetches one screenful each way. With entries 4 to 19 shown, 4
    // columns and 2 rows, 8 entries are added on each side, cut off at 0 and at n - 1.
    const int ahead = (m_prefetchRows < 0 ? m_visibleRows : m_prefetchRows) * m_columns;
    const int from = std::max(0, m_firstShown - ahead);
    const int to = std::min(n - 1, m_lastShown + ahead);
    std::vector<CRVThumbRequest> wanted;
    for (int i = from; i <= to; ++i) {
        const CRVThumbData* e = m_list->at(i);
        // Entries answered without a picture are skipped, or each scroll would ask for them again.
        if (!e || e->HasBitmap() || m_answered.count(e->GetRequestNo())) continue;
        CRVThumbRequest r;
        if (MakeRequest(*e, i, r)) wanted.push_back(std::move(r));
    }
    m_channel->SetRequests(std::move(wanted));
}

void CRVThumbnailCtrl::rebuildIndex() {
    m_indexOfRequest.clear();
    if (m_list) {
        m_indexOfRequest.reserve(m_list->size());
        for (int i = 0; i < m_list->size(); ++i)
            if (m_list->at(i)) m_indexOfRequest.insert(m_list->at(i)->GetRequestNo(), i);
    }
    m_indexedSize = m_list ? m_list->size() : 0;
    m_indexDirty = false;
}

int CRVThumbnailCtrl::FindByRequestNo(uint64_t requestNo) {
    if (!m_list) return -1;
    if (m_indexDirty) rebuildIndex();
    // An index entry is only a hint: the list may have shifted, so the number is compared with the
    // entry now at that place.
    auto valid = [&](int i) {
        return i >= 0 && i < m_list->size() && m_list->at(i) && m_list->at(i)->GetRequestNo() == requestNo;
    };
    int i = m_indexOfRequest.value(requestNo, -1);
    if (valid(i)) return i;
    // The list changed behind the control's back (the owner should have called Init).
    if (i >= 0 || m_indexedSize != m_list->size()) {
        rebuildIndex();
        i = m_indexOfRequest.value(requestNo, -1);
        if (valid(i)) return i;
    }
    // A number missing from the index while the size is unchanged counts as gone, without a
    // rebuild for each late result.
    return -1;
}

bool CRVThumbnailCtrl::OnPostTNImage(CRVThumbItem& item) {
    const int i = FindByRequestNo(item.requestNo);
    if (i < 0) return false;
    CRVThumbData* e = m_list->at(i);
    // Any earlier booking goes first, or the bytes of a replaced picture would stay in
    // m_cacheBytes.
    forgetCache(item.requestNo);
    e->SetBitmap(item.image);
    if (item.image.isNull()) {
        m_answered.insert(item.requestNo);
        if (item.notDrawn) e->SetNotDrawn();
    } else {
        m_lru.push_front(item.requestNo);
        // Taken after SetBitmap and stored, so forgetCache and trimCache later subtract exactly
        // what was added.
        const qint64 bytes = e->GetBitmapSize();
        m_cache[item.requestNo] = {m_lru.begin(), bytes};
        m_cacheBytes += bytes;
    }
    if (i >= m_firstShown && i <= m_lastShown) InvalidateWnd();
    emit pictureInstalled(e, i);
    return true;
}

void CRVThumbnailCtrl::collectResults() {
    auto results = m_channel->TakeResults();
    if (results.empty()) return;
    for (auto& item : results) OnPostTNImage(*item);
    trimCache();
}

void CRVThumbnailCtrl::touchCache(uint64_t requestNo) {
    const auto it = m_cache.find(requestNo);
    if (it == m_cache.end() || it->second.first == m_lru.begin()) return;
    // splice relinks the node without invalidating the iterator stored in m_cache.
    m_lru.splice(m_lru.begin(), m_lru, it->second.first);
}

void CRVThumbnailCtrl::forgetCache(uint64_t requestNo) {
    const auto it = m_cache.find(requestNo);
    if (it == m_cache.end()) return;
    m_cacheBytes -= it->second.second;
    m_lru.erase(it->second.first);
    m_cache.erase(it);
}

void CRVThumbnailCtrl::trimCache() {
    if (m_cacheBytes <= m_cacheLimit) return;
    // From the least recently used end; pictures in view stay.
    auto it = m_lru.end();
    // The total can stay above the limit when what remains is all in view. m_lru and m_cache hold
    // the same numbers, which is why the record is used without a check.
    while (m_cacheBytes > m_cacheLimit && it != m_lru.begin()) {
        --it;
        const uint64_t no = *it;
        const int i = FindByRequestNo(no);
        if (i >= m_firstShown && i <= m_lastShown) continue;
        // UpdateRequests asks for the picture again once the entry comes near the view. If no
        // entry has the number any more, only the record goes.
        if (i >= 0) m_list->at(i)->SetBitmap(QImage());
        const auto rec = m_cache.find(no);
        m_cacheBytes -= rec->second.second;
        m_cache.erase(rec);
        it = m_lru.erase(it);
    }
}
