// The whole corpus through the page walker of this build, each file converted once (with its
// password) and every property checked on that one result: the conversion ends well (damaged
// files may be refused), every text is in one line and every line in one paragraph, every
// paragraph and table is placed once in the sections, figures are sound and drawn once, and
// the written file set lists every file it holds, names only styles and files it has, and
// loads in the PDF-XML reader. Files with figures are converted a second time with EMF figures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <lorvex/QXPDFXMLReader.h>
#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>
#include <testsupport/CorpusManifest.h>

#include "SvgProbe.h"
#include "kolt_error.h"
#include "kolt_lib.h"
#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using QXSvgTest::SvgProbe;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every value of the named attributes in an XML file, by attribute name.
std::map<std::string, std::vector<std::string>> AttributeValues(const fs::path& path, const std::set<std::string>& names) {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(path, std::ios::binary);
    auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
    parser->setInput(&in);
    for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next()) {
        if (e != QXCommonNS::QXXmlParser::START_TAG)
            continue;
        for (int i = 0; i < parser->getAttributeCount(); ++i) {
            const std::string name = QXCommonNS::toUTF8(parser->getAttributeName(i).toString());
            if (names.count(name))
                out[name].push_back(QXCommonNS::toUTF8(parser->getAttributeValueAt(i)));
        }
    }
    return out;
}

// Whether a text that takes part in the page flow should be found in a line: it has
// characters, not all of them spaces.
bool BelongsInALine(const CKOLT_Text& t) {
    if (t.HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED | KOLT_TEXT_IN_CELL) || t.charCount <= 0)
        return false;
    for (int i = 0; i < t.Chars().length(); ++i)
        if (KOLT_IsNonSpaceChar(t.Chars().charAt(i)))
            return true;
    return false;
}

bool IsFigure(const CKOLT_PageObject& o) {
    return o.kind == KOLT_PO_SVG_FIGURE || o.kind == KOLT_PO_EMF_FIGURE;
}

// Lines hold every text once and paragraphs every line once.
void ExpectLinesAndParagraphsHoldEveryTextOnce(const CKOLT_Page& page, int& lines, int& paragraphs) {
    std::map<int, int> lineOfText;
    int key = 0;
    for (const auto& [k, line] : page.lines) {
        EXPECT_EQ(k, key++);
        ++lines;
        EXPECT_GT(line->charCount, 0);
        EXPECT_FALSE(line->text.isEmpty());
        for (int textId : line->textIds) {
            EXPECT_TRUE(page.texts.count(textId));
            EXPECT_TRUE(lineOfText.emplace(textId, k).second) << "text " << textId << " in two lines";
        }
    }
    std::map<int, int> paraOfLine;
    for (const auto& [id, para] : page.paragraphs) {
        ++paragraphs;
        EXPECT_FALSE(para->lineIds.empty());
        for (int lineId : para->lineIds) {
            EXPECT_TRUE(page.lines.count(lineId));
            EXPECT_FALSE(page.excludedLines.count(lineId));
            EXPECT_TRUE(paraOfLine.emplace(lineId, id).second) << "line " << lineId << " in two paragraphs";
        }
    }
    int lost = 0;
    for (const auto& [id, t] : page.texts)
        if (BelongsInALine(*t) && !lineOfText.count(id))
            ++lost;
    EXPECT_EQ(lost, 0) << "page " << page.pageNo;
}

