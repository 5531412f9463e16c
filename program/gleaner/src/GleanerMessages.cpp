/*
 * Supplies the user-visible texts for failed file work and finds out beforehand why a file cannot
 * be read or a folder cannot be written. The two check functions turn system results into text
 * through FileErrorText, and an empty string means that no problem was found. They describe the
 * moment of the call, so the real read or write still needs its own error handling.
 */
#include "gleaner/GleanerMessages.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>

namespace Tallowin {

QString GleanerMessageText(int id) {
    switch (id) {
    case MsgPackageReadFailed: return QStringLiteral("抽出情報ファイルの読み込みに失敗しました。");
    case MsgPackageSaveFailed: return QStringLiteral("抽出情報ファイルの保存に失敗しました。");
    case MsgTemplateReadFailed: return QStringLiteral("抽出情報テンプレートの読み込みに失敗しました。");
    case MsgTemplateSaveFailed: return QStringLiteral("抽出情報テンプレートの保存に失敗しました。");
    // An unknown id gives a null string, not a general message.
    default: return QString();
    }
}

QString FileErrorText(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral(u"ディスクの空き容量が足りません。");
    case EDQUOT: return QStringLiteral(u"ディスクの使用量の上限を超えました。");
    case EFBIG: return QStringLiteral(u"ファイルが大きすぎます。");
    case EACCES:
    case EPERM: return QStringLiteral(u"アクセスが許可されていません。");
    case EROFS: return QStringLiteral(u"書き込みできないファイルシステムです。");
    case ENOENT: return QStringLiteral(u"ファイルまたはフォルダーがありません。");
    case ENOTDIR: return QStringLiteral(u"フォルダーではありません。");
    case EISDIR: return QStringLiteral(u"同じ名前のフォルダーがあります。");
    case EEXIST: return QStringLiteral(u"同じ名前のファイルまたはフォルダーがあります。");
    case ENAMETOOLONG: return QStringLiteral(u"名前が長すぎます。");
    case EIO: return QStringLiteral(u"入出力エラーが発生しました。");
    case 0: return QString();
    // Codes without a text of their own use the system's wording, which comes in the locale's
    // encoding.
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString FileReadProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat follows links, so a link is judged by its target. errno has to be read straight away,
    // before another call can change it.
    if (::stat(name.constData(), &info) != 0) return FileErrorText(errno);
    if (S_ISDIR(info.st_mode)) return QStringLiteral(u"ファイルではなくフォルダーです。");
    if (!S_ISREG(info.st_mode)) return QStringLiteral(u"通常のファイルではありません。");
    // access() tests with the real user id, not the effective one.
    if (::access(name.constData(), R_OK) != 0) return FileErrorText(errno);
    return QString();
}

QString FolderWriteProblem(const QString& folder) {
    // Less room than this is taken as a full disk: a picture or a table file needs about as much.
    constexpr unsigned long long kFullBelow = 1ULL << 20;
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(path.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return FileErrorText(EROFS);
        // Other reasons for access() to fail are passed over here and left to the write itself.
        if (::access(path.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) return FileErrorText(EACCES);
        // Root's reserve is not this process's to use unless it is root.
        const unsigned long long blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
        // Block counts are in units of f_frsize: 200 blocks of 4096 bytes are 819200, below the
        // limit of 1048576, so the disk counts as full; 300 blocks are enough.
        if (blocks * fs.f_frsize < kFullBelow || fs.f_favail == 0) return FileErrorText(ENOSPC);
    } else if (errno == EACCES || errno == ENOENT || errno == ENOTDIR) {
        // Any other statvfs failure gives no text, since it does not show that writing would fail.
        return FileErrorText(errno);
    }
    return QString();
}

} // namespace Tallowin
