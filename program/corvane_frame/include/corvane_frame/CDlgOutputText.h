// The save dialog of the plain-text export, with the text encoding and whether it applies to
// the CSV files of tables too.
#pragma once

#include "corvane_frame_export.h"

#include <QFileDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;

// The encodings offered, in the order of their index (Tallowin::GleanerTextEncoding).
CORVANE_FRAME_EXPORT const QStringList& TextEncodingNames();

// A filter in the form "description|pattern|…||" as Qt's name filters.
CORVANE_FRAME_EXPORT QStringList NameFiltersFromList(const QString& filter);

class CORVANE_FRAME_EXPORT CDlgOutputText : public QFileDialog {
    Q_OBJECT
public:
    // A save dialog suggesting fileName, adding defaultExtension ("*.txt" or "txt") to a name
    // typed without one.
    CDlgOutputText(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter,
                   QWidget* parent = nullptr);

    // Set before exec(), read after it.
    int m_nEncoding = 0;
    int m_nApplyCsv = 0;

    QString GetPathName() const;
    int exec() override;

private:
    QComboBox* m_combo;
    QCheckBox* m_applyCsv;
};
