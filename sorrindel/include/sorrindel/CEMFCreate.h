// Draws page-content records (painted paths, images, text runs) into an EMF figure file.
//
// One writer makes one file: construct, createEMFFile, any number of outPutGraphics,
// outPutImages or outPutText calls, closeEMFFile. Coordinates are taken as the records hold
// them (points in page space, y downwards); a point becomes the device point
// (trunc(x × scale), trunc(y × scale)) with a fixed scale of 40/3 device units per point
// (a 960-dpi reference device), so the file's frame gives the figure's real size.
//
// Errors: nothing throws; every call answers false once anything failed, and a file that was
// not closed successfully is left unwritten.
#pragma once

#include "sorrindel_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include <pathwen/QXPWRecords.h>
#include <qxcommon/QXGeometry.h>

namespace Sorrindel {
class EMFCanvas;
}

class SORRINDEL_EXPORT CEMFCreate {
public:
    CEMFCreate();
    virtual ~CEMFCreate();                  // an unclosed file is discarded: no part of it reaches the path
    CEMFCreate(const CEMFCreate&) = delete; // one writer owns one output file
    CEMFCreate& operator=(const CEMFCreate&) = delete;

    // Starts the metafile. The file is written beside `path` under a temporary name and
    // renamed to `path` by closeEMFFile. False when the folder cannot take the file or the
    // writer was opened before. `frame` (points) is kept for the caller; the file's own
    // frame is what is drawn. The description is not used.
    bool createEMFFile(const icu::UnicodeString& path, const QXCommonNS::QXRectT<double>& frame,
                       const icu::UnicodeString& description);

    // Draws one painted path under `clips` (each intersected in turn). The record is only read.
    // False when no file is open.
    bool outPutGraphics(const CQXPW_Graphic* graphic, const CQXPW_ClipList& clips);

    // Draws one image under `clips`, turned clockwise by `rotation` degrees about its top-left
    // corner (0 keeps it as the page shows it). False, drawing nothing, when no file is open,
    // the image is narrower or lower than 1 pt, its matrix is degenerate, or its bytes are no
    // JPEG, PNG or BMP image.
    bool outPutImages(const CQXPW_Image* image, const CQXPW_ClipList& clips, int rotation);

    // Draws one text run at its origin in its font size. False for an empty text or when no
    // file is open.
    bool outPutText(const CQXPW_Text* text);

    // Writes the file and renames it into place. False, leaving no file at the path (and any
    // earlier file there untouched), when the file was not opened or cannot be written.
    bool closeEMFFile();

    // Device units per point.
    double getScale() const { return m_scale; }
    const QXCommonNS::QXRectT<double>& getFrame() const { return m_frame; }
    // Why the last failing call failed; empty after a success.
    const icu::UnicodeString& getLastError() const { return m_lastError; }

private:
    bool fail(const icu::UnicodeString& message);
    bool setClippingPath(const CQXPW_ClipList& clips);
    void endClipping();

    std::unique_ptr<Sorrindel::EMFCanvas> m_canvas; // open between createEMFFile and closeEMFFile
    QXCommonNS::QXRectT<double> m_frame;
    int m_resolutionFactor = 10; // device units per display pixel
    double m_scale;
    int m_savedState = 0; // saved device-context levels of the clipping bracket
    bool m_used = false;  // createEMFFile was called once
    icu::UnicodeString m_lastError;
};
