// The CSV files that go with an HTML or text export: one per table area, and the image
// summary, in the folder "<output name>_csv" beside the main output file.
#pragma once

#include "corvane_export_export.h"

#include <QString>

#include "gleaner/CGleanerOption.h"

class CORVANE_EXPORT_EXPORT COutputCsv {
public:
    // Results of OutputFile.
    enum Result {
        Written = 0,
        NoFolder = 2,
        NotWritten = 3
    };

    // encoding: TextEncoding 0–4; page: one-based page number in the table file name (0 for
    // the summary); serial: the table area's id; csvEncoding as for COutputHtml. The naming
    // options are copied from options (the document's) now.
    COutputCsv(int encoding, int page, int serial, const QString& outputPath, int csvEncoding,
               const Tallowin::CGleanerOption& options);
    virtual ~COutputCsv() = default;

    // Writes text as it is (no header, quoting or line-end change) to the table's file
    // "csv<sep1><page><sep2><serial>.csv", or with imageSummary to "<output name>_image_summary.csv".
    // The file replaces an older one only when complete.
    int OutputFile(const QString& text, bool imageSummary);
    // "〓表:<file name>:表〓" for the file last written.
    QString GetCaption() const;
    // The files are not synced one by one: the caller makes them durable together with the
    // other files of its export (the export's staging folder is synced before it is published).
    void DeferSync() { m_deferSync = true; }
    // The path of the file last written (or tried).
    const QString& GetFilePath() const { return m_filePath; }
    // The system's error number of the last file or folder that failed; 0 when none is known.
    int GetError() const { return m_error; }

    // The table file name for the options given (no folder).
    static QString TableFileName(const Tallowin::CGleanerOption& options, int page, int serial);

private:
    int m_encoding;
    int m_page;
    int m_serial;
    QString m_folder;
    QString m_outputName;
    int m_csvEncoding;
    Tallowin::CGleanerOption m_options;
    bool m_folderReady = false;
    bool m_deferSync = false;
    QString m_filePath;
    int m_error = 0;
};
