// The image files of one page's image areas, in the folder "<output name>_image" beside the
// main output file, numbered from the option file_number_start.
#pragma once

#include "corvane_export_export.h"

#include <QString>

#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerOption.h"

class CExportServices;

class CORVANE_EXPORT_EXPORT COutputImage {
public:
    enum Result {
        Written = 0,
        NotWritten = 2
    };

    // page: one-based page number in the file names. services is not owned; the naming and
    // image options are copied from its document now.
    COutputImage(int page, const QString& outputPath, CExportServices& services);
    virtual ~COutputImage() = default;

    // Writes the next image "<file_base><sep1><page><sep2><serial>.<ext>" and gives its
    // reference relative to the main file ("./<output name>_image/<file name>"); the reference
    // is empty when the folder cannot be made. The serial advances with every call. The file
    // may be finished later: the export learns of its failure from the services'
    // FinishAreaImages.
    int OutputFile(const Tallowin::CGleanerArea& area, QString& reference);
    // The full path of the file last written (or tried).
    const QString& GetFilePath() const { return m_filePath; }
    // Why the last file was not started, where the refusal was this writer's own (its folder,
    // its name, its type); empty when the services refused it.
    const QString& GetWhy() const { return m_why; }

    // ".png", ".jpg", ".svg" or ".bmp" for an image type; empty for any other.
    static QString Extension(int imageType);

private:
    int m_page;
    QString m_folder;
    QString m_outputName;
    CExportServices& m_services;
    Tallowin::CGleanerOption m_options;
    bool m_folderReady = false;
    QString m_filePath;
    QString m_why;

    int Refuse(const QString& why);
};
