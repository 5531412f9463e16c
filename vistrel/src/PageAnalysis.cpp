// The analysis run: which pages, in which order, recognised in parallel, written back one by one
// on the caller's thread.
#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "qxocr/OcrImage.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "qxrender/PDFDocument.h"
#include "ContentWalk.h"
#include "GraphicsWriter.h"
#include "PageBudget.h"
#include "PagePlacement.h"
#include "QXOCRIRISImpl.h"
#include "RecognitionPipeline.h"
#include "TextLayerWriter.h"

namespace QXOCRIRISNS {

using QXCommonNS::QXPtr;
using namespace QXOCRNS;

namespace {

struct Visit {
    int page = 0;
    int templatePosition = 0;
};

struct Planned {
    int page = 0;
    OCROPT options; // the page's own (template values applied to a copy)
    int renderRotation = 0;
    QXPDFNS::QXPDFRect cropBox;
    const TemplatePage* record = nullptr;
    // Its page image could not be made (why; None: no memory for it): the page is left as it was.
    bool noImage = false;
    QXRenderNS::DrawFailure why = QXRenderNS::DrawFailure::None;
    // The pictures its page image leaves out (beyond any page image): the rest of the page is read.
    std::vector<QXRenderNS::LeftOutPicture> leftOut;
};

[[noreturn]] void fail(QXOIRError& error, OIRErrorCode code) {
    error.setErrorCode(code);
    error.throwError();
}

OcrSettings settingsFor(const OCROPT& o, const PDFOUTOPT& out, const TemplatePage* record, int templateVersion) {
    OcrSettings s;
    s.language = o.language;
    s.horizontalOnly = o.horizontalOnly;
    s.deskew = o.deskewEnabled;
    s.autoDeskew = o.autoDeskew;
    s.deskewAngle = o.deskewAngle;
    s.removeRuledLines = o.removeRuledLines;
    // Turning is asked for with rotateEnabled: the orientation found, or a fixed clockwise turn
    // of image and page (the engine's rotation names the clockwise turn the image shows).
    if (!o.rotateEnabled) {
        s.rotation = 0;
    } else if (o.autoOrientation) {
        s.rotation = -1;
    } else {
        switch (o.rotateType) {
        case ROTATE_90: s.rotation = 270; break;
        case ROTATE_180: s.rotation = 180; break;
        case ROTATE_270: s.rotation = 90; break;
        default: s.rotation = 0; break;
        }
    }
    s.autoOrientation = o.autoOrientation;
    s.findLayout = out.pictures || out.tables || out.replaceLines;
    if (record) s.zones = zoneRequests(*record, templateVersion, o.resolution);
    return s;
}

void removePageContents(QXPDFNS::QXPDF& document, QXPDFNS::QXPDFPage& page, QXPDFEditNS::QXPDFEditContent& content,
                        const PDFOUTOPT& out) {
    unsigned kinds = 0;
    if (out.removeOldImages) kinds |= ContentWalk::RemoveImages;
    if (out.textLayer && !out.keepOldText) kinds |= ContentWalk::RemoveText;
    if (out.replaceLines) kinds |= ContentWalk::RemoveLines;
    QPDFObjectHandle pageObject = page.getHandle();
    if (kinds) ContentWalk::removeKinds(content, kinds);
    QPDF* qpdf = QXPDFNS::qpdfOf(document);
    if (!out.keepAnnotations && qpdf && qpdf->allowModifyAnnotation()) pageObject.removeKey("/Annots");
    if (out.pageImage && out.removeOldImages && out.textLayer && !out.keepOldText) {
        // The page's own copy of its resources loses its fonts; other pages keep theirs.
        QPDFObjectHandle resources = pageObject.getKey("/Resources");
        if (resources.isDictionary()) {
            resources = resources.shallowCopy();
            resources.removeKey("/Font");
            pageObject.replaceKey("/Resources", resources);
        }
    }
}

void writeResults(QXPDFNS::QXPDF& document, QXOCRIRISImpl& plugin, const Planned& plan, PageOutcome& outcome,
                  QXPDFEditNS::QXPDFEditContent& content, const std::vector<QXPDFNS::QXPDFRect>& oldText) {
    const PDFOUTOPT& out = plugin.output;
    const PagePlacement placement = PagePlacement::make(outcome.page, plan.cropBox, plan.renderRotation, plan.options.resolution);
    FontChooser fonts(document, plugin.fonts, out.invisibleText);
    GraphicsWriter graphics(document, placement, content);
    // The page image goes first, under everything else.
    if (out.pageImage) graphics.addImage(outcome.pageImage);
    TextLayerWriter text(document, plan.options, out, fonts, placement, content);
    text.setOldText(oldText);
    text.writeTextZones(outcome.page);
    size_t picture = 0;
    for (const auto& z : outcome.page.zones) {
        if (z.type == OcrZonePicture) {
            if (out.pictures && picture < outcome.pictures.size()) graphics.addImage(outcome.pictures[picture]);
            ++picture;
        } else if (z.type == OcrZoneTable) {
            for (const auto& cell : z.cells) {
                if (out.tables) graphics.addCellBorders(cell);
                // Recognised once (on the line-free image when lines are removed), so the
                // text is written here whatever the removal of lines.
                text.writeCellText(cell);
            }
        }
    }
    if (out.replaceLines)
        for (const auto& line : outcome.page.ruledLines) graphics.addRuledLine(line);
}

// The console report of a page left as it was because its image could not be made.
void reportNoImage(const Planned& plan) {
    const char* why = "its image cannot be held in memory";
    switch (plan.why) {
    case QXRenderNS::DrawFailure::PictureTooLarge:
        why = "it shows a picture larger than any page image (120 million pixels, 30000 a side), or one that needs "
              "more than 192 MB to decode";
        break;
    case QXRenderNS::DrawFailure::TooLarge: why = "the page is too large to be drawn"; break;
    case QXRenderNS::DrawFailure::OutOfMemory: why = "memory ran out while drawing it"; break;
    case QXRenderNS::DrawFailure::Unreadable: why = "its content cannot be read"; break;
    case QXRenderNS::DrawFailure::Drawing: why = "drawing it failed"; break;
    case QXRenderNS::DrawFailure::None: break;
    }
    std::cerr << "Page " << plan.page << " cannot be drawn for recognition: " << why << ". It is left as it was."
              << std::endl;
}

// A picture a page image leaves out, as the console names it.
std::string pictureText(const QXRenderNS::LeftOutPicture& p) {
    std::ostringstream s;
    s << "the picture of object " << p.object << " (" << p.width << " x " << p.height << " pixels, "
      << (p.tooCostly ? "a JPEG whose decoding needs more than 192 MB"
                      : "more than any page image holds, 120 million pixels")
      << ")";
    return s.str();
}

// The console report of the pictures a page's image left out, the rest of the page read.
void reportLeftOut(const Planned& plan) {
    for (const QXRenderNS::LeftOutPicture& p : plan.leftOut)
        std::cerr << "Page " << plan.page << ": " << pictureText(p)
                  << " is left out of its recognition; the rest of the page is read." << std::endl;
}

// The console report of a page left as it was because the output would put its image, which
// leaves pictures out, in place of the page's own pictures.
void reportPicturesKept(const Planned& plan) {
    for (const QXRenderNS::LeftOutPicture& p : plan.leftOut)
        std::cerr << "Page " << plan.page << " is left as it was: its image leaves out " << pictureText(p)
                  << ", and the output would replace the page's pictures by it." << std::endl;
}

// The PDF page turned by what the engine turned the image: (rotation + angle) mod 360.
void turnPage(QXPDFNS::QXPDFPage& page, int angle) {
    if (angle % 360 == 0) return;
    QPDFObjectHandle object = page.getHandle();
    const int rotation = ((page.getRotate() + angle) % 360 + 360) % 360;
    object.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation));
}

} // namespace

