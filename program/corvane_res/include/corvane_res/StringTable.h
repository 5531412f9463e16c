// The program's string table: user texts by numeric id, shared by the console mode and the
// windows. Ids are those the program's messages and settings names have always used.
#pragma once

#include "corvane_res_export.h"

#include <QString>

namespace CorvaneRes {

enum StringId : unsigned {
    IDS_PDF_OPEN_FAILED = 4, // "PDF ファイルを開けませんでした。"
    IDS_PACKAGE_READ_FAILED = 5,
    IDS_PACKAGE_SAVE_FAILED = 6,
    IDS_TEMPLATE_READ_FAILED = 7,
    IDS_TEMPLATE_SAVE_FAILED = 8,
    IDS_CONFIRM_CLEAR_AREAS = 12,
    IDS_CONFIRM_OVERWRITE = 18, // "%s\n%sファイルと同名の…"
    IDS_OCR_INIT_FAILED = 23,
    IDS_PASSWORD_PROMPT = 30, // "「%s」は保護されています。…"
    IDS_PASSWORD_LABEL = 31,
    IDS_HELP_FILE = 37,
    IDS_BAD_ARGUMENTS = 38,
    IDS_HELP_TOPIC_SEPARATOR = 39,
    IDS_SIGNED_PDF = 40,
    IDR_MAINFRAME = 128, // the document template's strings
    IDS_OLE_INIT_FAILED = 348,
    IDS_RENUMBER_AREAS = 1049,
    IDS_PAGE_TOO_LARGE = 1060,
    IDS_PRODUCT_NAME = 1062,
    IDS_WINDOW_POSITION = 1063,
    IDS_SETTINGS_SECTION = 1064,
    IDS_THUMBNAIL_PANE = 1066,
    IDS_TOOLKIT_RESOURCE = 1067,
    IDS_ERROR_PREFIX = 1068, // "エラー:"
    IDS_RESET_EDITS = 1127,
    IDS_APP_NAME = 57344,
};

// The text of id; a null string when the table has none.
CORVANE_RES_EXPORT QString FindString(unsigned id);
// The text of id, or "sample text" when the table has none.
CORVANE_RES_EXPORT QString LoadResString(unsigned id);

} // namespace CorvaneRes
