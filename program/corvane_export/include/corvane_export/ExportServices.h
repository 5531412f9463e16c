// What the exporters need of the application: the document they export, temporary file names,
// the text of areas, area images, the page cache and the view's display scale. The program implements it over its document services;
// CDocsvcExportServices is a ready implementation for the command line and tools.
#pragma once

#include "corvane_export_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerArea.h"
#include "gleaner/GleanerTypes.h"

class CORVANE_EXPORT_EXPORT CExportServices {
public:
    virtual ~CExportServices() = default;

    // The document exported: its pages with their areas, its options, its working copy.
    virtual Tallowin::CGleanerAppData& GetGleanerAppData() = 0;
    // A new file name ending with suffix in the work folder; empty when none can be made.
    virtual QString GetTempFilePath(const QString& suffix) = 0;

    // The text of a whole area with one box (view pixels) per UTF-16 unit, or for a table area
    // its CSV rows appended to text and boxes. The exporters always pass applyRange true.
    virtual bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                             QList<Tallowin::GleanerRect>& boxes, bool applyRange) = 0;
    // The cells of a table area row by row (CGleanerTable::CellRects), each with its text and
    // one box per unit, read with the area's extraction settings; a cell that cannot be read
    // has ok false. False when the table cannot be read at all.
    virtual bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                               Tallowin::GleanerTableText& cells) = 0;
    // The text inside rect (display units) with an area's extraction settings.
    virtual bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                 int useOcr, const Tallowin::GleanerRect& rect, QString& text,
                                 QList<Tallowin::GleanerRect>& boxes, bool applyRange, bool applyExclusion) = 0;
    // Renders the image area into fileName (complete or not at all).
    virtual bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) = 0;
    // The same, where the file may be finished after the call returns: FinishAreaImages waits
    // for it and tells whether it was written.
    virtual bool StartAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
        return SaveAreaImage(page, area, fileName);
    }
    // An image started whose file could not be written: the file, and the system's reason as
    // an errno value (0 when none was given).
    struct ImageNotWritten {
        QString fileName;
        int error = 0;
    };
    // Waits for the images started; those whose files could not be written, in the order they
    // were started. discard: images not begun yet are dropped, unwritten and unreported.
    virtual QList<ImageNotWritten> FinishAreaImages(bool discard) {
        (void)discard;
        return {};
    }
    // An image started whose drawing failed: its file and why (a sentence for the user).
    struct ImageNotDrawn {
        QString fileName;
        QString why;
    };
    // The images started whose drawing failed, in the order they were started; asked after
    // FinishAreaImages, which does not list them.
    virtual QList<ImageNotDrawn> TakeImagesNotDrawn() { return {}; }
    // Drops the one-page copies kept for text extraction and the page image kept for area images.
    virtual void ClearPageCache() = 0;
    // View pixels per display unit: the factor of the boxes the text services give.
    virtual double GetDisplayScale() const = 0;
};
