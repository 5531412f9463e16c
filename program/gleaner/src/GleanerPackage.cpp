// The extraction package: a ZIP archive of Corvane/main.xml, Corvane/main.tvor and
// Corvane/main.pdf.
#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include <qxzip/QXZipReader.h>
#include <qxzip/QXZipWriter.h>

#include "GleanerMainXml.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/GleanerMessages.h"
#include "gleaner/GleanerXml.h"

namespace Tallowin {

using namespace detail;

namespace {

const QString packageFolder = QStringLiteral("Corvane");

struct PackageEntry {
    const char* fileName;
    const char* tempSuffix;
    qint64 maxSize;
};
// In the order they are stored and read.
constexpr PackageEntry mainXmlEntry{"main.xml", ".xml", maxMainXmlFileSize};
constexpr PackageEntry templateEntry{"main.tvor", ".tvor", maxTemplateFileSize};
constexpr PackageEntry pdfEntry{"main.pdf", ".tmp", qint64(4) << 30};

std::string entryName(const PackageEntry& e) {
    return (packageFolder + u'/' + QString::fromLatin1(e.fileName)).toStdString();
}

// Removes the files it holds when it goes, unless they are released.
class TempFiles {
public:
    ~TempFiles() {
        for (const QString& path : m_paths) QFile::remove(path);
    }
    void add(const QString& path) { m_paths.append(path); }
    void release(const QString& path) { m_paths.removeAll(path); }

private:
    QStringList m_paths;
};

bool fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

// Whether the file starts as a ZIP archive does: one that then is not read as an archive was
// cut short or damaged, not of another kind.
bool startsAsZip(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

// Why the archive was refused, in the program's language.
QString zipReason(const QXZipNS::QXZipReader& zip, const QString& path) {
    switch (zip.lastErrorCode()) {
    case QXZipNS::QXZipError::NotArchive:
        if (startsAsZip(path)) return QStringLiteral(u"ZIP ファイルが途中で切れているか、壊れています。");
        return QStringLiteral(u"ZIP 形式のファイルではありません。");
    case QXZipNS::QXZipError::TooManyEntries: return QStringLiteral(u"含まれるファイルが多すぎます。");
    case QXZipNS::QXZipError::UnsafeName: return QStringLiteral(u"安全でない名前のファイルが含まれています。");
    case QXZipNS::QXZipError::Encrypted: return QStringLiteral(u"暗号化されたファイルが含まれています。");
    case QXZipNS::QXZipError::TooLarge: return QStringLiteral(u"展開後のサイズが上限を超えます。");
    case QXZipNS::QXZipError::FileError:
        return QStringLiteral(u"作業フォルダーに展開できません: ") + FileErrorText(zip.lastErrno());
    default: return QStringLiteral(u"ファイルが壊れています。");
    }
}

// Whether the sizes an archive declares for an entry (and for it with those before it) pass the
// reader's limits.
bool declaredWithin(const QXZipNS::QXZipLimits& limits, uint64_t size, uint64_t packed, uint64_t total) {
    if (size > limits.maxEntrySize || total > limits.maxTotalSize) return false;
    return size <= limits.ratioFloor || size / std::max<uint64_t>(packed, 1) <= limits.maxRatio;
}

} // namespace

bool CGleanerAppData::SavePackage(const QString& path, const TempFileNamer& tempFiles, QString* why) {
    TempFiles temps;
    const QString noTempName = QStringLiteral(u"作業フォルダーに一時ファイルを作れません。");
    const QString xmlPath = tempFiles ? tempFiles(QString::fromLatin1(mainXmlEntry.tempSuffix)) : QString();
    if (xmlPath.isEmpty()) return fail(why, noTempName);
    temps.add(xmlPath);
    const QString tvorPath = tempFiles ? tempFiles(QString::fromLatin1(templateEntry.tempSuffix)) : QString();
    if (tvorPath.isEmpty()) return fail(why, noTempName);
    temps.add(tvorPath);

    QString partWhy;
    if (!WriteMainXml(xmlPath, &partWhy)) return fail(why, QStringLiteral(u"作業フォルダーに抽出情報を書き込めません。") + u' ' + partWhy);
    if (!gleaner_template.WriteTemplateXml(tvorPath, &partWhy))
        return fail(why, QStringLiteral(u"作業フォルダーにテンプレートを書き込めません。") + u' ' + partWhy);
    if (!QFileInfo(work_pdf_path).isFile()) return fail(why, QStringLiteral(u"PDF の作業コピーがありません。"));

    // The archive is built beside path and renamed over it only once complete.
    QXZipNS::QXZipWriter zip;
    const bool written = zip.create(path.toStdString()) &&
                         zip.addFile(entryName(mainXmlEntry), xmlPath.toStdString()) &&
                         zip.addFile(entryName(templateEntry), tvorPath.toStdString()) &&
                         zip.addFile(entryName(pdfEntry), work_pdf_path.toStdString()) && zip.commit();
    if (!written) {
        // The system's reason, else the archive writer's own.
        const QString reason = zip.lastErrno() != 0 ? FileErrorText(zip.lastErrno()) : QString::fromStdString(zip.lastError());
        return fail(why, QStringLiteral(u"ファイル %1 を書き込めません。").arg(path) +
                             (reason.isEmpty() ? QString() : u' ' + reason));
    }
    return true;
}

bool CGleanerAppData::OpenPackage(const QString& path, const TempFileNamer& tempFiles, QString* why) {
    // Everything unpacked together stays within the package's own size and the margin.
    const qint64 packageSize = std::max<qint64>(QFileInfo(path).size(), 0);
    const qint64 bound = std::max<qint64>(packageSize + std::max<qint64>(package_unpack_margin, 0), 0);
    QXZipNS::QXZipLimits limits;
    limits.maxEntrySize = uint64_t(std::min(pdfEntry.maxSize, bound));
    limits.maxTotalSize = uint64_t(std::min(pdfEntry.maxSize + maxTemplateFileSize + maxMainXmlFileSize, bound));
    QXZipNS::QXZipReader zip;
    // A file that is not there or not a file is not told as an archive of another kind.
    if (const QString problem = FileReadProblem(path); !problem.isEmpty()) return fail(why, problem);
    if (!zip.open(path.toStdString(), limits)) return fail(why, zipReason(zip, path));

    TempFiles temps;
    QString extracted[3];
    const PackageEntry* entries[3] = {&mainXmlEntry, &templateEntry, &pdfEntry};
    const auto list = zip.entries();
    // A package written here holds three plain names; one that names anything outside
    // its folder was not.
    for (const auto& info : list)
        if (QXZipNS::safeEntryPath(info.name).empty())
            return fail(why, QStringLiteral(u"安全でない名前のファイルが含まれています。"));
    uint64_t declaredTotal = 0;
    for (int i = 0; i < 3; ++i) {
        const PackageEntry& e = *entries[i];
        const int64_t index = zip.find(entryName(e), true);
        if (index < 0)
            return fail(why, QStringLiteral(u"%1 が含まれていません。").arg(QString::fromStdString(entryName(e))));
        uint64_t declared = 0, packed = 0;
        for (const auto& info : list) {
            if (info.index != index) continue;
            if (info.size > uint64_t(e.maxSize))
                return fail(why, QStringLiteral(u"%1 が大きすぎます。").arg(QString::fromLatin1(e.fileName)));
            declared = info.size;
            packed = info.compressedSize;
        }
        declaredTotal += declared;
        extracted[i] = tempFiles ? tempFiles(QString::fromLatin1(e.tempSuffix)) : QString();
        if (extracted[i].isEmpty()) return fail(why, QStringLiteral(u"作業フォルダーに一時ファイルを作れません。"));
        temps.add(extracted[i]);
        if (!zip.extractToFile(index, extracted[i].toStdString())) {
            // Damaged data is told with the part it is in: data that cannot be read, or more of
            // it than the archive declares where what it declares is within the limits.
            const QXZipNS::QXZipError code = zip.lastErrorCode();
            if (code == QXZipNS::QXZipError::Damaged ||
                (code == QXZipNS::QXZipError::TooLarge && declaredWithin(limits, declared, packed, declaredTotal)))
                return fail(why, QStringLiteral(u"%1 が壊れています。").arg(QString::fromStdString(entryName(e))));
            return fail(why, zipReason(zip, path));
        }
    }
    zip.close();

    // Everything is read aside first: a package refused half-way changes nothing.
    MainXmlValues values{pdf_path, pdf_name, text_encoding};
    CGleanerTemplate fresh;
    fresh.file_version = gleaner_template.file_version;
    fresh.option = gleaner_template.option;
    fresh.color = gleaner_template.color;
    try {
        readMainXml(extracted[0], file_version, values);
    } catch (const std::exception& e) {
        return fail(why, QString::fromUtf8(e.what()));
    }
    QString templateWhy;
    if (!fresh.ReadTemplateXml(extracted[1], &templateWhy)) return fail(why, templateWhy);

    pdf_path = values.pdf_path;
    pdf_name = values.pdf_name;
    text_encoding = values.text_encoding;
    gleaner_template.option = fresh.option;
    gleaner_template.color = fresh.color;
    gleaner_template.pages.append(fresh.pages);
    work_pdf_path = extracted[2];
    temps.release(extracted[2]);
    return true;
}

} // namespace Tallowin
