// Area images: the area's part inside the extraction range rendered at image_dpi in the area's
// format, files written whole or not at all, the page turned as displayed, highlights.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>
#include <png.h>
#include <unistd.h>

#include "DocsvcFixture.h"
#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaImageQueue.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "corvane_docsvc_paint/HighlightPainter.h"
#include "gleaner/CGleanerColor.h"
#include "gleaner/GleanerAccess.h"
#include "testsupport/DeclaredImages.h"
#include "testsupport/FileSizeLimit.h"

namespace ts = testsupport;
using namespace docsvctest;
using Tallowin::GleanerRect;

namespace {

constexpr double kW = 595.2756, kH = 841.8898;

std::string readFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An SVG file numbers its drawing surfaces by the count the process made: "surface12" reads
// "surface".
std::string withoutSurfaceNumbers(const std::string& svg) {
    static constexpr std::string_view kSurface = "surface";
    std::string out;
    size_t pos = 0;
    for (size_t at; (at = svg.find(kSurface, pos)) != std::string::npos;) {
        size_t end = at + kSurface.size();
        out.append(svg, pos, end - pos);
        while (end < svg.size() && svg[end] >= '0' && svg[end] <= '9') ++end;
        pos = end;
    }
    out.append(svg, pos);
    return out;
}

struct Png {
    int width = 0, height = 0, colorType = -1;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Png readPng(const std::string& bytes) {
    Png out;
    if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return out;
    out.colorType = uint8_t(bytes[25]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        out.width = int(image.width);
        out.height = int(image.height);
    }
    return out;
}

// What Finish reported: each file with the system's reason.
using Failures = std::vector<std::pair<QString, int>>;
Failures failures(const std::vector<CAreaImageQueue::WriteFailure>& finished) {
    Failures out;
    for (const CAreaImageQueue::WriteFailure& f : finished) out.emplace_back(f.fileName, f.error);
    return out;
}

} // namespace

class AreaImageTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // A red box from 100 to 200 pt across and 100 to 150 pt down from the top.
        ts::PdfBuilder b;
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {"1 0 0 rg 100 691.89 100 50 re f"}});
        b.addPage({.mediaBox = ts::Rect{0, 0, 2500, 2500}, .contents = {"0 g 0 0 10 10 re f"}});
        open(b.bytes());
        options().image_dpi = 72;
    }
    Tallowin::CGleanerArea imageArea(double x0, double top, double x1, double bottom, int type = 0) {
        Tallowin::CGleanerArea a;
        a.id = 1;
        a.area_type = Tallowin::GleanerAreaImage;
        a.image_type = type;
        a.rect = GleanerRect(disp(x0), disp(top), disp(x1), disp(bottom));
        return a;
    }
    bool save(const Tallowin::CGleanerArea& a, const QString& name, int page = 0) {
        CAreaImageExporter exporter(model(), renderer);
        return exporter.SaveAreaImage(page, a, dir.filePath(name));
    }
};

TEST_F(AreaImageTest, TheAreaIsRenderedAtTheImageResolution) {
    ASSERT_TRUE(save(imageArea(90, 90, 210, 160), "a.png"));
    Png p = readPng(readFile(dir.filePath("a.png")));
    EXPECT_NEAR(p.width, 120, 1);
    EXPECT_NEAR(p.height, 70, 1);
    EXPECT_EQ(p.at(60, 35), 0xFF0000u);
    EXPECT_EQ(p.at(3, 3), 0xFFFFFFu);

    options().image_dpi = 144;
    options().image_color_type = 2;
    ASSERT_TRUE(save(imageArea(90, 90, 210, 160), "b.png"));
    Png g = readPng(readFile(dir.filePath("b.png")));
    EXPECT_NEAR(g.width, 240, 1);
    EXPECT_EQ(g.colorType, PNG_COLOR_TYPE_GRAY);
}

