// Helpers of the frame and section tests: paragraphs, frames and tables made by hand on a page,
// and a short description of the page's sections for assertions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lines_fixture.h"

namespace KOLT_TEST {

// A page with a conversion context, so that page objects take serial numbers as in a run.
struct SectionPage {
    KOLT_ANALYZER::CKOLT_Lib lib{std::make_unique<ScriptedPageSource>(ScriptedDocument{}, std::make_shared<ScriptedLog>())};
    KOLT_ANALYZER::CKOLT_Page& page = lib.Page();

    explicit SectionPage(int options = 0, bool vertical = false) {
        lib.SetOptions(options);
        SetUpPage(page);
        page.context = &lib;
        page.directionTally = vertical ? -1000 : 1000;
    }
};

struct ParaDraft {
    KOLT_ANALYZER::KOLT_Box box;
    int chars = 100;
    double firstLineHeight = 10;
    double linePitch = 12;
    bool vertical = false;
};

inline KOLT_ANALYZER::CKOLT_Para& AddPara(KOLT_ANALYZER::CKOLT_Page& page, const ParaDraft& s) {
    auto para = std::make_unique<KOLT_ANALYZER::CKOLT_Para>();
    para->SetBox(s.box);
    para->charCount = s.chars;
    para->firstLineHeight = s.firstLineHeight;
    para->linePitch = s.linePitch;
    para->vertical = s.vertical ? 1 : 0;
    KOLT_ANALYZER::CKOLT_Para& ref = *para;
    page.RegisterParagraph(std::move(para), page.paragraphs);
    return ref;
}

// A frame of paragraphs (or a table frame) entered under its position key.
inline KOLT_ANALYZER::CKOLT_TextFrame& AddFrame(KOLT_ANALYZER::CKOLT_Page& page, const KOLT_ANALYZER::KOLT_Box& box,
                                                int chars = 200, std::vector<int> members = {},
                                                int kind = KOLT_ANALYZER::KOLT_FRAME_TEXT) {
    const int id = static_cast<int>(page.frames.size());
    auto frame = std::make_unique<KOLT_ANALYZER::CKOLT_TextFrame>(kind, id);
    frame->SetBox(box);
    frame->charCount = chars;
    frame->vertical = page.IsVertical() ? 1 : 0;
    frame->averageHeight = 10;
    frame->memberIds = members.empty() ? std::vector<int>{1000 + id} : std::move(members);
    KOLT_ANALYZER::CKOLT_TextFrame& ref = *frame;
    page.EnterFrame(std::move(frame), KOLT_ANALYZER::KOLT_PositionKey(box, page.IsVertical()));
    return ref;
}

inline KOLT_ANALYZER::CKOLT_Table& AddTable(KOLT_ANALYZER::CKOLT_Page& page, const KOLT_ANALYZER::KOLT_Box& box,
                                            int chars = 50) {
    const int id = static_cast<int>(page.tables.size());
    auto table = std::make_unique<KOLT_ANALYZER::CKOLT_Table>(id);
    table->SetBox(box);
    table->charCount = chars;
    KOLT_ANALYZER::CKOLT_Table& ref = *table;
    page.tables[id] = std::move(table);
    return ref;
}

// Each section as "columns: [members] [members]" with its column count first.
inline std::vector<std::string> Sections(const KOLT_ANALYZER::CKOLT_Page& page) {
    std::vector<std::string> out;
    for (const auto& [id, s] : page.sections) {
        std::string d = std::to_string(s->columnCount) + ":";
        for (const auto& [index, column] : s->columns) {
            d += " [";
            for (size_t i = 0; i < column.memberIds.size(); ++i)
                d += (i ? " " : "") + std::to_string(column.memberIds[i]);
            d += "]";
        }
        out.push_back(d);
    }
    return out;
}

// Ids of the frames taken out of the flow.
inline std::vector<int> FloatingFrames(const KOLT_ANALYZER::CKOLT_Page& page) {
    std::vector<int> out;
    for (const auto& [id, f] : page.frames)
        if (f->IsFloating())
            out.push_back(id);
    return out;
}

// Kinds of the page objects, in key order.
inline std::vector<int> ObjectKinds(const KOLT_ANALYZER::CKOLT_Page& page) {
    std::vector<int> out;
    for (const auto& [key, o] : page.pageObjects)
        out.push_back(o.kind);
    return out;
}

// Converts a scripted document; setup may set the converter up, inspect sees every page as the
// writer would and observe, when given, every stage as it begins.
inline int ConvertScripted(ScriptedDocument doc, int options,
                           const std::function<void(KOLT_ANALYZER::CKOLT_Lib&)>& setup,
                           const std::function<void(KOLT_ANALYZER::CKOLT_Page&)>& inspect,
                           const KOLT_ANALYZER::KOLT_StageObserver& observe = nullptr) {
    TempDir dir;
    KOLT_ANALYZER::CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(std::move(doc), std::make_shared<ScriptedLog>()));
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    if (setup)
        setup(lib);
    lib.SetStageObserver([&](KOLT_ANALYZER::KOLT_PageStage stage, KOLT_ANALYZER::CKOLT_Lib& l,
                             KOLT_ANALYZER::CKOLT_Page& page) {
        if (observe)
            observe(stage, l, page);
        if (stage == KOLT_ANALYZER::KOLT_PageStage::WritePage)
            inspect(page);
    });
    std::istringstream in("%PDF-1.7");
    return lib.Convert(&in);
}