// Figures have sound boxes, a file of their kind, and no graphic is drawn by two of them.
void ExpectFiguresSound(CKOLT_Lib& lib, const CKOLT_Page& page, bool emf) {
    std::set<int> drawn;
    for (const auto& [key, o] : page.pageObjects) {
        if (!IsFigure(o))
            continue;
        EXPECT_EQ(o.kind, emf ? KOLT_PO_EMF_FIGURE : KOLT_PO_SVG_FIGURE);
        EXPECT_TRUE(std::isfinite(o.x0) && std::isfinite(o.y0) && std::isfinite(o.x1) && std::isfinite(o.y1) &&
                    o.x0 <= o.x1 && o.y0 <= o.y1)
            << "page " << page.pageNo;
        ASSERT_GE(o.index, 0);
        ASSERT_LT(static_cast<size_t>(o.index), lib.Files().size());
        EXPECT_EQ(lib.Files()[static_cast<size_t>(o.index)].fileType, emf ? KOLT_FILE_EMF : KOLT_FILE_SVG);
        for (int id : o.memberIds) {
            if (id < 0)
                continue;
            EXPECT_TRUE(drawn.insert(id).second) << "page " << page.pageNo << ": graphic " << id << " in two figures";
            auto g = page.graphics.find(id);
            ASSERT_NE(g, page.graphics.end());
            EXPECT_TRUE(g->second->HasFlag(KOLT_GRAPHIC_IN_FIGURE));
        }
    }
}

struct Tally {
    int converted = 0, pages = 0, lines = 0, paragraphs = 0, sections = 0, loaded = 0;
    int svgFiles = 0, emfFiles = 0, emfConversions = 0;
};

// One conversion of a corpus file into a private folder, checked as it runs and afterwards.
class Conversion {
public:
    Conversion(const std::string& pdf, const std::string& password, bool emf, Tally& tally) : m_emf(emf) {
        CKOLT_Lib lib;
        lib.SetOutFolder(m_dir.UPath());
        lib.SetBaseName(u"doc");
        lib.SetPassword(icu::UnicodeString::fromUTF8(password));
        lib.SetOptions(KOLT_OPT_TEXT_BORDERS | (emf ? KOLT_OPT_EMF_FIGURES : 0));
        // The second layout pass, which the program's converter leaves out, runs here too.
        lib.SetSecondLayoutPass(true);
        KOLT_TEST::InspectBeforeWriting(lib, [&](CKOLT_Lib& l, CKOLT_Page& page) {
            ExpectFiguresSound(l, page, m_emf);
            for (const auto& [key, o] : page.pageObjects)
                m_figures = m_figures || IsFigure(o);
            if (!m_emf) {
                ++tally.pages;
                tally.sections += static_cast<int>(page.sections.size());
                EXPECT_FALSE(page.sections.empty());
                ExpectLinesAndParagraphsHoldEveryTextOnce(page, tally.lines, tally.paragraphs);
                KOLT_TEST::ExpectEverythingPlacedOnce(page);
            }
        });
        std::istringstream in(pdf);
        result = lib.Convert(&in);
    }

    fs::path Path(const std::string& name) const { return fs::path(m_dir.Path()) / name; }
    bool HadFigures() const { return m_figures; }

