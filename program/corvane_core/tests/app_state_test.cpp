// The application object without windows: start-up and exit with their settings, the OCR
// engine's start-up, histories, helpers, opening documents with their messages, and template
// application.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_core/CCorvaneApp.h"
#include "corvane_batch/CTemplateApplier.h"
#include "corvane_core/CTempWorkFolder.h"
#include "corvane_cmdline/StaleOutputFiles.h"
#include "gleaner/GleanerAccess.h"
#include "testsupport/PdfBuilder.h"

namespace {

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;

// An application whose main window is a stand-in, so that start-up goes the graphical way.
class WindowedApp : public CCorvaneApp {
public:
    using CCorvaneApp::CCorvaneApp;
    int refreshes = 0;

protected:
    // Reports success without making a window, which is enough for InitInstance to go on and
    // return true.
    bool CreateMainWindow() override { return true; }
    void RefreshViews() override { ++refreshes; }
};

// An engine whose start always fails and which otherwise behaves as CNoOcrEngine; it is handed to
// the application before InitInstance.
class FailingOcr : public CNoOcrEngine {
public:
    StartResult Start() override { return StartResult::Failed; }
};

// Each test runs in its own sandbox, installed before the body creates any profile, lock or
// application, so these find the private folders and not the user's. The console writes into out
// and err, where tests compare messages exactly; it is declared after the streams because it is
// built on them.
class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.Install(); }
    apptest::Sandbox sandbox;
    std::ostringstream out, err;
    CConsole console{out, err};
};

