// The window's export and template commands on a document opened and recognised by the
// document jobs, with the file dialogs answered by a script and the questions by the host.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "FrameTestSupport.h"
#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_res/AppTexts.h"
#include "corvane_frame/CExportFlow.h"
#include "corvane_frame/CFileChooser.h"
#include "corvane_frame/CProgressDialog.h"
#include "corvane_frame/CTemplateFlow.h"
#include "corvane_frame/DialogControls.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/CGleanerTemplate.h"
#include "testsupport/DeclaredImages.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TempDir.h"

using frame_test::RecordingHost;
using namespace Corvane;

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file dialogs, answered as set; every question is recorded.
class ScriptedChooser : public CFileChooser {
public:
    QString ChooseSavePath(QWidget*, const QString& filter, const QString& extension, const QString& suggested) override {
        asked << suggested;
        filters << filter;
        extensions << extension;
        return savePath;
    }
    QString ChooseTextPath(QWidget*, const QString& suggested, int& encoding, int& applyCsv) override {
        asked << suggested;
        shownEncoding = encoding;
        shownApplyCsv = applyCsv;
        if (textPath.isEmpty()) return QString();
        if (chooseEncoding >= 0) encoding = chooseEncoding;
        if (chooseApplyCsv >= 0) applyCsv = chooseApplyCsv;
        return textPath;
    }
    QString ChooseTemplatePath(QWidget*, const QString& suggested, bool& repeat) override {
        asked << suggested;
        shownRepeat = repeat ? 1 : 0;
        if (chooseRepeat >= 0) repeat = chooseRepeat != 0;
        return templatePath;
    }

    QString savePath, textPath, templatePath;
    int chooseEncoding = -1, chooseApplyCsv = -1, chooseRepeat = -1;
    int shownEncoding = -1, shownApplyCsv = -1, shownRepeat = -1;
    QStringList asked, filters, extensions;
};

// Answers the next modal dialog with the button of id (1 yes/OK, 2 no/cancel) after before
// has seen it.
void answerModal(int buttonId, std::function<void(QDialog*)> before = {}) {
    frame_test::withModal([=](QDialog* dialog) {
        if (before) before(dialog);
        FindControl<QPushButton>(dialog, buttonId)->click();
    });
}

std::string twoPages() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (First page words) Tj ET"}});
    b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Second page words) Tj ET"}});
    return b.bytes();
}

class FlowsTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name).string()); }
    // The document the window has open, recognised page by page.
    virtual std::string source() const { return twoPages(); }
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("work")));
        CorvaneJobs::OpenRequest request;
        request.path = QString::fromStdString(dir.write("two.pdf", source()).string());
        request.profile = &profile;
        request.tempFilePath = [this](const QString& suffix) { return Tallowin::MakeTempFilePath(path("work"), suffix); };
        document.SetTempFileNamer(request.tempFilePath);
        ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request));
        for (int page = 0; page < 2; ++page)
            ASSERT_EQ(CorvaneJobs::RecognizePageByAnalysis(document, page).status, CorvaneJobs::RecognizeDone);
        ASSERT_FALSE(document.Page(0).text_areas.isEmpty());
        document.Data().modified = 0;
        window.resize(400, 300);
    }
    void TearDown() override {
        CorvaneJobs::CloseDocument(document, profile);
    }
    Tallowin::CGleanerOption& options() { return document.Data().gleaner_template.option; }

    RecordingHost host;
    testsupport::TempDir dir;
    CRVProfile profile{path("settings.ini")};
    COpenDocument document;
    ScriptedChooser files;
    QWidget window;
};

// --- Export -----------------------------------------------------------------------------