void QXOCRIRISImpl::analyze(OIRProgressFunc progress, QXOIRError& error) {
    QXPDFNS::QXPDF& document = requireDocument(error);
    QPDF* qpdf = QXPDFNS::qpdfOf(document);
    documentChanged = false;
    processedPages.clear();
    zoneTemplate = ZoneTemplate();
    if (ocrInUse.pageSelectMode == 2) {
        error.setErrorCode(OIR_NOT_PROCESSED);
        return;
    }
    // Pages get their inherited resources, boxes and rotation as their own, so that what one
    // page loses (old fonts, copied forms) no other page does.
    try {
        qpdf->pushInheritedAttributesToPage();
    } catch (const std::exception&) {
        fail(error, OIR_PDF_FATAL);
    }
    bool templateLoaded = false;
    if (ocrInUse.useTemplate) {
        if (!zoneTemplate.load(toUtf8(ocrInUse.templatePath))) fail(error, OIR_CANT_OPEN_TEMPLATE);
        templateLoaded = !zoneTemplate.pages.empty();
    }

    const int pageCount = document.getPageCount();
    std::vector<Visit> visits;
    std::set<int> aimed;
    for (const auto& [from, rangeTo] : ocrInUse.pageRanges) {
        const int to = rangeTo == 0 ? pageCount : rangeTo;
        // Pages past the end count as aimed at but are not visited.
        for (long long p = std::max(from, 1); p <= to && aimed.size() < 1000000; ++p) aimed.insert(static_cast<int>(p));
        for (long long p = from; p <= std::min(to, pageCount); ++p)
            if (p >= 1) visits.push_back(Visit{static_cast<int>(p), static_cast<int>(p - from)});
    }
    const int target = static_cast<int>(aimed.size());

    // Which pages are recognised, with their own options.
    std::vector<Planned> plans;
    std::map<int, size_t> planOf;
    double largestPage = 0; // pixels
    for (const auto& v : visits) {
        if (planOf.count(v.page) || std::any_of(plans.begin(), plans.end(), [&](const Planned& p) { return p.page == v.page; }))
            continue;
        bool recognise = false;
        if (ocrInUse.pageSelectMode == 0) {
            recognise = needsRecognition(v.page, error);
        } else {
            recognise = ocrInUse.pageSelectMode == 1;
        }
        planOf[v.page] = recognise ? plans.size() : SIZE_MAX;
        if (!recognise) continue;
        Planned plan;
        plan.page = v.page;
        plan.options = ocrInUse; // every page starts from the options as given
        if (templateLoaded && zoneTemplate.version >= 2 && v.templatePosition >= 0 &&
            static_cast<size_t>(v.templatePosition) < zoneTemplate.pages.size()) {
            plan.record = &zoneTemplate.pages[static_cast<size_t>(v.templatePosition)];
            applyTemplatePage(*plan.record, plan.options);
            if (plan.options.resolution < 36 || plan.options.resolution > 1200) plan.options.resolution = 300;
        }
        // A large page is drawn at a lower resolution rather than at any memory cost.
        if (QXPtr<QXPDFNS::QXPDFPage> page = document.getPage(v.page)) {
            if (!page->getCropBox(plan.cropBox, true)) plan.cropBox = page->getMediaBox();
            plan.options.resolution =
                PageBudget::resolutionFor(plan.options.resolution, plan.cropBox.width(), plan.cropBox.height());
            largestPage = std::max(largestPage, PageBudget::pixelsOf(plan.options.resolution, plan.cropBox.width(),
                                                                     plan.cropBox.height()));
        }
        plans.push_back(std::move(plan));
    }

    QXRenderNS::PDFDocument renderer;
    if (!plans.empty()) {
        const std::u16string password(reinterpret_cast<const char16_t*>(userPassword.getBuffer()),
                                      static_cast<size_t>(userPassword.length()));
        bool opened = false;
        if (!ocrInUse.imagePath.empty()) {
            opened = renderer.openDocument(toUtf8(ocrInUse.imagePath), password);
        } else if (source) {
            std::istringstream in(*source);
            opened = renderer.openDocument(in, password);
        }
        if (!opened) fail(error, OIR_IMAGE_CREATE_FAILED);
    }
    // Pages at once: as the caller asks, else as many as the cores and the memory budget allow.
    const int pagesAtOnce = RecognitionPipeline::workerCount(workers, static_cast<int>(plans.size()));
    RecognitionPipeline pipeline(workers > 0 ? pagesAtOnce : std::min(pagesAtOnce, PageBudget::workersFor(largestPage)));
    size_t submitted = 0;
    // Hands the next page whose image can be made to the workers; the pages passed over on the
    // way are marked, to be left as they are.
    auto submitNext = [&]() {
        for (; submitted < plans.size(); ++submitted) {
            Planned& plan = plans[submitted];
            QXPtr<QXPDFNS::QXPDFPage> page = document.getPage(plan.page);
            if (!page) fail(error, OIR_IMAGE_CREATE_FAILED);
            plan.renderRotation = page->getRotate();
            if (!page->getCropBox(plan.cropBox, true)) plan.cropBox = page->getMediaBox();
            renderer.setPageRotation(plan.page, ((plan.renderRotation % 360) + 360) % 360 / 90 * 90);
            plan.renderRotation = renderer.getPageRotation(plan.page);
            QXRenderNS::RasterImage raster;
            PageJob job;
            if (renderer.renderPage(plan.page, plan.options.resolution, "", nullptr, raster)) {
                plan.leftOut = renderer.leftOutPictures();
                // The page's own pictures stay unless the output replaces them by the page image,
                // which lacks those left out: such a page is left as it was.
                if (plan.leftOut.empty() || !output.removeOldImages)
                    job.image = OcrImage::fromArgb32(raster.pixels.data(), raster.width, raster.height, raster.stride,
                                                     plan.options.resolution);
            } else {
                plan.why = renderer.lastDrawFailure();
            }
            if (job.image.empty()) {
                plan.noImage = true;
                continue;
            }
            job.number = static_cast<int>(submitted);
            job.settings = settingsFor(plan.options, output, plan.record, zoneTemplate.version);
            job.wantPictures = output.pictures;
            job.wantPageImage = output.pageImage;
            job.jpegQuality = output.recompress ? std::clamp(output.quality, 1, 100) : 90;
            pipeline.submit(std::move(job));
            ++submitted;
            return;
        }
    };
    for (int i = 0; i < pipeline.workers(); ++i) submitNext();

    std::set<int> done;
    bool pageLeft = false;
    for (const auto& v : visits) {
        const size_t planIndex = planOf[v.page];
        if (!done.count(v.page) && planIndex != SIZE_MAX && plans[planIndex].noImage) {
            if (plans[planIndex].leftOut.empty()) reportNoImage(plans[planIndex]);
            else reportPicturesKept(plans[planIndex]);
            pageLeft = true;
        } else if (!done.count(v.page) && planIndex != SIZE_MAX) {
            const Planned& plan = plans[planIndex];
            PageOutcome outcome = pipeline.take(static_cast<int>(planIndex));
            submitNext();
            if (!outcome.ok) {
                // The page stays as it was; pages finished before keep their text.
                reportEngineFailure(outcome);
                error.setErrorCode(OIR_ENGINE_ERROR);
                return;
            }
            try {
                QXPtr<QXPDFNS::QXPDFPage> page = document.getPage(plan.page);
                QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(QXPtr<QXPDFNS::QXPDF>(&document), page));
                QXPtr<QXPDFEditNS::QXPDFEditContent> content = edit->getContent(0xFFFFFFFFu);
                // A page without content (a blank page) takes the new content alone.
                if (!content) content = QXPtr<QXPDFEditNS::QXPDFEditContent>(new QXPDFEditNS::QXPDFEditContent());
                removePageContents(document, *page, *content, output);
                std::vector<QXPDFNS::QXPDFRect> oldText;
                if (output.keepOldText) ContentWalk::collectTextRects(*content, oldText);
                writeResults(document, *this, plan, outcome, *content, oldText);
                edit->setContent(content.get());
                if (plan.options.rotateEnabled) turnPage(*page, 360 - outcome.page.orientation);
                documentChanged = true;
                reportLeftOut(plan);
            } catch (const QXOIRError&) {
                throw;
            } catch (const std::exception&) {
                fail(error, OIR_UNEXPECTED_EXCEPTION);
            }
        }
        done.insert(v.page);
        processedPages.push_back(v.page);
        std::pair<int32_t, int32_t> state(target, static_cast<int32_t>(processedPages.size()));
        if (progress && !progress(state)) {
            error.setErrorCode(OIR_CANCELLED);
            return;
        }
    }
    // Set, not thrown: the pages that could be read keep their text layer, to be saved.
    if (pageLeft) error.setErrorCode(OIR_IMAGE_CREATE_FAILED);
}

} // namespace QXOCRIRISNS
