// Fixed texts of the program that have no string-table id: console lines of the batch mode,
// the usage text, and message texts the application core shows. UTF-8; "%s" and "%d" are
// filled with FormatText.
#pragma once

#include "corvane_res_export.h"

#include <QString>
#include <QStringList>

namespace CorvaneText {

// Product and version.
inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kReleaseName = "MR1";
inline constexpr const char* kBuildStamp = "20241223(143739)";
inline constexpr const char* kConsoleName = "CorvaneCmd";
inline constexpr const char* kVersionLabel = "バージョン情報:";

// Start-up.
inline constexpr const char* kSecondInstance = "は二重起動できません。";

// The batch.
inline constexpr const char* kAnalysingPdf = "ページを解析して認識 %s";
inline constexpr const char* kTotalPages = "総ページ数 %d ... ";
inline constexpr const char* kPageDone = "%d ";
inline constexpr const char* kPageError = "処理エラー %d ";
inline constexpr const char* kPackageSaved = "認識結果 %s";
inline constexpr const char* kSavingText = "TEXT保存 %s";
inline constexpr const char* kSavingHtml = "HTML保存 %s";
inline constexpr const char* kTextSaved = "TEXTファイルの保存を終了しました。";
inline constexpr const char* kTextSaveFailed = "TEXTファイルの保存に失敗しました。";
inline constexpr const char* kHtmlSaved = "HTMLファイルの保存を終了しました。";
inline constexpr const char* kHtmlSaveFailed = "HTMLファイルの保存に失敗しました。";
inline constexpr const char* kTaggedPdfSaved = "タグ付きPDFの保存を終了しました。";
inline constexpr const char* kTaggedPdfSaveFailed = "タグ付きPDFの保存に失敗しました。";
inline constexpr const char* kOverlapWarning =
    "本文または見出しで重なる枠があります。枠を重ねて指定すると文字が重複して出力されます。";
// Filled with QString::arg: the page number, then the ids of the two areas.
inline constexpr const char* kOverlapDescription = "(ページ %1 の枠 %2 と %3 に重なりがあります。)";
inline constexpr const char* kExportSaved = "保存結果 %s";
inline constexpr const char* kTemplateOpenFailed = "テンプレートファイルを開けませんでした。";
inline constexpr const char* kTemplateFile = "テンプレートファイル %s";
inline constexpr const char* kTemplateHasNoPages = "テンプレートにページがありません。";

// Documents.
inline constexpr const char* kUnsupportedVersion = "本製品で使用可能なPDFは、バージョン1.3～2.0形式のPDFファイルです。";
inline constexpr const char* kOwnerPasswordSet = "このPDFには編集パスワードがかけられています。";
inline constexpr const char* kPasswordSet = "このPDFにはパスワードがかけられています。";
inline constexpr const char* kAskSaveChanges = "変更されたデータがあります。保存しますか？";
inline constexpr const char* kAnalysisFailed = "ページ解析でエラーが発生しました。";
inline constexpr const char* kOcrFailed = "画像認識でエラーが発生しました。";
inline constexpr const char* kOcrFailedCode = "画像認識でエラーが発生しました。%d";
// Filled with QString::arg: the page number, the area's left, top, right and bottom (display
// units), and why.
inline constexpr const char* kOcrAreaFailed =
    "ページ %1 の OCR 領域 (%2, %3)-(%4, %5) を読み取れませんでした。PDF のテキストだけを出力します。(%6)";
inline constexpr const char* kPasswordNeeded = "このPDFを開くにはパスワードが必要です。/PASSWORD で指定してください。";
inline constexpr const char* kWrongPassword = "パスワードが正しくありません。";
inline constexpr const char* kWorkingCopyFailed = "作業フォルダーにPDFをコピーできません。";
inline constexpr const char* kPasswordReadFailed = "パスワードを読み取れませんでした。";
inline constexpr const char* kPasswordPrompt = "パスワード：";
inline constexpr const char* kOutputFolderMissing = "出力先のフォルダーがありません: %s";
inline constexpr const char* kInterrupted = "中断しました。出力先のファイルは変更していません。";

// "Corvane MR1 20241223(143739)".
CORVANE_RES_EXPORT QString VersionText();
// The usage lines of the console mode, without line ends (empty strings are empty lines).
CORVANE_RES_EXPORT QStringList UsageLines();
// format (UTF-8) with each "%s" taking the next string and each "%d" the next number, in order.
CORVANE_RES_EXPORT QString FormatText(const char* format, const QString& text);
CORVANE_RES_EXPORT QString FormatText(const char* format, long long number);

} // namespace CorvaneText
