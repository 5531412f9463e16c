// Figure files: painted paths and clipped images of the page drawn as SVG or EMF files, with
// the boxes that place them on the page.
#pragma once

#include <functional>
#include <vector>

#include <pathwen/QXPWRecords.h>
#include <unicode/unistr.h>

#include "kolt_figureregion.h"
#include "kolt_util.h"

namespace QXSvgNS {
class QXSvgWriter;
}

namespace KOLT_ANALYZER {

class CKOLT_Lib;
class CKOLT_Page;

// A registered figure file: its catalog index and the full path of the very name the catalog
// lists; the conversion whose memory set takes the file, null when it goes into the folder.
struct KOLT_FigureFile {
    int index = -1;
    icu::UnicodeString path;
    CKOLT_Lib* memory = nullptr;
    // A conversion in memory for pictures only has its figure files read by no one: each
    // drawing is made and checked as usual (the same figures fail) but kept nowhere.
    bool unwritten = false;
};

// Registers a figure file (KOLT_FILE_SVG or KOLT_FILE_EMF). False when the catalog name would
// not stay inside the output folder; nothing may then be written.
bool KOLT_RegisterFigure(CKOLT_Lib& lib, int fileType, KOLT_FigureFile& file);

// Whether a paint type strokes the path.
bool KOLT_PaintStrokes(int paintType);

// The box a graphic covers on the page: its path bounds (narrowed by its clipping paths),
// grown by half the line width when it is stroked. The zero box when it has no bounds or its
// clipping paths leave nothing of it.
KOLT_Box KOLT_GraphicFigureBox(const CQXPW_Graphic& graphic, double pageWidth, double pageHeight);
// A figure's box with each side at least 2 pt about its middle, so that a hairline has a
// drawing to stand in and the figure's frame matches the file.
KOLT_Box KOLT_RoomyFigureBox(KOLT_Box box);

// The part of an image its clipping paths leave visible, within the page; empty (no width or
// no height) when nothing of it shows.
KOLT_Box KOLT_ClippedImageBox(const CQXPW_Image& image, double pageWidth, double pageHeight);

// Whether every point of the path (and of its clipping paths) is a finite number and there is
// something to draw.
bool KOLT_IsFinitePath(const std::vector<CQXPW_Operator>& operators);
bool KOLT_IsDrawableGraphic(const CQXPW_Graphic& graphic);

// The graphic records of the region members that are graphics of the page, in member order,
// each once.
std::vector<const CQXPW_Graphic*> KOLT_RegionGraphics(const CKOLT_Page& page,
                                                      const std::vector<KOLT_RegionMember>& members);

// What a figure writer did.
enum class KOLT_FigureWrite {
    Written,
    Skipped, // nothing to draw (off the page, no graphic, bytes of no image format): no file
    Failed,  // the file could not be written: no file
};

// SVG figure files. Each writes the whole file, replacing an existing one only when complete,
// with coordinates relative to the figure box's top-left corner; box receives the figure's
// page box.
KOLT_FigureWrite KOLT_WriteGraphicSvg(const KOLT_FigureFile& file, const CQXPW_Graphic& graphic,
                                      double pageWidth, double pageHeight, KOLT_Box& box);
// eachGraphic, when given, is called before each graphic is drawn (a budget check that may
// throw; the unfinished file is then dropped).
KOLT_FigureWrite KOLT_WriteRegionSvg(const KOLT_FigureFile& file, const std::vector<const CQXPW_Graphic*>& graphics,
                                     double pageWidth, double pageHeight, KOLT_Box& box,
                                     const std::function<void()>& eachGraphic = {});
KOLT_FigureWrite KOLT_WriteImageSvg(const KOLT_FigureFile& file, const CQXPW_Image& image, double pageWidth,
                                    double pageHeight, KOLT_Box& box);
// One path painted as the paint type says, under the graphic state. checkOnly: for a drawing
// kept nowhere, the path is checked as it would be written but its data is not made.
bool KOLT_WriteSvgPath(QXSvgNS::QXSvgWriter& w, const std::vector<CQXPW_Operator>& operators, int paintType,
                       const CQXPW_GraphicState& state, double originX, double originY, bool checkOnly = false);
// The clipping paths, each narrowing what follows until the caller pops the state; checkOnly
// as for KOLT_WriteSvgPath.
bool KOLT_WriteSvgClips(QXSvgNS::QXSvgWriter& w, const CQXPW_ClipList& clips, double originX,
                        double originY, bool checkOnly = false);

// EMF figure files, in page coordinates as the EMF writer takes them. A graphic that lies
// off the page (by more than 3 pt) is skipped, and so is a region member.
KOLT_FigureWrite KOLT_WriteGraphicEmf(const icu::UnicodeString& path, const CQXPW_Graphic& graphic,
                                      double pageWidth, double pageHeight, KOLT_Box& box);
KOLT_FigureWrite KOLT_WriteRegionEmf(const icu::UnicodeString& path, const std::vector<const CQXPW_Graphic*>& graphics,
                                     double pageWidth, double pageHeight, KOLT_Box& box);
KOLT_FigureWrite KOLT_WriteImageEmf(const icu::UnicodeString& path, const CQXPW_Image& image);

// Whether the figure writers can draw the image's bytes: JPEG, PNG or BMP.
bool KOLT_IsDrawableImage(const CQXPW_Image& image);

} // namespace KOLT_ANALYZER