TEST_F(FlowsTest, HtmlAndTextAreWrittenThroughTheExportCommands) {
    CExportFlow flow(host, document, &window, files);
    ASSERT_TRUE(CExportFlow::IsExportAllowed(document.Data().gleaner_template, 0));

    files.savePath = path("out.html");
    ASSERT_TRUE(flow.SaveHtml(0));
    EXPECT_EQ(files.asked.last(), QStringLiteral("two.html"));
    EXPECT_EQ(files.filters.last(), QStringLiteral("HTMLタグ付きテキスト(*.html)|*.html||"));
    EXPECT_EQ(host.messages.last(), utf8(CorvaneText::kHtmlSaved));
    const QString html = readAll(path("out.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("First page words"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Second page words"))) << html.toStdString();
    EXPECT_TRUE(window.isEnabled());

    // The text export starts from the document's encoding and the option, and keeps the
    // encoding chosen.
    document.Data().text_encoding = 0;
    options().specify_charcode = 1;
    files.textPath = path("out.txt");
    files.chooseEncoding = 3; // UTF-16LE
    ASSERT_TRUE(flow.SaveText(0));
    EXPECT_EQ(files.asked.last(), QStringLiteral("two.txt"));
    EXPECT_EQ(files.shownEncoding, 0);
    EXPECT_EQ(files.shownApplyCsv, 1);
    EXPECT_EQ(document.Data().text_encoding, 3);
    EXPECT_EQ(options().specify_charcode, 1);
    EXPECT_EQ(host.messages.last(), utf8(CorvaneText::kTextSaved));
    QFile text(path("out.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    text.close();
    EXPECT_TRUE(bytes.contains(QByteArray("F\0i\0r\0s\0t\0", 10))) << bytes.left(40).toHex().toStdString();

    // No to the question before replacing: nothing written, yet the encoding chosen stays.
    files.chooseEncoding = 2;
    host.answers = {IDNO};
    host.messages.clear();
    host.styles.clear();
    EXPECT_FALSE(flow.SaveText(0));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("out.txt\n保存するファイルと同名のファイルが存在しています。")))
        << host.messages[0].toStdString();
    EXPECT_EQ(host.styles[0], MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(document.Data().text_encoding, 2);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), bytes);

    // The progress window stays usable while the window is disabled; its Cancel stops the
    // export, which fails and leaves the earlier file as it was.
    bool progressEnabled = false, windowEnabled = true;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CProgressDialog*>(w); progress && progress->isVisible()) {
                progressEnabled = progress->isEnabled();
                windowEnabled = window.isEnabled();
                FindControl<QPushButton>(progress, 2)->click();
            }
    });
    files.savePath = path("out.html");
    host.answers = {IDYES};
    EXPECT_FALSE(flow.SaveHtml(0));
    EXPECT_TRUE(progressEnabled);
    EXPECT_FALSE(windowEnabled);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(host.messages.last().startsWith(utf8(CorvaneText::kHtmlSaveFailed))) << host.messages.last().toStdString();
    EXPECT_EQ(readAll(path("out.html")), html);

    // A cancelled dialog ends the command without a word.
    files.savePath.clear();
    host.messages.clear();
    EXPECT_FALSE(flow.SaveHtml(0));
    EXPECT_TRUE(host.messages.isEmpty());

    // "The current page only" writes the page the window shows.
    options().exp_pageno_mode = 1;
    files.savePath = path("page2.html");
    ASSERT_TRUE(flow.SaveHtml(1));
    const QString page2 = readAll(path("page2.html"));
    EXPECT_TRUE(page2.contains(QStringLiteral("Second page words")));
    EXPECT_FALSE(page2.contains(QStringLiteral("First page words")));
}

TEST_F(FlowsTest, ChecksBeforeExportRefuseOrWarn) {
    CExportFlow flow(host, document, &window, files);
    // A current page without text areas: nothing to export.
    options().exp_pageno_mode = 1;
    document.Page(0).text_areas.clear();
    EXPECT_FALSE(CExportFlow::IsExportAllowed(document.Data().gleaner_template, 0));
    EXPECT_TRUE(CExportFlow::IsExportAllowed(document.Data().gleaner_template, 1));
    // A range typed backwards holds no page.
    options().exp_pageno_mode = 2;
    options().exp_pageno_top = 2;
    options().exp_pageno_end = 1;
    EXPECT_FALSE(CExportFlow::IsExportAllowed(document.Data().gleaner_template, 0));
    options().exp_pageno_mode = 0;

    // Two body areas overlapping by a pixel on page 2.
    QList<Tallowin::CGleanerArea>& areas = document.Page(1).text_areas;
    Tallowin::CGleanerArea second = areas.first();
    second.id = areas.first().id + 100;
    second.rect.left = areas.first().rect.right - 1;
    second.rect.right = second.rect.left + 50;
    areas.append(second);
    options().overlap_textarea = 1;
    files.savePath = path("out.html");

    // いいえ: no dialog for the file, nothing written.
    QString shown;
    answerModal(2, [&](QDialog* d) { shown = d->windowTitle(); });
    EXPECT_FALSE(flow.SaveHtml(0));
    EXPECT_EQ(shown, QStringLiteral("抽出の実行"));
    EXPECT_TRUE(files.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(path("out.html")));
    EXPECT_EQ(options().overlap_textarea, 1);

    // はい with the box ticked: the export goes on and the question is off from then on.
    answerModal(1, [](QDialog* d) { FindControl<QCheckBox>(d, 1018)->setChecked(true); });
    EXPECT_TRUE(flow.SaveHtml(0));
    EXPECT_EQ(options().overlap_textarea, 0);
    EXPECT_TRUE(QFile::exists(path("out.html")));
    EXPECT_TRUE(flow.ConfirmOverlappingAreas(0));
}

