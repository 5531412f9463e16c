// The ext_option and ext_color elements.
#include <algorithm>
#include <cmath>

#include <qxcommon/QXParser.h>

#include "GleanerOptionFields.h"
#include "GleanerXmlValues.h"
#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerXml.h"

using namespace QXCommonNS;

namespace Tallowin {

using namespace detail;

namespace {

// An option flag is set by any number but 0, and by text that is no number at all.
int optionFlagOf(const QXValue& v) {
    // A text of blanks alone counts as 0. "0" and "0.0" parse to a number equal to 0 and clear the
    // flag, "0.5" sets it.
    const QString text = textOf(v).trimmed();
    if (text.isEmpty()) return 0;
    const QXValue parsed = QXParser::parse(ustr(text));
    return !parsed.isNumber() || parsed.getDoubleValue() != 0.0 ? 1 : 0;
}

// Null for every kind but Rotate and ColorType. The reader and writer below dereference the result
// unchecked in their default branches, so a new kind needs its own case there or a list here.
// PageNoMode is handled apart because its list has three entries and so another array type.
const std::array<const char*, 4>* keywordsOf(OptionKind kind) {
    switch (kind) {
    case OptionKind::Rotate: return &rotateKeywords();
    case OptionKind::ColorType: return &colorTypeKeywords();
    default: return nullptr;
    }
}

} // namespace

bool ReadOptionXml(CGleanerOption& option, const QXElement& element) {
    for (const OptionField& f : optionFields) {
        const QXValue v = attributeOf(element, f.key);
        if (f.kind == OptionKind::Text) {
            // Text is assigned even when the attribute is absent, while the other kinds keep the
            // value the option came with.
            option.*f.text = textOf(v);
            continue;
        }
        if (!isPresent(v)) continue;
        int& field = option.*f.number;
        switch (f.kind) {
        case OptionKind::Number: field = intOf(v, f.key); break;
        case OptionKind::Flag: field = optionFlagOf(v); break;
        case OptionKind::PageNoMode: {
            // A keyword not in the list gives a negative index and leaves the field as it was.
            const int k = keywordIndex(v, pageNoModeKeywords());
            if (k >= 0) field = k;
            break;
        }
        default: {
            const int k = keywordIndex(v, *keywordsOf(f.kind));
            if (k >= 0) field = k;
            break;
        }
        }
    }
    // Clamped after the loop, so values the option came with are limited too: a point of 0 becomes
    // 1, a resolution of 600 becomes 350.
    option.all_text_point = std::min(std::max(option.all_text_point, 1), 100);
    option.image_dpi = std::min(std::max(option.image_dpi, 1), 350);
    return true;
}

bool WriteOptionXml(const CGleanerOption& option, QXXmlSerializer& serializer) {
    for (const OptionField& f : optionFields) {
        switch (f.kind) {
        case OptionKind::Text: writeText(serializer, f.key, option.*f.text); break;
        case OptionKind::Number: writeInt(serializer, f.key, option.*f.number); break;
        case OptionKind::Flag: writeFlag(serializer, f.key, option.*f.number); break;
        case OptionKind::PageNoMode:
            writeKeyword(serializer, f.key, keywordFor(option.*f.number, pageNoModeKeywords()));
            break;
        default: writeKeyword(serializer, f.key, keywordFor(option.*f.number, *keywordsOf(f.kind))); break;
        }
    }
    return true;
}

bool ReadColorXml(CGleanerColor& color, const QXElement& element) {
    for (const ColorField& f : colorFields) {
        const QXValue v = attributeOf(element, f.key);
        // The range takes both signed and unsigned spellings of 32 bits: -1 and 4294967295 both
        // end as 0xFFFFFFFF. The step through int64_t is needed because converting a negative
        // double straight to an unsigned type is undefined.
        if (isPresent(v)) color.*f.color = COLORREF(uint32_t(int64_t(std::trunc(numberOf(v, f.key, INT32_MIN, UINT32_MAX)))));
    }
    return true;
}

bool WriteColorXml(const CGleanerColor& color, QXXmlSerializer& serializer) {
    for (const ColorField& f : colorFields) writeInt(serializer, f.key, color.*f.color);
    return true;
}

} // namespace Tallowin
