// The model of the page under analysis: its size and boxes, the elements loaded from its
// content and built by the passes, the positioned objects the writer emits, and the working
// state the passes hand to each other. One page object serves a whole conversion: it is
// loaded, analysed, written and cleared before the next page.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <pathwen/QXPWRecords.h>

#include "kolt_cell.h"
#include "kolt_containers.h"
#include "kolt_figureregion.h"
#include "kolt_index.h"
#include "kolt_graphic.h"
#include "kolt_image.h"
#include "kolt_para.h"
#include "kolt_ruleline.h"
#include "kolt_section.h"
#include "kolt_table.h"
#include "kolt_text.h"
#include "kolt_textline.h"
#include "kolt_layout.h" // frames, sections and columns
#include "kolt_page_elements.h"
#include "kolt_textframe.h" // frames, sections and columns

namespace KOLT_ANALYZER {

class KOLT_CellIndex;

class CKOLT_Lib;

// A white strip between columns: its extent along the lines (x, or y in vertical writing) and
// the stretch across the flow it runs through.
struct KOLT_Gutter {
    double lo = 0, hi = 0;
    double from = 0, to = 0;
};

// The page with its passes; its elements are in the KOLT_PageElements base.
class CKOLT_Page : public CKOLT_Obj, public CKOLT_ObjText, public KOLT_PageElements {
public:
    CKOLT_Page();
    ~CKOLT_Page() override;
    CKOLT_Page(const CKOLT_Page&) = delete;
    CKOLT_Page& operator=(const CKOLT_Page&) = delete;

    // Empties the page for the next one.
    void Clear();
    void DeleteObjects();

    // Loading one item of the page's content (the area filter and the page test apply).
    void AddText(CQXPW_Text& run);
    void AddGraphic(const CQXPW_Graphic& record);
    void AddImage(const CQXPW_Image& record);

    // Text passes run right after loading.
    bool MarkOverprintedTexts();
    void OrderTexts(bool secondPass);
    void OrderTextsByBands();

    // Column gutters found from the white space between the texts (none on a page of drawn
    // dividing rules): texts reaching across one are cut at it.
    void DetectGutters();
    void SplitTextsAtGutters();
    // Whether a gutter beside a line at across (height thick) lies between end and start
    // along it.
    bool GutterBetween(double across, double height, double end, double start) const;
    // Renumbers the texts 0, 1, 2 … in the given order; texts without characters and texts
    // left out of it are destroyed. The map from old to new ids.
    std::map<int, int> RenumberTexts(const std::vector<int>& order);

    bool HasShortRuleNear(double v);

    // Removes a text from every map and index that holds it and deletes it.
    void DestroyText(int id);

    bool IsVertical() const { return directionTally < 0; }
    int Options() const;

    // Lines and paragraphs: line building, line merging and column order.
    bool BuildTextLines();
    bool StartsNewLine(CKOLT_Text& text);
    bool BreaksHorizontalLine(CKOLT_Text& text, double across, double along);
    bool BreaksVerticalLine(CKOLT_Text& text, double across, double along);
    bool JoinsVerticalRun(CKOLT_Text& text);
    void InsertGapSpace(CKOLT_Text& text);
    void ExtendLineEnd(const CKOLT_Text& text);
    bool CreateTextLine(int& lineCounter, const std::vector<int>& textIds);
    void FinishLineEnd(CKOLT_TextLine& line);
    void TrimLineTrailingSpaces(CKOLT_TextLine& line);
    void MergeTextLines();
    // MergeTextLines on a page without vertical pieces: the same joins, each piece compared
    // with the pieces near it only.
    void MergeHorizontalPieces(const std::vector<std::pair<int, CKOLT_TextLine*>>& pieces, std::vector<char>& merged,
                               size_t& mergedCount, std::vector<int>& kept);
    bool CanJoinLines(const CKOLT_TextLine& later, const CKOLT_TextLine& earlier) const;
    // targetInOrder: the target's texts are known to be in reading order (it took in a line
    // before), so only the source's are looked at when they all come after them.
    void MergeLineInto(const CKOLT_TextLine& source, CKOLT_TextLine& target, bool targetInOrder = false);
    void OrderLinesByColumns();
    void OrderLinesByGutters();
    // Lines and paragraphs: paragraph building.
    bool BuildParagraphs();
    bool RegisterParagraph(std::unique_ptr<CKOLT_Para> para, KOLT_OwnedMap<CKOLT_Para>& map);
    void MergeParagraphs();
    void MergeParagraphInto(const CKOLT_Para& from, CKOLT_Para& into);
    // Lines and paragraphs: shading behind texts, boxes drawn around a paragraph.
    void ApplyTextBackgrounds();
    void DetectTextBoxBorders();
    // Lines and paragraphs: underlines and strike-throughs.
    void DetectTextDecorations(CKOLT_Text& text);

