/*
 * Maps a message id to its fixed Japanese text; an id without a case gives a null QString, which
 * callers can test for.
 */
#include "gleaner/GleanerMessages.h"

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

} // namespace Tallowin
