// The package's information file main.xml: one gleaner_option element.
#include "GleanerMainXml.h"

#include "GleanerXmlValues.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/GleanerFileVersion.h"
#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerXml.h"

using namespace QXCommonNS;

namespace Tallowin {

using namespace detail;

namespace {

// The position in this array is the number held in text_encoding, so "shift_jis" is 2. The file
// stores the keyword, but reordering the array would change what numbers already in memory mean.
// New keywords belong at the end.
const std::array<const char*, 5>& encodingKeywords() {
    static const std::array<const char*, 5> k = {"utf-8", "utf-8-bom", "shift_jis", "utf-16le", "utf-16be"};
    return k;
}

bool hasControlCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// The document's name becomes default file names: a plain name only.
bool isPlainName(const QString& name) {
    // Both kinds of slash are refused whatever the platform, as are the two relative folder names.
    // An empty name passes.
    return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..") && !hasControlCharacters(name);
}

} // namespace

namespace detail {

void readMainXml(const QString& path, int ownVersion, MainXmlValues& values) {
    const QXPtr<QXElement> root = loadXmlRoot(path, maxMainXmlFileSize);
    // The element name and the version are checked before the remaining attributes are read, so a
    // file of another kind or a newer version is reported as incompatible and not as a bad value.
    if (!nameIs(*root, Key::gleaner_option)) throw CGleanerFileError(CGleanerFileError::Incompatible, QStringLiteral(u"抽出情報ファイルではありません。"));
    const int version = FileVersionFromText(textOf(attributeOf(*root, Key::file_version)));
    if (!IsCompatibleFileVersion(ownVersion, version)) throw CGleanerFileError(CGleanerFileError::Incompatible, QStringLiteral(u"対応していないファイルバージョンです。"));
    // Reading goes into a copy, so an exception from any check below leaves the caller's values as
    // they were.
    MainXmlValues read = values;
    read.pdf_path = textOf(attributeOf(*root, Key::pdf_path));
    read.pdf_name = textOf(attributeOf(*root, Key::pdf_name));
    // The path may hold slashes, so it is checked just for control characters, while the name must
    // also be a plain one.
    if (hasControlCharacters(read.pdf_path)) throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"pdf_path に制御文字が含まれています。"));
    if (!isPlainName(read.pdf_name)) throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"pdf_name がファイル名ではありません。"));
    const QXValue encoding = attributeOf(*root, Key::text_encoding);
    if (isPresent(encoding)) {
        const int k = keywordIndex(encoding, encodingKeywords());
        // An unknown keyword is not an error: the index is negative and the encoding already held
        // stays.
        if (k >= 0) read.text_encoding = k;
    }
    values = read;
}

} // namespace detail

bool CGleanerAppData::WriteMainXml(const QString& path, QString* why) const {
    // The attributes must be written between startElement and endElement, and the outcome is
    // reported by closeXmlFile at the end.
    QXPtr<QXXmlSerializer> s = openXmlFile(path);
    startElement(*s, Key::gleaner_option);
    writeText(*s, Key::file_version, FileVersionText(file_version));
    writeText(*s, Key::pdf_path, pdf_path);
    writeText(*s, Key::pdf_name, pdf_name);
    writeKeyword(*s, Key::text_encoding, keywordFor(text_encoding, encodingKeywords()));
    endElement(*s, Key::gleaner_option);
    return closeXmlFile(*s, path, why);
}

bool CGleanerAppData::ReadMainXml(const QString& path, QString* why) {
    // Starting from the members' values lets an encoding that is absent from the file survive the
    // read.
    MainXmlValues values{pdf_path, pdf_name, text_encoding};
    try {
        readMainXml(path, file_version, values);
    } catch (const std::exception& e) {
        // The caller may pass null for why when the reason is of no interest.
        if (why) *why = QString::fromUtf8(e.what());
        return false;
    }
    // Reached only after a complete read, so a refused file changes no member. file_version is
    // left alone, as it serves as the reader's own version.
    pdf_path = values.pdf_path;
    pdf_name = values.pdf_name;
    text_encoding = values.text_encoding;
    return true;
}

} // namespace Tallowin
