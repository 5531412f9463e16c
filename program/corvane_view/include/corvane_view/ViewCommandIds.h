// Command ids the page view handles beyond those of the program's command table
// (frame/CommandIds.h): context-menu and area commands that have no ribbon button.
#pragma once

namespace CorvaneView {

enum ViewCommandId : int {
    ID_AREA_NUMBER = 33822,
    ID_AREA_PROPERTIES = 34103,
    ID_SPLIT_LINE_ADD = 34105,
    ID_SPLIT_LINE_REMOVE = 34106,
};

// Tool modes of the view.
enum ToolMode : int {
    ToolHand = 0,
    ToolZoom = 1,
    ToolSelect = 2,
    ToolBody = 3,
    ToolImage = 4,
    ToolBreak = 5,
    ToolExtractRange = 6,
    ToolExcludeRange = 7,
    ToolHeading1 = 8,
    ToolHeading6 = 13,
    ToolManualOrder = 14,
    ToolOmissionCheck = 15,
};

} // namespace CorvaneView
