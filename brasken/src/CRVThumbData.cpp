/*
 * Holds one thumbnail's picture, size, rotation, mark and group, draws it, and gives lists of such
 * entries their selection, cutting and position-map operations. Each entry carries a process-wide
 * unique request number, and assignment replaces it, so a picture asked for under an old number no
 * longer matches the entry. Lists hold plain pointers: selecting and cutting pass the same entries
 * on, and DeleteAll frees them. Position maps count from 1 and use 0 for an entry that is gone.
 */
#include "brasken/CRVThumbData.h"

#include <atomic>

#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QTransform>
#include <QGuiApplication>

namespace {
std::atomic<uint64_t> g_nextRequestNo{1};
// Relaxed order is enough because callers need distinct numbers, not an order between threads.
// Counting starts at 1, so 0 is not handed out.
uint64_t newRequestNo() { return g_nextRequestNo.fetch_add(1, std::memory_order_relaxed); }
} // namespace

CRVThumbData::CRVThumbData() : m_requestNo(newRequestNo()) {}

CRVThumbData::CRVThumbData(const CRVThumbData& other) : m_requestNo(newRequestNo()) { *this = other; }

CRVThumbData::~CRVThumbData() = default;

CRVThumbData& CRVThumbData::operator=(const CRVThumbData& other) {
    if (this == &other) return *this;
    m_bitmap = other.m_bitmap;
    m_notDrawn = other.m_notDrawn;
    // The state is cleared rather than taken over, so a copy of a selected entry starts
    // unselected.
    m_state = 0;
    m_imageSize = other.m_imageSize;
    m_imageStartPos = other.m_imageStartPos;
    m_rotation = other.m_rotation;
    m_mark = other.m_mark;
    m_groupId = other.m_groupId;
    RenewRequestNo();
    return *this;
}

void CRVThumbData::CopyContents(const CRVThumbData* source) {
    if (source) *this = *source;
}

void CRVThumbData::RenewRequestNo() { m_requestNo = newRequestNo(); }

QSize CRVThumbData::GetImageRotSize() const {
    // 90 and 270 leave a remainder of 90 and swap the sides; 0 and 180 keep them.
    return m_rotation % 180 != 0 ? m_imageSize.transposed() : m_imageSize;
}

QPoint CRVThumbData::GetImageStartPos(QSize box) const {
    const QSize shown = GetImageRotSize();
    const float w = float(shown.width());
    const float h = float(shown.height());
    // Single precision in this order, truncated: stored layouts depend on the exact pixels.
    if (h > w) {
        // A 60 x 100 picture in a 100 x 100 box gives 100 * 60 / 100 = 60, so it starts at x =
        // (100 - 60) / 2 = 20. The divisor is the longer side.
        const float scaled = float(box.width()) * w / h;
        return QPoint(int((float(box.width()) - scaled) / 2.0f), 0);
    }
    if (w > h) {
        const float scaled = float(box.height()) * h / w;
        return QPoint(0, int((float(box.height()) - scaled) / 2.0f));
    }
    return QPoint(0, 0);
}

