// The root of the extraction model: document-level data, flags and the template.
#pragma once

#include <functional>

#include <QString>

#include "gleaner/CGleanerTemplate.h"
#include "gleaner/GleanerTypes.h"

namespace Tallowin {

// A new file name ending with suffix in the work folder of whoever saves or opens; no file of that
// name exists. Empty when none can be made.
using TempFileNamer = std::function<QString(const QString& suffix)>;

class GLEANER_EXPORT CGleanerAppData {
public:
    int file_version;
    CGleanerTemplate gleaner_template;
    QString pdf_path; // the PDF the work started from (information only)
    QString pdf_name; // the document's name: no folder, no extension
    int text_encoding = GleanerEncodingUtf8;
    int doc_open = 0;
    int modified = 0;
    int from_pdf = 1;
    int options_from_template = 0;
    int space_held = 0;
    QString password;      // in memory only: never written anywhere
    QString work_pdf_path; // the working copy of the PDF (main.pdf of a package)
    // What a package may unpack to beyond its own size: a PDF hardly compresses in a ZIP
    // archive, so a real package unpacks to about its size; one built to fill the disk does
    // not. The setting "packageUnpackMarginMB" of section "General" sets it.
    qint64 package_unpack_margin = defaultPackageUnpackMargin;
    static constexpr qint64 defaultPackageUnpackMargin = qint64(512) << 20;

    CGleanerAppData();
    CGleanerAppData(const CGleanerAppData&) = delete;
    CGleanerAppData& operator=(const CGleanerAppData&) = delete;
    virtual ~CGleanerAppData() = default;

    // Writes the package (main.xml, main.tvor, main.pdf in the folder "Corvane" of a
    // ZIP archive) through a temporary file beside path; the package already there is
    // replaced only once the new one is complete. The parts are written first to files
    // named by tempFiles. A window in manual output ordering ends it before saving.
    bool SavePackage(const QString& path, const TempFileNamer& tempFiles, QString* why = nullptr);
    // Reads a package: on success pdf_path, pdf_name, text_encoding and the template
    // come from it (its pages appended) and work_pdf_path names the extracted PDF, one of
    // the files named by tempFiles; on failure nothing here changes.
    bool OpenPackage(const QString& path, const TempFileNamer& tempFiles, QString* why = nullptr);

    bool WriteMainXml(const QString& path, QString* why = nullptr) const;
    bool ReadMainXml(const QString& path, QString* why = nullptr);
};

} // namespace Tallowin
