// Area thumbnails of manual output order: the entry of one area, the unit of work the area
// worker gets for it (a copy of everything it needs, so the worker never reads the page's area
// lists, which the window edits meanwhile), and the records the pane hands to the page view.
#pragma once

#include "corvane_frame_export.h"

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

#include "brasken/CRVThumbData.h"
#include "gleaner/GleanerTypes.h"

class CORVANE_FRAME_EXPORT CKTSortData : public CRVSortThumbData {
public:
    CKTSortData() = default;
    CKTSortData(const CKTSortData& other) = default;
    using CRVSortThumbData::operator=;

    void CopyContents(const CRVThumbData* source) override;
    // An image area's picture; else a sheet with the label in black (text areas), "準備中" in
    // red (an image area still waiting) or "描画できません" in grey (an image area without a
    // picture); an empty label leaves the sheet blank.
    void Draw(QPainter& painter, QPoint at, bool marks) const override;

    void SetOrgRotate(int degrees);
    void SetRotate(int degrees);
    void SetPageIndex(int index) { m_pageIndex = index; }
    int GetPageIndex() const { return m_pageIndex; }

private:
    int m_pageIndex = 0;
    int m_rotate = 0;
    int m_orgRotate = 0;
};

// The entries in output order; the list does not own them.
using CKTSortDataLst = CRVThumbDataLst;

// The region of the page an image area's picture is cut from: twips measured up from the
// bottom of the page as displayed (the renderer's clip rectangle).
struct CORVANE_FRAME_EXPORT CKTSortClip {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// One area's unit of work, copied by value.
struct CORVANE_FRAME_EXPORT CKTSrcSortThumbItem {
    int pageNo = 0;     // 1-based
    int imageIndex = 0; // the area's index among the page's image areas (image areas only)
    int rotation = 0;   // the page's total display rotation, degrees
    int areaId = 0;
    QSize thumbSize;            // its width is the rendering width
    QString text;               // the label of a text area
    Tallowin::GleanerRect rect; // the area's rectangle, display units
    int textFlag = 0;           // 1: a text area, shown by its label; nothing is rendered
    CKTSortClip clip;           // image areas: the part inside the extraction range
};
Q_DECLARE_METATYPE(CKTSrcSortThumbItem)

// For marking: one record per thumbnail.
struct CORVANE_FRAME_EXPORT CSortMarkRecord {
    Tallowin::GleanerRect rect;
    int id = 0;
    int selected = 0;
};

// For ordering: one record per thumbnail, position p counted from 0, in ascending p.
struct CORVANE_FRAME_EXPORT CSortOrderRecord {
    int position = 0;
    int id = 0;
    Tallowin::GleanerRect rect;
};

// What the area pane asks of the page view. An area matches a record when both its id and
// its rectangle equal the record's.
class CORVANE_FRAME_EXPORT CSortThumbTarget {
public:
    virtual ~CSortThumbTarget() = default;
    // Marks the areas of the selected records (and only those).
    virtual void MarkSortSelection(const QList<CSortMarkRecord>& records) = 0;
    // Gives each matching area the output order position + 1, as one undoable step.
    virtual void ApplySortOrder(const QList<CSortOrderRecord>& records) = 0;
    // The pane's selection became empty: the marks go.
    virtual void ResetSortMarks() = 0;
    // Removes the marks without storing anything (the pane is being emptied).
    virtual void ClearSortMarks() = 0;
    // Deletes the areas of the selected thumbnails and fills the pane again.
    virtual void DeleteSortSelection() = 0;
};
