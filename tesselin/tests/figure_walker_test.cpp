// Figures of PDFs read through the page walker of this build: a chart and a clipped photo
// made with the test PDF builder, and the whole corpus, as SVG and as EMF figure files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <qxcommon/QXString.h>
#include <testsupport/PdfBuilder.h>

#include "ScriptedPageSource.h"
#include "SvgProbe.h"
#include "kolt_error.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using QXSvgTest::SvgProbe;
namespace fs = std::filesystem;
namespace ts = testsupport;

namespace {

constexpr int kImageAnalysis = 0x8218; // what the program asks for images and figures

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsFigure(const CKOLT_PageObject& o) {
    return o.kind == KOLT_PO_SVG_FIGURE || o.kind == KOLT_PO_EMF_FIGURE;
}

// A conversion into a private folder; inspect sees each page once its figures are written.
struct Conversion {
    Conversion(const std::string& pdf, int options, const std::function<void(CKOLT_Lib&, CKOLT_Page&)>& inspect) {
        CKOLT_Lib lib;
        lib.SetOutFolder(dir.UPath());
        lib.SetBaseName(u"doc");
        lib.SetOptions(options);
        KOLT_TEST::InspectBeforeWriting(lib, inspect);
        std::istringstream in(pdf);
        result = lib.Convert(&in);
    }
    fs::path Path(const std::string& name) const { return fs::path(dir.Path()) / name; }

    // Catalog entries as (href, file-type).
    std::vector<std::pair<std::string, std::string>> Catalog() const {
        std::vector<std::pair<std::string, std::string>> out;
        const std::string xml = ReadFile(Path("doc_catalog.xml"));
        for (size_t at = xml.find("href=\""); at != std::string::npos; at = xml.find("href=\"", at + 1)) {
            const size_t start = at + 6;
            const std::string href = xml.substr(start, xml.find('"', start) - start);
            const size_t type = xml.find("file-type=\"", start) + 11;
            out.emplace_back(href, xml.substr(type, xml.find('"', type) - type));
        }
        return out;
    }

    KOLT_TEST::TempDir dir;
    int result = -1;
};

std::string Show(double x, double y, const std::string& text, int size) {
    return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET\n";
}

// A heading, a small bar chart whose quarter labels are drawn between its bars, a caption,
// and a photo of which a clip shows the middle only.
std::string ChartPage() {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addImage("Im1", ts::Image{.width = 16, .height = 12});
    std::string c = Show(72, 780, "Annual report of the company", 14);
    c += "1 w 0 G 100 400 m 100 580 l S\n100 400 m 300 400 l S\n";
    const char* labels[] = {"Q1", "Q2", "Q3", "Q4"};
    for (int i = 0; i < 4; ++i) {
        const int x = 110 + 45 * i;
        c += "0 0 1 rg " + std::to_string(x) + " 400 30 " + std::to_string(100 + 20 * i) + " re f\n";
        c += "1 g " + Show(x + 8, 410, labels[i], 8);
    }
    c += "0 g " + Show(72, 360, "Figure 1: sales by quarter of the year", 10);
    // The photo covers (300, 100)-(500, 250) in PDF space; the clip keeps (350, 150)-(450, 230).
    c += "q 350 150 100 80 re W n 200 0 0 150 300 100 cm /Im1 Do Q\n";
    pdf.addPage({.contents = {c}});
    return pdf.bytes();
}

struct PageFigures {
    std::vector<CKOLT_PageObject> figures;
    std::set<std::string> figureTexts; // texts that belong to a figure
};

} // namespace

