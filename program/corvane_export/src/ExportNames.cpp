/*
 * Takes output paths apart and builds or checks single names by string work alone; only
 * EnsureExportFolder touches the file system.
 */
#include "ExportNames.h"

#include <cerrno>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

// "/out/report.v2.html" gives "/out/" and "report.v2". Without a slash the index is -1, so mid(0)
// takes the whole path as the file name.
OutputPathParts SplitOutputPath(const QString& path) {
    OutputPathParts parts;
    const qsizetype slash = path.lastIndexOf(u'/');
    parts.folder = slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
    QString file = path.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    parts.name = dot < 0 ? file : file.left(dot);
    return parts;
}

QString PaddedNumber(int value, int digits) { return QString::asprintf("%0*d", digits, value); }

bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (const QChar c : name)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

int EnsureExportFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A link or a file by the folder's name is not the export's to write into.
    if (info.isSymLink()) return EEXIST;
    // exists() follows links, so the link test has to come first: a link to a folder would pass
    // here, and a dangling one would look absent.
    if (info.exists()) return info.isDir() ? 0 : EEXIST;
    return ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 ? 0 : errno;
}

QString UrlPathSegment(const QString& segment) {
    QString out;
    for (const QChar c : segment) {
        const char16_t u = c.unicode();
        // The percent sign is included so that a name holding "%20" becomes "%2520" and decodes to
        // itself. A slash is not, so the caller passes one segment at a time.
        const bool special = u <= 0x20 || u == 0x7F || u == u'"' || u == u'#' || u == u'%' || u == u'?' ||
                             u == u'<' || u == u'>' || u == u'\\' || u == u'^' || u == u'`' || u == u'{' ||
                             u == u'|' || u == u'}' || u == u'\'';
        if (special) out += QString::asprintf("%%%02X", unsigned(u));
        else out += c;
    }
    return out;
}