// Follows settings through one whole run: written to the profile, read by InitInstance, written
// back by ExitInstance and read again by a new profile object. On the way it checks that the work
// folder exists during the run and is gone after it.
TEST_F(AppStateTest, GraphicalRunsKeepTheirGeneralSettingsAndRemoveTheirWorkFolder) {
    {
        CRVProfile profile;
        profile.WriteProfileString(QStringLiteral("General"), QStringLiteral("lastPath-0"), QStringLiteral("/docs/a.pdf"));
        // Slot 1 is left out. Reading skips the gap and gives a list of two, and exit then stores
        // that list without the gap.
        profile.WriteProfileString(QStringLiteral("General"), QStringLiteral("lastPath-2"), QStringLiteral("/docs/c.ivor"));
        profile.WriteProfileInt(QStringLiteral("General"), QStringLiteral("thumbnailWndSep"), 180);
        profile.WriteProfileInt(QStringLiteral("General"), QStringLiteral("statusBarVisible"), 0);
    }
    QString work;
    {
        WindowedApp app(console);
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(app.GeneralSettings().recentFiles, QStringList({QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/c.ivor")}));
        EXPECT_EQ(app.GeneralSettings().thumbnailWndSep, 180);
        EXPECT_FALSE(app.GeneralSettings().statusBarVisible);
        EXPECT_TRUE(app.SettingsFolder().endsWith(QStringLiteral("/Quorrel/Corvane/1.0/")));
        EXPECT_TRUE(QFileInfo(app.SettingsFolder()).isDir());

        work = app.GetTempFolder();
        ASSERT_TRUE(QFileInfo(work).isDir());
        // Group and others have no read permission on the work folder, which holds copies of the
        // user's documents.
        EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        const QString png = app.GetTempFilePath(QStringLiteral(".png"));
        // The name starts with the first three characters of the argument, ".pn", and ends with
        // the whole of it. Only a path is made; the file does not exist until the caller creates
        // it.
        EXPECT_TRUE(png.startsWith(work + u'/' + QStringLiteral(".pn")));
        EXPECT_TRUE(png.endsWith(QStringLiteral(".png")));
        EXPECT_FALSE(QFile::exists(png));
        // A file two levels down, so that removing the work folder has to be recursive: a plain
        // rmdir would fail on it.
        QDir(work).mkpath(QStringLiteral("deep/er"));
        QFile f(work + QStringLiteral("/deep/er/file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(work));

    CRVProfile profile;
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-0"), {}), QStringLiteral("/docs/a.pdf"));
    // The second file has moved up from slot 2 to slot 1.
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-1"), {}), QStringLiteral("/docs/c.ivor"));
    // The default passed is "x", so an empty answer has to come from a stored empty value. The
    // slots past the end of the list are thus overwritten, slot 2 with its old path included.
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-%1").arg(i), QStringLiteral("x")).isEmpty());
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("thumbnailWndSep"), 0), 180);
    // This test never sets the key, and the default passed here is 0, so 300 is the application's
    // own value, stored at exit.
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("sortThumbnailWndSep"), 0), 300);
}

// The lock is held by the test itself, so InitInstance is refused. The path put into the recent
// files beforehand would appear in the profile if ExitInstance saved the settings of a run that
// never started.
TEST_F(AppStateTest, ARefusedSecondInstanceWritesNoSettings) {
    CSingleInstanceLock first;
    ASSERT_EQ(first.Acquire(), CSingleInstanceLock::Acquired);
    WindowedApp app(console);
    app.GeneralSettings().recentFiles = {QStringLiteral("/not/from/the/profile.pdf")};
    EXPECT_FALSE(app.InitInstance({}));
    EXPECT_EQ(app.ExitInstance(), CCorvaneApp::ExitNotStarted);
    CRVProfile profile;
    EXPECT_TRUE(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-0"), {}).isEmpty());
}

TEST_F(AppStateTest, TheSingleInstanceLockLastsAsLongAsItsHolder) {
    // The path that Acquire() uses in this sandbox, where the test can plant leftovers and look
    // for the file.
    const QString path = CSingleInstanceLock::LockFilePath(QStringLiteral("ExtractApplication100"));
    // Files that runs which did not end cleanly leave behind, the empty one of a run stopped
    // while writing it included, keep no one out.
    for (const char* left : {"", "999999999\ncorvane\nsomehost\n"}) {
        {
            // The inner scope closes the file before the lock is tried, so its content is on disk
            // by then.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(left);
        }
        CSingleInstanceLock lock;
        EXPECT_EQ(lock.Acquire(), CSingleInstanceLock::Acquired) << left;
        // Release removes the file as well as the lock, so a clean end leaves nothing behind.
        lock.Release();
        EXPECT_FALSE(QFile::exists(path));
    }

    {
        // While held, neither a second lock nor a Qt lock file on the same name gets it.
        CSingleInstanceLock first;
        ASSERT_EQ(first.Acquire(), CSingleInstanceLock::Acquired);
        CSingleInstanceLock second;
        EXPECT_EQ(second.Acquire(), CSingleInstanceLock::HeldByOther);
        QLockFile qtLock(path);
        // A timeout of 0 makes one attempt without waiting for the holder.
        EXPECT_FALSE(qtLock.tryLock(0));
    }
    // Let go of with its holder.
    CSingleInstanceLock next;
    // Nobody called Release on the first lock; the end of its scope let go of it.
    EXPECT_EQ(next.Acquire(), CSingleInstanceLock::Acquired);
}

// Needs a real second process, since only a killed one leaves its lock without running any
// cleanup. The pipe orders the two: the child reports whether it has the lock, and the parent
// tries its own only after that.
TEST_F(AppStateTest, TheSingleInstanceLockOfAKilledProcessIsFree) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. A normal return would run the rest of the tests a second
    // time and the fixture's destructors, which would delete the sandbox under the parent.
    if (child == 0) {
        CSingleInstanceLock lock;
        // The outcome travels as one character, because a failed expectation in the child would
        // not reach the parent's test result.
        const char held = lock.Acquire() == CSingleInstanceLock::Acquired ? '1' : '0';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    // Blocks until the child has tried for the lock, so the check below cannot run too early.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, '1');
    CSingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(), CSingleInstanceLock::HeldByOther);

    // Killed, it cannot remove its file; the lock goes all the same.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The file is still there, and yet the lock can be had: its presence alone does not mean that
    // the lock is held. The same lock object may try again after a refusal.
    EXPECT_TRUE(QFile::exists(CSingleInstanceLock::LockFilePath(QStringLiteral("ExtractApplication100"))));
    EXPECT_EQ(lock.Acquire(), CSingleInstanceLock::Acquired);
}

TEST_F(AppStateTest, AnOcrEngineThatFailsEndsStartUp) {
    const QString pdf = sandbox.write(QStringLiteral("a.pdf"), apptest::textPdf(1));
    CCorvaneApp app(console);
    // The engine has to be set before InitInstance, which starts it.
    app.SetOcrEngine(std::make_unique<FailingOcr>());
    // A complete batch command line with a valid PDF, so the engine is the one thing that can stop
    // it. The missing output file below shows that the export did not begin.
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/D"), pdf, QStringLiteral("/O"), sandbox.path(QStringLiteral("a.ivor"))}));
    EXPECT_EQ(out.str(), "OCR 処理の初期化に失敗しました。");
    EXPECT_EQ(app.ExitInstance(), CCorvaneApp::ExitNotStarted);
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("a.ivor"))));
}

