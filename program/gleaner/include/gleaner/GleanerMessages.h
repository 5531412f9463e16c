// The program's messages about extraction files, by string id.
#pragma once

#include "gleaner_export.h"

#include <QString>

namespace Tallowin {

enum GleanerMessageId : int {
    MsgPackageReadFailed = 5,  // "抽出情報ファイルの読み込みに失敗しました。"
    MsgPackageSaveFailed = 6,  // "抽出情報ファイルの保存に失敗しました。"
    MsgTemplateReadFailed = 7, // "抽出情報テンプレートの読み込みに失敗しました。"
    MsgTemplateSaveFailed = 8, // "抽出情報テンプレートの保存に失敗しました。"
};

// The text of one of the ids above; empty for any other id.
GLEANER_EXPORT QString GleanerMessageText(int id);

// Why a file operation failed, from the system's error number, in the program's language
// (a full disk and a full quota said plainly).
GLEANER_EXPORT QString FileErrorText(int error);

// Why path cannot be read as a file (missing, not a regular file, closed to this user), in the
// program's language; empty when it can.
GLEANER_EXPORT QString FileReadProblem(const QString& path);

// Why files could not be written into folder, asked of its file system after the fact (for
// writers that report only that a file failed): full, read-only or closed to this user. Empty
// when the folder shows none.
GLEANER_EXPORT QString FolderWriteProblem(const QString& folder);

} // namespace Tallowin
