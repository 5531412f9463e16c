/*
 * Checks how template files, XML with options, colours and pages of areas, are read and written.
 * Tests of reading wrap a fragment with templateFile or readArea, hand it to ReadTemplateXml and
 * look at the values or at the refusal and its reason; tests of writing search the text or read it
 * back. Some odd values are clamped or replaced by a default, while others refuse the whole file.
 * A failed read must leave the template as it was. Two tests go below that level and call
 * ReadTableXml, ReadAreaXml and SkipToElement on elements parsed in memory.
 */
#include "ModelFixture.h"

#include <QDir>
#include <QFile>

#include "gleaner/CGleanerTemplate.h"
#include "gleaner/GleanerFileVersion.h"
#include "gleaner/GleanerXml.h"

#include <qxcommon/QXDocument.h>

namespace Tallowin::test {
namespace {

class TemplateFile : public ModelTest {
protected:
    // The file is closed when f goes out of scope, so the bytes are written out before the caller
    // opens the returned path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A template file with the given version attribute text (none when null) and body.
    QString templateFile(const QByteArray& body, const char* version = "1.1") {
        // A null version leaves the attribute out, while "" writes an empty one; FileVersions
        // needs both. Each call overwrites t.tvor, so a returned path stands for its body only
        // until the next call.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template_option";
        if (version) xml += QByteArray(" file_version=\"") + version + "\"";
        xml += ">" + body + "</template_option>\n";
        return writeFile("t.tvor", xml);
    }
    QString readText(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // Reads a template whose only page holds one area with the given attributes.
    bool readArea(const QByteArray& attributes, CGleanerArea& area, const QByteArray& table = "<table/>") {
        CGleanerTemplate t;
        if (!t.ReadTemplateXml(templateFile("<pages><page><areas><area " + attributes + ">" + table +
                                            "</area></areas></page></pages>")))
            return false;
        // The area's type decides which list it lands in, so the lists are searched one by one.
        // The file holds a single area, so at most one list has an entry. After a refused read the
        // caller's area is untouched.
        const CGleanerPage& p = t.pages.at(0);
        for (int i = 0; i < CGleanerPage::areaListCount; ++i)
            if (!p.AreaLists(i)->isEmpty()) area = p.AreaLists(i)->first();
        return true;
    }
};

void expectSameTemplate(const CGleanerTemplate& a, const CGleanerTemplate& b) {
    EXPECT_TRUE(a.option == b.option);
    EXPECT_TRUE(a.color == b.color);
    // A differing page count ends the helper here, before the loop could index past the end of b.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (qsizetype i = 0; i < a.pages.size(); ++i) EXPECT_TRUE(a.pages[i].SameStoredData(b.pages[i])) << "page " << i;
}

TEST_F(TemplateFile, RoundTrips) {
    struct Case {
        const char* name;
        void (*fill)(CGleanerTemplate&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"everything", [](CGleanerTemplate& t) { fillRichTemplate(t); }},
        {"defaults without pages", [](CGleanerTemplate&) {}},
        {"one empty page", [](CGleanerTemplate& t) { t.pages.append(CGleanerPage()); }},
        {"out-of-list keywords", [](CGleanerTemplate& t) {
             CGleanerPage p;
             p.text_areas.append(CGleanerArea());
             t.pages.append(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGleanerTemplate written;
        c.fill(written);
        ASSERT_TRUE(written.WriteTemplateXml(path("rt.tvor")));
        // Reading appends pages, so a fresh object is needed; reading back into written would
        // double its pages.
        CGleanerTemplate read;
        ASSERT_TRUE(read.ReadTemplateXml(path("rt.tvor")));
        expectSameTemplate(written, read);
    }
}

TEST_F(TemplateFile, LayoutOfTheWrittenFile) {
    CGleanerTemplate t;
    CGleanerPage page;
    CGleanerArea area;
    // Dividers with and without a fraction, to fix how numbers are written: 100 gets no decimal
    // point and 150.75 keeps its digits. A comma follows each number, the last one included.
    area.table.x = {100, 200};
    area.table.y = {150.75f};
    page.text_areas.append(area);
    t.pages.append(page);
    t.color.SetColor(14, 0x0000FF);
    ASSERT_TRUE(t.WriteTemplateXml(path("l.tvor")));
    const QString text = readText(path("l.tvor"));
    EXPECT_TRUE(text.contains("<template_option file_version=\"1.1\"><ext_option language=\"47\" text_ocr=\"0\""));
    // Colours are stored in decimal: 15128749 is 0xE6D8AD, the same default that a settings file
    // without colours yields.
    EXPECT_TRUE(text.contains("color_image=\"15128749\""));
    EXPECT_TRUE(text.contains("color_table=\"255\" color_thumb=\"255\""));
    EXPECT_TRUE(text.contains("<pages page_count=\"1\"><page page_width_mm=\"0\""));
    EXPECT_TRUE(text.contains("area_type=\"normal\" image_type=\"png\""));
    EXPECT_TRUE(text.contains("<table x=\"100,200,\" y=\"150.75,\" row_priority=\"0\" cell_priority=\"0\"/>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("opt_rotate=\"0\"") && text.contains("image_color_type=\"full\"") &&
                text.contains("exp_pageno_mode=\"all\""));

    CGleanerTemplate empty;
    ASSERT_TRUE(empty.WriteTemplateXml(path("e.tvor")));
    // Without pages the element has no content, yet it is still written and states its count.
    EXPECT_TRUE(readText(path("e.tvor")).contains("<pages page_count=\"0\"/>"));
}

TEST_F(TemplateFile, DividersReadAsWritten) {
    // The comma after the last number is optional on reading, and a leading space, a plus sign or
    // an exponent is accepted. The dividers come back in ascending order, so 300,100,+200 gives
    // 100, 200, 300.
    const std::pair<QByteArray, QList<float>> good[] = {
        {"x=\"100,200,\"", {100, 200}},
        {"x=\"10,20\"", {10, 20}},
        {"x=\"150.75,\"", {150.75f}},
        {"x=\" 7,\"", {7}},
        {"x=\"300,100,+200,\"", {100, 200, 300}},
        {"x=\"1e+06,\"", {1e6f}},
        {"x=\"\"", {}},
    };
    for (const auto& [attr, expected] : good) {
        CGleanerArea area;
        ASSERT_TRUE(readArea("area_type=\"normal\"", area, "<table " + attr + "/>")) << attr.constData();
        EXPECT_EQ(area.table.x, expected) << attr.constData();
    }
    // An empty item is refused both between two commas and before the first one. 1e30 would still
    // fit into a float, so it is refused for its size and not because it cannot be held.
    for (const QByteArray bad : {"x=\"10,,20\"", "x=\",10\"", "x=\"abc,\"", "x=\"nan,\"", "x=\"1e30,\"", "x=\"5px,\""}) {
        CGleanerArea area;
        EXPECT_FALSE(readArea("", area, "<table " + bad + "/>")) << bad.constData();
    }
}

TEST_F(TemplateFile, AreaValues) {
    CGleanerArea a;
    ASSERT_TRUE(readArea("area_type=\"thumb\" save_text=\"0.9\" text_ocr=\"0.9\" is_break=\"1.5\" id=\"12.9\" "
                         "output_order=\"-3.7\" edited_text=\"\" image_type=\"tiff\"",
                         a));
    // Whole-number fields drop the fraction towards zero: 12.9 gives 12 and -3.7 gives -3. The two
    // flags differ on the same input: save_text cuts 0.9 to 0, whereas text_ocr takes 0.9 as set
    // because it is not zero.
    EXPECT_EQ(a.area_type, 13);
    EXPECT_EQ(a.save_text, 0);
    EXPECT_EQ(a.text_ocr, 1);
    EXPECT_EQ(a.is_break, 1);
    EXPECT_EQ(a.id, 12);
    EXPECT_EQ(a.output_order, -3);
    EXPECT_EQ(a.edited_text, "");
    EXPECT_EQ(a.image_type, 0);
    CGleanerArea b;
    ASSERT_TRUE(readArea("area_type=\"bogus\"", b));
    // An unknown type does not refuse the file but becomes 0. The ratio is absent from the element
    // and gets its default of 80.
    EXPECT_EQ(b.area_type, 0);
    EXPECT_EQ(b.same_text_omit_ratio, 80);
}

TEST_F(TemplateFile, AreasGoToTheListOfTheirType) {
    CGleanerTemplate t;
    ASSERT_TRUE(t.ReadTemplateXml(templateFile(
        "<pages><page page_org_rotate=\"45\" page_rotate=\"180\"><areas>"
        "<area area_type=\"index\"/><area area_type=\"border\"/><area area_type=\"emphasis\"/>"
        "<area area_type=\"thumb\"/><area area_type=\"exclude\"/><area area_type=\"break\"/>"
        "<area area_type=\"header6\"/><area area_type=\"image\"/><!-- note --><other/></areas></page>"
        "<junk/></pages>")));
    ASSERT_EQ(t.pages.size(), 1);
    const CGleanerPage& p = t.pages[0];
    // Rotations are held as quarter turns: 180 degrees gives 2, and 45, which is no multiple of
    // 90, gives 0.
    EXPECT_EQ(p.page_org_rotate, 0);
    EXPECT_EQ(p.page_rotate, 2);
    // Index, border, emphasis and thumb share one list, which makes four. header6 counts as text.
    // The XML comment and the unknown elements other and junk are passed over without refusing the
    // file.
    EXPECT_EQ(p.range_areas.size(), 4);
    EXPECT_EQ(p.exclude_areas.size(), 1);
    EXPECT_EQ(p.break_areas.size(), 1);
    EXPECT_EQ(p.text_areas.size(), 1);
    EXPECT_EQ(p.image_areas.size(), 1);
}

TEST_F(TemplateFile, OptionValues) {
    struct Case {
        QByteArray attributes;
        // A pointer to member lets each row name the field it is about, and the loop reads it
        // through t.option.*c.field.
        int CGleanerOption::*field;
        int expected;
    };
    // What happens to an odd value depends on the field. all_text_point is pulled into 1 to 100
    // and image_dpi into 1 to 350, so 400 becomes 350, yet jpeg_quality keeps 150. An angle of 45
    // reads as 0. For text_ocr both 0.5 and the word yes count as set.
    const Case cases[] = {
        {"all_text_point=\"0\"", &CGleanerOption::all_text_point, 1},
        {"all_text_point=\"250\"", &CGleanerOption::all_text_point, 100},
        {"all_text_point=\"-5\"", &CGleanerOption::all_text_point, 1},
        {"image_dpi=\"400\"", &CGleanerOption::image_dpi, 350},
        {"image_dpi=\"0\"", &CGleanerOption::image_dpi, 1},
        {"jpeg_quality=\"150\"", &CGleanerOption::jpeg_quality, 150},
        {"opt_rotate=\"45\"", &CGleanerOption::opt_rotate, 0},
        {"opt_rotate=\"90\"", &CGleanerOption::opt_rotate, 1},
        {"image_color_type=\"gray\"", &CGleanerOption::image_color_type, 2},
        {"exp_pageno_mode=\"range\"", &CGleanerOption::exp_pageno_mode, 2},
        {"text_ocr=\"0.5\"", &CGleanerOption::text_ocr, 1},
        {"text_ocr=\"0\"", &CGleanerOption::text_ocr, 0},
        {"text_ocr=\"yes\"", &CGleanerOption::text_ocr, 1},
        {"flow=\"12.9\"", &CGleanerOption::flow, 12},
        {"", &CGleanerOption::language, 47},
    };
    for (const Case& c : cases) {
        CGleanerTemplate t;
        ASSERT_TRUE(t.ReadTemplateXml(templateFile("<ext_option " + c.attributes + "/>"))) << c.attributes.constData();
        EXPECT_EQ(t.option.*c.field, c.expected) << c.attributes.constData();
        EXPECT_EQ(t.option.file_base, ""); // absent texts read empty
    }
    // Two ext_option elements: the second one's values win.
    CGleanerTemplate t;
    ASSERT_TRUE(t.ReadTemplateXml(templateFile("<ext_option flow=\"3\"/><ext_option flow=\"4\"/>")));
    EXPECT_EQ(t.option.flow, 4);
    // Values written outside their keywords.
    CGleanerTemplate w;
    w.option.opt_rotate = 7;
    w.option.image_color_type = 9;
    ASSERT_TRUE(w.WriteTemplateXml(path("w.tvor")));
    const QString text = readText(path("w.tvor"));
    // Neither 7 nor 9 has a keyword, so the writer falls back to 0 and full and does not write the
    // stray number.
    EXPECT_TRUE(text.contains("opt_rotate=\"0\"") && text.contains("image_color_type=\"full\""));
}

TEST_F(TemplateFile, FileVersions) {
    // 1.10 is accepted along with 1.1, to which it is equal as a decimal number. An absent
    // attribute, an empty one and text that is no number are refused like a version that is too
    // new.
    const std::pair<const char*, bool> cases[] = {
        {"1.0", true},
        {"1.1", true},
        {"1.10", true},
        {"0.0", false},
        {"0", false},
        {"", false},
        {nullptr, false},
        {"1.2", false},
        {"junk", false},
        {"-1", false},
        {"2.0", false},
    };
    for (const auto& [version, accepted] : cases) {
        CGleanerTemplate t;
        EXPECT_EQ(t.ReadTemplateXml(templateFile("<pages><page/></pages>", version)), accepted)
            << (version ? version : "(absent)");
        EXPECT_EQ(t.pages.size(), accepted ? 1 : 0);
    }
    // The version inside the program is a plain count, 2, and not the 1.1 that stands in the file.
    // Compatibility is not symmetric, so the order of the two arguments matters.
    EXPECT_EQ(GetCurrentFileVersion(), 2);
    EXPECT_TRUE(IsCompatibleFileVersion(2, 1));
    EXPECT_FALSE(IsCompatibleFileVersion(1, 2));
}

TEST_F(TemplateFile, ReadingAppendsAndAFailedReadChangesNothing) {
    CGleanerTemplate t;
    // The page and the changed option are there before the read, to tell apart what a read adds
    // and what it leaves alone.
    t.pages.append(CGleanerPage());
    t.option.flow = 2;
    ASSERT_TRUE(t.ReadTemplateXml(templateFile("<pages><page page_width_mm=\"5\"/></pages>")));
    ASSERT_EQ(t.pages.size(), 2);
    EXPECT_EQ(t.pages[1].page_width_mm, 5);
    EXPECT_EQ(t.option.flow, 2); // no ext_option: the options stay

    // A bad divider on the second page: the first page read is not kept either.
    QString why;
    EXPECT_FALSE(t.ReadTemplateXml(templateFile("<ext_option flow=\"8\"/><pages><page/><page><areas><area>"
                                                "<table x=\"1,,2\"/></area></areas></page></pages>"),
                                   &why));
    EXPECT_FALSE(why.isEmpty());
    // The options and the first page come before the bad divider and are valid in themselves. A
    // reader that stored values as it went would end with flow 8 and three pages.
    EXPECT_EQ(t.pages.size(), 2);
    EXPECT_EQ(t.option.flow, 2);
}

TEST_F(TemplateFile, HostileFilesAreRefused) {
    // These values refuse the whole file, unlike those that OptionValues sees clamped. The rule is
    // set per field: text_dpi 0 is refused here, while image_dpi 0 is merely raised to 1. The
    // leading text of 33 characters is one longer than IsValidFileBase allows.
    const std::pair<const char*, QByteArray> cases[] = {
        {"traversal in the leading text", "<ext_option file_base=\"../../x\"/>"},
        {"separator in the leading text", "<ext_option file_base=\"a/b\"/>"},
        {"path separator as separator", "<ext_option file_sep1=\"/\"/>"},
        {"two-character separator", "<ext_option file_sep2=\"..\"/>"},
        {"character the dialog refuses", "<ext_option file_sep1=\"*\"/>"},
        {"long leading text", "<ext_option file_base=\"" + QByteArray(33, 'x') + "\"/>"},
        {"zero resolution", "<ext_option text_dpi=\"0\"/>"},
        {"absurd resolution", "<ext_option text_dpi=\"1000000\"/>"},
        {"absurd digit count", "<ext_option file_number_digits=\"100000000\"/>"},
        {"number beyond int", "<ext_option language=\"1e12\"/>"},
        {"absurd page size", "<pages><page page_width_mm=\"1e9\"/></pages>"},
        {"negative page size", "<pages><page page_height=\"-4\"/></pages>"},
        {"absurd coordinate", "<pages><page><areas><area left=\"99999999999\"/></areas></page></pages>"},
        {"not a number", "<pages><page><areas><area id=\"abc\"/></areas></page></pages>"},
        {"bad colour", "<ext_color color_image=\"1e20\"/>"},
    };
    for (const auto& [what, body] : cases) {
        CGleanerTemplate t;
        QString why;
        EXPECT_FALSE(t.ReadTemplateXml(templateFile(body), &why)) << what;
        EXPECT_FALSE(why.isEmpty()) << what;
        EXPECT_TRUE(t.pages.isEmpty()) << what;
        // Equality with default-built options shows that nothing of the refused file was taken
        // over.
        EXPECT_TRUE(t.option == CGleanerOption()) << what;
    }
}

TEST_F(TemplateFile, CountsAreCheckedAsTheFileIsRead) {
    // One page past the limit, one area past it on a page, and options after the pages: the
    // file is read element by element and refused at the element that goes past the limit.
    struct Case {
        const char* what;
        QByteArray body;
        const char* reason; // empty: read
        int pages;
    };
    // page_count claims one page while many follow, so the refusal has to come from counting the
    // elements and not from trusting the attribute. The loop stops exactly at the limit and the
    // case adds the page too many; the area loop below uses <= and goes one past its limit by
    // itself.
    QByteArray pages = "<pages page_count=\"1\">";
    for (int i = 0; i < maxPagesInFile; ++i) pages += "<page/>";
    QByteArray areas = "<pages><page><areas>";
    for (int i = 0; i <= maxAreasPerPage; ++i) areas += "<area/>";
    areas += "</areas></page></pages>";
    // Four areas of 9,000,000 characters each (libxml2 takes no longer value) hold more than
    // the pages may take in memory: refused at the fourth.
    QByteArray texts = "<pages><page><areas>";
    for (int i = 0; i < 4; ++i) texts += "<area edited_text='" + QByteArray(9000000, 'x') + "'/>";
    texts += "</areas></page></pages>";
    // In the last row the page inside x is not a direct child of pages and does not count, which
    // leaves one page. It also shows that the options after the pages are still reached.
    const Case cases[] = {
        {"one page more", pages + "<page/></pages>", "ページが多すぎます。", 0},
        {"more content than memory allows", texts, "テンプレートの内容が大きすぎます。", 0},
        {"one area more", areas, "1 ページの領域が多すぎます。", 0},
        {"other elements among the pages are passed over", "<pages><x><page/></x><page/></pages><ext_option text_dpi=\"300\"/>", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGleanerTemplate t;
        QString why;
        const bool read = t.ReadTemplateXml(templateFile(c.body), &why);
        // An empty reason marks a case that must be read: its first character is then the
        // terminating zero.
        EXPECT_EQ(read, *c.reason == '\0');
        EXPECT_EQ(why, QString::fromUtf8(c.reason));
        EXPECT_EQ(t.pages.size(), c.pages);
    }
    // An empty pages element has no separate end tag, so the reader must find its way on to the
    // next element without one.
    CGleanerTemplate t;
    ASSERT_TRUE(t.ReadTemplateXml(templateFile("<pages/><ext_option text_dpi=\"300\"/>")));
    EXPECT_EQ(t.option.text_dpi, 300) << "options after the pages are read too";
}

TEST_F(TemplateFile, BrokenOrForeignFilesAreRefused) {
    // The entity case has the right root and version and is well-formed XML, so its refusal is due
    // to the document type declaration or the entity. The binary case passes its length because
    // QByteArray would otherwise stop at the leading zero and repeat the empty file.
    const std::pair<const char*, QByteArray> cases[] = {
        {"broken XML", "<template_option file_version=\"1.1\"><pages>"},
        {"wrong root", "<gleaner_option file_version=\"1.1\"/>"},
        {"empty file", ""},
        {"entity expansion", "<!DOCTYPE t [<!ENTITY a \"aaaa\">]><template_option file_version=\"1.1\">&a;</template_option>"},
        {"binary", QByteArray("\x00\x01\x02PK\x03\x04", 8)},
    };
    for (const auto& [what, bytes] : cases) {
        CGleanerTemplate t;
        EXPECT_FALSE(t.ReadTemplateXml(writeFile("f.tvor", bytes))) << what;
    }
    CGleanerTemplate t;
    EXPECT_FALSE(t.ReadTemplateXml(path("does-not-exist.tvor")));
}

TEST_F(TemplateFile, RefusedElementsThrowTheReasonAndItsCategory) {
    // The first reason ends after the colon because the offending item, the one between the two
    // commas, is itself empty. The other two quote the refused text as it stood in the file.
    const std::pair<QByteArray, QString> cases[] = {
        {"<table x=\"10,,20\"/>", QStringLiteral(u"x に不正な区切り位置があります: ")},
        {"<area id=\"abc\"/>", QStringLiteral(u"id が数値ではありません: abc")},
        {"<area left=\"99999999999\"/>", QStringLiteral(u"left が範囲外です: 99999999999")},
    };
    for (const auto& [xml, why] : cases) {
        SCOPED_TRACE(xml.constData());
        // The element readers are called without ReadTemplateXml around them. They report a bad
        // value by throwing CGleanerFileError, not through a result and a reason text.
        auto doc = QXCommonNS::makeQX<QXCommonNS::QXDocument>();
        doc->loadFromMemory(xml.constData(), size_t(xml.size()));
        const auto element = doc->getDocumentElement();
        ASSERT_TRUE(element);
        try {
            CGleanerArea area;
            CGleanerTable table;
            // The start of the XML text decides which of the two readers the element goes to.
            if (xml.startsWith("<table")) ReadTableXml(table, *element);
            else ReadAreaXml(area, *element);
            // Reached only if nothing was thrown. Without it, a reader that accepts the bad value
            // would let the test pass.
            ADD_FAILURE() << "read";
        } catch (const CGleanerFileError& e) {
            EXPECT_EQ(e.category(), CGleanerFileError::Refused);
            EXPECT_EQ(e.why(), why);
            EXPECT_EQ(QString::fromUtf8(e.what()), why);
        }
    }
}

TEST_F(TemplateFile, SkipToElementStepsOverOtherNodes) {
    auto doc = QXCommonNS::makeQX<QXCommonNS::QXDocument>();
    const QByteArray xml = "<r><!-- c -->text<a/><b/></r>";
    doc->loadFromMemory(xml.constData(), size_t(xml.size()));
    const auto root = doc->getDocumentElement();
    // The root's first children are a comment and a text node, so the call has to pass two nodes
    // before it reaches a.
    const auto first = SkipToElement(root->firstChildPtr());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getNodeName(), QXCommonNS::QXName("a"));
    EXPECT_EQ(SkipToElement(first->nextSiblingPtr())->getNodeName(), QXCommonNS::QXName("b"));
    EXPECT_FALSE(SkipToElement(nullptr));
    // b is the last child, so its next sibling is null. Running out of nodes gives a null result
    // just like a null argument, which lets a loop over siblings end on it.
    EXPECT_FALSE(SkipToElement(root->lastChildPtr()->nextSiblingPtr()));
}

TEST_F(TemplateFile, NamesOutsideAscii) {
    CGleanerTemplate t;
    fillRichTemplate(t);
    // Japanese letters and a space in the file name: both directions must carry the name to the
    // file system unharmed.
    const QString file = path(QString::fromUtf8("抽出 テンプレート.tvor"));
    ASSERT_TRUE(t.WriteTemplateXml(file));
    CGleanerTemplate back;
    ASSERT_TRUE(back.ReadTemplateXml(file));
    EXPECT_EQ(back.pages.size(), t.pages.size());
}

TEST_F(TemplateFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    CGleanerTemplate t;
    fillRichTemplate(t);
    ASSERT_TRUE(t.WriteTemplateXml(path("keep.tvor")));
    // The second target below is the very folder that holds keep.tvor. The snapshot therefore also
    // shows that a failed attempt to replace the folder leaves its content alone.
    const QString before = readText(path("keep.tvor"));
    const std::pair<QString, const char*> cases[] = {
        {path("no-such-folder/x.tvor"), "ファイルまたはフォルダーがありません。"},
        {dir.path(), "同じ名前のフォルダーがあります。"}, // a folder cannot be replaced
    };
    for (const auto& [target, reason] : cases) {
        QString why;
        EXPECT_FALSE(t.WriteTemplateXml(target, &why)) << target.toStdString();
        EXPECT_EQ(why, QString::fromUtf8(reason)) << target.toStdString();
    }
    EXPECT_EQ(readText(path("keep.tvor")), before);
}

TEST_F(TemplateFile, AFileThatCannotBeReadIsToldApartFromOneThatIsNotThere) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.tvor")));
    // The first sentence differs: a missing file is said not to exist, while the folder is there
    // but cannot be opened, and a second sentence gives the cause. Both texts name the full path,
    // so it is filled in before the comparison.
    const std::pair<QString, QString> cases[] = {
        {path("does-not-exist.tvor"), QStringLiteral(u"ファイル %1 がありません。").arg(path("does-not-exist.tvor"))},
        {path("folder.tvor"), QStringLiteral(u"ファイル %1 を開けません。 ファイルではなくフォルダーです。").arg(path("folder.tvor"))},
    };
    for (const auto& [file, reason] : cases) {
        CGleanerTemplate t;
        QString why;
        EXPECT_FALSE(t.ReadTemplateXml(file, &why)) << file.toStdString();
        EXPECT_EQ(why, reason);
    }
}

} // namespace
} // namespace Tallowin::test
