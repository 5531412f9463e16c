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
inline constexpr const char* kSecondInstanceHint =
    "(別のジョブと同時に実行するには、ジョブごとに XDG_RUNTIME_DIR を別のフォルダーにしてください)";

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
// Why the tagged-PDF writer wrote nothing (the last with QString::arg: the writer's result).
inline constexpr const char* kTaggedSourceUnreadable = "元の PDF を読み込み直せませんでした (壊れているか、パスワードが違います)。";
inline constexpr const char* kTaggedNoCatalog = "元の PDF に文書カタログがありません。";
inline constexpr const char* kTaggedNotMarked = "ページの内容に印 (タグ) を付けられませんでした。";
inline constexpr const char* kTaggedOutputUnwritable = "ファイル %1 を書き込めません。";
inline constexpr const char* kTaggedFailedCode = "タグ付きPDFの作成が %1 で終わりました。";
inline constexpr const char* kOverlapWarning =
    "本文または見出しで重なる枠があります。枠を重ねて指定すると文字が重複して出力されます。";
// Filled with QString::arg: the page number, then the ids of the two areas.
inline constexpr const char* kOverlapDescription = "(ページ %1 の枠 %2 と %3 に重なりがあります。)";
inline constexpr const char* kExportSaved = "保存結果 %s";
inline constexpr const char* kTemplateOpenFailed = "テンプレートファイルを開けませんでした。";
inline constexpr const char* kTemplateFile = "テンプレートファイル %s";
inline constexpr const char* kTemplateHasNoPages = "テンプレートにページがありません。";
// After the message of a page range that is not in the document (QString::arg: its page count).
inline constexpr const char* kPageRangeOfDocument = "この文書のページは 1 から %1 までです。";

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
inline constexpr const char* kNotAPdf = "PDF ファイルではないか、壊れています。";
inline constexpr const char* kUnsupportedSecurity = "この暗号化には対応していません。";
// Why a PDF that was read could not be opened after all.
inline constexpr const char* kNoPages = "ページがないか、ページの一覧（ページツリー）が壊れています。";
inline constexpr const char* kFirstPageUnreadable = "1 ページ目を読み取れません。ページが壊れています。";
inline constexpr const char* kNotDrawable = "ページを描画のために読み込めません。";
inline constexpr const char* kWorkingCopyUnreadable = "作業フォルダーのPDFのコピーを開けません。";
inline constexpr const char* kPdfReadFailedCode = "PDF を読み込めませんでした。(%d)";
inline constexpr const char* kPasswordNotGiven = "パスワードが入力されませんでした。";
inline constexpr const char* kNotPdfOrPackage = "PDF (.pdf) または抽出情報 (.ivor) のファイルではありません。";
// After the message of unsupported versions (QString::arg: the version read).
inline constexpr const char* kVersionOfFile = "このファイルは PDF %1 です。";
inline constexpr const char* kVersionUnreadable = "PDF のバージョンを読み取れません。";
// After the message of a page too large to recognise (QString::arg: the file, the page number).
inline constexpr const char* kPageTooLargeWhere = "ファイル: %1、ページ: %2";
// Filled with QString::arg: the page numbers, and the OCR tool.
inline constexpr const char* kPagesWithoutText =
    "テキストのないページ: %1。スキャンした画像のページは %2 でテキストを付けると読み取れます。";
// Filled with QString::arg: the PDF, the page number, the picture's file, and why.
inline constexpr const char* kPictureRefused = "%1 のページ %2 の画像 %3 は書き出していません: %4";
// Filled with QString::arg: the page numbers.
inline constexpr const char* kPagesWithoutUnicode =
    "文字を取り出せなかったページ: %1。フォントに ToUnicode も文字のわかる字形名もなく、文字に Unicode の値がありません。";

// What is wrong with the command line, after the error text (QString::arg: the argument).
inline constexpr const char* kArgNoValue = "%1 の値がありません。";
inline constexpr const char* kArgUnknown = "不明なスイッチです: %1 (使い方は /H で表示します)";
inline constexpr const char* kArgTakesNoValue = "%1 は値をとりません: %2";
inline constexpr const char* kArgRepeated = "%1 が二度指定されています。";
inline constexpr const char* kArgExtra = "余分な引数です: %1";
inline constexpr const char* kArgNeedsInputAndOutput = "/D と /O の両方が必要です。";
inline constexpr const char* kArgNeeds = "%1 には %2 が必要です。";
inline constexpr const char* kArgBadFormat = "/P の値は @TEXT または @HTML です (大文字): %1";
inline constexpr const char* kArgOutputForFormat = "/P %1 の /O は %2 で終わる名前にしてください: %3";
inline constexpr const char* kArgOutputIsInput = "/O が入力ファイルと同じです: %1";
inline constexpr const char* kArgOutputExtension =
    "/O の名前は .ivor (抽出情報)、.txt (/P @TEXT) または .html (/P @HTML) で終わります: %1"
    " (テンプレートはウィンドウで保存するか、抽出情報の Corvane/main.tvor を取り出します)";

// "Corvane MR1 20241223(143739)".
CORVANE_RES_EXPORT QString VersionText();
// The usage lines of the console mode, without line ends (empty strings are empty lines).
CORVANE_RES_EXPORT QStringList UsageLines();
// format (UTF-8) with each "%s" taking the next string and each "%d" the next number, in order.
CORVANE_RES_EXPORT QString FormatText(const char* format, const QString& text);
CORVANE_RES_EXPORT QString FormatText(const char* format, long long number);

} // namespace CorvaneText
