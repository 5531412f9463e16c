// The reading order of recognised frames on one page: frames outside the extraction range or
// inside the exclusion range are dropped, the page's columns (bands, for vertical writing) are
// counted or taken from the layout option, and the frames are ordered column by column with
// frames spanning columns, and frames above and below vertical text, kept in their place. On a
// page of columns of running text the columns are those the gutters between the frames show.
#pragma once

#include "corvane_recognition_export.h"

#include <utility>
#include <vector>

#include "corvane_recognition/CFrameRect.h"
#include "gleaner/CGleanerPage.h"

class CORVANE_RECOGNITION_EXPORT CSectionProcessing {
public:
    // page: its size, tate flag, first extraction and exclusion ranges; flow: the layout type
    // (0 detect, 1 to 3 horizontal columns, 4 to 8 vertical bands 1 to 5).
    CSectionProcessing(const Tallowin::CGleanerPage& page, int flow);
    virtual ~CSectionProcessing() = default;

    // rows: the horizontal lines set above or below vertical writing (a header, a heading over
    // the first tier) are read in rows from the top, each row from the left, as OCR reads lines;
    // else by their right edges, as the vertical lines are. Off at construction.
    void SetLinesAboveAsRows(bool rows) { m_linesAsRows = rows; }
    // Orders copies of frames into OrderedFrames().
    void SetOutputOrder(const std::vector<CFrameRect>& frames);
    const std::vector<CFrameRect>& OrderedFrames() const { return m_ordered; }
    int ColumnCount() const { return m_columnCount; }
    bool IsVertical() const { return m_vertical; }
    const Tallowin::GleanerRect& ContentBox() const { return m_content; }

    // Joins frames of one kind (same area type, no table) that touch or lie within 0.5 mm of
    // each other at textDpi; the merged frame is vertical when most of its runs are.
    static void MergeFrames(std::vector<CFrameRect>& frames, int textDpi);
    // The same where a frame lying across the gutters of a page of columns (page, flow: as the
    // constructor takes them) is kept apart from the frames within the columns, which a heading
    // or note set close above or below them would otherwise take in together, and where the
    // horizontal lines of a page of vertical writing are kept apart from its vertical ones.
    static void MergeFrames(std::vector<CFrameRect>& frames, int textDpi, const Tallowin::CGleanerPage& page, int flow);

    // Shares of a frame in a band or column (0 to 1), as the ordering measures them.
    static double VerticalShare(const CFrameRect& frame, const Tallowin::GleanerRect& band);
    static double HorizontalShare(const CFrameRect& frame, const Tallowin::GleanerRect& column);

private:
    using FrameList = std::vector<CFrameRect>;
    // Columns of running text counted on a horizontal page, at most.
    static constexpr int kMaxColumns = 5;

    // Which of the frames merge only among themselves: on a page of vertical writing its
    // horizontal lines, on a page of columns of running text those across the gutters.
    std::vector<char> ApartInMerging(const std::vector<CFrameRect>& frames);
    void FilterFrames();
    int CountColumnsVertical();
    int CountTiersByGaps() const;
    int CountColumnsHorizontal();
    void OrderVertical();
    // Orders the frames in hand of a page of vertical writing by the flow of its text (see
    // ColumnFlow, on the page turned a quarter).
    void OrderVerticalByFlow();
    void OrderHorizontal();
    // Moves a running head and foot of a page of columns to the top and bottom lists.
    void SetAsideHeadAndFoot();
    // The columns of running text among the frames in hand (see ColumnLayout), for count
    // equal columns of width w; empty where the frames do not stand in such columns.
    std::vector<std::pair<int, int>> FindColumns(int count, int w) const;
    // Puts back into the columns a head or foot set aside that is their beginning or end.
    void KeepColumnEndsInTheirColumns(const std::vector<std::pair<int, int>>& columns);
    // Moves a line or two across the top or foot of a page of columns, set off from the columns
    // by no more than a line's spacing, to the top and bottom lists.
    void SetAsideThinHeadAndFoot();
    // Whether the equal columns of width w file a frame otherwise than the columns found do: one
    // within a column taken for a frame spanning them, one put into another column.
    bool MisfilesFrames(const std::vector<std::pair<int, int>>& columns, int count, int w) const;
    // Whether a frame spans more than one of the count columns of width w but not all of them.
    bool SpansPartOfTheColumns(int count, int w) const;
    // Orders the frames in hand by the flow of the text through the columns (see ColumnFlow).
    void OrderByColumnFlow();
    Tallowin::GleanerRect Band(int k, int height) const;
    Tallowin::GleanerRect Column(int k, int width) const;
    // apart: frames of different marks never merge; a merged frame keeps its frames' mark.
    static bool MergePass(FrameList& frames, std::vector<char>& apart, int textDpi);

    int m_layout = 0;
    int m_columnCount = 1;
    Tallowin::GleanerRect m_content;
    bool m_vertical = false;
    bool m_linesAsRows = false;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    Tallowin::GleanerRect m_extract;
    Tallowin::GleanerRect m_exclude;
    FrameList m_working;
    FrameList m_ordered;
    FrameList m_top; // vertical writing: horizontal frames above the text; horizontal: a running head
    FrameList m_wide;
    FrameList m_bottom; // vertical writing: horizontal frames below the text; horizontal: a running foot
    FrameList m_columns[10];
};