TEST_F(AreaImageTest, EachRendererDrawsUnderItsOwnLock) {
    // A second document, blue where the first is red, with a renderer and lock of its own.
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {"0 0 1 rg 100 691.89 100 50 re f"}});
    CSharedRenderer other(true);
    std::istringstream in(b.bytes());
    ASSERT_TRUE(other.Draw()->openDocument(in));
    const Tallowin::CGleanerArea area = imageArea(90, 90, 210, 160);
    {
        // While this thread draws with the first, another draws with the second.
        const CSharedRenderer::Drawing busy = renderer.Draw();
        bool saved = false;
        std::thread drawer([&] { saved = CAreaImageExporter(model(), other).SaveAreaImage(0, area, dir.filePath("b.png")); });
        drawer.join();
        EXPECT_TRUE(saved);
    }
    EXPECT_EQ(readPng(readFile(dir.filePath("b.png"))).at(60, 35), 0x0000FFu);

    // Both at once, over and over: each picture shows its own document.
    std::vector<bool> red(8), blue(8);
    std::thread first([&] {
        for (size_t i = 0; i < red.size(); ++i) red[i] = save(area, QString("r%1.png").arg(i));
    });
    std::thread second([&] {
        CAreaImageExporter exporter(model(), other);
        for (size_t i = 0; i < blue.size(); ++i)
            blue[i] = exporter.SaveAreaImage(0, area, dir.filePath(QString("b%1.png").arg(i)));
    });
    first.join();
    second.join();
    for (size_t i = 0; i < red.size(); ++i) {
        ASSERT_TRUE(red[i] && blue[i]) << i;
        EXPECT_EQ(readPng(readFile(dir.filePath(QString("r%1.png").arg(i)))).at(60, 35), 0xFF0000u) << i;
        EXPECT_EQ(readPng(readFile(dir.filePath(QString("b%1.png").arg(i)))).at(60, 35), 0x0000FFu) << i;
    }

    // Without a document there is nothing to draw, and nothing breaks.
    CSharedRenderer none;
    EXPECT_FALSE(CAreaImageExporter(model(), none).SaveAreaImage(0, area, dir.filePath("none.png")));
    CAreaImageExporter(model(), none).ReleasePageImage();
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

