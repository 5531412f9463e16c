// Thumbnail entries, the list a thumbnail control shows, and the records that carry a
// rendered picture from a worker thread to a control.
//
// An entry is matched to the pictures rendered for it by its request number, a process-wide
// serial given to every entry when it is made and renewed whenever its contents are
// replaced: a result for an entry that was deleted, or whose memory now holds another entry,
// never finds a home.
#pragma once

#include "brasken_export.h"

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Position maps: 1-based positions before a change to 1-based positions after it (0: the
// entry left the list, or is new).
using CRVPosMap = QMap<int, int>;

class BRASKEN_EXPORT CRVThumbData {
public:
    enum : uint32_t {
        SEL_SELECTED = 0x1,   // selected
        SEL_POINTED = 0x2,    // has the focus (the keyboard caret)
        SEL_INSERTED = 0x4,   // the insertion caret stands before this entry
        SEL_INSERTEDB = 0x8,  // the insertion caret stands after this entry
        SEL_DRAGGING = 0x10,  // picked up for dragging
        SEL_DRAGOVER = 0x20,  // a drop goes before this entry
        SEL_DRAGOVERB = 0x40, // a drop goes after this entry
        SEL_START = 0x80,     // anchor of a range selection
        SEL_END = 0x100,      // far end of the last range selection
    };

    CRVThumbData();
    CRVThumbData(const CRVThumbData& other);
    virtual ~CRVThumbData();

    // Copies the picture and the values (never the state word, which becomes 0) and takes a
    // new request number. Assigning an entry to itself changes nothing.
    virtual CRVThumbData& operator=(const CRVThumbData& other);
    virtual void CopyContents(const CRVThumbData* source);
    // Draws the picture (w × h, rotated) at at + (1, 1) inside a one-pixel frame, so that it
    // takes (w + 2) × (h + 2) from at; an entry still waiting for its picture draws a
    // placeholder of that size, one whose picture could not be drawn a crossed sheet. marks
    // tells a derived entry whether to draw its marks.
    virtual void Draw(QPainter& painter, QPoint at, bool marks) const;

    // --- Picture.
    const QImage& GetBitmap() const { return m_bitmap; }
    bool HasBitmap() const { return !m_bitmap.isNull(); }
    // A picture set (null: none, waiting for one) ends a failure noted before.
    void SetBitmap(const QImage& image) {
        m_bitmap = image;
        m_notDrawn = false;
    }
    // The worker could not draw the picture: the entry shows so instead of waiting.
    void SetNotDrawn() {
        m_bitmap = QImage();
        m_notDrawn = true;
    }
    bool IsNotDrawn() const { return m_notDrawn; }
    // Bytes the picture holds.
    qint64 GetBitmapSize() const { return m_bitmap.isNull() ? 0 : m_bitmap.sizeInBytes(); }

    // --- Request number.
    uint64_t GetRequestNo() const { return m_requestNo; }
    // Call when what the entry shows changes (another page, a new rotation): results
    // rendered for the old contents are then refused. Clear the picture too (SetBitmap with a
    // null image) to have the control ask for a new one.
    void RenewRequestNo();

    // --- Geometry.
    QSize GetImageSize() const { return m_imageSize; }
    void SetImageSize(QSize size) { m_imageSize = size; }
    // The image size with width and height exchanged for 90 and 270 degrees.
    QSize GetImageRotSize() const;
    // Where a picture of the entry's displayed aspect, fitted into box, starts so that it
    // is centred along its short side.
    QPoint GetImageStartPos(QSize box) const;
    void SetImageStartPos(QSize pos) { m_imageStartPos = QPoint(pos.width(), pos.height()); }
    int GetRotation() const { return m_rotation; }
    void SetRotation(int degrees) { m_rotation = degrees; }

    // --- Values.
    int GetMark() const { return m_mark; }
    void SetMark(int mark) { m_mark = mark; }
    int GetGroupID() const { return m_groupId; }
    void SetGroupID(int id) { m_groupId = id; }

    // --- State word.
    uint32_t GetSelect() const { return m_state; }
    void SetSelect(uint32_t state) { m_state = state; }
    void Select(int on) { setBits(SEL_SELECTED, on); }
    void Point(int on) { setBits(SEL_POINTED, on); }
    void Insert(int on) { setBits(SEL_INSERTED, on); }
    void InsertB(int on) { setBits(SEL_INSERTEDB, on); }
    void Dragging(int on) { setBits(SEL_DRAGGING, on); }
    void DragOver(int on) { setBits(SEL_DRAGOVER, on); }
    void DragOverB(int on) { setBits(SEL_DRAGOVERB, on); }
    void SetEnd(int on) { setBits(SEL_END, on); }
    // Selected, focused and anchor together.
    void Cursor(int on) { setBits(SEL_SELECTED | SEL_POINTED | SEL_START, on); }
    int IsSelected() const { return testBit(SEL_SELECTED); }
    int IsPointed() const { return testBit(SEL_POINTED); }
    int IsInserted() const { return testBit(SEL_INSERTED); }
    int IsInsertedB() const { return testBit(SEL_INSERTEDB); }
    int IsDragging() const { return testBit(SEL_DRAGGING); }
    int IsDragOver() const { return testBit(SEL_DRAGOVER); }
    int IsDragOverB() const { return testBit(SEL_DRAGOVERB); }
    int IsStarted() const { return testBit(SEL_START); }

    // Turns source (drawn size sourceSize) by the entry's rotation into an image of
    // destinationSize.
    QImage RotateBitmap(const QImage& source, QSize destinationSize) const;

private:
    void setBits(uint32_t bits, int on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }
    int testBit(uint32_t bit) const { return (m_state & bit) ? 1 : 0; }

    uint32_t m_state = 0;
    QSize m_imageSize{0, 0};
    QPoint m_imageStartPos{0, 0};
    QImage m_bitmap;
    bool m_notDrawn = false;
    int m_groupId = 0;
    int m_rotation = 0;
    int m_mark = 0;
    uint64_t m_requestNo;
};

// An entry of the sort control: the program keeps an area's text, whether it is shown as
// text, its rectangle and a further number here.
class BRASKEN_EXPORT CRVSortThumbData : public CRVThumbData {
public:
    CRVSortThumbData() = default;
    CRVSortThumbData(const CRVSortThumbData&) = default;
    CRVSortThumbData& operator=(const CRVSortThumbData& other);
    // The virtual assignment of the base copies only the base part.
    using CRVThumbData::operator=;
    // An entry shown as text (no picture) draws its text in the picture's place.
    void Draw(QPainter& painter, QPoint at, bool marks) const override;

    QString strText;
    int nTextFlag = 0;
    QRect rcRect;
    int nValue = 0;
};

// The entries a control shows. The list holds pointers and never owns its entries.
class BRASKEN_EXPORT CRVThumbDataLst : public QList<CRVThumbData*> {
public:
    CRVThumbDataLst() = default;
    virtual ~CRVThumbDataLst() = default;

    // 0-based position of the entry, −1 when absent.
    int GetIndex(const CRVThumbData* entry) const { return int(indexOf(const_cast<CRVThumbData*>(entry))); }
    // The entry at a 0-based index; null outside the list.
    CRVThumbData* GetIndexThumb(int index) const { return index >= 0 && index < size() ? at(index) : nullptr; }
    // The first focused entry and its position; null when none.
    virtual CRVThumbData* GetPointedThumb(int* index = nullptr) const;
    int GetPointedIndex() const;
    void UnSelectAll();
    // Appends the selected entries to destination, in list order.
    void GetSelectedThumbs(CRVThumbDataLst* destination) const;
    // Moves the selected entries to destination; map[former 1-based position] = 0 for each.
    void CutSelectedThumbs(CRVThumbDataLst* destination, CRVPosMap* map);
    // 1-based positions of the selected entries, ascending.
    QList<int> GetSelectedThumbNums() const;
    void CopyAll(const CRVThumbDataLst& source) { append(source); }
    // Deletes every entry and empties the list.
    void DeleteAll();
    // For each entry of earlier (the same entries before a change) whose position changed,
    // map[old position] = new position (0 when it left the list). True when any changed.
    bool MakeMoveMap(const CRVThumbDataLst& earlier, CRVPosMap* map) const;

private:
    void collectSelectedThumbs(CRVThumbDataLst* destination, bool cut, CRVPosMap* map);
};

// A rendered picture on its way from a worker to a control. requestNo is the number of the
// entry it was rendered for (CRVThumbRequest::requestNo).
struct BRASKEN_EXPORT CRVThumbItem {
    CRVThumbItem() = default;
    CRVThumbItem(uint64_t request, int page, QImage picture)
        : requestNo(request), nPage(page), image(std::move(picture)) {}
    virtual ~CRVThumbItem() = default;

    uint64_t requestNo = 0;
    int nPage = 0;
    QImage image; // a null image takes the entry's picture away
    // The picture could not be drawn (image is null): the entry shows so, and the control asks
    // for it again only when it starts over (Init).
    bool notDrawn = false;
};

// A result for the sort control: besides the picture (which may be null for an entry shown
// as text), the text, text flag, rectangle and number that the entry receives.
struct BRASKEN_EXPORT CRVSortThumbItem : CRVThumbItem {
    using CRVThumbItem::CRVThumbItem;
    QString strText;
    int nTextFlag = 0;
    QRect rcRect;
    int nValue = 0;
};
