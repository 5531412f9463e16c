// The template file: template_option with the options, colours and pages.
#include "gleaner/CGleanerTemplate.h"

#include "GleanerXmlValues.h"
#include "gleaner/GleanerFileVersion.h"
#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerXml.h"

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXXmlParser.h>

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

// Elements one page may hold: its areas, each with its table, and a little more.
constexpr long long maxElementsPerPage = 4LL * maxAreasPerPage + 64;
// The option and colour elements hold no children of their own to speak of.
constexpr long long maxElementsPerSection = 4096;

// Reads the file into fresh, whose options and colours start as the caller's. The file is
// read element by element: each section and each page is built as a small tree, read and
// let go, and the counts are checked as they grow, so that neither time nor memory follows
// a file built to be huge.
void readTemplate(const QString& path, CGleanerTemplate& fresh) {
    const QXPtr<QXXmlParser> parser = openXmlPull(path, maxTemplateFileSize);
    QXXmlParser& p = *parser;
    if (p.getName() != QXName(Key::template_option))
        throw CGleanerFileError(QStringLiteral(u"抽出情報テンプレートではありません。"));
    const int version = FileVersionFromText(qstr(p.getAttributeValue(ukey(Key::file_version))));
    if (!IsCompatibleFileVersion(fresh.file_version, version))
        throw CGleanerFileError(QStringLiteral(u"対応していないファイルバージョンです。"));

    const QString tooMany = QStringLiteral(u"要素が多すぎます。");
    const QString tooManyAreas = QStringLiteral(u"1 ページの領域が多すぎます。");
    const QString tooManyPages = QStringLiteral(u"ページが多すぎます。");
    for (;;) {
        const int event = nextEvent(p);
        if (event == QXXmlParser::END_TAG || event == QXXmlParser::END_DOCUMENT) break; // the root ends
        if (event != QXXmlParser::START_TAG) continue;
        auto document = makeQX<QXDocument>();
        const QXName name = p.getName();
        if (name == QXName(Key::ext_option)) {
            const QXPtr<QXElement> e = readElementTree(p, *document, maxElementsPerSection, nullptr, 0, tooMany);
            CGleanerOption option;
            ReadOptionXml(option, *e);
            if (!option.HasSafeValues())
                throw CGleanerFileError(QStringLiteral(u"オプションのファイル名の部分または解像度に使えない値があります。"));
            fresh.option = option;
        } else if (name == QXName(Key::ext_color)) {
            const QXPtr<QXElement> e = readElementTree(p, *document, maxElementsPerSection, nullptr, 0, tooMany);
            CGleanerColor color;
            ReadColorXml(color, *e);
            fresh.color = color;
        } else if (name == QXName(Key::pages)) {
            for (;;) {
                const int inner = nextEvent(p);
                if (inner == QXXmlParser::END_TAG || inner == QXXmlParser::END_DOCUMENT) break; // pages ends
                if (inner != QXXmlParser::START_TAG) continue;
                if (p.getName() != QXName(Key::page)) {
                    skipElement(p);
                    continue;
                }
                if (fresh.pages.size() >= maxPagesInFile) throw CGleanerFileError(tooManyPages);
                auto pageDocument = makeQX<QXDocument>();
                const QXPtr<QXElement> e =
                    readElementTree(p, *pageDocument, maxElementsPerPage, Key::area, maxAreasPerPage, tooManyAreas);
                CGleanerPage page;
                if (ReadPageXml(page, *e)) fresh.pages.append(page);
            }
        } else {
            skipElement(p);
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