TEST_F(AreaImageTest, EveryImageTypeWritesItsFormat) {
    struct Case {
        int type;
        const char* name;
        std::string magic;
    };
    const Case cases[] = {{0, "x.png", "\x89PNG"}, {1, "x.jpg", "\xFF\xD8\xFF"}, {2, "x.svg", "<?xml"}, {3, "x.bmp", "BM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save(imageArea(90, 90, 210, 160, c.type), c.name));
        EXPECT_EQ(readFile(dir.filePath(c.name)).substr(0, c.magic.size()), c.magic);
    }
    // SVG whatever the resolution and colours.
    options().image_dpi = 100000;
    options().image_color_type = 3;
    EXPECT_FALSE(save(imageArea(90, 90, 210, 160, 0), "big.png"));
    options().image_dpi = 72;
    ASSERT_TRUE(save(imageArea(90, 90, 210, 160, 2), "y.svg"));
    EXPECT_NE(readFile(dir.filePath("y.svg")).find("<svg"), std::string::npos);
    EXPECT_FALSE(save(imageArea(90, 90, 210, 160, 7), "unknown.img"));
    EXPECT_FALSE(QFile::exists(dir.filePath("unknown.img")));
}

TEST_F(AreaImageTest, TheExtractionRangeCutsTheArea) {
    Tallowin::CGleanerArea range;
    range.rect = GleanerRect(disp(150), 0, disp(kW), disp(kH));
    pageData(0).range_areas.append(range);
    ASSERT_TRUE(save(imageArea(90, 90, 210, 160), "cut.png"));
    Png p = readPng(readFile(dir.filePath("cut.png")));
    EXPECT_NEAR(p.width, 60, 1);
    EXPECT_EQ(p.at(20, 35), 0xFF0000u);

    // Wholly outside: no file, and a file already there stays.
    { std::ofstream(dir.filePath("kept.png").toStdString()) << "old"; }
    EXPECT_FALSE(save(imageArea(10, 10, 100, 100), "kept.png"));
    EXPECT_EQ(readFile(dir.filePath("kept.png")), "old");
    EXPECT_FALSE(save(imageArea(10, 10, 100, 100), "none.png"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

TEST_F(AreaImageTest, PagesTooLargeForTheResolutionAreRefused) {
    // The second page is 34.7 inches square: 34.7 x 34.7 / 1000 x 300 = 361 > 310.
    options().image_dpi = 300;
    EXPECT_FALSE(save(imageArea(0, 0, 100, 100), "large.png", 1));
    options().image_dpi = 72;
    EXPECT_TRUE(save(imageArea(0, 0, 100, 100), "large.png", 1));
    EXPECT_TRUE(save(imageArea(0, 0, 100, 100), "small.png", 0));
}

TEST_F(AreaImageTest, ThePageIsRenderedTurnedAsDisplayed) {
    // The user turns the page half round: the box now lies 100-200 pt from the right and
    // 100-150 pt from the bottom.
    Tallowin::CGleanerPage& page = pageData(0);
    page.page_rotate = 2;
    page.SetDisplayDpi(options().text_dpi, true);
    ASSERT_TRUE(save(imageArea(kW - 210, kH - 160, kW - 90, kH - 90), "turned.png"));
    Png p = readPng(readFile(dir.filePath("turned.png")));
    EXPECT_EQ(p.at(60, 35), 0xFF0000u);
    EXPECT_EQ(renderer.Draw()->getPageRotation(1), 180);

    page.page_org_rotate = 1; // as for a page turned a quarter by itself
    page.page_rotate = 2;
    EXPECT_TRUE(save(imageArea(0, 0, 50, 50), "t2.png"));
    EXPECT_EQ(renderer.Draw()->getPageRotation(1), 270);
}

TEST_F(AreaImageTest, ImagesById) {
    Tallowin::CGleanerArea a = imageArea(90, 90, 210, 160);
    a.id = 3;
    pageData(0).image_areas.append(a);
    CAreaImageExporter exporter(model(), renderer);
    EXPECT_TRUE(exporter.SaveAreaImageById(0, 3, dir.filePath("id.png")));
    EXPECT_FALSE(exporter.SaveAreaImageById(0, 4, dir.filePath("none.png")));
}

TEST_F(AreaImageTest, PicturesOfOnePageAreCutFromOneDrawingPixelForPixel) {
    // Three picture areas close together on page 1, at a resolution that puts their corners
    // between pixels: each file is what drawing its area alone gives.
    options().image_dpi = 150;
    const Tallowin::CGleanerArea areas[] = {imageArea(91.3, 93.7, 150.2, 131.9), imageArea(149.9, 120.1, 211.7, 161.3),
                                            imageArea(95.5, 140.6, 140.3, 171.1, 3)};
    for (const Tallowin::CGleanerArea& a : areas) {
        ASSERT_TRUE(save(a, a.image_type == 3 ? "alone.bmp" : "alone.png"));
        const std::string alone = readFile(dir.filePath(a.image_type == 3 ? "alone.bmp" : "alone.png"));
        pageData(0).image_areas = {areas[0], areas[1], areas[2]};
        ASSERT_TRUE(save(a, a.image_type == 3 ? "cut.bmp" : "cut.png"));
        EXPECT_EQ(readFile(dir.filePath(a.image_type == 3 ? "cut.bmp" : "cut.png")), alone);
        pageData(0).image_areas.clear();
        CAreaImageExporter(model(), renderer).ReleasePageImage();
    }
    const Png p = readPng(readFile(dir.filePath("cut.png")));
    EXPECT_EQ(p.at(p.width / 2, p.height / 2), 0xFF0000u);
}

TEST_F(AreaImageTest, QueuedImagesAreTheFilesSavingWritesAndFailuresAreReported) {
    // Pictures of one page cut from one drawing, in every format and colour, written on the
    // queue's threads while this one goes on: byte for byte what saving them one by one gives.
    options().image_dpi = 150;
    const Tallowin::CGleanerArea areas[] = {imageArea(91.3, 93.7, 150.2, 131.9), imageArea(149.9, 120.1, 211.7, 161.3),
                                            imageArea(95.5, 140.6, 140.3, 171.1, 1), imageArea(92, 95, 200, 150, 2),
                                            imageArea(95.5, 140.6, 140.3, 171.1, 3)};
    pageData(0).image_areas = {areas[0], areas[1], areas[2], areas[4]};
    const char* extensions[] = {".png", ".jpg", ".svg", ".bmp"};
    for (int colour = 0; colour <= 3; ++colour) {
        SCOPED_TRACE(colour);
        options().image_color_type = colour;
        CAreaImageQueue queue(model(), renderer, 2, 1); // a budget that holds back every drawing
        for (size_t i = 0; i < std::size(areas); ++i) {
            const QString name = QString("q%1%2").arg(i).arg(extensions[areas[i].image_type]);
            ASSERT_TRUE(queue.Add(0, areas[i], dir.filePath(name)));
        }
        EXPECT_TRUE(queue.Finish().empty());
        CAreaImageExporter(model(), renderer).ReleasePageImage();
        for (size_t i = 0; i < std::size(areas); ++i) {
            const QString name = QString("%1%2").arg(i).arg(extensions[areas[i].image_type]);
            ASSERT_TRUE(save(areas[i], "s" + name));
            EXPECT_EQ(withoutSurfaceNumbers(readFile(dir.filePath("q" + name))),
                      withoutSurfaceNumbers(readFile(dir.filePath("s" + name))))
                << name.toStdString();
        }
        CAreaImageExporter(model(), renderer).ReleasePageImage();
    }

    // Refused at once: outside the range, an unknown type. A file that cannot be written (its
    // folder is missing) is reported by the next Finish, once; a page too large for the
    // resolution is a drawing that failed, reported with its reason, once.
    CAreaImageQueue queue(model(), renderer);
    EXPECT_FALSE(queue.Add(0, imageArea(-50, -50, -10, -10), dir.filePath("outside.png")));
    EXPECT_FALSE(queue.Add(0, imageArea(90, 90, 210, 160, 7), dir.filePath("unknown.img")));
    options().image_dpi = 300;
    ASSERT_TRUE(queue.Add(0, imageArea(90, 90, 210, 160), dir.filePath("missing/a.png")));
    ASSERT_TRUE(queue.Add(1, imageArea(0, 0, 100, 100), dir.filePath("large.png")));
    ASSERT_TRUE(queue.Add(0, imageArea(90, 90, 210, 160), dir.filePath("fine.png")));
    EXPECT_EQ(failures(queue.Finish()), Failures({{dir.filePath("missing/a.png"), ENOENT}}));
    using NotDrawn = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(queue.TakeNotDrawn(), NotDrawn({{dir.filePath("large.png"), QStringLiteral(u"この解像度では画像が大きすぎます。")}}));
    EXPECT_TRUE(queue.Finish().empty());
    EXPECT_TRUE(queue.TakeNotDrawn().empty());
    EXPECT_TRUE(QFile::exists(dir.filePath("fine.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("large.png")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("outside").size(), 0);

    // Files are made durable together at Finish: one whose folder went before that cannot be,
    // and is reported.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    ASSERT_TRUE(queue.Add(0, imageArea(90, 90, 210, 160), dir.filePath("gone/c.png")));
    queue.Wait();
    ASSERT_TRUE(QFile::exists(dir.filePath("gone/c.png")));
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    EXPECT_EQ(failures(queue.Finish()), Failures({{dir.filePath("gone/c.png"), ENOENT}}));

    // Dropped: images not drawn yet are neither written nor reported.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(queue.Add(0, imageArea(90, 90, 210, 160), dir.filePath("missing/b.png")));
    const std::vector<CAreaImageQueue::WriteFailure> dropped = queue.Finish(true);
    EXPECT_LE(dropped.size(), 20u);
    EXPECT_TRUE(queue.Finish().empty());
}

TEST_F(AreaImageTest, APictureBeyondWhatAnyPageShowsIsRefusedAndTheRestIsDrawn) {
    // Three pages show one picture declaring 20000 x 20000 pixels above a red box. The picture
    // areas that show it are refused, each with its page and the rule, apart from the drawings
    // that failed; the boxes are drawn.
    ts::PdfBuilder b;
    b.resources().xobject("Im1", ts::declaredImage(b, ts::DeclaredKind::Jpeg, 20000, 20000));
    for (int i = 0; i < 3; ++i)
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
                   .contents = {"q 200 0 0 100 100 300 cm /Im1 Do Q 1 0 0 rg 100 691.89 100 50 re f"}});
    open(b.bytes());
    const Tallowin::CGleanerArea picture = imageArea(90, kH - 410, 310, kH - 290), box = imageArea(90, 90, 210, 160);
    CAreaImageExporter exporter(model(), renderer);
    CAreaImageExporter::Job job;
    ASSERT_TRUE(exporter.PrepareJob(1, picture, dir.filePath("direct.png"), job));
    QXRenderNS::DrawnImage drawn;
    QString why;
    EXPECT_EQ(exporter.Draw(job, drawn, &why), CAreaImageExporter::DrawResult::Refused);
    const QString rule = CAreaImageExporter::FailureText(QXRenderNS::DrawFailure::PictureTooLarge);
    EXPECT_EQ(why, rule);

    CAreaImageQueue queue(model(), renderer);
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(queue.Add(page, picture, dir.filePath(QString("picture%1.png").arg(page + 1))));
        ASSERT_TRUE(queue.Add(page, box, dir.filePath(QString("box%1.png").arg(page + 1))));
    }
    EXPECT_TRUE(queue.Finish().empty());
    EXPECT_TRUE(queue.TakeNotDrawn().empty());
    const std::vector<CAreaImageQueue::Refusal> refused = queue.TakeRefused();
    ASSERT_EQ(refused.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(refused[size_t(page - 1)].fileName, dir.filePath(QString("picture%1.png").arg(page)));
        EXPECT_EQ(refused[size_t(page - 1)].page, page);
        EXPECT_EQ(refused[size_t(page - 1)].why, rule);
        EXPECT_FALSE(QFile::exists(dir.filePath(QString("picture%1.png").arg(page))));
        EXPECT_EQ(readPng(readFile(dir.filePath(QString("box%1.png").arg(page)))).at(60, 35), 0xFF0000u);
    }
    EXPECT_TRUE(queue.TakeRefused().empty());
}

TEST_F(AreaImageTest, AnImageTheEncoderGivesUpOnIsNotDrawnAndOnlyAFailedFileIsAFailedWrite) {
    // The encoder refusing pixels while the file takes every byte (as it does when memory runs
    // out) is a picture not made, with its reason; a file that cannot be written is a failed
    // write. Neither leaves anything behind.
    CAreaImageExporter exporter(model(), renderer);
    CAreaImageExporter::Job job;
    ASSERT_TRUE(exporter.PrepareJob(0, imageArea(90, 90, 210, 160), dir.filePath("drawn.png"), job));
    QXRenderNS::DrawnImage drawn, neverDrawn;
    ASSERT_EQ(exporter.Draw(job, drawn), CAreaImageExporter::DrawResult::Drawn);
    using Result = CAreaImageExporter::DrawResult;
    struct Case {
        const char* name;
        const QXRenderNS::DrawnImage& image;
        Result result;
        QString why;
    };
    const Case cases[] = {
        {"drawn.png", drawn, Result::Written, QString()},
        {"empty.png", neverDrawn, Result::NotDrawn, QStringLiteral(u"メモリが足りません。")},
        {"missing/drawn.png", drawn, Result::Failed, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.path = dir.filePath(c.name).toStdString();
        QString why;
        EXPECT_EQ(CAreaImageExporter::WriteDrawn(job, c.image, &why), c.result);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.result == Result::Written);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"drawn.png"}));
}

TEST_F(AreaImageTest, AFileNotWrittenIsAnsweredWithTheSystemsReason) {
    // Whatever keeps a picture's file from being written, in each format (PNG and JPEG encoded
    // on the queue's threads, SVG and BMP written as they are drawn), the queue answers the file
    // with the system's reason: one the folder shows, or one it cannot show, as a file-size
    // limit (or a full quota) gives. Nothing is left behind.
    options().image_dpi = 150;
    const auto folder = [this](const char* name) { return [this, name] { ASSERT_TRUE(QDir(dir.path()).mkpath(name)); }; };
    const auto nothing = [] {};
    const char* extensions[] = {".png", ".jpg", ".svg", ".bmp"};
    struct Case {
        const char* what;
        const char* folder; // where the pictures go
        std::function<void()> block;
        int error;
        std::uint64_t sizeLimit = 0;
    };
    const Case cases[] = {
        {"a file-size limit", "limited", folder("limited"), EFBIG, 64},
        {"a missing folder", "missing", nothing, ENOENT},
        {"a file where the folder goes", "file",
         [this] {
             QFile blocker(dir.filePath("file"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         ENOTDIR},
        {"a folder where each file goes", "taken",
         [&] {
             for (const char* extension : extensions) folder(qPrintable(QString("taken/p%1").arg(extension)))();
         },
         EISDIR},
        {"a read-only folder", "readonly",
         [this] {
             ASSERT_TRUE(QDir(dir.path()).mkdir("readonly"));
             ASSERT_TRUE(QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner));
         },
         EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser writes into a read-only folder all the same.
        if (c.error == EACCES && ::geteuid() == 0) continue;
        c.block();
        const QString into = dir.filePath(c.folder);
        const QStringList before = QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        CAreaImageQueue queue(model(), renderer);
        Failures expected;
        Failures answered;
        {
            std::optional<ts::FileSizeLimit> limit;
            if (c.sizeLimit != 0) {
                ASSERT_TRUE(limit.emplace(c.sizeLimit).active());
            }
            for (int type = 0; type < 4; ++type) {
                const QString name = into + "/p" + extensions[type];
                ASSERT_TRUE(queue.Add(0, imageArea(90, 90, 210, 160, type), name));
                expected.emplace_back(name, c.error);
            }
            answered = failures(queue.Finish());
        }
        EXPECT_EQ(answered, expected);
        EXPECT_TRUE(queue.TakeNotDrawn().empty());
        EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(AreaImageTest, PicturesDrawnOnSeveralThreadsAreTheFilesSavingWritesWithinTheBudget) {
    // Six pages, each its own colours, with two pictures close together (cut from one drawing
    // of the page) and one apart, in every raster format and as SVG: three drawing threads and
    // two encoders write byte for byte what saving them one by one gives, and report the
    // failures (a missing folder; a page too large, as a drawing that failed) in the order added.
    ts::PdfBuilder b;
    constexpr int kPages = 6;
    for (int i = 0; i < kPages; ++i) {
        const double r = i / 5.0, g = 1 - i / 5.0;
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
                   .contents = {std::to_string(r) + " " + std::to_string(g) + " 0.4 rg " + std::to_string(95.3 + i * 7) +
                                " 690.1 110.7 53.3 re f 0 0 1 RG 2.3 w 80 600 m 230 760 l S 0.1 g 300 100 80.5 40.25 re f"}});
    }
    b.addPage({.mediaBox = ts::Rect{0, 0, 2500, 2500}, .contents = {"0 g 0 0 10 10 re f"}});
    open(b.bytes());
    options().image_dpi = 150;
    struct Picture {
        int page;
        Tallowin::CGleanerArea area;
        QString name;
    };
    std::vector<Picture> pictures;
    const char* extensions[] = {".png", ".jpg", ".svg", ".bmp"};
    for (int i = 0; i < kPages; ++i) {
        const Tallowin::CGleanerArea areas[] = {imageArea(91.3, 93.7, 150.2, 131.9, i % 2),
                                                imageArea(149.9, 120.1, 211.7, 161.3),
                                                imageArea(295.5, 700.6, 390.3, 745.1, i == 2 ? 2 : i == 4 ? 3
                                                                                                          : 0)};
        pageData(i).image_areas = {areas[0], areas[1], areas[2]};
        for (size_t k = 0; k < std::size(areas); ++k)
            pictures.push_back({i, areas[k], QString("p%1-%2%3").arg(i).arg(k).arg(extensions[areas[k].image_type])});
    }
    // A picture of the first page again once the others are queued, one whose folder is missing
    // and one of a page too large for the resolution.
    pictures.push_back({0, pictures[1].area, "again.png"});
    pictures.insert(pictures.begin() + 4, {1, imageArea(90, 90, 150, 130), "missing/a.png"});
    pictures.insert(pictures.begin() + 9, {kPages, imageArea(0, 0, 20, 20), "large.png"});

    // A budget of about two pictures (the largest are 198 x 93 pixels): no more pixels are
    // held at once. The threads keep their drawing engines, or let them go at every new page
    // and open them again: the same files either way.
    const std::size_t budget = 120000;
    for (const int pagesPerEngine : {CAreaImageQueue::kDefaultPagesPerEngine, 1}) {
        SCOPED_TRACE(pagesPerEngine);
        const QString prefix = QString("q%1-").arg(pagesPerEngine);
        CAreaImageQueue queue(model(), renderer, 2, budget, 3);
        queue.SetPagesPerEngine(pagesPerEngine);
        for (const Picture& p : pictures) {
            // The last page is too large at 300 dpi.
            options().image_dpi = p.name == "large.png" ? 300 : 150;
            ASSERT_TRUE(queue.Add(p.page, p.area, dir.filePath(prefix + p.name)));
        }
        options().image_dpi = 150;
        EXPECT_EQ(failures(queue.Finish()), Failures({{dir.filePath(prefix + "missing/a.png"), ENOENT}}));
        EXPECT_EQ(queue.TakeNotDrawn(), (std::vector<std::pair<QString, QString>>{
                                            {dir.filePath(prefix + "large.png"), QStringLiteral(u"この解像度では画像が大きすぎます。")}}));
        EXPECT_GT(queue.PeakHeld(), 0u);
        EXPECT_LE(queue.PeakHeld(), budget);
        if (pagesPerEngine == 1) {
            EXPECT_GT(queue.EnginesReleased(), 0u);
        } else {
            EXPECT_EQ(queue.EnginesReleased(), 0u);
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(prefix + "large.png")));
    }
    CAreaImageExporter(model(), renderer).ReleasePageImage();
    for (const Picture& p : pictures) {
        if (p.name.startsWith("missing") || p.name == "large.png") continue;
        ASSERT_TRUE(save(p.area, "s" + p.name, p.page));
        const std::string saved = withoutSurfaceNumbers(readFile(dir.filePath("s" + p.name)));
        for (const int pagesPerEngine : {CAreaImageQueue::kDefaultPagesPerEngine, 1})
            EXPECT_EQ(withoutSurfaceNumbers(readFile(dir.filePath(QString("q%1-").arg(pagesPerEngine) + p.name))), saved)
                << pagesPerEngine << " " << p.name.toStdString();
    }

    // A renderer with nothing open gives the threads no document of their own: they draw with
    // it, and its failures are reported as drawings that failed.
    CSharedRenderer closed(true);
    CAreaImageQueue none(model(), closed, 1, budget, 2);
    ASSERT_TRUE(none.Add(0, pictures[0].area, dir.filePath("none.png")));
    EXPECT_TRUE(none.Finish().empty());
    EXPECT_EQ(none.TakeNotDrawn(), (std::vector<std::pair<QString, QString>>{
                                       {dir.filePath("none.png"), QStringLiteral(u"ページを読み取れませんでした。")}}));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

TEST_F(AreaImageTest, DrawingsGoTogetherOnlyWithinTheDrawingBudget) {
    // Eight pages, each its own colours, drawn by three threads at 100 dpi: a picture of
    // 300 x 200 pt is 463 000 bytes, one of 60 x 40 pt 19 000, and two of them side by side
    // are cut from one drawing of 38 000.
    ts::PdfBuilder b;
    constexpr int kPages = 8;
    for (int i = 0; i < kPages; ++i) {
        const std::string colour = std::to_string(i / 7.0) + " " + std::to_string(1 - i / 7.0) + " 0.3 rg ";
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
                   .contents = {colour + "60 250 380 280 re f 0 0 1 rg 110 705 100 30 re f 410 110 40 30 re f"}});
    }
    open(b.bytes());
    options().image_dpi = 100;
    const Tallowin::CGleanerArea large = imageArea(100, 300, 400, 500);
    const Tallowin::CGleanerArea apart = imageArea(400, 700, 460, 740);
    const Tallowin::CGleanerArea pair[] = {imageArea(100, 100, 160, 140), imageArea(160, 100, 220, 140)};
    struct Case {
        const char* name;
        std::vector<Tallowin::CGleanerArea> areas; // of every page, in the order added
        std::vector<Tallowin::CGleanerArea> odd;   // of the odd pages where not empty
        std::size_t budget;
        bool together;              // whether several drawings go at once (else never two)
        std::size_t peakBelow;      // the most bytes the drawings may hold at once
        std::size_t pageBudget = 0; // for page drawings together; 0: the budget
        // the most the process may hold for any drawing beside another and for a second page
        // drawing (the test's own memory, under a sanitizer, is far above the program's)
        std::size_t residentLimit = std::numeric_limits<std::size_t>::max();
        std::size_t pairLimit = std::numeric_limits<std::size_t>::max();
    };
    const Case cases[] = {
        {"small pictures", {apart, pair[0]}, {}, 100000, true, 100000},
        // Each alone exceeds the budget, and still goes once nothing else is held.
        {"large pictures over the budget", {large}, {}, 100000, false, 470000},
        {"large pictures within the budget", {large}, {}, 1000000, true, 1000000},
        // Each picture is small but the region they are cut from is not.
        {"a pair cut from one drawing over the budget", {pair[0], pair[1]}, {}, 30000, false, 40000},
        // The small picture first: the page of a large one is often another thread's, which
        // must not wait for a budget that only the large one's drawing alone can meet.
        {"small and large pictures", {apart, large}, {}, 100000, true, 463000 + 19000},
        // Both threads keep storage for the pairs' drawings, which holds back the large
        // pictures until a thread lets its storage go.
        {"pairs on two threads, then large pictures", {pair[0], pair[1]}, {large}, 80000, true, 463000 + 2 * 38000},
        // Two drawings the pairs are cut from fit the budget for page drawings, three do not.
        {"pairs' drawings together within their budget", {pair[0], pair[1]}, {}, 30000, true, 80000, 80000},
        // The process holds more than the limits: one drawing, or one page drawing, at a time.
        {"small pictures apart over the memory limit", {apart, pair[0]}, {}, 100000, false, 100000, 0, 1},
        {"pairs' drawings apart over their memory limit", {pair[0], pair[1]}, {}, 30000, false, 40000, 80000, std::numeric_limits<std::size_t>::max(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto areasOf = [&c](int page) -> const std::vector<Tallowin::CGleanerArea>& {
            return page % 2 == 1 && !c.odd.empty() ? c.odd : c.areas;
        };
        for (int i = 0; i < kPages; ++i) pageData(i).image_areas = {areasOf(i).begin(), areasOf(i).end()};
        // Drawing several at once depends on the threads' timing: a few tries show it.
        bool spread = false;
        for (int round = 0; round < 10 && !spread; ++round) {
            CAreaImageQueue queue(model(), renderer, 2, CAreaImageQueue::kDefaultBudget, 3, c.budget,
                                  c.pageBudget ? c.pageBudget : c.budget, c.residentLimit, c.pairLimit);
            {
                // The threads open their documents under the render lock: all start with
                // every picture waiting.
                const CSharedRenderer::Drawing hold = renderer.Draw();
                for (int i = 0; i < kPages; ++i) {
                    for (size_t k = 0; k < areasOf(i).size(); ++k)
                        ASSERT_TRUE(queue.Add(i, areasOf(i)[k], dir.filePath(QString("q%1-%2.png").arg(i).arg(k))));
                }
            }
            EXPECT_TRUE(queue.Finish().empty());
            EXPECT_GT(queue.PeakDrawingBytes(), 0u);
            EXPECT_LT(queue.PeakDrawingBytes(), c.peakBelow);
            if (!c.together) {
                EXPECT_EQ(queue.PeakDrawing(), 1u);
            }
            spread = queue.PeakDrawing() > 1;
        }
        EXPECT_EQ(spread, c.together);
        CAreaImageExporter(model(), renderer).ReleasePageImage();
        for (int i = 0; i < kPages; ++i) {
            for (size_t k = 0; k < areasOf(i).size(); ++k) {
                const QString name = QString("%1-%2.png").arg(i).arg(k);
                ASSERT_TRUE(save(areasOf(i)[k], "s" + name, i));
                EXPECT_EQ(readFile(dir.filePath("q" + name)), readFile(dir.filePath("s" + name))) << name.toStdString();
            }
        }
        CAreaImageExporter(model(), renderer).ReleasePageImage();
    }
}

TEST(HighlightPainter, BoxesAreAndedWithTheEmphasisColour) {
    const Tallowin::COLORREF yellow = 0x0000FFFF; // as COLORREF
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(15, 5, qRgb(0, 0, 0));
    {
        QPainter painter(&image);
        CHighlightPainter::DrawHighlight({GleanerRect(10, 0, 20, 10), GleanerRect(30, 30, 30, 30)}, yellow, &painter);
        CHighlightPainter::DrawHighlight({GleanerRect(0, 0, 5, 5)}, yellow, nullptr);
    }
    EXPECT_EQ(image.pixel(12, 2) & 0xFFFFFF, 0xFFFF00u); // white AND yellow
    EXPECT_EQ(image.pixel(15, 5) & 0xFFFFFF, 0u);        // black stays black
    EXPECT_EQ(image.pixel(25, 2) & 0xFFFFFF, 0xFFFFFFu); // outside the boxes
}