// A run of n characters (0.5 em each): words of five letters.
inline CQXPW_Text LatinRun(int n, double x, double y, double size = 10) {
    std::u16string s;
    for (int i = 0; i < n; ++i)
        s += (i % 6 == 5 && i + 1 < n) ? u' ' : static_cast<char16_t>(u'a' + i % 26);
    return MakeRun(s, x, y, size);
}

// A column of lines of n characters, 14 pt apart.
inline void AddColumn(std::vector<ScriptedItem>& items, double x, double top, int lines, int chars = 40) {
    for (int i = 0; i < lines; ++i)
        items.push_back(LatinRun(chars, x, top + 14 * i));
}

// Where each paragraph and table went: the number of places that hold it, by id.
struct Placement {
    std::map<int, int> paragraphs;
    std::map<int, int> tables;
};

inline Placement Places(const KOLT_ANALYZER::CKOLT_Page& page) {
    using namespace KOLT_ANALYZER;
    Placement p;
    for (const auto& [id, s] : page.sections)
        for (const auto& [index, column] : s->columns)
            for (int frameId : column.memberIds) {
                const CKOLT_TextFrame* f = page.FindFrame(frameId);
                if (!f || f->IsFloating())
                    continue;
                for (int member : f->memberIds)
                    ++(f->kind == KOLT_FRAME_TABLE ? p.tables : p.paragraphs)[member];
            }
    for (const auto& [key, object] : page.pageObjects) {
        if (object.kind == KOLT_PO_TEXTBOX_PARAS)
            for (int member : object.memberIds)
                ++p.paragraphs[member];
        if (object.kind == KOLT_PO_TABLE)
            for (int member : object.memberIds)
                ++p.tables[member];
    }
    return p;
}

// Every paragraph and every table kept is in exactly one place of the page's sections.
inline void ExpectEverythingPlacedOnce(const KOLT_ANALYZER::CKOLT_Page& page) {
    const Placement p = Places(page);
    for (const auto& [id, para] : page.paragraphs)
        EXPECT_EQ(p.paragraphs.count(id) ? p.paragraphs.at(id) : 0, 1) << "paragraph " << id;
    for (const auto& [id, table] : page.tables) {
        if (!table->HasFlag(KOLT_ANALYZER::KOLT_FLAG_TAKEN)) {
            EXPECT_EQ(p.tables.count(id) ? p.tables.at(id) : 0, 1) << "table " << id;
        }
    }
}

} // namespace KOLT_TEST