// The last argument of the setters tells whether the state being left is recorded for GoBack. Undo
// works separately, on records that hold a page as it was before an edit.
TEST_F(AppStateTest, ViewHistoryAndUndoFollowTheCurrentPage) {
    WindowedApp app(console);
    Tallowin::CGleanerTemplate& t = Tallowin::GetGleanerTemplate();
    t.pages = QList<CGleanerPage>(6);
    // Starting state, page 2 at 150, set without a record, so there is nothing to go back to yet.
    app.SetCurrentPage(2, false);
    app.SetZoom(150, false);
    EXPECT_FALSE(app.CanGoBack());
    // Records (page 2, zoom 150). The zoom change after it records (5, 150), and the fit mode,
    // unrecorded, only changes the current state. Two steps back therefore give (5, 150) and then
    // (2, 150).
    app.SetCurrentPage(5, true);
    app.SetZoom(200, true);
    app.SetFitMode(1, false);
    ASSERT_TRUE(app.CanGoBack());
    app.GoBack();
    EXPECT_EQ(app.GetCurrentPage(), 5);
    EXPECT_EQ(app.GetZoom(), 150);
    app.GoBack();
    EXPECT_EQ(app.GetCurrentPage(), 2);
    app.GoForward();
    app.GoForward();
    // Forward returns to the state the user went back from.
    EXPECT_EQ(app.GetCurrentPage(), 5);
    EXPECT_EQ(app.GetZoom(), 200);
    EXPECT_EQ(app.GetFitMode(), 1);
    app.GoBack();
    // A recorded move made after going back drops the states ahead, as in a browser.
    app.SetCurrentPage(1, true);
    EXPECT_FALSE(app.CanGoForward());

    // Three edits of page 1, two undone, one new: two records, nothing to redo.
    for (int i = 0; i < 3; ++i) {
        // The record has to be made while the page is still unchanged, since it saves what Undo
        // will put back.
        app.AddUndoRecord()->SavePageBefore(1, t.pages[1]);
        CGleanerArea a;
        a.rect = Tallowin::GleanerRect(i, i, i + 10, i + 10);
        t.pages[1].text_areas.append(a);
    }
    // The result is false although the step is undone, as the area count shows: it goes from 3 to
    // 2 and then to 1. Callers must not read false as a failure.
    EXPECT_FALSE(app.Undo());
    EXPECT_FALSE(app.Undo());
    EXPECT_EQ(t.pages[1].text_areas.size(), 1);
    EXPECT_TRUE(app.CanRedo());
    app.Redo();
    EXPECT_EQ(t.pages[1].text_areas.size(), 2);
    // After the redo two records are in effect and one is still undone. The new record replaces
    // the undone one, which gives 3 records and nothing left to redo.
    app.AddUndoRecord()->SavePageBefore(1, t.pages[1]);
    EXPECT_EQ(app.UndoList().size(), 3u);
    EXPECT_FALSE(app.CanRedo());

    CGleanerPage onlyRange;
    onlyRange.range_areas.append(CGleanerArea());
    // Range areas count only when the first argument is true, so a page with nothing else is empty
    // for one question and not for the other.
    EXPECT_FALSE(app.PageHasAreas(false, onlyRange));
    EXPECT_TRUE(app.PageHasAreas(true, onlyRange));
    app.ClearAllPageAreas(false);
    EXPECT_FALSE(app.AnyPageHasAreas(true));
    t.pages.clear();
    // A document without pages has no areas either; the search has to cope with an empty list.
    EXPECT_FALSE(app.AnyPageHasAreas(true));
}