TEST(FiguresWalker, ChartAndClippedPhotoBecomeFigureFiles) {
    const std::string pdf = ChartPage();
    for (int options : {kImageAnalysis, kImageAnalysis | int(KOLT_OPT_EMF_FIGURES)}) {
        SCOPED_TRACE(options);
        const bool emf = options & KOLT_OPT_EMF_FIGURES;
        PageFigures seen;
        Conversion c(pdf, options, [&](CKOLT_Lib&, CKOLT_Page& page) {
            for (const auto& [key, o] : page.pageObjects)
                if (IsFigure(o))
                    seen.figures.push_back(o);
        });
        ASSERT_EQ(c.result, 0);
        ASSERT_EQ(seen.figures.size(), 2u) << "the chart and the photo";
        // The photo is written while the page loads, before the chart.
        const CKOLT_PageObject& photo = seen.figures[0];
        const CKOLT_PageObject& chart = seen.figures[1];
        EXPECT_EQ(photo.memberIds, std::vector<int>{-1});
        EXPECT_NEAR(photo.x0, 350, 0.01);
        EXPECT_NEAR(photo.x1, 450, 0.01);
        EXPECT_NEAR(photo.y0, 842 - 230, 0.01);
        EXPECT_NEAR(photo.y1, 842 - 150, 0.01);
        EXPECT_EQ(chart.memberIds.size(), 6u) << "two axes and four bars";
        EXPECT_NEAR(chart.x0, 99.5, 0.01);
        EXPECT_NEAR(chart.x1, 300.5, 0.01);
        EXPECT_NEAR(chart.y0, 842 - 580.5, 0.01);
        EXPECT_NEAR(chart.y1, 842 - 399.5, 0.01);

        // Both files are in the catalog and on disk, and the document places them.
        const auto catalog = c.Catalog();
        const std::string document = ReadFile(c.Path("doc.xml"));
        std::vector<std::string> figureFiles;
        for (const auto& [href, type] : catalog)
            if (type == (emf ? "EMF" : "SVG"))
                figureFiles.push_back(href);
        ASSERT_EQ(figureFiles.size(), 2u) << ReadFile(c.Path("doc_catalog.xml"));
        for (const CKOLT_PageObject& o : seen.figures)
            EXPECT_NE(document.find("file-id=\"f" + std::to_string(o.index) + "\""), std::string::npos) << document;
        for (const std::string& name : figureFiles) {
            const std::string bytes = ReadFile(c.Path(name));
            if (emf) {
                ASSERT_GE(bytes.size(), 88u) << name;
                EXPECT_EQ(bytes.substr(40, 4), " EMF") << name;
                continue;
            }
            SvgProbe svg(bytes);
            ASSERT_TRUE(svg.parsed()) << name;
            if (svg.count("//s:image") == 1) {
                EXPECT_EQ(svg.str("/s:svg/@viewBox"), "0 0 100 80") << "the part the clip shows";
                EXPECT_EQ(svg.str("//s:image/@x:href").rfind("data:image/png;base64,", 0), 0u);
            } else {
                EXPECT_EQ(svg.count("//s:path"), 6) << name;
                EXPECT_EQ(svg.count("//s:path[@fill='#0000ff']"), 4) << name;
            }
        }
        size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(c.dir.Path()))
            ++files;
        EXPECT_EQ(files, catalog.size() + 1) << "only listed files, and the catalog";
    }
}

TEST(FiguresWalker, ChartLabelsBelongToTheChart) {
    // With texts inside figures marked: the quarter labels go with the chart, the heading and
    // the caption stay texts of the page.
    std::set<std::string> inFigure, outside;
    Conversion c(ChartPage(), KOLT_OPT_NO_TABLES | KOLT_OPT_ONE_SECTION, [&](CKOLT_Lib&, CKOLT_Page& page) {
        for (const auto& [id, t] : page.texts)
            (t->HasFlag(0x4) && t->HasFlag(0x8) ? inFigure : outside).insert(QXCommonNS::toUTF8(t->Chars()));
    });
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(inFigure, (std::set<std::string>{"Q1", "Q2", "Q3", "Q4"}));
    // Lines end in the space the line pass appends.
    EXPECT_EQ(outside, (std::set<std::string>{"Annual report of the company ", "Figure 1: sales by quarter of the year "}));
    const std::string document = ReadFile(c.Path("doc.xml"));
    EXPECT_EQ(document.find(">Q1<"), std::string::npos) << "no label among the paragraphs";
    EXPECT_NE(document.find("Annual"), std::string::npos);
}