TEST_F(FlowsTest, TaggedPdfIsWrittenAndTold) {
    CExportFlow flow(host, document, &window, files);
    files.savePath = path("two.tag.pdf");
    ASSERT_TRUE(flow.SaveTaggedPdf(0));
    EXPECT_EQ(files.asked.last(), QStringLiteral("two.tag.pdf"));
    EXPECT_EQ(files.extensions.last(), QStringLiteral("tag.pdf"));
    EXPECT_EQ(host.messages.last(), utf8(CorvaneText::kTaggedPdfSaved));
    EXPECT_TRUE(readAll(path("two.tag.pdf")).startsWith(QStringLiteral("%PDF-")));
}

// A tagged PDF that cannot be written is told with why: the place it was to go, or the source
// that could not be read again.
TEST_F(FlowsTest, ATaggedPdfNotWrittenSaysWhy) {
    CExportFlow flow(host, document, &window, files);
    ASSERT_TRUE(QDir().mkpath(path("folder.tag.pdf")));
    struct Case {
        const char* name;
        QString output;
        std::function<void()> before;
        QString why;
    };
    const Case cases[] = {
        {"a folder that does not exist", path("none/two.tag.pdf"), {}, QStringLiteral(u"ファイル %1 を書き込めません。 ファイルまたはフォルダーがありません。").arg(path("none/two.tag.pdf"))},
        {"a folder by the file's name", path("folder.tag.pdf"), {}, QStringLiteral(u"ファイル %1 を書き込めません。 同じ名前のフォルダーがあります。").arg(path("folder.tag.pdf"))},
        {"a working copy that is gone", path("gone.tag.pdf"), [this] { QFile::remove(document.Data().work_pdf_path); },
         utf8(CorvaneText::kTaggedSourceUnreadable)},
    };
    for (const Case& c : cases) {
        if (c.before) c.before();
        files.savePath = c.output;
        host.answers = {IDYES}; // to replace what is there
        EXPECT_FALSE(flow.SaveTaggedPdf(0)) << c.name;
        EXPECT_EQ(host.messages.last(), utf8(CorvaneText::kTaggedPdfSaveFailed) + u'\n' + c.why) << c.name;
        EXPECT_FALSE(QFileInfo(c.output).isFile()) << c.name;
    }
}

// --- Templates --------------------------------------------------------------------------

