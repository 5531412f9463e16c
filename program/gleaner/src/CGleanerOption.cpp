/*
 * Moves the option record to and from the profile and checks the values that end up in file names
 * and sizes. Both directions walk optionProfileOrder, look each key up in the field table, and
 * reach the member through the pointer stored there, so a new option needs table entries rather
 * than code here. The validity tests are shared by loading and by HasSafeValues.
 */
#include "gleaner/CGleanerOption.h"

#include "GleanerOptionFields.h"
#include "brasken_common/CRVProfile.h"
#include "gleaner/GleanerKeys.h"

namespace Tallowin {

using namespace detail;

namespace {
const QString section = QString::fromLatin1(Key::general);
} // namespace

void CGleanerOption::LoadProfile(const CRVProfile& profile) {
    // Loading works on a copy: a value missing from the profile defaults to the present one, and
    // *this still holds the old values for the range checks below.
    CGleanerOption loaded = *this;
    for (const char* key : optionProfileOrder) {
        // The result is used without a null test, so each key of optionProfileOrder must have an
        // entry in optionFields.
        const OptionField& f = *findOptionField(key);
        const QString name = QString::fromLatin1(key);
        if (f.kind == OptionKind::Text) {
            loaded.*f.text = profile.GetProfileString(section, name, loaded.*f.text);
        } else if (f.kind == OptionKind::Flag) {
            // Whatever non-zero number the profile holds, a flag becomes exactly 1.
            loaded.*f.number = profile.GetProfileInt(section, name, loaded.*f.number ? 1 : 0) != 0 ? 1 : 0;
        } else {
            // This also takes the rotate and colour-type kinds, which the profile holds as plain
            // numbers, not keywords.
            loaded.*f.number = profile.GetProfileInt(section, name, loaded.*f.number);
        }
    }
    // A hand-edited profile must not make file names or sizes unsafe: such values
    // keep what the record held.
    if (loaded.text_dpi < minTextDpi || loaded.text_dpi > maxTextDpi) loaded.text_dpi = text_dpi;
    if (!IsValidFileBase(loaded.file_base)) loaded.file_base = file_base;
    if (!IsValidSeparator(loaded.file_sep1)) loaded.file_sep1 = file_sep1;
    if (!IsValidSeparator(loaded.file_sep2)) loaded.file_sep2 = file_sep2;
    if (loaded.file_number_digits < 1 || loaded.file_number_digits > maxFileNumberDigits)
        loaded.file_number_digits = file_number_digits;
    *this = loaded;
}

bool CGleanerOption::SaveProfile(CRVProfile& profile) const {
    bool ok = true;
    for (const char* key : optionProfileOrder) {
        const OptionField& f = *findOptionField(key);
        const QString name = QString::fromLatin1(key);
        // The write stands before "&& ok", so one failure does not stop the remaining values from
        // being written, yet still makes the result false.
        if (f.kind == OptionKind::Text) ok = profile.WriteProfileString(section, name, this->*f.text) && ok;
        else if (f.kind == OptionKind::Flag) ok = profile.WriteProfileInt(section, name, this->*f.number ? 1 : 0) && ok;
        else ok = profile.WriteProfileInt(section, name, this->*f.number) && ok;
    }
    return ok;
}

bool CGleanerOption::IsValidSeparator(const QString& text) {
    // A file without the value reads it empty, which names files safely too.
    if (text.isEmpty()) return true;
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    return c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == u'@' || (c >= u'A' && c <= u'Z') ||
           c == u'_' || c == u'`' || (c >= u'a' && c <= u'z') || c == u'~';
}

bool CGleanerOption::IsValidFileBase(const QString& text) {
    if (text.size() > maxFileBaseLength) return false;
    // ".." is refused anywhere in the text, so "a..b" fails as well, while an empty base passes.
    if (text.contains(u'/') || text.contains(u'\\') || text.contains(QLatin1String(".."))) return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

bool CGleanerOption::HasSafeValues() const {
    // These are the limits LoadProfile applies; change both together.
    return text_dpi >= minTextDpi && text_dpi <= maxTextDpi && IsValidFileBase(file_base) &&
           IsValidSeparator(file_sep1) && IsValidSeparator(file_sep2) && file_number_digits >= 1 &&
           file_number_digits <= maxFileNumberDigits;
}

} // namespace Tallowin
