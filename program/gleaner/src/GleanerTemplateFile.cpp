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

bool CGleanerTemplate::WriteTemplateXml(const QString& path, QString* why) const {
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
    return closeXmlFile(*s, path, why);
}

namespace {

// The option and colour elements hold no children of their own to speak of.
constexpr long long maxElementsPerSection = 4096;
// What the pages read may hold in memory, counted as they are read: a file built to be huge
// is refused long before it could fill the memory (a real template holds a few megabytes).
constexpr qint64 maxTemplateMemory = qint64(64) << 20;

qint64 memoryOf(const CGleanerArea& a) {
    return qint64(sizeof(CGleanerArea)) + qint64(a.table.x.size() + a.table.y.size()) * qint64(sizeof(float)) +
           qint64(a.edited_text.size()) * 2;
}

// Reads the page element the parser stands on, area by area straight from the parser, so
// that a page of very many areas never stands as one tree.
CGleanerPage readPage(QXXmlParser& p, qint64& memory) {
    const QString tooManyAreas = QStringLiteral(u"1 ページの領域が多すぎます。");
    const QString tooLarge = QStringLiteral(u"テンプレートの内容が大きすぎます。");
    CGleanerPage page;
    {
        auto document = makeQX<QXDocument>();
        ReadPageXml(page, *readStartTag(p, *document));
    }
    memory += qint64(sizeof(CGleanerPage));
    int areas = 0;
    for (;;) {
        const int event = nextEvent(p);
        if (event == QXXmlParser::END_TAG) return page;
        if (event == QXXmlParser::END_DOCUMENT) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
        if (event != QXXmlParser::START_TAG) continue;
        if (p.getName() != keyName(Key::areas)) {
            skipElement(p);
            continue;
        }
        for (;;) {
            const int inner = nextEvent(p);
            if (inner == QXXmlParser::END_TAG) break; // areas ends
            if (inner == QXXmlParser::END_DOCUMENT) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
            if (inner != QXXmlParser::START_TAG) continue;
            if (p.getName() != keyName(Key::area)) {
                skipElement(p);
                continue;
            }
            CGleanerArea area;
            readArea(area, p);
            if (++areas > maxAreasPerPage) throw CGleanerFileError(CGleanerFileError::Refused, tooManyAreas);
            memory += memoryOf(area);
            if (memory > maxTemplateMemory) throw CGleanerFileError(CGleanerFileError::Refused, tooLarge);
            page.ListForType(area.area_type).append(area);
        }
    }
}

// Reads the file into fresh, whose options and colours start as the caller's. The file is
// read element by element: each section is built as a small tree, read and let go, each area
// read straight from the parser, and the counts and the memory the pages take are checked as they grow, so that
// neither time nor memory follows a file built to be huge.
void readTemplate(const QString& path, CGleanerTemplate& fresh) {
    const QXPtr<QXXmlParser> parser = openXmlPull(path, maxTemplateFileSize);
    QXXmlParser& p = *parser;
    if (p.getName() != QXName(Key::template_option))
        throw CGleanerFileError(CGleanerFileError::Incompatible, QStringLiteral(u"抽出情報テンプレートではありません。"));
    const int version = FileVersionFromText(qstr(p.getAttributeValue(ukey(Key::file_version))));
    if (!IsCompatibleFileVersion(fresh.file_version, version))
        throw CGleanerFileError(CGleanerFileError::Incompatible, QStringLiteral(u"対応していないファイルバージョンです。"));

    const QString tooMany = QStringLiteral(u"要素が多すぎます。");
    const QString tooManyPages = QStringLiteral(u"ページが多すぎます。");
    qint64 memory = 0;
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
                throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"オプションのファイル名の部分または解像度に使えない値があります。"));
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
                if (p.getName() != keyName(Key::page)) {
                    skipElement(p);
                    continue;
                }
                if (fresh.pages.size() >= maxPagesInFile) throw CGleanerFileError(CGleanerFileError::Refused, tooManyPages);
                fresh.pages.append(readPage(p, memory));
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
