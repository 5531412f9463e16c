/*
 * Looks up user-interface texts by numeric id in a constant table built into the program.
 * FindString searches the table by halving and converts the hit from UTF-8; LoadResString calls it
 * and puts a fixed text in place of a missing one. The table is never written, so lookups share no
 * changing state.
 */
#include "corvane_res/StringTable.h"

#include <algorithm>
#include <iterator>

namespace CorvaneRes {

namespace {

struct Entry {
    unsigned id;
    const char* text; // UTF-8
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {IDS_PDF_OPEN_FAILED, "PDF ファイルを開けませんでした。"},
    {IDS_PACKAGE_READ_FAILED, "抽出情報ファイルの読み込みに失敗しました。"},
    {IDS_PACKAGE_SAVE_FAILED, "抽出情報ファイルの保存に失敗しました。"},
    {IDS_TEMPLATE_READ_FAILED, "抽出情報テンプレートの読み込みに失敗しました。"},
    {IDS_TEMPLATE_SAVE_FAILED, "抽出情報テンプレートの保存に失敗しました。"},
    {IDS_CONFIRM_CLEAR_AREAS, "現在の認識領域は削除されます。よろしいですか？"},
    {IDS_CONFIRM_OVERWRITE, "%s\n%sファイルと同名のファイルが存在しています。\n上書きしますか？"},
    {IDS_OCR_INIT_FAILED, "OCR 処理の初期化に失敗しました。"},
    {IDS_PASSWORD_PROMPT, "「%s」は保護されています。パスワードを入力してください。"},
    {IDS_PASSWORD_LABEL, "パスワード："},
    {IDS_HELP_FILE, "CorvaneManualJ.chm"},
    {IDS_BAD_ARGUMENTS, "指定した引数に誤りがあります。"},
    {IDS_HELP_TOPIC_SEPARATOR, "::/"},
    {IDS_SIGNED_PDF, "このPDFは電子署名されています。操作できません。"},
    {IDR_MAINFRAME, "Corvane\n\nCorvane\n\n\nCorvane.Document\nCorvane.Document"},
    {IDS_OLE_INIT_FAILED, "OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。"},
    {IDS_RENUMBER_AREAS, "枠の番号の変更"},
    {IDS_PAGE_TOO_LARGE, "自動認識できません。\n本製品で扱える最大のページサイズはA0サイズ（841 x 1189 mm x 200 dpi）です。"},
    {IDS_PRODUCT_NAME, "Corvane"},
    {IDS_WINDOW_POSITION, "Window Position"},
    {IDS_SETTINGS_SECTION, "Settings"},
    {IDS_THUMBNAIL_PANE, "サムネイル"},
    {IDS_TOOLKIT_RESOURCE, "ToolkitPro.ResourceJa.dll"},
    {IDS_ERROR_PREFIX, "エラー:"},
    {IDS_RESET_EDITS, "編集内容をリセットします。よろしいですか？"},
    {IDS_APP_NAME, "Corvane"},
};

// Stops the build when an id is smaller than the one before it, since the binary search in
// FindString could then miss entries. Equal neighbours pass, and the search would return the
// first.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

} // namespace

QString FindString(unsigned id) {
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, unsigned key) { return e.id < key; });
    // An id in a gap lands on the next larger entry, and one above all entries on the end, which
    // must be tested before it is dereferenced.
    if (it == std::end(kStrings) || it->id != id) return QString();
    return QString::fromUtf8(it->text);
}

QString LoadResString(unsigned id) {
    const QString text = FindString(id);
    // Null means not found; an entry with empty text is not null and would be returned as it is.
    return text.isNull() ? QStringLiteral("sample text") : text;
}

} // namespace CorvaneRes