    // Tables: rule-line clean-up.
    bool MergeVerticalRuleLines();
    bool MergeHorizontalRuleLines();
    bool AlignVerticalRuleLines();
    bool AlignHorizontalRuleLines();
    bool CloseVerticalRuleGaps();
    bool CloseHorizontalRuleGaps();
    bool JoinHorizontalRuleLines();
    // Tables: dividing rules between columns.
    void DetectDividingRules();
    const CKOLT_Graphic* GetDividingRuleCandidate(const CKOLT_PageObject& object, int& kind) const;
    void GetRuleBands(std::vector<KOLT_Box>& bands) const;
    // Tables: cell grids.
    bool DetectCellGrid(double minWidth);
    // Files the cell under key unless it is too large, too small or clashes with a cell already
    // there. near: the page's cells by their boxes, kept up to date here, so that only cells
    // near the new one are compared (null compares every cell; the answer is the same).
    bool RegisterCell(const KOLT_Point& key, std::unique_ptr<CKOLT_Cell> cell, bool containmentCheck, double minWidth,
                      KOLT_CellIndex* near = nullptr);
    bool RebuildTableCells(double minWidth);
    bool SplitCellsAtRowLines(double minWidth);
    bool FillCellGaps(double minWidth);
    // Tables: detection, validation and texts.
    bool DetectTables(double tolerance);
    void NumberCells();
    bool BuildTables(int pass, double tolerance);
    bool BuildRows(int pass, double tolerance);
    bool AddRow(std::unique_ptr<CKOLT_Row> row, int cellIndex, CKOLT_Cell& cell);
    bool RowAdjoinsLast(const CKOLT_Row& row, const CKOLT_Row& last) const;
    CKOLT_Row* FindRowAbove(const CKOLT_Cell& cell) const;
    void ReleaseTakenRows(CKOLT_Table& table);
    void ValidateTables();
    bool RejectTables(bool makeFigureBoxes);
    void ClearTables();
    int FinishTables();
    bool MarkTableRuleSegments();
    void AddFigureFromTable(CKOLT_Table& table);
    void DetectDrawnLineGrid();
    void AssignTextsToCells();
    void BuildCellParagraphs();
    void DropCellsAndTables();
    void DropTables();

