#include "corvane_docsvc/AreaImageExporter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <streambuf>

#include "brasken_common/CRVCommon.h"
#include "corvane_docsvc/PageCopy.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "gleaner/GleanerAccess.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxrender/PDFDocument.h"

using Tallowin::GleanerRect;

namespace {

// The area's part of the page's extraction range as the renderer's clip: twips measured up
// from the bottom of the page as displayed, whose height in twips (pageHeight) goes to the
// renderer with it. False when the area lies outside the range.
bool ClipOf(const Tallowin::CGleanerTemplate& model, int page, const Tallowin::CGleanerArea& area,
            QXRenderNS::TwipRect& clip, float& pageHeight) {
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(model, page);
    GleanerRect range = Tallowin::GetExtractRect(model, page);
    GleanerRect rect = area.rect;
    range.OffsetRect(record.page_offset_x, record.page_offset_y);
    rect.OffsetRect(record.page_offset_x, record.page_offset_y);
    const GleanerRect region(std::max(range.left, rect.left), std::max(range.top, rect.top),
                             std::min(range.right, rect.right), std::min(range.bottom, rect.bottom));
    if (region.IsRectEmpty()) return false;
    const float dpi = float(model.option.text_dpi);
    const auto twips = [dpi](int v) { return CRVCommon::disp2Twip(float(v), dpi); };
    pageHeight = twips(record.page_height);
    clip = {long(twips(region.left)), long(pageHeight - twips(region.bottom)), long(twips(region.right)),
            long(pageHeight - twips(region.top))};
    return true;
}

bool IsRaster(int imageType) {
    return imageType == Tallowin::GleanerImagePng || imageType == Tallowin::GleanerImageJpeg ||
           imageType == Tallowin::GleanerImageBmp;
}

double Size(const QXRenderNS::TwipRect& r) { return double(r.right - r.left) * double(r.bottom - r.top); }

// Draws the page once for the picture areas of a page that has several, which then are cut
// from that drawing instead of each drawing the page again (and decoding every picture of it).
// Only where the pictures fill at least half of the rectangle around them: drawing the text
// between small pictures far apart costs more than drawing them one by one.
bool PageRegionFor(const Tallowin::CGleanerTemplate& model, int page, const QXRenderNS::TwipRect& clip,
                   QXRenderNS::TwipRect& region) {
    QXRenderNS::TwipRect all = clip;
    double covered = 0;
    int pictures = 0;
    for (const Tallowin::CGleanerArea& other : Tallowin::GetPageData(model, page).image_areas) {
        QXRenderNS::TwipRect c;
        float height = 0;
        if (!IsRaster(other.image_type) || !ClipOf(model, page, other, c, height)) continue;
        ++pictures;
        covered += Size(c);
        all = {std::min(all.left, c.left), std::min(all.top, c.top), std::max(all.right, c.right),
               std::max(all.bottom, c.bottom)};
    }
    region = all;
    return pictures > 1 && Size(all) <= 2 * covered;
}

// A picture's file, replaced only once complete, that keeps the system's reason of the first
// step that failed: making the file, a write, or the rename over the target. The reason is read
// as the step fails, since the encoders go on after a failed write and errno with them.
class PictureFile : private std::streambuf {
public:
    PictureFile(const std::string& path, QXCommonNS::QXSafeOFStream::Sync sync)
        : m_out(path, false, sync), m_error(m_out.isOpen() ? 0 : errno), m_stream(this) {
        std::error_code ec;
        if (!m_out.isOpen() && std::filesystem::is_directory(path, ec)) m_error = EISDIR;
    }

    bool isOpen() const { return m_out.isOpen(); }
    std::ostream& stream() { return m_stream; }
    int error() const { return m_error; }
    // False, with nothing left behind, when a write failed or the file cannot be put in place.
    bool commit() {
        if (!m_stream) {
            m_out.discard();
            return false;
        }
        errno = 0;
        if (m_out.commit()) return true;
        keep();
        return false;
    }
    void discard() { m_out.discard(); }

private:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        errno = 0;
        const std::streamsize put = m_out.rdbuf()->sputn(s, n);
        if (put < n) keep();
        return put;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        errno = 0;
        const int_type put = m_out.rdbuf()->sputc(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(put, traits_type::eof())) keep();
        return put;
    }
    int sync() override {
        errno = 0;
        if (m_out.rdbuf()->pubsync() == 0) return 0;
        keep();
        return -1;
    }
    void keep() {
        if (m_error == 0) m_error = errno;
    }

