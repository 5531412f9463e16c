#include "corvane_export/COutputImage.h"

#include <limits>

#include "ExportNames.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/GleanerMessages.h"

COutputImage::COutputImage(int page, const QString& outputPath, CExportServices& services)
    : m_page(page), m_services(services), m_options(services.GetGleanerAppData().gleaner_template.option) {
    const OutputPathParts parts = SplitOutputPath(outputPath);
    m_outputName = parts.name;
    m_folder = parts.folder + parts.name + QStringLiteral("_image");
}

QString COutputImage::Extension(int imageType) {
    switch (imageType) {
    case Tallowin::GleanerImagePng: return QStringLiteral(".png");
    case Tallowin::GleanerImageJpeg: return QStringLiteral(".jpg");
    case Tallowin::GleanerImageSvg: return QStringLiteral(".svg");
    case Tallowin::GleanerImageBmp: return QStringLiteral(".bmp");
    default: return QString();
    }
}

int COutputImage::OutputFile(const Tallowin::CGleanerArea& area, QString& reference) {
    reference.clear();
    m_why.clear();
    // Naming options come from templates and packages: unsafe ones make no folder either.
    if (!m_options.HasSafeValues()) return Refuse(QStringLiteral(u"ファイル名の設定に、ファイル名に使えない文字が含まれています。"));
    if (!m_folderReady) {
        // The folder is what failed: it is the path to name.
        m_filePath = m_folder;
        if (const int error = EnsureExportFolder(m_folder); error != 0) return Refuse(Tallowin::FileErrorText(error));
        m_folderReady = true;
    }
    // The last number has no next one, and two images must never share a name.
    if (m_options.file_number_start == std::numeric_limits<int>::max())
        return Refuse(QStringLiteral(u"画像ファイルの番号が上限に達しました。"));
    const int serial = m_options.file_number_start++;
    const QString name = m_options.file_base + m_options.file_sep1 +
                         PaddedNumber(m_page, m_options.file_number_digits) + m_options.file_sep2 +
                         PaddedNumber(serial, m_options.file_number_digits) + Extension(area.image_type);
    m_filePath = m_folder + u'/' + name;
    reference = QStringLiteral("./") + UrlPathSegment(m_outputName + QStringLiteral("_image")) + u'/' +
                UrlPathSegment(name);
    // Only one plain file in the folder, of a type the renderer writes.
    if (Extension(area.image_type).isEmpty()) return Refuse(QStringLiteral(u"画像の形式が正しくありません。"));
    if (!IsPlainFileName(name)) return Refuse(QStringLiteral(u"ファイル名に使えない文字が含まれています。"));
    return m_services.StartAreaImage(m_page - 1, area, m_filePath) ? Written : NotWritten;
}

int COutputImage::Refuse(const QString& why) {
    m_why = why;
    return NotWritten;
}
