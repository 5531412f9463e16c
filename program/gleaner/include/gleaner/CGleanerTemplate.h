// Options, colours and pages: what an extraction template file holds.
#pragma once

#include "gleaner_export.h"

#include <QList>
#include <QString>

#include "gleaner/CGleanerColor.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

namespace Tallowin {

class GLEANER_EXPORT CGleanerTemplate {
public:
    int file_version;
    CGleanerOption option;
    CGleanerColor color;
    CGleanerPage default_page; // stands for every page that does not exist
    QList<CGleanerPage> pages;

    CGleanerTemplate();
    CGleanerTemplate(const CGleanerTemplate&) = delete;
    CGleanerTemplate& operator=(const CGleanerTemplate&) = delete;
    virtual ~CGleanerTemplate() = default;

    // Writes the template file through a temporary file beside path. False when
    // anything could not be written; a file already at path is then left as it was. why, when
    // given, receives the reason.
    bool WriteTemplateXml(const QString& path, QString* why = nullptr) const;
    // Reads a template file. On success the file's options and colours replace
    // these (when the file has them) and its pages are appended to the page list;
    // on failure nothing here changes. why, when given, receives the reason.
    bool ReadTemplateXml(const QString& path, QString* why = nullptr);

    // Takes the content of another template (after a successful read into it).
    void Swap(CGleanerTemplate& other);
};

} // namespace Tallowin