TEST_F(AppStateTest, HelpersSplitPathsAndFindHelpPages) {
    CCorvaneApp app(console);
    EXPECT_TRUE(app.GetHelpPath(450).endsWith(QStringLiteral("/CorvaneManualJ/AnalyzePage.html")));
    EXPECT_TRUE(app.GetHelpPath(338).endsWith(QStringLiteral("/CorvaneManualJ/cover.html")));
    EXPECT_TRUE(app.GetHelpPath(0).endsWith(QStringLiteral("cover.html")));
    EXPECT_EQ(CCorvaneApp::LoadResString(4), QStringLiteral("PDF ファイルを開けませんでした。"));
    EXPECT_EQ(CCorvaneApp::LoadResString(99999), QStringLiteral("sample text"));

    // What SplitPath gives for one path. It takes the path by reference and tidies it in place, so
    // cleaned is the path after the call.
    struct Case {
        const char* path;
        const char* cleaned;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // A doubled slash inside a path shrinks to one, but a leading pair stays, as it marks a server
    // path. The folder keeps its last slash and the extension its dot and case. The last dot
    // splits the name, except when it is the first character: ".hidden" has no extension.
    const Case cases[] = {
        {"/home/u//docs/report.v2.PDF", "/home/u/docs/report.v2.PDF", "/home/u/docs/", "report.v2", ".PDF"},
        {"//server/share/a.ivor", "//server/share/a.ivor", "//server/share/", "a", ".ivor"},
        {"plain", "plain", "", "plain", ""},
        {"dir.d/.hidden", "dir.d/.hidden", "dir.d/", ".hidden", ""},
    };
    for (const Case& c : cases) {
        QString path = QString::fromUtf8(c.path), folder, name, extension;
        CCorvaneApp::SplitPath(path, folder, name, extension);
        EXPECT_EQ(path.toStdString(), c.cleaned);
        EXPECT_EQ(folder.toStdString(), c.folder);
        EXPECT_EQ(name.toStdString(), c.name);
        EXPECT_EQ(extension.toStdString(), c.extension);
    }
}

TEST_F(AppStateTest, OpeningTellsWhyADocumentIsRefused) {
    WindowedApp app(console);
    ASSERT_TRUE(app.InitInstance({}));

    // A signature field that has a value, which is what makes a PDF signed; an empty signature
    // field would have no /V.
    testsupport::PdfBuilder signedPdf;
    signedPdf.addPage({});
    signedPdf.catalog("AcroForm", "<< /Fields [<< /FT /Sig /T (s) /V << /Type /Sig /Contents <00> /ByteRange [0 1 2 3] >> >>] "
                                  "/SigFlags 3 >>");
    std::string old = apptest::textPdf(1);
    // Replaces the eight bytes of the header by eight others, so the byte offsets in the
    // cross-reference table stay right and the version is all that differs.
    old.replace(0, 8, "%PDF-1.2");
    struct Case {
        const char* name;
        QString path;
        std::string message;
    };
    const Case cases[] = {
        {"signed", sandbox.write(QStringLiteral("signed.pdf"), signedPdf.bytes()), "このPDFは電子署名されています。操作できません。\n"},
        {"PDF 1.2", sandbox.write(QStringLiteral("old.pdf"), old),
         "本製品で使用可能なPDFは、バージョン1.3～2.0形式のPDFファイルです。\nこのファイルは PDF 1.2 です。\n"},
        {"garbage", sandbox.write(QStringLiteral("junk.pdf"), "junk"), "PDF ファイルを開けませんでした。\nPDF ファイルではないか、壊れています。\n"},
        {"no pages", sandbox.write(QStringLiteral("empty.pdf"), testsupport::PdfBuilder().bytes()),
         "PDF ファイルを開けませんでした。\nページがないか、ページの一覧（ページツリー）が壊れています。\n"},
        {"not a package", sandbox.write(QStringLiteral("junk.ivor"), "junk"),
         "抽出情報ファイルの読み込みに失敗しました。\nZIP 形式のファイルではありません。\n"},
        {"other extension", sandbox.write(QStringLiteral("a.txt"), apptest::textPdf(1)),
         "PDF ファイルを開けませんでした。\nPDF (.pdf) または抽出情報 (.ivor) のファイルではありません。\n"},
        // Without windows no password can be asked for.
        {"locked", sandbox.write(QStringLiteral("locked.pdf"), apptest::encryptedPdf("u", "o")),
         "PDF ファイルを開けませんでした。\nパスワードが入力されませんでした。\n"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison covers the whole message of that one attempt.
        err.str("");
        EXPECT_FALSE(app.OpenDocument(c.path)) << c.name;
        EXPECT_EQ(err.str(), c.message) << c.name;
    }
    // The failed opens leave nothing behind once closed.
    EXPECT_TRUE(app.CloseDocument());
    // Only files directly in the work folder are looked for; the folder itself stays until the
    // application exits.
    EXPECT_TRUE(QDir(app.GetTempFolder()).entryList(QDir::Files).isEmpty());

    const QString good = sandbox.write(QStringLiteral("good.pdf"), apptest::textPdf(3));
    ASSERT_TRUE(app.OpenDocument(good));
    EXPECT_EQ(Tallowin::GetPageDataCount(), 3);
    // Opening sets the last page of the export range to the page count, so the whole document is
    // exported unless the user narrows it.
    EXPECT_EQ(Tallowin::GetGleanerOption().exp_pageno_end, 3);
    EXPECT_EQ(app.GetCurrentPage(), 0);
    EXPECT_EQ(app.GeneralSettings().recentFiles.value(0), good);
    // The application works on a copy in its work folder; closing the document must remove that
    // copy, which is checked below.
    const QString copy = Tallowin::GetGleanerAppData().work_pdf_path;
    EXPECT_TRUE(copy.startsWith(app.GetTempFolder()));
    EXPECT_TRUE(copy.endsWith(QStringLiteral("_copy")));
    // Returns 0 on success. The areas it finds are an edit of the page like any other, so there is
    // something to undo afterwards.
    EXPECT_EQ(app.RecognizePageByAnalysis(false), 0);
    EXPECT_GE(Tallowin::GetPageData(0).text_areas.size(), 1);
    EXPECT_TRUE(app.CanUndo());
    EXPECT_TRUE(app.CloseDocument()); // without windows the save question is not asked
    EXPECT_FALSE(QFile::exists(copy));
    // The undo records belong to the closed document and go with it.
    EXPECT_FALSE(app.CanUndo());
    app.ExitInstance();
}

TEST_F(AppStateTest, WhatKilledRunsLeftIsRemovedByTheNextRun) {
    // Work folders: an unlocked one of a killed run goes; one a run still holds, and folders
    // not named as work folders, stay.
    const QString tmp = sandbox.tmpDir();
    ASSERT_TRUE(QDir(tmp).mkpath(QStringLiteral("corvane-Ab12Cd/deep")));
    // write() puts files under files/, so the leading ../tmp leads to the sandbox's temporary
    // folder. The file two levels down makes the sweep remove a folder that is not empty.
    sandbox.write(QStringLiteral("../tmp/corvane-Ab12Cd/deep/main.pdf"), "left over");
    // A work folder's name is "corvane-" and six characters; this one has eight after the dash and
    // must survive the sweep.
    ASSERT_TRUE(QDir(tmp).mkpath(QStringLiteral("corvane-toolong7")));
    ASSERT_TRUE(QDir(tmp).mkpath(QStringLiteral("other-Ab12Cd")));
    {
        CTempWorkFolder live(tmp);
        ASSERT_TRUE(live.IsValid());
        // One of the four folders is removed: live has the right kind of name but is locked, and
        // the other two have the wrong names.
        EXPECT_EQ(CTempWorkFolder::RemoveStaleFolders(tmp), 1);
        EXPECT_TRUE(QFileInfo(live.GetPath()).isDir());
        EXPECT_FALSE(QFileInfo::exists(tmp + QStringLiteral("/corvane-Ab12Cd")));
        EXPECT_TRUE(QFileInfo::exists(tmp + QStringLiteral("/corvane-toolong7")));
        EXPECT_TRUE(QFileInfo::exists(tmp + QStringLiteral("/other-Ab12Cd")));
    }

    // A run starting while another sweeps never loses its new folder to the sweep.
    std::atomic<bool> done{false};
    // Sweeps without a pause while the main thread makes folders, so that the two meet at every
    // stage of a folder's making.
    std::thread sweeper([&] {
        while (!done) CTempWorkFolder::RemoveStaleFolders(tmp);
    });
    // Failures are counted and checked after the join. A fatal assertion inside the loop would
    // return while the thread is still running, and destroying a joinable std::thread ends the
    // process.
    int lost = 0;
    // Many rounds, because a collision depends on timing. Each folder goes out of scope at the end
    // of its round, so the next one starts anew.
    for (int i = 0; i < 3000; ++i) {
        CTempWorkFolder fresh(tmp);
        if (!fresh.IsValid() || !QFileInfo(fresh.GetPath()).isDir()) ++lost;
    }
    // Must come before join(), as the sweeper's loop ends only when it sees this flag.
    done = true;
    sweeper.join();
    EXPECT_EQ(lost, 0);
    // No folder with the .corvane-new- prefix may remain. The Hidden filter is needed because Qt
    // leaves names with a leading dot out of a listing by default.
    EXPECT_EQ(QDir(tmp).entryList({QStringLiteral(".corvane-new-*")}, QDir::Dirs | QDir::Hidden).size(), 0);

    // Beside an output: the temporary files of its writers, by their names.
    const QString folder = sandbox.path(QStringLiteral("out"));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("doc_image")));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("doc_csv")));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral(".doc.html.export-q1W2e3/doc_image")));
    // Each name with whether the sweep for its output removes it. The marks have a fixed length:
    // twelve lower-case characters after .tmp-, six after .part- with an optional dot and six
    // more. Near misses, one character short, one too many or in upper case, stay, as do finished
    // outputs and the files of other outputs.
    const std::pair<const char*, bool> names[] = {
        {".doc.html.tmp-0123456789ab", true},
        {"doc.html.part-AbC123", true},
        {"doc.html.part-AbC123.xYz789", true},
        {"doc_image/.img-001.png.tmp-0123456789ab", true},
        {"doc.html", false},
        {"doc_image/img-001.png", false},
        {".doc.html.tmp-short", false},
        {".other.html.tmp-0123456789ab", false},
        {"doc.html.part-AbC12", false},
        {"doc_image/img-001.png.tmp-0123456789ab", false},
        {".doc.html.tmp-0123456789AB", false},
        {".doc.html.tmp-0123456789abc", false},
        {"doc.html.part-AbC123.xYz78", false},
        {"doc.html.part-AbC123-xYz789", false},
        {".doc.html.export-q1W2e", false},
        {"doc_image/.tmp-0123456789ab", false},
        {"xdoc.html.part-AbC123", false},
        {"doc_csv/.t.csv.tmp-0123456789ab", true},
        {"a+b.html.part-AbC123", true},
        {"aab.html.part-AbC123", false},
    };
    for (const auto& [name, stale] : names) sandbox.write(QStringLiteral("out/") + QString::fromLatin1(name), "x");
    // Five of the names above belong to doc.html, and the export folder makes six; its content is
    // not counted separately. The leftover of a+b.html is not among them and waits for the next
    // call.
    EXPECT_EQ(CorvaneStale::RemoveStaleOutputFiles(folder + QStringLiteral("/doc.html")), 6);
    // A name that would be a pattern is taken as it is.
    EXPECT_EQ(CorvaneStale::RemoveStaleOutputFiles(folder + QStringLiteral("/a+b.html")), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.doc.html.export-q1W2e3")));
    for (const auto& [name, stale] : names)
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + QString::fromLatin1(name)), !stale) << name;
}

