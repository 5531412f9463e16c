// The document's extraction options. Kept in the settings profile (section
// "general") and in every template and package.
#pragma once

#include "gleaner_export.h"

#include <QString>

class CRVProfile;

namespace Tallowin {

class GLEANER_EXPORT CGleanerOption {
public:
    int language = 47; // OCR language: 47 Japanese, 0 English
    int text_ocr = 0;
    int text_dpi = 400; // resolution of display units
    int opt_rotate = 0; // quarter turns every page of an opened PDF gets
    int all_exclude_text = 0;
    int all_text_point = 1; // percent
    int break_textarea = 0;
    int exclude_csv_filename = 0;
    int headline_to_body = 0;
    int overlap_textarea = 1;
    int create_imagearea = 1;
    int image_dpi = 300;
    int jpeg_quality = 80;
    int image_color_type = 0; // 0 full colour, 1 256 colours, 2 grey, 3 mono
    QString file_base = QStringLiteral("img");
    QString file_sep1 = QStringLiteral("-");
    QString file_sep2 = QStringLiteral("-");
    int file_number_digits = 3;
    int file_number_start = 1;
    int exp_pageno_mode = 0; // 0 all pages, 1 current page, 2 range
    int exp_pageno_top = 0;  // 1-based
    int exp_pageno_end = 0;
    int exp_text_emphasis = 0;
    int flow = 0; // column layout for the automatic output order, 0–8
    int clipping_textarea = 0;
    int specify_charcode = 0;
    QString break_character;
    int break_position = 0; // 0 after the paragraph, 1 before it
    int template_repeat = 0;
    int apply_options = 0;
    int apply_edited_text = 0;

    CGleanerOption() = default;
    CGleanerOption(const CGleanerOption&) = default;
    CGleanerOption& operator=(const CGleanerOption&) = default;
    virtual ~CGleanerOption() = default;
    bool operator==(const CGleanerOption&) const = default;

    // Every value kept in the profile is read, the current value serving as the
    // default; a value the options dialog would refuse keeps the current one.
    void LoadProfile(const CRVProfile& profile);
    // False when the profile could not be written.
    bool SaveProfile(CRVProfile& profile) const;

    // Ranges accepted for values that name files or size computations.
    static constexpr int minTextDpi = 72;
    static constexpr int maxTextDpi = 1200;
    static constexpr int maxFileBaseLength = 32;
    static constexpr int maxFileNumberDigits = 9;
    // The file-naming texts and numbers are safe to build file names from: no path
    // separator or "..", separators empty or of one character the options dialog
    // allows, a leading text of at most 32 characters, a resolution and digit count
    // within range.
    bool HasSafeValues() const;
    static bool IsValidSeparator(const QString& text);
    static bool IsValidFileBase(const QString& text);
};

} // namespace Tallowin