TEST_F(FlowsTest, TemplatesAreSavedAndAppliedWithTheirChoices) {
    CTemplateFlow flow(host, document, &window, files);
    // A one-page template: the first page's areas with an edited text, its own options.
    Tallowin::CGleanerTemplate one;
    one.pages = {document.Page(0)};
    one.pages[0].text_areas[0].use_edited_text = 1;
    one.pages[0].text_areas[0].edited_text = QStringLiteral("edited");
    one.pages[0].text_areas[0].id = 77;
    one.pages[0].page_width = 7;
    one.option.flow = 5;
    one.option.apply_edited_text = 1;
    ASSERT_TRUE(one.WriteTemplateXml(path("one.tvor")));
    const int pageWidth = document.Page(1).page_width;

    // Areas are there: No to the question ends it before the dialog.
    host.answers = {IDNO};
    EXPECT_FALSE(flow.OpenTemplate());
    EXPECT_EQ(host.messages.last(), QStringLiteral("現在の認識領域は削除されます。よろしいですか？"));
    EXPECT_EQ(host.styles.last(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(files.asked.isEmpty());

    // Yes; the box starts from the option, unticked: only page 1 takes the template, without
    // its edits and options.
    options().template_repeat = 1;
    files.templatePath = path("one.tvor");
    files.chooseRepeat = 0;
    host.answers = {IDYES};
    ASSERT_TRUE(flow.OpenTemplate());
    EXPECT_EQ(files.shownRepeat, 1);
    EXPECT_EQ(files.asked.last(), QStringLiteral("two.tvor"));
    EXPECT_EQ(document.Page(0).text_areas[0].use_edited_text, 0);
    EXPECT_TRUE(document.Page(0).text_areas[0].edited_text.isEmpty());
    EXPECT_EQ(document.Page(0).text_areas[0].id, 77);
    EXPECT_NE(document.Page(1).text_areas[0].id, 77); // page 2 kept its own areas
    EXPECT_EQ(options().flow, 0);
    EXPECT_EQ(document.Data().modified, 0);

    // Ticked, with the template's options taken: every page takes it, each at its own display
    // size, and the edits stay as the options taken over say.
    options().template_repeat = 0;
    options().apply_options = 1;
    options().apply_edited_text = 0;
    files.chooseRepeat = 1;
    host.answers = {IDYES};
    ASSERT_TRUE(flow.OpenTemplate());
    EXPECT_EQ(document.Page(1).text_areas[0].id, 77);
    EXPECT_EQ(document.Page(1).page_width, pageWidth);
    EXPECT_EQ(document.Page(1).text_areas[0].edited_text, QStringLiteral("edited"));
    EXPECT_EQ(options().flow, 5);
    EXPECT_EQ(document.Data().options_from_template, 1);

    // A template without pages, and a file that is no template, are refused; nothing changes.
    Tallowin::CGleanerTemplate empty;
    ASSERT_TRUE(empty.WriteTemplateXml(path("empty.tvor")));
    ASSERT_TRUE(QFile(path("junk.tvor")).open(QIODevice::WriteOnly));
    const QList<Tallowin::CGleanerPage> before = document.Data().gleaner_template.pages;
    for (const char* name : {"empty.tvor", "junk.tvor"}) {
        files.templatePath = path(name);
        host.answers = {IDYES};
        EXPECT_FALSE(flow.OpenTemplate()) << name;
        EXPECT_TRUE(host.messages.last().startsWith(QStringLiteral("抽出情報テンプレートの読み込みに失敗しました。")))
            << name << ": " << host.messages.last().toStdString();
        ASSERT_EQ(document.PageCount(), 2) << name;
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(document.Page(i).SameStoredData(before[i])) << name;
    }

    // Save: the document's template; a folder that does not exist is told.
    files.savePath = path("saved.tvor");
    host.messages.clear();
    ASSERT_TRUE(flow.SaveTemplate());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(files.filters.last(), QStringLiteral("抽出情報テンプレート (*.tvor)|*.tvor||"));
    Tallowin::CGleanerTemplate saved;
    ASSERT_TRUE(saved.ReadTemplateXml(path("saved.tvor")));
    EXPECT_EQ(saved.pages.size(), 2);
    // A failure says why.
    files.savePath = path("none/saved.tvor");
    EXPECT_FALSE(flow.SaveTemplate());
    EXPECT_EQ(host.messages.last(), QStringLiteral(u"抽出情報テンプレートの保存に失敗しました。\nファイルまたはフォルダーがありません。"));
    ASSERT_TRUE(QDir().mkpath(path("folder.tvor")));
    files.savePath = path("folder.tvor");
    host.answers = {IDYES};
    EXPECT_FALSE(flow.SaveTemplate());
    EXPECT_EQ(host.messages.last(), QStringLiteral(u"抽出情報テンプレートの保存に失敗しました。\n同じ名前のフォルダーがあります。"));
}

// --- Pictures ---------------------------------------------------------------------------

// Page 1 shows a picture that declares 20000 x 20000 pixels in a few hundred bytes, beyond any
// page image the program draws; page 2 a small picture that draws. Both have text.
class PictureFlowsTest : public FlowsTest {
protected:
    std::string source() const override {
        testsupport::PdfBuilder b;
        b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
        b.resources().xobject("Huge", testsupport::declaredImage(b, testsupport::DeclaredKind::Jpeg, 20000, 20000));
        b.addImage("Small", testsupport::Image{.width = 48, .height = 32});
        b.addPage({.contents = {"q 400 0 0 300 100 400 cm /Huge Do Q BT /F1 12 Tf 72 200 Td (Harbour lights) Tj ET"}});
        b.addPage({.contents = {"q 300 0 0 200 100 400 cm /Small Do Q BT /F1 12 Tf 72 200 Td (Second quiet page) Tj ET"}});
        return b.bytes();
    }
    // The files the export wrote into its picture folder.
    QStringList pictures(const char* folder) const {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// As the batch does, the window exports the rest of the document and names, after the export,
// each picture it left out with the PDF, the page and why; the export is not a failure.
TEST_F(PictureFlowsTest, APictureBeyondAnyPageIsLeftOutAndNamedAfterTheExport) {
    ASSERT_EQ(document.Page(0).image_areas.size(), 1);
    ASSERT_EQ(document.Page(1).image_areas.size(), 1);
    CExportFlow flow(host, document, &window, files);
    const QString pdf = document.Data().pdf_path;
    const QString rule = QStringLiteral(u"ページ画像の上限 (1 億 2000 万画素) を超える大きさの画像か、"
                                        u"展開に 192 MB を超えるメモリが要る画像を含みます。");
    struct Case {
        const char* name;
        bool html;
        int pageMode; // exp_pageno_mode: every page, or pages top to end
        int top, end;
        bool secondPage; // whose text and picture are written
    };
    const Case cases[] = {
        {"html", true, 0, 0, 0, true},
        {"text", false, 0, 0, 0, true},
        {"a page range of the first page alone", true, 2, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QStringLiteral("out-%1").arg(&c - cases);
        const QString output = path(qPrintable(base + (c.html ? ".html" : ".txt")));
        options().exp_pageno_mode = c.pageMode;
        options().exp_pageno_top = c.top;
        options().exp_pageno_end = c.end;
        host.messages.clear();
        host.styles.clear();
        if (c.html) files.savePath = output;
        else files.textPath = output;
        ASSERT_TRUE(c.html ? flow.SaveHtml(0) : flow.SaveText(0)) << host.messages.join(u'\n').toStdString();

        // One message after the export: it was saved, and the picture left out, named.
        ASSERT_EQ(host.messages.size(), 1);
        const QString picture = QStringLiteral("img-001-001.png");
        EXPECT_EQ(host.messages[0], utf8(c.html ? CorvaneText::kHtmlSaved : CorvaneText::kTextSaved) + u'\n' +
                                        utf8(CorvaneText::kPictureRefused).arg(pdf, QStringLiteral("1"), picture, rule))
            << host.messages[0].toStdString();
        EXPECT_EQ(host.styles[0], MB_OK | MB_ICONWARNING);
        const QString written = readAll(output);
        EXPECT_TRUE(written.contains(QStringLiteral("Harbour lights"))) << written.toStdString();
        EXPECT_EQ(written.contains(QStringLiteral("Second quiet page")), c.secondPage) << written.toStdString();
        EXPECT_EQ(pictures(qPrintable(base + "_image")),
                  c.secondPage ? QStringList{QStringLiteral("img-002-001.png")} : QStringList()); // never the one left out
    }

    // The warnings went where they were going before once the export is done.
    QStringList elsewhere;
    document.SetWarningSink([&elsewhere](const QString& warning) { elsewhere.append(warning); });
    options().exp_pageno_mode = 0;
    files.savePath = path("again.html");
    ASSERT_TRUE(flow.SaveHtml(0));
    EXPECT_TRUE(elsewhere.isEmpty());
    document.GetWarningSink()(QStringLiteral("later"));
    EXPECT_EQ(elsewhere, QStringList{QStringLiteral("later")});
}

// A picture whose file the system refuses (here past a file-size limit, which the folder
// cannot show) fails the export with the system's reason.
TEST_F(PictureFlowsTest, APictureFileNotWrittenSaysTheSystemsReason) {
    CExportFlow flow(host, document, &window, files);
    options().exp_pageno_mode = 2;
    options().exp_pageno_top = 2;
    options().exp_pageno_end = 2;
    options().image_dpi = 300;
    files.savePath = path("limited.html");
    bool exported = true;
    {
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        exported = flow.SaveHtml(0);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(host.messages.last(), utf8(CorvaneText::kHtmlSaveFailed) + u'\n' +
                                        QStringLiteral(u"画像ファイル %1 を書き込めませんでした。 ファイルが大きすぎます。")
                                            .arg(path("limited_image/img-002-001.png")))
        << host.messages.last().toStdString();
    EXPECT_FALSE(QFile::exists(path("limited.html")));
}

} // namespace