TEST_F(AppStateTest, TemplatePagesReplaceTheDocumentsPages) {
    // A page with one text area whose corner is the marker and which carries edited text. The page
    // size differs from the document's, so a merge that took over the template's size would show.
    auto pageWith = [](int marker, int width) {
        CGleanerPage p;
        p.page_width = width;
        p.page_height = width * 2;
        CGleanerArea a; // its place tells the template pages apart
        a.rect = Tallowin::GleanerRect(marker, marker, marker + 5, marker + 5);
        a.use_edited_text = 1;
        a.edited_text = QStringLiteral("edited");
        p.text_areas.append(a);
        return p;
    };
    QList<CGleanerPage> document, three, five;
    for (int i = 0; i < 5; ++i) {
        CGleanerPage d;
        d.page_width = 1000 + i;
        d.page_height = 2000 + i;
        // Gives the pages rotations 0, 1, 2, 3, 0, so that a merged page can be checked against
        // the very page it replaced.
        d.page_org_rotate = i % 4;
        document.append(d);
        five.append(pageWith(10 + i, 500));
    }
    for (int i = 0; i < 3; ++i) three.append(pageWith(10 + i, 500));

    // Reduces a list of pages to the marker of each page's first area, with -1 for a page without
    // text areas.
    auto markers = [](const QList<CGleanerPage>& pages) {
        std::vector<int> m;
        for (const CGleanerPage& p : pages) m.push_back(p.text_areas.isEmpty() ? -1 : p.text_areas[0].rect.left);
        return m;
    };
    // The third argument repeats a template that is shorter than the document. Off, pages 4 and 5
    // get no areas; on, page 4 takes the template's first page again and page 5 its second.
    EXPECT_EQ(markers(CTemplateApplier::MergePages(document, three, false, false)), std::vector<int>({10, 11, 12, -1, -1}));
    EXPECT_EQ(markers(CTemplateApplier::MergePages(document, three, true, false)), std::vector<int>({10, 11, 12, 10, 11}));
    // Template pages beyond the end of the document are dropped; the page count is always the
    // document's.
    EXPECT_EQ(markers(CTemplateApplier::MergePages(document.mid(0, 3), five, false, false)), std::vector<int>({10, 11, 12}));
    // With repetition on, an empty template must not lead to a remainder by zero; the pages just
    // stay without areas.
    EXPECT_EQ(markers(CTemplateApplier::MergePages(document, {}, true, false)), std::vector<int>({-1, -1, -1, -1, -1}));

    const QList<CGleanerPage> merged = CTemplateApplier::MergePages(document, three, true, false);
    for (int i = 0; i < 5; ++i) {
        // Size and rotation remain those of the document's page, while the area comes from
        // template page i % 3 with its edited text cleared.
        EXPECT_EQ(merged[i].page_width, 1000 + i);
        EXPECT_EQ(merged[i].page_height, 2000 + i);
        EXPECT_EQ(merged[i].page_org_rotate, i % 4);
        EXPECT_EQ(merged[i].text_areas[0].rect, Tallowin::GleanerRect(10 + i % 3, 10 + i % 3, 15 + i % 3, 15 + i % 3));
        EXPECT_EQ(merged[i].text_areas[0].use_edited_text, 0);
        EXPECT_TRUE(merged[i].text_areas[0].edited_text.isEmpty());
    }
    // The fourth argument keeps the edited text of the template.
    EXPECT_EQ(CTemplateApplier::MergePages(document, three, false, true)[0].text_areas[0].edited_text, QStringLiteral("edited"));

    // From a file, as the command line applies it.
    Tallowin::CGleanerBasicHost host(sandbox.path(QStringLiteral("s.ini")));
    Tallowin::SetGleanerHost(&host);
    Tallowin::CGleanerTemplate source;
    source.pages = three;
    // A value other than the default 0, so it shows whether the template's options were taken
    // over.
    source.option.flow = 5;
    const QString tvor = sandbox.path(QStringLiteral("t.tvor"));
    ASSERT_TRUE(source.WriteTemplateXml(tvor));
    Tallowin::CGleanerAppData& data = host.GetGleanerAppData();
    data.gleaner_template.pages = document;
    // Returns 1 when the template is applied and 0 when it cannot be opened. The fourth argument
    // takes over the options too: off, flow stays 0 and options_from_template is 0; on, they
    // become 5 and 1.
    EXPECT_EQ(CTemplateApplier::ApplyTemplateFile(data, tvor, false, false, false, console), 1);
    EXPECT_EQ(out.str(), "テンプレートファイル " + tvor.toStdString() + "\n");
    EXPECT_EQ(data.gleaner_template.option.flow, 0);
    EXPECT_EQ(data.options_from_template, 0);
    EXPECT_EQ(markers(data.gleaner_template.pages), std::vector<int>({10, 11, 12, -1, -1}));
    EXPECT_EQ(CTemplateApplier::ApplyTemplateFile(data, tvor, false, true, true, console), 1);
    EXPECT_EQ(data.gleaner_template.option.flow, 5);
    EXPECT_EQ(data.options_from_template, 1);

    // The calls above have already written to the stream, and the comparison below wants this
    // message alone.
    out.str("");
    data.gleaner_template.pages = document;
    EXPECT_EQ(CTemplateApplier::ApplyTemplateFile(data, sandbox.path(QStringLiteral("none.tvor")), true, true, true, console), 0);
    EXPECT_EQ(out.str(), "テンプレートファイルを開けませんでした。\n");
    // A template that cannot be opened leaves the document's pages as they were.
    EXPECT_EQ(markers(data.gleaner_template.pages), std::vector<int>({-1, -1, -1, -1, -1}));
    // The host is a local object, so the global pointer to it must be cleared before it is
    // destroyed.
    Tallowin::SetGleanerHost(nullptr);
}

