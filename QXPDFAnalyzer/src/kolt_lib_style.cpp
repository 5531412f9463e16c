// The standard styles every PDF-XML file set starts with.
#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

void CKOLT_Lib::CreateStandardStyles()
{
    try {
        // The number passed to each constructor equals the style's key in m_styles below; keep the
        // two in step.
        auto p = std::make_unique<CKOLT_Style>(KOLT_STYLE_PARAGRAPH, 0, u"standard-p");
        p->lineHeight = 10.5;
        p->lineDistance = 15.0;
        auto text = std::make_unique<CKOLT_Style>(KOLT_STYLE_RUN, 1, u"standard-text");
        text->fontName = KOLT_FONT_MS_PMINCHO;
        text->encoding = KOLT_ENCODING_IDENTITY_H;
        text->fontSize = 10.5;
        auto s2 = std::make_unique<CKOLT_Style>(KOLT_STYLE_RUN, 2, u"s2");
        s2->fontName = KOLT_FONT_ARIAL;
        s2->encoding = KOLT_ENCODING_IDENTITY_H;
        s2->fontSize = 8.0;
        s2->invisible = true;
        // Stored only once all three are built, so running out of memory while building them
        // leaves m_styles untouched.
        m_styles[0] = std::move(p);
        m_styles[1] = std::move(text);
        m_styles[2] = std::move(s2);
    } catch (const std::bad_alloc&) {
        // Callers see the library's own error instead of std::bad_alloc.
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
}

} // namespace KOLT_ANALYZER