QImage CRVThumbData::RotateBitmap(const QImage& source, QSize destinationSize) const {
    QTransform turn;
    turn.rotate(m_rotation);
    QImage turned = source.transformed(turn, Qt::SmoothTransformation);
    // The transform computes its own bounding size, which can differ by rounding; the result must
    // fill the drawn frame exactly.
    if (turned.size() != destinationSize)
        turned = turned.scaled(destinationSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return turned;
}

void CRVThumbData::Draw(QPainter& painter, QPoint at, bool) const {
    const QSize shown = GetImageRotSize();
    if (shown.isEmpty()) return;
    const QPalette palette = QGuiApplication::palette();
    const QRect inner(at + QPoint(1, 1), shown);
    if (m_bitmap.isNull()) {
        // Waiting for the worker: a plain sheet with a soft frame; crossed when it could not be
        // drawn.
        painter.fillRect(inner, palette.color(QPalette::AlternateBase));
        painter.setPen(QPen(palette.color(QPalette::Mid), 1, m_notDrawn ? Qt::SolidLine : Qt::DashLine));
        // An outline drawn with a one pixel pen reaches one pixel past the rectangle's width and
        // height, hence the -1.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        if (m_notDrawn) {
            painter.drawLine(inner.topLeft(), inner.bottomRight());
            painter.drawLine(inner.topRight(), inner.bottomLeft());
        }
    } else {
        // Scaling uses the unturned size, so it has to come before the rotation.
        QImage picture = m_bitmap.scaled(m_imageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (m_rotation != 0) picture = RotateBitmap(picture, shown);
        painter.drawImage(inner.topLeft(), picture);
    }
    painter.setPen(QPen(palette.color(QPalette::Shadow), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(at, shown + QSize(2, 2)).adjusted(0, 0, -1, -1));
}

void CRVSortThumbData::Draw(QPainter& painter, QPoint at, bool marks) const {
    if (HasBitmap() || strText.isEmpty()) {
        CRVThumbData::Draw(painter, at, marks);
        return;
    }
    const QSize shown = GetImageRotSize();
    if (shown.isEmpty()) return;
    const QPalette palette = QGuiApplication::palette();
    const QRect inner(at + QPoint(1, 1), shown);
    painter.fillRect(inner, palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(inner.adjusted(3, 3, -3, -3), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, strText);
    painter.setPen(QPen(palette.color(QPalette::Shadow), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(at, shown + QSize(2, 2)).adjusted(0, 0, -1, -1));
}

CRVSortThumbData& CRVSortThumbData::operator=(const CRVSortThumbData& other) {
    if (this == &other) return *this;
    CRVThumbData::operator=(other);
    strText = other.strText;
    nTextFlag = other.nTextFlag;
    rcRect = other.rcRect;
    nValue = other.nValue;
    return *this;
}

// The first pointed entry wins. The index is written only on a hit, so callers preset it.
CRVThumbData* CRVThumbDataLst::GetPointedThumb(int* index) const {
    for (int i = 0; i < size(); ++i) {
        if (at(i) && at(i)->IsPointed()) {
            if (index) *index = i;
            return at(i);
        }
    }
    return nullptr;
}

int CRVThumbDataLst::GetPointedIndex() const {
    const CRVThumbData* pointed = GetPointedThumb(nullptr);
    return pointed ? GetIndex(pointed) : -1;
}

void CRVThumbDataLst::UnSelectAll() {
    for (CRVThumbData* e : *this)
        if (e) e->SetSelect(0);
}

void CRVThumbDataLst::GetSelectedThumbs(CRVThumbDataLst* destination) const {
    const_cast<CRVThumbDataLst*>(this)->collectSelectedThumbs(destination, false, nullptr);
}

void CRVThumbDataLst::CutSelectedThumbs(CRVThumbDataLst* destination, CRVPosMap* map) {
    collectSelectedThumbs(destination, true, map);
}

void CRVThumbDataLst::collectSelectedThumbs(CRVThumbDataLst* destination, bool cut, CRVPosMap* map) {
    // Map keys are positions before the cut.
    int position = 0;
    // After a removal the next entry slides into slot i, so i stays while position goes on.
    // Cutting B from A, B, C records key 2 with value 0.
    for (int i = 0; i < size();) {
        ++position;
        CRVThumbData* e = at(i);
        if (e && e->IsSelected()) {
            if (destination) destination->append(e);
            if (map) (*map)[position] = 0;
            if (cut) {
                removeAt(i);
                continue;
            }
        }
        ++i;
    }
}

QList<int> CRVThumbDataLst::GetSelectedThumbNums() const {
    QList<int> out;
    for (int i = 0; i < size(); ++i)
        if (at(i) && at(i)->IsSelected()) out.append(i + 1);
    return out;
}

void CRVThumbDataLst::DeleteAll() {
    for (CRVThumbData* e : *this) delete e;
    clear();
}

bool CRVThumbDataLst::MakeMoveMap(const CRVThumbDataLst& earlier, CRVPosMap* map) const {
    QHash<const CRVThumbData*, int> position;
    position.reserve(size());
    // Filled from the back so that the first place of a repeated entry is inserted last and wins.
    for (int i = size() - 1; i >= 0; --i) position.insert(at(i), i + 1);
    bool changed = false;
    for (int i = 0; i < earlier.size(); ++i) {
        // Earlier A, B, C against now B, C, A gives 1 to 3, 2 to 1 and 3 to 2. Entries added at
        // the end leave the result false.
        const int now = position.value(earlier.at(i), 0);
        if (now != i + 1) {
            if (map) (*map)[i + 1] = now;
            changed = true;
        }
    }
    return changed;
}
