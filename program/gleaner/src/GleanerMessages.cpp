#include "gleaner/GleanerMessages.h"

#include <cerrno>
#include <cstring>

namespace Tallowin {

QString GleanerMessageText(int id) {
    switch (id) {
    case MsgPackageReadFailed: return QStringLiteral("抽出情報ファイルの読み込みに失敗しました。");
    case MsgPackageSaveFailed: return QStringLiteral("抽出情報ファイルの保存に失敗しました。");
    case MsgTemplateReadFailed: return QStringLiteral("抽出情報テンプレートの読み込みに失敗しました。");
    case MsgTemplateSaveFailed: return QStringLiteral("抽出情報テンプレートの保存に失敗しました。");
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
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace Tallowin
