// The document-level values of main.xml, read without touching the model.
#pragma once

#include <QString>

namespace Tallowin::detail {

struct MainXmlValues {
    QString pdf_path;
    QString pdf_name;
    int text_encoding = 0;
};

// Fills values from the file; values absent from the file keep what they hold.
// Throws CGleanerFileError when the file is refused.
void readMainXml(const QString& path, int ownVersion, MainXmlValues& values);

} // namespace Tallowin::detail
