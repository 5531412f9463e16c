/*
 * Writes one table of a page, or the summary of the exported images, as a CSV file in the folder
 * "<output name>_csv" beside the main output file. The constructor only works out the folder; the
 * first OutputFile call makes it, and later calls on the same object reuse it. After each call the
 * path, the error and the caption describe the latest attempt.
 */
#include "corvane_export/COutputCsv.h"

#include <QFileInfo>

#include "EncodedTextFile.h"
#include "ExportNames.h"

COutputCsv::COutputCsv(int encoding, int page, int serial, const QString& outputPath, int csvEncoding,
                       const Tallowin::CGleanerOption& options)
    : m_encoding(encoding), m_page(page), m_serial(serial), m_csvEncoding(csvEncoding), m_options(options) {
    const OutputPathParts parts = SplitOutputPath(outputPath);
    m_outputName = parts.name;
    m_folder = parts.folder + parts.name + QStringLiteral("_csv");
}

QString COutputCsv::TableFileName(const Tallowin::CGleanerOption& options, int page, int serial) {
    return QStringLiteral("csv") + options.file_sep1 + PaddedNumber(page, options.file_number_digits) +
           options.file_sep2 + PaddedNumber(serial, options.file_number_digits) + QStringLiteral(".csv");
}

int COutputCsv::OutputFile(const QString& text, bool imageSummary) {
    // The naming options come from templates and packages: unsafe ones make no folder either.
    if (!m_options.HasSafeValues()) return NotWritten;
    // The path names the folder while it is being made, so a NoFolder result reports the folder
    // and not a file.
    if (!m_folderReady) {
        m_filePath = m_folder;
        m_error = EnsureExportFolder(m_folder);
        if (m_error != 0) return NoFolder;
        m_folderReady = true;
    }
    // A name that is not one plain file inside the folder is never written.
    const QString name = imageSummary ? m_outputName + QStringLiteral("_image_summary.csv")
                                      : TableFileName(m_options, m_page, m_serial);
    // Set before the name is tested, so that GetFilePath also names a refused file.
    m_filePath = m_folder + u'/' + name;
    if (!IsPlainFileName(name)) return NotWritten;

    CEncodedTextFile file(m_filePath, CsvFileEncoding(m_encoding, m_csvEncoding), m_deferSync);
    m_error = 0;
    if (!file.IsOpen()) {
        m_error = file.Error();
        return NotWritten;
    }
    file.Write(text);
    if (file.Commit()) return Written;
    m_error = file.Error();
    return NotWritten;
}

// Built from the path of the latest OutputFile call, so ask for it after that call.
QString COutputCsv::GetCaption() const {
    return QStringLiteral(u"〓表:") + QFileInfo(m_filePath).fileName() + QStringLiteral(u":表〓");
}
