// Helpers of the line and paragraph tests: texts and lines made by hand on a page, and one
// scripted page played through the whole converter.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qxcommon/QXString.h>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

namespace KOLT_TEST {

inline std::string U8(const icu::UnicodeString& s) {
    return QXCommonNS::toUTF8(s);
}

// A page of A4 size with its page box, horizontal writing.
inline void SetUpPage(KOLT_ANALYZER::CKOLT_Page& page) {
    page.Clear();
    page.width = 595;
    page.height = 842;
    page.pageBox = page.contentBox = page.objectBox = {0, 0, 595, 842};
}

// Registers a text made from the run as page loading makes it (whole run, one text).
inline KOLT_ANALYZER::CKOLT_Text& AddRunText(KOLT_ANALYZER::CKOLT_Page& page, const CQXPW_Text& run) {
    int cursor = 0;
    auto t = std::make_unique<KOLT_ANALYZER::CKOLT_Text>(page.NextTextId(), 0, run, cursor,
                                                         static_cast<int>(run.charCounts.size()));
    KOLT_ANALYZER::CKOLT_Text& ref = *t;
    page.directionTally += t->vertical ? -t->charCount : t->charCount;
    page.RegisterText(std::move(t), ref.GetBox());
    return ref;
}

// A line made by hand: across-flow position, start and end along the line, height.
struct LineDraft {
    double across = 100;
    double start = 72;
    double end = 500;
    double height = 10;
    int chars = 80;
    std::u16string text = u"line";
    bool vertical = false;
    int flags = 0;
};

inline std::unique_ptr<KOLT_ANALYZER::CKOLT_TextLine> MakeLine(int id, const LineDraft& s) {
    KOLT_ANALYZER::KOLT_LineState state;
    state.across = s.across;
    state.start = s.start;
    state.end = s.end;
    state.height = s.height;
    state.vertical = s.vertical;
    int number = id;
    auto line = std::make_unique<KOLT_ANALYZER::CKOLT_TextLine>(number, state, std::vector<int>{});
    line->charCount = s.chars;
    line->text = icu::UnicodeString(s.text.data(), static_cast<int32_t>(s.text.size()));
    line->lineFlags = s.flags;
    line->UpdateBox();
    return line;
}

// One page of hand-made walker records through the converter; inspect sees the page as the
// writer would.
inline int PlayPage(std::vector<ScriptedItem> items, const std::function<void(KOLT_ANALYZER::CKOLT_Page&)>& inspect,
                    int options = 0, double width = 595, double height = 842) {
    ScriptedDocument doc;
    ScriptedPage page;
    page.width = width;
    page.height = height;
    page.items = std::move(items);
    doc.pages.push_back(std::move(page));
    TempDir dir;
    KOLT_ANALYZER::CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(std::move(doc), std::make_shared<ScriptedLog>()));
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    bool seen = false;
    InspectBeforeWriting(lib, [&](KOLT_ANALYZER::CKOLT_Lib&, KOLT_ANALYZER::CKOLT_Page& p) {
        seen = true;
        inspect(p);
    });
    std::istringstream in("%PDF-1.7");
    const int result = lib.Convert(&in);
    EXPECT_TRUE(seen);
    return result;
}

// The first text of the page whose characters begin with prefix.
inline const KOLT_ANALYZER::CKOLT_Text& TextOf(const KOLT_ANALYZER::CKOLT_Page& page, const char* prefix) {
    for (const auto& [id, t] : page.texts)
        if (U8(t->Chars()).rfind(prefix, 0) == 0)
            return *t;
    ADD_FAILURE() << "no text " << prefix;
    return *page.texts.begin()->second;
}

// The texts of the page's lines, in line-map order.
inline std::vector<std::string> LineTexts(const KOLT_ANALYZER::CKOLT_Page& page) {
    std::vector<std::string> out;
    for (const auto& [key, line] : page.lines)
        out.push_back(U8(line->text));
    return out;
}

// Each paragraph as the texts of its lines joined by "|", in paragraph order.
inline std::vector<std::string> ParagraphTexts(const KOLT_ANALYZER::CKOLT_Page& page) {
    std::vector<std::string> out;
    for (const auto& [id, para] : page.paragraphs) {
        std::string s;
        for (int lineId : para->lineIds) {
            auto it = page.lines.find(lineId);
            if (!s.empty())
                s += "|";
            s += it == page.lines.end() ? std::string("?") : U8(it->second->text);
        }
        out.push_back(s);
    }
    return out;
}

} // namespace KOLT_TEST
