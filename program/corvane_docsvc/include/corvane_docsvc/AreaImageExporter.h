// Image areas written as picture files cut out of the rendered page.
#pragma once

#include "corvane_docsvc_export.h"

#include <string>

#include <QString>

#include "gleaner/CGleanerArea.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxrender/RenderTypes.h"

namespace QXRenderNS {
class DrawnImage;
class PDFDocument;
} // namespace QXRenderNS
namespace Tallowin {
class CGleanerTemplate;
}
class CSharedRenderer;

class CORVANE_DOCSVC_EXPORT CAreaImageExporter {
public:
    // What writing one area image takes from the extraction model and the options, read on
    // the caller's thread so that the rest can run on another.
    struct Job {
        int pageNo = 0; // the renderer's one-based number
        int imageType = 0;
        int dpi = 0;
        int colorOption = 0; // the option image_color_type as set
        int jpegQuality = 0;
        int rotation = 0;
        int pageHeight = 0;
        QXRenderNS::TwipRect clip;
        // The region of the page drawn once for its several picture areas.
        bool keepPage = false;
        QXRenderNS::TwipRect keepRegion;
        std::string path; // UTF-8
        QString fileName;
        // Scratch: the writer syncs nothing; whoever queued the file syncs it with the others.
        QXCommonNS::QXSafeOFStream::Sync sync = QXCommonNS::QXSafeOFStream::Sync::Durable;
    };

    // model: the document's pages, ranges and options, read when a job is prepared; renderer:
    // the open document's renderer document with its lock. Neither is owned.
    CAreaImageExporter(const Tallowin::CGleanerTemplate& model, CSharedRenderer& renderer)
        : m_model(model), m_renderer(renderer) {}

    // Renders the part of page (zero-based) that the area covers inside the page's extraction
    // range into fileName, as the area's image type says (0 PNG, 1 JPEG, 2 SVG, 3 BMP) at the
    // option image_dpi in the option image_color_type. The file is written through a temporary
    // file beside it and renamed once complete; on failure (an area outside the range, a page
    // too large for image_dpi, an unknown image type, a failed rendering or write) nothing is
    // left behind and a file already there stays as it was.
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName);
    // The same for the first image area of the page whose id is id; false when there is none.
    bool SaveAreaImageById(int page, int id, const QString& fileName);
    // A page with several picture areas is drawn once for all of them and the drawing kept
    // until the next such page; this frees it (when the export is done with the page).
    void ReleasePageImage();

    // SaveAreaImage in steps. PrepareJob: false when the area lies outside the range or its
    // image type is unknown.
    bool PrepareJob(int page, const Tallowin::CGleanerArea& area, const QString& fileName, Job& job) const;
    // Under the render lock: a PNG or JPEG image is drawn into image (Drawn) for WriteDrawn,
    // which needs no renderer; an SVG or BMP file is written whole (Written). NotDrawn: the
    // drawing failed, for the reason why receives (a sentence for the user); Refused: not drawn,
    // by rule, since the part shows a picture beyond what any page can show (why: the rule);
    // Failed: the file could not be written, for the system's reason error receives (an errno
    // value of the step that failed: making the file, a write or the rename; 0 when none).
    enum class DrawResult {
        Failed,
        Drawn,
        Written,
        NotDrawn,
        Refused
    };
    DrawResult Draw(const Job& job, QXRenderNS::DrawnImage& image, QString* why = nullptr, int* error = nullptr);
    // The drawn image encoded into its file: Written; Failed, with error as above, when writing
    // the file failed; NotDrawn, with why, when the image could not be made while the file took
    // every byte.
    static DrawResult WriteDrawn(const Job& job, const QXRenderNS::DrawnImage& image, QString* why = nullptr,
                                 int* error = nullptr);
    // Why a drawing failed, as a sentence for the user.
    static QString FailureText(QXRenderNS::DrawFailure failure);

private:
    // Sets the page's rotation in document (the renderer's, drawn with under its lock; null
    // while there is none) and keeps its picture areas' drawing; false when the page is too
    // large for the resolution or cannot be read.
    static bool BeginDrawing(QXRenderNS::PDFDocument* document, const Job& job);
    // Why the page cannot be drawn for the job, once BeginDrawing failed.
    static QXRenderNS::DrawFailure WhyNotBegun(const QXRenderNS::PDFDocument* document, const Job& job);
    static int ColorType(const Job& job);

    const Tallowin::CGleanerTemplate& m_model;
    CSharedRenderer& m_renderer;
};