// A template made at another resolution: its areas are brought to the display units in force,
// and with its options the document's pages come to the template's resolution.
TEST_F(AppStateTest, ATemplateOfAnotherResolutionIsReadInTheUnitsInForce) {
    Tallowin::CGleanerBasicHost host(sandbox.path(QStringLiteral("s.ini")));
    Tallowin::SetGleanerHost(&host);
    Tallowin::CGleanerTemplate source;
    source.option.text_dpi = 300;
    CGleanerPage made;
    made.page_width_mm = 210;
    made.page_height_mm = 297;
    made.SetDisplayDpi(300, false);
    CGleanerArea area;
    // Lengths in pixels at 300 dots per inch: 300 is one inch from the top, 2400 eight inches
    // across.
    area.rect = Tallowin::GleanerRect(0, 300, 2400, 3000);
    area.is_table = 1;
    area.table.x = {1200};
    made.text_areas.append(area);
    source.pages = {made};
    const QString tvor = sandbox.path(QStringLiteral("300.tvor"));
    ASSERT_TRUE(source.WriteTemplateXml(tvor));

    struct Case {
        bool applyOptions;
        int dpi;                    // in force after
        Tallowin::GleanerRect rect; // the area
        float divider;
    };
    // Without the options the units stay at 400, so lengths grow by 400/300: 300 becomes 400, 2400
    // becomes 3200, and the divider goes from 1200 to 1600. With them the document changes to 300
    // and the area keeps its numbers.
    const Case cases[] = {{false, 400, Tallowin::GleanerRect(0, 400, 3200, 4000), 1600.0f},
                          {true, 300, Tallowin::GleanerRect(0, 300, 2400, 3000), 1200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applyOptions ? "with /TO" : "without /TO");
        Tallowin::CGleanerAppData& data = host.GetGleanerAppData();
        // Set anew for each case, together with the pages, so that neither depends on what the
        // case before left.
        data.gleaner_template.option.text_dpi = 400;
        CGleanerPage page;
        page.page_width_mm = 210;
        page.page_height_mm = 297;
        page.SetDisplayDpi(400, true);
        // Two pages against a template of one and no repetition, so the second page gets no
        // template page and yet has to follow a change of resolution.
        data.gleaner_template.pages = {page, page};
        ASSERT_EQ(CTemplateApplier::ApplyTemplateFile(data, tvor, false, c.applyOptions, false, console), 1);
        EXPECT_EQ(data.gleaner_template.option.text_dpi, c.dpi);
        const CGleanerPage& applied = data.gleaner_template.pages[0];
        ASSERT_EQ(applied.text_areas.size(), 1);
        EXPECT_EQ(applied.text_areas[0].rect, c.rect);
        EXPECT_EQ(applied.text_areas[0].table.x, QList<float>{c.divider});
        // Both pages, the template's and the document's own, are measured at the resolution in force.
        for (const CGleanerPage& p : data.gleaner_template.pages) {
            // For 210 mm this is about 3307 pixels at 400 and 2480 at 300; the tolerance of 1
            // allows for rounding to whole pixels.
            EXPECT_NEAR(p.page_width, 210 / 25.4 * c.dpi, 1);
            EXPECT_NEAR(p.page_height, 297 / 25.4 * c.dpi, 1);
        }
    }
    Tallowin::SetGleanerHost(nullptr);
}

} // namespace

