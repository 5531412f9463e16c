// The template file: template_option with the options, colours and pages.
#include "gleaner/CGleanerTemplate.h"

#include "GleanerXmlValues.h"
#include "gleaner/GleanerFileVersion.h"
#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerXml.h"

using namespace QXCommonNS;

namespace Tallowin {

using namespace detail;

bool CGleanerTemplate::WriteTemplateXml(const QString& path) const {
    QXPtr<QXXmlSerializer> s = openXmlFile(path);
    startElement(*s, Key::template_option);
    writeText(*s, Key::file_version, FileVersionText(file_version));
    startElement(*s, Key::ext_option);
    WriteOptionXml(option, *s);
    endElement(*s, Key::ext_option);
    startElement(*s, Key::ext_color);
    WriteColorXml(color, *s);
    endElement(*s, Key::ext_color);
    startElement(*s, Key::pages);
    writeInt(*s, Key::page_count, pages.size());
    for (const CGleanerPage& page : pages) WritePageXml(page, *s);
    endElement(*s, Key::pages);
    endElement(*s, Key::template_option);
    return closeXmlFile(*s);
}

namespace {

// Reads the file into fresh, whose options and colours start as the caller's.
void readTemplate(const QString& path, CGleanerTemplate& fresh) {
    const QXPtr<QXElement> root = loadXmlRoot(path, maxTemplateFileSize);
    if (!nameIs(*root, Key::template_option)) throw CGleanerFileError(QStringLiteral("not a template file"));
    const int version = FileVersionFromText(textOf(attributeOf(*root, Key::file_version)));
    if (!IsCompatibleFileVersion(fresh.file_version, version))
        throw CGleanerFileError(QStringLiteral("unknown file version"));

    for (const QXNode* child = root->firstChildPtr(); child; child = child->nextSiblingPtr()) {
        if (nameIs(*child, Key::ext_option)) {
            CGleanerOption option;
            ReadOptionXml(option, static_cast<const QXElement&>(*child));
            if (!option.HasSafeValues())
                throw CGleanerFileError(QStringLiteral("options with an unsafe file name part or resolution"));
            fresh.option = option;
        } else if (nameIs(*child, Key::ext_color)) {
            CGleanerColor color;
            ReadColorXml(color, static_cast<const QXElement&>(*child));
            fresh.color = color;
        } else if (nameIs(*child, Key::pages)) {
            for (const QXNode* node = child->firstChildPtr(); node; node = node->nextSiblingPtr()) {
                CGleanerPage page;
                if (!ReadPageXml(page, *node)) continue;
                if (fresh.pages.size() >= maxPagesInFile) throw CGleanerFileError(QStringLiteral("too many pages"));
                fresh.pages.append(page);
            }
        }
    }
}

} // namespace

bool CGleanerTemplate::ReadTemplateXml(const QString& path, QString* why) {
    CGleanerTemplate fresh;
    fresh.file_version = file_version;
    fresh.option = option;
    fresh.color = color;
    try {
        readTemplate(path, fresh);
    } catch (const CGleanerFileError& e) {
        if (why) *why = e.why();
        return false;
    } catch (const std::exception& e) {
        if (why) *why = QString::fromUtf8(e.what());
        return false;
    }
    option = fresh.option;
    color = fresh.color;
    pages.append(fresh.pages);
    return true;
}

} // namespace Tallowin