    QXCommonNS::QXSafeOFStream m_out;
    int m_error; // read as the file is made, before anything else can change errno
    std::ostream m_stream;
};

} // namespace

bool CAreaImageExporter::PrepareJob(int page, const Tallowin::CGleanerArea& area, const QString& fileName,
                                    Job& job) const {
    const Tallowin::CGleanerOption& options = m_model.option;
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
    float pageHeight = 0;
    if (!ClipOf(m_model, page, area, job.clip, pageHeight)) return false;
    if (area.image_type < Tallowin::GleanerImagePng || area.image_type > Tallowin::GleanerImageBmp) return false;
    job.pageNo = page + 1;
    job.imageType = area.image_type;
    job.dpi = options.image_dpi;
    job.colorOption = options.image_color_type;
    job.jpegQuality = options.jpeg_quality;
    job.rotation = (record.page_org_rotate * 90 + record.page_rotate * 90) % 360;
    job.pageHeight = int(pageHeight);
    job.keepPage = IsRaster(area.image_type) && PageRegionFor(m_model, page, job.clip, job.keepRegion);
    job.path = fileName.toStdString();
    job.fileName = fileName;
    return true;
}

int CAreaImageExporter::ColorType(const Job& job) {
    return job.colorOption >= 0 && job.colorOption <= 3 ? job.colorOption : 0;
}

bool CAreaImageExporter::BeginDrawing(QXRenderNS::PDFDocument* document, const Job& job) {
    if (!CPageCopy::IsPageRenderable(document, job.pageNo, job.dpi, job.colorOption)) return false;
    document->setPageRotation(job.pageNo, job.rotation);
    if (job.keepPage) document->keepPageImage(job.pageNo, job.dpi, "100%", job.pageHeight, job.keepRegion);
    return true;
}

bool CAreaImageExporter::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    try {
        Job job;
        if (!PrepareJob(page, area, fileName, job)) return false;
        QXCommonNS::QXSafeOFStream out(job.path);
        if (!out.isOpen()) return false;
        const int colorType = ColorType(job);
        bool written = false;
        {
            // The size check reads the renderer too, so it runs under the lock as well.
            const CSharedRenderer::Drawing renderer = m_renderer.Draw();
            if (!BeginDrawing(renderer.get(), job)) return false;
            switch (job.imageType) {
            case Tallowin::GleanerImagePng:
                written = renderer->makePngPage(job.pageNo, job.dpi, "100%", job.pageHeight, colorType, job.clip, out);
                break;
            case Tallowin::GleanerImageJpeg:
                written = renderer->makeJpegPage(job.pageNo, job.dpi, "100%", job.pageHeight, colorType,
                                                 job.jpegQuality, job.clip, out);
                break;
            case Tallowin::GleanerImageSvg: written = renderer->makeSvgPage(job.pageNo, job.clip, out); break;
            case Tallowin::GleanerImageBmp:
                written = renderer->makeBmpPage(job.pageNo, job.dpi, "100%", job.clip, out);
                break;
            default: break;
            }
        }
        return written && out.commit();
    } catch (const std::exception&) {
        return false;
    }
}

QXRenderNS::DrawFailure CAreaImageExporter::WhyNotBegun(const QXRenderNS::PDFDocument* document, const Job& job) {
    const QXRenderNS::TwipSize size =
        document && document->isOpen() ? document->getPageSize(job.pageNo) : QXRenderNS::TwipSize{};
    return size.cx > 0 && size.cy > 0 ? QXRenderNS::DrawFailure::TooLarge : QXRenderNS::DrawFailure::Unreadable;
}