    // Frames, sections and columns: text frames from paragraphs and tables.
    bool DetectTextFrames();
    void GroupParagraphs();
    void GroupParagraphsRuled();
    void StoreFrameGroup(const KOLT_Box& group, std::vector<int> ids, int chars, int spaces, uint8_t vertical,
                         bool ruled);
    const CKOLT_Para* FindSideParagraph(const CKOLT_Para& para) const;
    void MergeTextFrames();
    // Enters a frame into the text-frame map under its id and into the position-ordered set.
    void EnterFrame(std::unique_ptr<CKOLT_TextFrame> frame, const KOLT_Point& key);
    // The boxes of the frames by id, for the search of a frame that holds a group.
    std::unique_ptr<KOLT_FirstHolding> HoldersOfFrames() const;
    CKOLT_TextFrame* FindFrame(int frameId) const;
    KOLT_FrameOrder FrameOrder() const;
    // Frames, sections and columns: the column counter; map defaults to the text-frame map.
    size_t CountColumnsFrom(const KOLT_FrameOrder& order, size_t start, int& count,
                            const KOLT_FrameMap* map = nullptr) const;
    // Frames, sections and columns: floating page objects and nested tables.
    bool MakeFloating(CKOLT_TextFrame* frame);
    bool BuildParagraphBoxObject(const std::vector<int>& paraIds);
    bool BuildTextBoxObject(const std::vector<int>& lineIds);
    bool ConvertNestedTables();
    // Grows box by the boxes of the line's texts: a line's box is reckoned from its baseline
    // and height, and a raised or large text can reach beyond it.
    void GrowByTextsOf(const CKOLT_TextLine& line, KOLT_Box& box) const;
    KOLT_ObjectKey NextPageObjectKey();
    // Frames, sections and columns: the section pass and its column finder.
    bool BuildSections();
    void FindColumns(std::vector<int>& counts);
    bool IsSingleStack() const;
    void ResolveOverlappingFrames();
    bool AssignColumnCounts();
    bool ReconcileColumnCounts(CKOLT_TextFrame& f, CKOLT_TextFrame& g, int& bandCount, const KOLT_Box& content);
    static bool ReachesRuleBands(bool vertical, const KOLT_Box& frame, const std::vector<KOLT_Box>& bands);
    void CollectColumnRuns(std::vector<int>& counts, std::vector<double>& edges) const;
    // Frames, sections and columns: column regions.
    bool BuildColumnRegions();
    void RebuildRegions();
    void StartRegion(const KOLT_FrameOrder& order, size_t start, CKOLT_LayoutRegion& region);
    void CollectColumnSlots(const KOLT_FrameOrder& order, size_t start, const CKOLT_LayoutRegion& region,
                            KOLT_ColumnSlots& slots);
    bool CheckSlotFit(const KOLT_FrameOrder& order, size_t position, int count, const KOLT_ColumnSlots& slots);
    void SetRegionEdges(CKOLT_LayoutRegion& region, const KOLT_ColumnSlots& slots);
    void CompleteColumnEdges(CKOLT_LayoutRegion& region) const;
    void PrependFirstColumn(CKOLT_LayoutRegion& region) const;
    void SpreadRegionCount(const KOLT_FrameOrder& order, size_t start, const CKOLT_LayoutRegion& region);
    bool FrameSpansColumns(const KOLT_Box& frame, const CKOLT_LayoutRegion& region) const;
    const CKOLT_TextFrame* FindOverlappingMember(const CKOLT_TextFrame& frame, const CKOLT_LayoutRegion& region) const;
    void StoreRegion(CKOLT_LayoutRegion region);
    // Frames, sections and columns: sections, page margins and the one-section page.
    bool BuildSectionsFromBlocks();
    bool BuildSectionsFromRegions();
    bool MakeSingleColumnSection(const CKOLT_LayoutRegion& region);
    bool MakeMultiColumnSection(CKOLT_LayoutRegion region);
    bool AdjustSections();
    bool BuildShapePageSection();
    // Enters a section into the section map under the map's size.
    void EnterSection(std::unique_ptr<CKOLT_Section> section);
    // Frames, sections and columns: header and footer boxes.
    void BuildHeaderFooterBoxes();

