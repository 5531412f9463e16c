// The main window's ribbon, status bar and keys as the program lays them out: every control
// carries its command id and takes its caption and key tip from the command table. The main
// window builds them once and connects the bars' commandTriggered signals to its handlers.
#pragma once

#include "corvane_frame_export.h"

#include <QKeySequence>
#include <QList>

class CRVRibbonBar;
class CRVStatusBar;
class QComboBox;

namespace Corvane {

// The zoom presets of the zoom box, in percent.
CORVANE_FRAME_EXPORT const QList<int>& ZoomPresets();

// The caption of the recognition by OCR (ID_RECOGNIZE_OCR) in the 自動認識 menu.
CORVANE_FRAME_EXPORT QString RecognizeOcrCaption();

// Builds the system button with the file menu, the three tabs with their groups and controls,
// and the close button (hidden until a document is open). screenDpi sets the zoom box's width.
// Returns the zoom box, which the zoom commands use.
CORVANE_FRAME_EXPORT QComboBox* CreateRibbon(CRVRibbonBar& ribbon, int screenDpi);

// The panes of the status bar: position, page size, resolution, page buttons and number, zoom
// buttons and value.
CORVANE_FRAME_EXPORT void CreateStatusBar(CRVStatusBar& bar);

struct CORVANE_FRAME_EXPORT Accelerator {
    QKeySequence key;
    int command;
};
// The main window's keys and the commands they send.
CORVANE_FRAME_EXPORT const QList<Accelerator>& MainAccelerators();

} // namespace Corvane