    // The written set: every file listed in the catalog, figure files sound, every style and
    // file the document names present, and the reader loads it.
    void CheckFileSet(Tally& tally) const {
        EXPECT_TRUE(fs::exists(Path("doc.xml")));
        EXPECT_TRUE(fs::exists(Path("doc_catalog.xml")));
        const auto entries = AttributeValues(Path("doc_catalog.xml"), {"href", "id", "file-type"});
        ASSERT_EQ(entries.count("href") ? entries.at("href").size() : 0,
                  entries.count("id") ? entries.at("id").size() : 0);
        std::map<std::string, std::string> catalog; // id -> href
        std::set<std::string> listed{"doc_catalog.xml"};
        const std::vector<std::string> none;
        const auto& hrefs = entries.count("href") ? entries.at("href") : none;
        const auto& ids = entries.count("id") ? entries.at("id") : none;
        const auto& types = entries.count("file-type") ? entries.at("file-type") : none;
        for (size_t i = 0; i < hrefs.size(); ++i) {
            catalog[ids[i]] = hrefs[i];
            listed.insert(hrefs[i]);
            EXPECT_TRUE(fs::exists(Path(hrefs[i]))) << hrefs[i];
        }
        // No file that was begun and given up stays behind.
        for (const auto& e : fs::directory_iterator(m_dir.Path()))
            EXPECT_TRUE(listed.count(e.path().filename().string())) << e.path().filename();
        for (size_t i = 0; i < hrefs.size() && i < types.size(); ++i) {
            if (types[i] != "SVG" && types[i] != "EMF")
                continue;
            const std::string file = ReadFile(Path(hrefs[i]));
            if (types[i] == "EMF") {
                ++tally.emfFiles;
                EXPECT_TRUE(file.size() >= 88 && file.substr(40, 4) == " EMF") << hrefs[i];
                continue;
            }
            ++tally.svgFiles;
            SvgProbe svg(file);
            EXPECT_TRUE(svg.parsed()) << hrefs[i];
            EXPECT_GT(svg.number("number(substring-before(/s:svg/@width, 'pt'))"), 0) << hrefs[i];
        }
        if (m_emf)
            return;
        // Every style the page tree names is in the style file; every file it names is in the
        // catalog.
        auto styleNames = AttributeValues(Path("doc_style.xml"), {"name"});
        const std::set<std::string> styles(styleNames["name"].begin(), styleNames["name"].end());
        auto refs = AttributeValues(Path("doc.xml"), {"s-id", "no-s-id", "file-id"});
        for (const char* attr : {"s-id", "no-s-id"})
            for (const std::string& v : refs[attr])
                EXPECT_TRUE(styles.count(v)) << attr << "=" << v;
        for (const std::string& v : refs["file-id"])
            EXPECT_TRUE(catalog.count(v)) << "file-id=" << v;
        QXPDFXMLReaderNS::QXPDFXMLReader reader;
        int loadError = 0;
        try {
            reader.loadCatalogXML(m_dir.UPath() + u"/doc_catalog.xml");
        } catch (const QXPDFXMLReaderNS::XML2DOCError& e) {
            loadError = e.getCode();
        }
        EXPECT_EQ(loadError, 0);
        tally.loaded += loadError == 0;
    }

    int result = -1;

private:
    KOLT_TEST::TempDir m_dir;
    bool m_emf;
    bool m_figures = false;
};

} // namespace

TEST(TesselinCorpus, EveryFileConvertsOnceAndHoldsEveryProperty) {
    const std::vector<testsupport::CorpusFile> files = testsupport::ReadCorpusManifest();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << testsupport::CorpusFolder();
    Tally tally;
    for (const testsupport::CorpusFile& f : files) {
        SCOPED_TRACE(f.name);
        const std::string bytes = ReadFile(f.path);
        ASSERT_FALSE(bytes.empty());
        const Conversion c(bytes, f.userPassword, false, tally);
        // Damaged files may be unreadable; everything else converts.
        if (f.damaged() && c.result == KOLT_PDF_READ_ERROR)
            continue;
        ASSERT_EQ(c.result, KOLT_NO_ERROR);
        ++tally.converted;
        c.CheckFileSet(tally);
        if (!c.HadFigures())
            continue;
        const Conversion emf(bytes, f.userPassword, true, tally);
        ASSERT_EQ(emf.result, KOLT_NO_ERROR);
        ++tally.emfConversions;
        emf.CheckFileSet(tally);
    }
    EXPECT_GE(tally.converted, 80);
    EXPECT_GE(tally.loaded, tally.converted);
    EXPECT_GT(tally.pages, 0);
    EXPECT_GT(tally.lines, 0);
    EXPECT_GT(tally.paragraphs, 0);
    EXPECT_GE(tally.sections, tally.pages);
    EXPECT_GT(tally.svgFiles, 0);
    EXPECT_GT(tally.emfFiles, 0);
    std::cout << tally.converted << " files (" << tally.pages << " pages), " << tally.emfConversions
              << " again with EMF figures; " << tally.svgFiles << " SVG and " << tally.emfFiles << " EMF figure files\n";
}
