/*
 * Holds the captions and key tips of the commands as constant rows and turns them into one shared
 * CRVCommandTable. The rows are UTF-8 literals; build() decodes them when CommandTable() is first
 * called, and later calls return the same object. The ID_AREA_HEADING and ID_RECOGNIZE_OCR
 * commands have no caption row here, so the code that builds the ribbon sets their texts itself.
 */
#include "corvane_frame/CommandTable.h"

#include "corvane_frame/CommandIds.h"

namespace Corvane {

namespace {

// Plain pointers to literals let the rows be constexpr, so no QString is made before the table is
// asked for.
struct Entry {
    int id;
    const char* caption; // UTF-8
    const char* keyTip;
};

// The id is what identifies a row. Key tips repeat between rows, for example "TX" for both
// ID_AREA_BODY and ID_SAVE_TEXT, so a key tip alone does not name a command. Captions repeat as
// well: ID_AREA_BODY and ID_COLOR_BODY share one.
constexpr Entry kCommands[] = {
    {ID_FILE_OPEN_DOCUMENT, "開く", "FO"},
    {ID_FILE_SAVE_INFO, "保存", "FA"},
    {ID_TOOL_SELECT, "選択", "SE"},
    {ID_TOOL_HAND, "手のひら", "HA"},
    {ID_TOOL_ZOOM, "ズーム", "LO"},
    {ID_VIEW_BACK, "前の表示に戻す", "PV"},
    {ID_EDIT_PASTE, "貼り付け", "PA"},
    {ID_EDIT_CUT, "切り取り", "CU"},
    {ID_EDIT_COPY, "コピー", "CP"},
    {ID_EDIT_CLEAR, "削除", "CL"},
    {ID_RECOGNIZE_AUTO, "自動認識", "AA"},
    {ID_RECOGNIZE_ANALYZE, "ページを解析して認識", "AX"},
    {ID_AREA_BODY, "本文", "TX"},
    {ID_AREA_HEADING_MENU, "見出し", "HD"},
    {ID_OUTPUT_ORDER_MENU, "抽出順序指定", "ID"},
    {ID_OMISSION_CHECK, "指定漏れチェック", "HL"},
    {ID_AREA_BREAK, "段落区切り", "BR"},
    {ID_AREA_IMAGE, "画像", "IM"},
    {ID_IMAGE_FORMAT_MENU, "保存形式", "FO"},
    {ID_IMAGE_SAVE_TEXT, "テキストを保存", "IT"},
    {ID_SAVE_FORMAT_MENU, "テキスト保存", "TO"},
    {ID_SAVE_HTML, "HTML保存", "HT"},
    {ID_SAVE_TEXT, "TEXT保存", "TX"},
    {ID_SAVE_PAGE_RANGE, "ページ範囲", "NO"},
    {ID_PAGE_FIRST, "先頭ページ", "PF"},
    {ID_PAGE_PREV, "前ページ", "PR"},
    {ID_PAGE_NEXT, "次ページ", "PN"},
    {ID_PAGE_LAST, "最終ページ", "PL"},
    {ID_ZOOM_OUT, "縮小", "ZO"},
    {ID_ZOOM_IN, "拡大", "ZI"},
    {ID_ZOOM_FIT_PAGE, "全体表示", "FT"},
    {ID_ZOOM_FIT_WIDTH, "幅に合わせる", "FH"},
    {ID_COLOR_BODY, "本文", "CT"},
    {ID_COLOR_TABLE, "表", "CM"},
    {ID_COLOR_IMAGE, "画像", "CI"},
    {ID_COLOR_HEADING1, "見出し１", "CA"},
    {ID_COLOR_HEADING2, "見出し２", "CB"},
    {ID_COLOR_HEADING3, "見出し３", "CC"},
    {ID_COLOR_HEADING4, "見出し４", "CD"},
    {ID_COLOR_HEADING5, "見出し５", "CE"},
    {ID_COLOR_HEADING6, "見出し６", "CF"},
    {ID_COLOR_NUMBER, "枠の番号", "CN"},
    {ID_COLOR_EXTRACT_RANGE, "抽出範囲", "CX"},
    {ID_COLOR_EXCLUDE_RANGE, "除外範囲", "CY"},
    {ID_COLOR_HIGHLIGHT, "文字ハイライト", "CH"},
    {ID_COLOR_ORDER_SELECT, "抽出順指定", "CS"},
    {ID_AREA_EXTRACT_RANGE, "抽出範囲指定", "BD"},
    {ID_AREA_EXCLUDE_RANGE, "除外範囲指定", "EX"},
    {ID_ROTATE_MENU, "回転", "BR"},
    {ID_ROTATE_0, "0度", "RA"},
    {ID_ROTATE_RIGHT90, "右90度", "RB"},
    {ID_ROTATE_180, "180度", "RC"},
    {ID_ROTATE_LEFT90, "左90度", "RD"},
    {ID_APPLY_OTHER_PAGES, "他ページに適用", "SC"},
    {ID_TEMPLATE_OPEN, "テンプレートを開く", "TR"},
    {ID_TEMPLATE_SAVE, "テンプレートを保存", "TS"},
    {ID_FILE_MENU, "ファイル", "F"},
    {ID_FILE_SAVE_INFO_AS, "名前をつけて保存", "FS"},
    {ID_FILE_CLOSE_DOCUMENT, "閉じる", "C"},
    {ID_APP_OPTIONS, "オプション", "OP"},
    {ID_APP_HELP, "ヘルプ", "HL"},
    {ID_APP_VERSION, "バージョン情報", "VD"},
    {ID_FILE_EXIT, "終了", "X"},
    {ID_FILE_MRU_MENU, "ファイル履歴から開く", "HP"},
    {ID_FILE_MRU1, "履歴1", "H1"},
    {ID_FILE_MRU2, "履歴2", "H2"},
    {ID_FILE_MRU3, "履歴3", "H3"},
    {ID_FILE_MRU4, "履歴4", "H4"},
    {ID_FILE_MRU5, "履歴5", "H5"},
    {ID_FILE_MRU6, "履歴6", "H6"},
    {ID_FILE_MRU7, "履歴7", "H7"},
    {ID_FILE_MRU8, "履歴8", "H8"},
    {ID_FILE_MRU9, "履歴9", "H9"},
    {ID_FILE_MRU1, "履歴1", "H1"},
    {ID_FILE_MRU_CLEAR, "ファイル履歴のクリア", "HC"},
    {ID_EDIT_SELECT_ALL, "すべて選択", "AL"},
    {ID_EDIT_UNDO, "元に戻す", "U"},
    {ID_EDIT_REDO, "やり直し", "R"},
    {ID_IMAGE_FORMAT_PNG, "PNG", "PN"},
    {ID_IMAGE_FORMAT_JPEG, "JPEG", "JP"},
    {ID_IMAGE_FORMAT_SVG, "SVG", "SV"},
    {ID_VIEW_THUMBNAIL, "サムネイル", "TH"},
    {ID_VIEW_STATUS_BAR, "ステータスバー", "SB"},
    {ID_PAGE_NUMBER, "ページ番号", "PC"},
    {ID_ZOOM_COMBO, "倍率", "ZC"},
    {ID_CHECK_RESULT, "抽出結果を確認", "CA"},
    {ID_VIEW_FORWARD, "次の表示", "NV"},
    {ID_RECOGNIZE_RANGE, "範囲を指定して認識", "AP"},
    {ID_SAVE_TAGGED_PDF, "タグ付きPDFを保存", "TG"},
    {ID_OUTPUT_ORDER_AUTO, "自動設定", "IA"},
    {ID_OUTPUT_ORDER_MANUAL, "手動設定", "IS"},
    {ID_PAGE_OFFSET_X, "X", "OX"},
    {ID_PAGE_OFFSET_Y, "Y", "OY"},
};

// Counts rows, so adding or removing one stops the build until this number is changed with it.
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == 93);

// Appends in row order and decodes both texts as UTF-8; the compiler must therefore keep the
// literals in that encoding.
CRVCommandTable build() {
    CRVCommandTable table;
    for (const Entry& e : kCommands)
        table.Append(CRVCommand{e.id, QString::fromUtf8(e.caption), QString::fromUtf8(e.keyTip)});
    return table;
}

} // namespace

const CRVCommandTable& CommandTable() {
    // Built once, even when threads race for the first call; the returned reference stays valid
    // until the program's static objects are destroyed.
    static const CRVCommandTable table = build();
    return table;
}

} // namespace Corvane