// The image analysis sees a ruled table as a drawing; the table is recognised once, as a table.
TEST_F(AppStateTest, ARuledTableIsNotAlsoAnImageArea) {
    WindowedApp app(console);
    ASSERT_TRUE(app.InitInstance({}));
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // Four horizontal and three vertical rules make a grid of three rows and two columns with a
    // word or number in each cell. The line of text above lies outside it.
    b.addPage({.contents = {"BT /F1 11 Tf 72 760 Td (A short line of text above the table.) Tj ET "
                            "0.5 w 72 700 m 372 700 l S 72 680 m 372 680 l S 72 660 m 372 660 l S 72 640 m 372 640 l S "
                            "72 700 m 72 640 l S 222 700 m 222 640 l S 372 700 m 372 640 l S "
                            "BT /F1 10 Tf 80 686 Td (Region) Tj 150 0 Td (Sales) Tj ET "
                            "BT /F1 10 Tf 80 666 Td (North) Tj 150 0 Td (1,200) Tj ET "
                            "BT /F1 10 Tf 80 646 Td (South) Tj 150 0 Td (950) Tj ET"}});
    ASSERT_TRUE(app.OpenDocument(sandbox.write(QStringLiteral("table.pdf"), b.bytes())));
    ASSERT_EQ(app.RecognizePageByAnalysis(false), 0);
    const CGleanerPage& page = Tallowin::GetPageData(0);
    const auto table = std::find_if(page.text_areas.begin(), page.text_areas.end(),
                                    [](const CGleanerArea& a) { return a.is_table == 1; });
    // Has to be fatal, since the loop below dereferences the iterator.
    ASSERT_NE(table, page.text_areas.end());
    // Fails for an image area that lies wholly within the table, give or take 10 units on each
    // side. Areas elsewhere on the page are allowed, and a page without image areas passes.
    for (const CGleanerArea& image : page.image_areas)
        EXPECT_FALSE(image.rect.left >= table->rect.left - 10 && image.rect.right <= table->rect.right + 10 &&
                     image.rect.top >= table->rect.top - 10 && image.rect.bottom <= table->rect.bottom + 10);
    EXPECT_TRUE(app.CloseDocument());
    app.ExitInstance();
}