QString CAreaImageExporter::FailureText(QXRenderNS::DrawFailure failure) {
    switch (failure) {
    case QXRenderNS::DrawFailure::Unreadable: return QStringLiteral(u"ページを読み取れませんでした。");
    case QXRenderNS::DrawFailure::TooLarge: return QStringLiteral(u"この解像度では画像が大きすぎます。");
    case QXRenderNS::DrawFailure::OutOfMemory: return QStringLiteral(u"メモリが足りません。");
    case QXRenderNS::DrawFailure::PictureTooLarge:
        return QStringLiteral(u"ページ画像の上限 (1 億 2000 万画素) を超える大きさの画像か、"
                              u"展開に 192 MB を超えるメモリが要る画像を含みます。");
    default: return QStringLiteral(u"描画中にエラーが発生しました。");
    }
}

CAreaImageExporter::DrawResult CAreaImageExporter::Draw(const Job& job, QXRenderNS::DrawnImage& image, QString* why,
                                                        int* error) {
    const auto notDrawn = [why](QXRenderNS::DrawFailure failure) {
        if (why) *why = FailureText(failure);
        return failure == QXRenderNS::DrawFailure::PictureTooLarge ? DrawResult::Refused : DrawResult::NotDrawn;
    };
    try {
        if (IsRaster(job.imageType) && job.imageType != Tallowin::GleanerImageBmp) {
            const CSharedRenderer::Drawing renderer = m_renderer.Draw();
            if (!BeginDrawing(renderer.get(), job)) return notDrawn(WhyNotBegun(renderer.get(), job));
            if (renderer->drawImage(job.pageNo, job.dpi, "100%", job.pageHeight, ColorType(job), job.clip, image))
                return DrawResult::Drawn;
            return notDrawn(renderer->lastDrawFailure());
        }
        PictureFile file(job.path, job.sync);
        const auto failed = [&file, error] {
            if (error) *error = file.error();
            return DrawResult::Failed;
        };
        if (!file.isOpen()) return failed();
        bool written = false;
        {
            const CSharedRenderer::Drawing renderer = m_renderer.Draw();
            if (!BeginDrawing(renderer.get(), job)) return notDrawn(WhyNotBegun(renderer.get(), job));
            written = job.imageType == Tallowin::GleanerImageSvg
                          ? renderer->makeSvgPage(job.pageNo, job.clip, file.stream())
                          : renderer->makeBmpPage(job.pageNo, job.dpi, "100%", job.clip, file.stream());
            // A drawing that failed says why; a stream alone that failed is a failed write.
            if (!written && renderer->lastDrawFailure() != QXRenderNS::DrawFailure::None)
                return notDrawn(renderer->lastDrawFailure());
        }
        return written && file.commit() ? DrawResult::Written : failed();
    } catch (const std::bad_alloc&) {
        return notDrawn(QXRenderNS::DrawFailure::OutOfMemory);
    } catch (const std::exception&) {
        return DrawResult::Failed;
    }
}

CAreaImageExporter::DrawResult CAreaImageExporter::WriteDrawn(const Job& job, const QXRenderNS::DrawnImage& image,
                                                              QString* why, int* error) {
    try {
        PictureFile file(job.path, job.sync);
        const auto failed = [&file, error] {
            if (error) *error = file.error();
            return DrawResult::Failed;
        };
        if (!file.isOpen()) return failed();
        const bool written = job.imageType == Tallowin::GleanerImageJpeg ? image.writeJpeg(job.jpegQuality, file.stream())
                                                                         : image.writePng(file.stream());
        if (written) return file.commit() ? DrawResult::Written : failed();
        if (!file.stream()) return failed();
        // The file took every byte: the encoder gave up, which on pixels drawn it does only
        // for want of memory.
        file.discard();
        if (why) *why = FailureText(QXRenderNS::DrawFailure::OutOfMemory);
        return DrawResult::NotDrawn;
    } catch (const std::bad_alloc&) {
        if (why) *why = FailureText(QXRenderNS::DrawFailure::OutOfMemory);
        return DrawResult::NotDrawn;
    } catch (const std::exception&) {
        return DrawResult::Failed;
    }
}

void CAreaImageExporter::ReleasePageImage() {
    const CSharedRenderer::Drawing renderer = m_renderer.Draw();
    if (renderer) renderer->dropPageImage();
}

bool CAreaImageExporter::SaveAreaImageById(int page, int id, const QString& fileName) {
    for (const Tallowin::CGleanerArea& area : Tallowin::GetPageData(m_model, page).image_areas)
        if (area.id == id) return SaveAreaImage(page, area, fileName);
    return false;
}