    // Figures: drawings grouped into figure regions, the texts that belong to them, and the
    // figure files. The export answers false when a figure file cannot be written.
    void GroupFigures();
    bool FindGraphicRun(KOLT_OwnedMap<CKOLT_Graphic>::iterator& start, KOLT_OwnedMap<CKOLT_Graphic>::iterator& end,
                        bool& manyTexts, bool& isolated);
    bool CheckTableBand(const KOLT_Box& box, KOLT_Box& band) const;
    void MarkTextInRegions();
    void MarkTextsInSmallRegions();
    void ExtendRegionsByGraphics(bool widen);
    void MergeRegions(bool first);
    void AttachImagesToRegions();
    // The second layout pass groups the figures again from nothing.
    void ClearFigureRegions();
    bool ExportFigures();
    bool IsNearTable(const KOLT_Box& box) const;
    bool ExportGraphicFigure(CKOLT_Graphic& graphic);
    bool ExportRegionFigure(const KOLT_Box& box, const std::vector<KOLT_RegionMember>& members);
    // Draws a clipped image as a figure file while the page loads; false when its bytes cannot
    // be drawn (it is then kept as a raster image file). A file that cannot be written throws
    // KOLT_SVG_ERROR.
    bool ExportImageFigure(const CQXPW_Image& image);

    // Geometry.
    double leftMargin = 72, rightMargin = 72, topMargin = 90, bottomMargin = 90;
    KOLT_Box objectBox;
    double hTolerance = 2.0; // matching tolerances of the cell analysis
    double vTolerance = 2.0;
    CKOLT_Lib* context = nullptr; // not owned

    // Counters and working state.
    int directionTally = 0; // characters of horizontal minus vertical texts
    int overprintCount = 0;
    bool singleCharRuns = true;
    CKOLT_Text* previousText = nullptr; // not owned
    KOLT_TextFaces textFaces;           // the state and font the page's texts share
    int layoutMode = 0;
    int headerFooterMode = 0;                    // 0 none; above 0 header and footer boxes are built
    static constexpr int kHeaderFooterBands = 2; // the cross-page bands give the limits
    bool relayoutMark = false;
    int firstObjectId = 0;
    int lastObjectId = 0;
    double headerBand = 0;
    double footerBand = 0;
    double headerLimitH = 0, footerLimitH = 0; // horizontal writing
    double headerLimitV = 0, footerLimitV = 0; // vertical writing

    // Positioned objects and indexes.
    KOLT_PageObjectMap ruleObjects;
    std::map<int, icu::UnicodeString> imageFiles; // image object number -> written file
    std::map<int, CKOLT_LayoutRegion> regions;
    std::vector<KOLT_Box> dividingRules;
    std::vector<KOLT_Gutter> gutters;
    std::vector<KOLT_Box> decorationBoxes;
    std::vector<KOLT_Box> figureBoxes;
    std::vector<KOLT_Box> borderedTextBoxes;

    // Lines and paragraphs.
    KOLT_LineMap lines;
    KOLT_LineState lineState; // the line in hand while lines are built
    KOLT_ParaContext paraContext;
    struct ParaPosition {
        int tryNumber = 0;
        int paraId = 0;
    };
    KOLT_PointMap<ParaPosition> paraPositions; // top-left (vertical: -right, top) -> paragraph
    KOLT_ExcludedLineMap excludedLines;        // lines that stand apart from the text flow
    std::multimap<int, int> textboxAreaLines;  // textbox area index -> line id
    std::vector<int> headerLineIds;
    std::vector<int> footerLineIds;

    // Tables and figures.
    std::map<int, CKOLT_FigureRegion> figureRegions;
    int nextRegionNumber = 0;
    std::set<int> placedImages; // figures: images taken into a figure region

    // Frames, sections and columns.
    KOLT_FrameMap frames;                            // text frames by id
    KOLT_PointMap<int> framePositions;               // position key -> frame id
    std::set<int> setAsideFrames;                    // frames the column-count step left unplaced
    std::unique_ptr<KOLT_FirstHolding> frameHolders; // while paragraphs are grouped into frames
    std::map<int, int> headerLineMap;                // position key -> line id, in writing order
    std::map<int, int> footerLineMap;
    KOLT_Box headerBox;
    KOLT_Box footerBox;
    uint8_t headerFlag = 0;
    uint8_t footerFlag = 0;
    uint8_t headerVertical = 0;
    uint8_t footerVertical = 0;

private:
    void ResetState();
};

} // namespace KOLT_ANALYZER