// A batch export copies each page once (its two analyser runs and the export's text extraction
// share the copy), keeps no page behind it, and writes no settings: a fresh profile stays
// without a file, and a file the user has is left as it was.
TEST_F(AppStateTest, ABatchExportCopiesEachPageOnceAndWritesNoSettings) {
    const QString pdf = sandbox.write(QStringLiteral("three.pdf"), apptest::textPdf(3));
    const QString settings = CRVProfile::defaultFilePath();
    // The first run starts without a settings file; the second finds the one written at the end of
    // the first.
    for (int run = 0; run < 2; ++run) {
        const QString text = sandbox.path(QStringLiteral("three%1.txt").arg(run));
        CCorvaneApp app(console);
        // A batch does its work inside InitInstance and then returns false, as there is no window
        // to go on with. Whether it succeeded is told by ExitInstance, not by this result.
        EXPECT_FALSE(app.InitInstance({QStringLiteral("/D"), pdf, QStringLiteral("/O"), text, QStringLiteral("/P"),
                                       QStringLiteral("@TEXT")}));
        // Three copies for three pages: a second copy made for any of the steps would raise the
        // number. The count of 0 below shows that the cache has let go of them all.
        EXPECT_EQ(app.PageCache().CopiesWritten(), 3) << out.str() << err.str();
        EXPECT_EQ(app.PageCache().Count(), 0);
        EXPECT_EQ(app.ExitInstance(), CCorvaneApp::ExitOk) << out.str() << err.str();
        EXPECT_TRUE(apptest::readFile(text).contains(QStringLiteral("Page 3 begins")));
        if (run == 0) {
            EXPECT_FALSE(QFile::exists(settings));
            // The user's own file, marked: a rewrite would drop the line.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
            QFile ini(settings);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("; kept\n[General]\ntext_dpi=300\n");
        } else {
            // Compared as a whole, comment line included, so even a rewrite with the same values
            // would be noticed.
            EXPECT_EQ(apptest::readFile(settings), QStringLiteral("; kept\n[General]\ntext_dpi=300\n"));
        }
    }
}
