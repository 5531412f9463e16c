/*
 * Drives the frame's dialogs as a user would: a test builds a dialog, finds its controls by
 * number, sets or clicks them, closes it and compares the result, the stored options and the
 * messages. RecordingHost gives scripted answers to questions and records messages, their styles
 * and the help topics asked for. The tests of reading aloud mostly put FakeEngine in place of the
 * system's speech, so that a reading ends exactly when the test says so. Where files or settings
 * are needed, they live in a temporary folder.
 */
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "FrameTestSupport.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_frame/CAboutDlg.h"
#include "corvane_frame/CCheckOverlapTextAreaDlg.h"
#include "corvane_frame/CDialogFolders.h"
#include "corvane_frame/CDlgCheckArea.h"
#include "corvane_frame/CDlgIndexSelect.h"
#include "corvane_frame/CDlgInput.h"
#include "corvane_frame/CDlgOutputText.h"
#include "corvane_frame/CExpPagenoDlg.h"
#include "corvane_frame/CProgressDialog.h"
#include "corvane_frame/CSpeechVoice.h"
#include "corvane_frame/DialogControls.h"
#include "corvane_frame/QtTranslations.h"

using frame_test::RecordingHost;
using namespace Corvane;

TEST(ReadDecimalTest, ReadsLeadingDigitsLikeTheFields) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading skips leading blanks and tabs, takes a sign, and stops at the first character that
    // is no digit, so "1 2" gives 1 and "\t3x" gives 3. Text without a number gives 0, and a
    // number too large for int stops at INT_MAX or INT_MIN instead of wrapping round.
    const Case cases[] = {
        {"7", 7},
        {"  12", 12},
        {"\t3x", 3},
        {"abc", 0},
        {"", 0},
        {"+5", 5},
        {"-4", -4},
        {"1 2", 1},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"０", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
}

// --- Page range -------------------------------------------------------------------------

TEST(CExpPagenoDlgTest, StoresTheRangeTheRightWayRound) {
    struct Case {
        const char* name;
        int mode;
        const char* first;
        const char* last;
        int pages;
        bool accepted;
        // Compared for accepted rows only; for a refused row the whole option set is compared with
        // its copy from before.
        int storedTop;
        int storedEnd;
    };
    // The document has 10 pages. "7" to "3" is stored as 3 to 7, and "  5 頁" to "2" as 2 to 5.
    // Page 0, page 11 and a field without digits are refused.
    const Case cases[] = {
        {"range typed backwards", 2, "7", "3", 10, true, 3, 7},
        {"range in order", 2, "2", "9", 10, true, 2, 9},
        {"one page", 2, "4", "4", 10, true, 4, 4},
        {"first page 0", 2, "0", "3", 10, false, 0, 0},
        {"last page past the end", 2, "1", "11", 10, false, 0, 0},
        {"no digits", 2, "abc", "3", 10, false, 0, 0},
        {"no digits in the last field", 2, "2", "", 10, false, 0, 0},
        {"leading blanks and trailing text", 2, "  5 頁", "2", 10, true, 2, 5},
        // Modes 0 and 1 keep the spins' numbers too (backwards ones swapped).
        {"all pages", 0, "8", "2", 10, true, 2, 8},
        {"this page", 1, "3", "6", 10, true, 3, 6},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        Tallowin::CGleanerOption options;
        options.exp_pageno_mode = 1;
        // Both ends start at 0, a value no accepted row stores, so a range that was not written
        // would show.
        options.exp_pageno_top = 0;
        options.exp_pageno_end = 0;
        // The dialog works on the options handed to it, so a copy is needed to tell whether a
        // refusal left them alone.
        const Tallowin::CGleanerOption before = options;
        CExpPagenoDlg dlg(host, options, c.pages);
        // 1034 is all pages, 1036 the current page, 1038 a range. A click is used because it also
        // sends the signals a user's click would send.
        FindControl<QRadioButton>(&dlg, c.mode == 0 ? 1034 : c.mode == 1 ? 1036
                                                                         : 1038)
            ->click();
        EXPECT_EQ(dlg.GetMode(), c.mode) << c.name;
        // The page fields open for typing in mode 2 only. SetText below still fills them when they
        // are disabled, which is how the rows for modes 0 and 1 get their numbers in.
        EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1040)->isEnabled(), c.mode == 2) << c.name;
        FindControl<CEditSpin>(&dlg, 1040)->SetText(QString::fromUtf8(c.first));
        FindControl<CEditSpin>(&dlg, 1043)->SetText(QString::fromUtf8(c.last));
        dlg.accept();
        // A QDialog that was never closed has the result 0, the same as Rejected, so a refused
        // accept() reads as not accepted.
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(host.messages.isEmpty()) << c.name;
            EXPECT_EQ(options.exp_pageno_mode, c.mode) << c.name;
            EXPECT_EQ(options.exp_pageno_top, c.storedTop) << c.name;
            EXPECT_EQ(options.exp_pageno_end, c.storedEnd) << c.name;
        } else {
            // Why: the pages the document has.
            EXPECT_EQ(host.messages, QStringList({QStringLiteral(u"ページ範囲が正しくありません。\nこの文書のページは 1 から %1 までです。")
                                                      .arg(c.pages)}))
                << c.name;
            // The mode was already switched by the click above, so this also shows that the choice
            // reaches the options only with an accepted OK.
            EXPECT_TRUE(options == before) << c.name;
        }
    }
}

// Covers the way from the options into the controls, the reverse of the test above.
TEST(CExpPagenoDlgTest, OpensWithTheStoredChoice) {
    RecordingHost host;
    Tallowin::CGleanerOption options;
    options.exp_pageno_mode = 2;
    options.exp_pageno_top = 3;
    options.exp_pageno_end = 5;
    {
        CExpPagenoDlg dlg(host, options, 8);
        EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 1038)->isChecked());
        EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1040)->text(), QStringLiteral("3"));
        EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1043)->text(), QStringLiteral("5"));
        // The upper limit of the field is the document's page count, 8, not the stored last page,
        // 5.
        EXPECT_EQ(FindControl<CEditSpin>(&dlg, 1043)->Maximum(), 8);
        dlg.reject();
    }
    // A mode the dialog does not know opens as all pages; one page spins from 1 to 1.
    options.exp_pageno_mode = 7;
    // The stored first page was set to 3 above, but this document has a single page, so the field
    // must come up with 1.
    CExpPagenoDlg single(host, options, 1);
    EXPECT_TRUE(FindControl<QRadioButton>(&single, 1034)->isChecked());
    EXPECT_FALSE(FindControl<CEditSpin>(&single, 1040)->isEnabled());
    EXPECT_EQ(FindControl<CEditSpin>(&single, 1040)->Minimum(), 1);
    EXPECT_EQ(FindControl<CEditSpin>(&single, 1040)->Maximum(), 1);
    EXPECT_EQ(FindControl<CEditSpin>(&single, 1040)->text(), QStringLiteral("1"));
}

// --- Overlap warning --------------------------------------------------------------------

TEST(CCheckOverlapTextAreaDlgTest, EitherAnswerSetsTheQuestionFromTheBox) {
    struct Case {
        int overlapBefore;
        bool tick;
        bool yes;
        int overlapAfter;
    };
    // The option is 1 while the question is to be asked, and the box is its opposite. Both answers
    // store the box: ticked gives 0, clear gives 1, and only the dialog's result tells whether the
    // export goes on.
    const Case cases[] = {
        {1, true, false, 0}, // stops this export and switches the question off
        {1, true, true, 0},  // goes on, question off
        {1, false, true, 1},
        {1, false, false, 1},
        {0, false, true, 1}, // opened with the box set (question was off); clearing it turns it on
    };
    for (const Case& c : cases) {
        RecordingHost host;
        Tallowin::CGleanerOption options;
        options.overlap_textarea = c.overlapBefore;
        CCheckOverlapTextAreaDlg dlg(options, OverlapDetailText(2, 5, 7));
        auto* box = FindControl<QCheckBox>(&dlg, 1018);
        EXPECT_EQ(box->isChecked(), c.overlapBefore == 0);
        box->setChecked(c.tick);
        // Button 1 is yes and button 2 is no; they end the dialog as Accepted and Rejected.
        FindControl<QPushButton>(&dlg, c.yes ? 1 : 2)->click();
        EXPECT_EQ(dlg.result(), c.yes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(options.overlap_textarea, c.overlapAfter);
    }
    RecordingHost host;
    Tallowin::CGleanerOption options;
    // The numbers are the page, then the two overlapping areas: 2, 5 and 7 must appear in that
    // order in the label's closing parenthesis.
    CCheckOverlapTextAreaDlg dlg(options, OverlapDetailText(2, 5, 7));
    EXPECT_EQ(FindControl<QLabel>(&dlg, 1033)->text(),
              QStringLiteral("本文または見出しで重なる枠があります。枠を重ねて指定すると文字が重複して出力されます。"
                             "(ページ 2 の枠 5 と 7 に重なりがあります。)"));
}

// --- Area number ------------------------------------------------------------------------

TEST(CDlgIndexSelectTest, NewNumberBetweenOneAndTheLast) {
    struct Case {
        const char* text;
        bool accepted;
        const char* message;
    };
    // There are two kinds of refusal. A number outside 1 to 9 gets the range message, while an
    // empty field, or a number that does not fit an int such as 99999999999, gets the one asking
    // for an integer.
    const Case cases[] = {
        {"1", true, ""},
        {"9", true, ""},
        {"4", true, ""},
        {"0", false, "範囲が正しくありません"},
        {"10", false, "範囲が正しくありません"},
        {"", false, "整数を入力してください。"},
        {"99999999999", false, "整数を入力してください。"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        // Nine is the highest number allowed, and 4 is the number GetIndex() starts from.
        CDlgIndexSelect dlg(host, nullptr, 9, 4, 4);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("枠の番号の変更"));
        EXPECT_FALSE(FindControl<QLineEdit>(&dlg, 1051)->isEnabled());
        EXPECT_FALSE(FindControl<QLineEdit>(&dlg, 1052)->isEnabled());
        auto* edit = FindControl<QLineEdit>(&dlg, 1042);
        edit->setText(QString::fromUtf8(c.text));
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(dlg.GetIndex(), QString::fromUtf8(c.text).toInt());
            EXPECT_TRUE(host.messages.isEmpty());
        } else {
            // Stops here when nothing was recorded, since first() must not be called on an empty
            // list.
            ASSERT_EQ(host.messages.size(), 1) << c.text;
            EXPECT_EQ(host.messages.first(), QString::fromUtf8(c.message));
            EXPECT_EQ(host.styles.first(), MB_OK | MB_ICONWARNING);
            // After a refusal the whole entry is selected, so the next key typed replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text());
            // A refused entry must not leak out: the index is still the 4 the dialog was opened
            // with.
            EXPECT_EQ(dlg.GetIndex(), 4);
        }
    }
    RecordingHost host;
    CDlgIndexSelect dlg(host, nullptr, 9, 4, 4);
    // The field takes digits only.
    auto* edit = FindControl<QLineEdit>(&dlg, 1042);
    edit->clear();
    // Typed keys go through the field's input check, which setText() would bypass. The letters and
    // the minus sign are dropped, leaving "35".
    QTest::keyClicks(edit, QStringLiteral("3a-b5"));
    EXPECT_EQ(edit->text(), QStringLiteral("35"));
    // Button 9 is the help button; it passes topic 1045 to the host and shows nothing itself.
    FindControl<QPushButton>(&dlg, 9)->click();
    EXPECT_EQ(host.helpTopics, QList<int>({1045}));
}

// --- Password ---------------------------------------------------------------------------

TEST(CDlgInputTest, TypedCharactersStayHiddenAndOkHandsThemOver) {
    RecordingHost host;
    CDlgInput dlg(nullptr, QStringLiteral("Corvane"), QStringLiteral("「a.pdf」は保護されています。パスワードを入力してください。"),
                  QStringLiteral("パスワード："));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Corvane"));
    auto* edit = FindControl<QLineEdit>(&dlg, 44);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(edit, QStringLiteral("s3cret"));
    // displayText() is what the screen shows, one mask character for each of the six typed, while
    // the real text goes out through GetInputText() after OK.
    EXPECT_EQ(edit->displayText(), QStringLiteral("******"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetInputText(), QStringLiteral("s3cret"));

    CDlgInput cancelled(nullptr, QString(), QString(), QString());
    QTest::keyClicks(FindControl<QLineEdit>(&cancelled, 44), QStringLiteral("x"));
    cancelled.reject();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // A character was typed before the cancel, so the empty result shows that the text is handed
    // over only when the dialog is accepted.
    EXPECT_TRUE(cancelled.GetInputText().isEmpty());
}

// --- Area text --------------------------------------------------------------------------

namespace {

// A voice that speaks until told it has finished.
class FakeVoice : public CSpeechVoice {
public:
    // The list belongs to the engine, which must outlive the voice; what was spoken can thus still
    // be read after the dialog has dropped a voice.
    explicit FakeVoice(QStringList* spoken) : m_spoken(spoken) {}
    // Returns at once and stays in the speaking state until Stop() or end(), so a test can look at
    // the buttons in the middle of a reading.
    bool Speak(const QString& text) override {
        m_spoken->append(text);
        m_speaking = true;
        return true;
    }
    // Stopping sends finished() too, which lets a test check that the signal of a stopped reading
    // does not disturb the next one.
    void Stop() override { end(); }
    bool IsSpeaking() const override { return m_speaking; }
    // Sends finished() at most once for a reading. The flag is cleared before the signal, so a
    // slot that asks IsSpeaking() already gets false.
    void end() {
        if (!m_speaking) return;
        m_speaking = false;
        emit finished();
    }

private:
    QStringList* m_spoken;
    bool m_speaking = false;
};

// Hands out FakeVoice objects and collects the texts of all of them in one list, in the order they
// were spoken. With available set to false it behaves like a system without a voice and returns
// null.
class FakeEngine : public CSpeechEngine {
public:
    bool available = true;
    QStringList spoken;
    // The newest voice, for ending its reading from the test. The caller of CreateVoice() owns it,
    // so the pointer is good only as long as the dialog keeps that voice.
    FakeVoice* last = nullptr;
    bool IsAvailable() const override { return available; }
    std::unique_ptr<CSpeechVoice> CreateVoice() override {
        if (!available) return nullptr;
        auto voice = std::make_unique<FakeVoice>(&spoken);
        last = voice.get();
        return voice;
    }
};

bool enabled(QWidget* dlg, int id) { return FindControl<QPushButton>(dlg, id)->isEnabled(); }

} // namespace

TEST(CDlgCheckAreaTest, ModeAndTextAfterClosing) {
    struct Case {
        const char* name;
        int mode;
        const char* typed; // null: leave the text
        bool reset;
        int answer; // to the reset question
        int modeAfter;
        const char* textAfter;
    };
    // Mode 0 stands for the extracted text, mode 1 for the edited one. Changing the text in mode 0
    // leads to mode 1, but typing the extracted text back in mode 1 does not lead to mode 0; only
    // a reset answered yes does. After that reset the same typing stays in mode 0, because the
    // text no longer differs from the extracted one.
    const Case cases[] = {
        {"unchanged in mode 0", 0, nullptr, false, IDYES, 0, "抽出"},
        {"changed in mode 0", 0, "直した", false, IDYES, 1, "直した"},
        {"mode 1 shows and keeps the edited text", 1, nullptr, false, IDYES, 1, "編集"},
        {"mode 1 retyped as extracted stays 1", 1, "抽出", false, IDYES, 1, "抽出"},
        {"reset answered yes", 1, nullptr, true, IDYES, 0, "抽出"},
        {"reset answered no", 1, nullptr, true, IDNO, 1, "編集"},
        {"reset then retyped identically", 1, "抽出", true, IDYES, 0, "抽出"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        // The answer is set up for every row but used only where the reset button asks its
        // question.
        host.answers = {c.answer};
        FakeEngine engine;
        CDlgCheckArea dlg(host, QStringLiteral("抽出"), QStringLiteral("編集"), c.mode, nullptr, &engine);
        auto* edit = FindControl<QPlainTextEdit>(&dlg, 1079);
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->toPlainText(), QString::fromUtf8(c.mode == 1 ? "編集" : "抽出")) << c.name;
        // The reset has to come before the typing: the last row checks what typing does after a
        // reset.
        if (c.reset) {
            FindControl<QPushButton>(&dlg, 1126)->click();
            ASSERT_EQ(host.messages.size(), 1);
            EXPECT_EQ(host.messages.first(), QStringLiteral("編集内容をリセットします。よろしいですか？"));
            // The second button is the default, so pressing Enter by accident answers no and keeps
            // the edits.
            EXPECT_EQ(host.styles.first(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
        if (c.typed) edit->setPlainText(QString::fromUtf8(c.typed));
        FindControl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dlg.GetMode(), c.modeAfter) << c.name;
        EXPECT_EQ(dlg.GetEditedText(), QString::fromUtf8(c.textAfter)) << c.name;
    }
}

TEST(CDlgCheckAreaTest, CtrlASelectsTheWholeTextOfTheBoxOnly) {
    RecordingHost host;
    FakeEngine engine;
    CDlgCheckArea dlg(host, QStringLiteral("一行目\n二行目"), QString(), 0, nullptr, &engine);
    auto* edit = FindControl<QPlainTextEdit>(&dlg, 1079);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // QTextCursor gives a line break in a selection as U+2029, not as "\n", so the expected text
    // has to be written that way.
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("一行目\u2029二行目"));
    // Elsewhere the key is not taken: the box keeps its text unselected.
    edit->moveCursor(QTextCursor::Start);
    // The key goes straight to the button for reading aloud, so the text box does not get it
    // first.
    QTest::keyClick(FindControl<QPushButton>(&dlg, 1102), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(edit->textCursor().hasSelection());
}

TEST(CDlgCheckAreaTest, ReadingAloudLeavesOnlyStopEnabled) {
    RecordingHost host;
    FakeEngine engine;
    CDlgCheckArea dlg(host, QStringLiteral("抽出"), QString(), 0, nullptr, &engine);
    // The box now differs from the extracted text the dialog was given, so the spoken list tells
    // which of the two was read.
    FindControl<QPlainTextEdit>(&dlg, 1079)->setPlainText(QStringLiteral("読む文"));
    EXPECT_TRUE(enabled(&dlg, 1102));
    EXPECT_FALSE(enabled(&dlg, 1103));
    FindControl<QPushButton>(&dlg, 1102)->click();
    // The text as edited is read.
    EXPECT_EQ(engine.spoken, QStringList({QStringLiteral("読む文")}));
    EXPECT_TRUE(dlg.IsSpeaking());
    // While a voice speaks, reading again, the reset and OK are all locked, so the text cannot be
    // reset or the dialog confirmed in the middle of a reading.
    EXPECT_FALSE(enabled(&dlg, 1102));
    EXPECT_FALSE(enabled(&dlg, 1126));
    EXPECT_FALSE(enabled(&dlg, 1));
    EXPECT_TRUE(enabled(&dlg, 1103));
    // The end of the reading brings the idle state back.
    engine.last->end();
    // Runs whatever the end of the reading has put in the event queue, so the checks below hold
    // whether the dialog reacts at once or later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.IsSpeaking());
    EXPECT_TRUE(enabled(&dlg, 1102));
    EXPECT_TRUE(enabled(&dlg, 1));
    EXPECT_FALSE(enabled(&dlg, 1103));
    // Stop ends a reading at once; its late end signal changes nothing of the next one.
    FindControl<QPushButton>(&dlg, 1102)->click();
    FindControl<QPushButton>(&dlg, 1103)->click();
    // No events are run between the click and this check: stopping must take effect without
    // waiting for the queue.
    EXPECT_FALSE(dlg.IsSpeaking());
    FindControl<QPushButton>(&dlg, 1102)->click();
    // A leftover end signal of the stopped reading would arrive here, while the new reading is
    // already running, and must not end it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.IsSpeaking());
    // The three texts are the reading that ended by itself, the one that was stopped and the one
    // still running.
    EXPECT_EQ(engine.spoken.size(), 3);
}

TEST(CDlgCheckAreaTest, TheSystemEngineDisablesReadingAloudWhenItHasNoVoice) {
    RecordingHost host;
    // No engine is passed, so the dialog falls back on the system's. Whether that one has a voice
    // depends on the machine, so the test asks it and accepts both outcomes.
    CDlgCheckArea dlg(host, QStringLiteral("抽出"), QString(), 0);
    const bool available = SystemSpeechEngine().IsAvailable();
    EXPECT_EQ(enabled(&dlg, 1102), available);
    if (!available) {
        // A click on the disabled button changes nothing.
        FindControl<QPushButton>(&dlg, 1102)->click();
        EXPECT_FALSE(dlg.IsSpeaking());
        EXPECT_TRUE(enabled(&dlg, 1));
        EXPECT_FALSE(enabled(&dlg, 1103));
    }
}

TEST(CDlgCheckAreaTest, WithoutASpeechEngineReadingAloudIsDisabled) {
    RecordingHost host;
    FakeEngine engine;
    // Must be set before the dialog is built, as the buttons are checked right after construction.
    engine.available = false;
    CDlgCheckArea dlg(host, QStringLiteral("抽出"), QString(), 0, nullptr, &engine);
    EXPECT_FALSE(enabled(&dlg, 1102));
    EXPECT_FALSE(enabled(&dlg, 1103));
    // Only the speech buttons depend on the engine; the reset and OK stay usable without one.
    EXPECT_TRUE(enabled(&dlg, 1126));
    EXPECT_TRUE(enabled(&dlg, 1));
    // The two buttons say why they cannot be used; with an engine they say nothing.
    for (int id : {1102, 1103})
        EXPECT_TRUE(FindControl<QPushButton>(&dlg, id)->toolTip().contains(QStringLiteral("音声合成エンジン"))) << id;
    FakeEngine present;
    CDlgCheckArea withVoice(host, QStringLiteral("抽出"), QString(), 0, nullptr, &present);
    EXPECT_TRUE(FindControl<QPushButton>(&withVoice, 1102)->toolTip().isEmpty());
}

// --- Folders of the file dialogs --------------------------------------------------------

TEST(CDialogFoldersTest, EachKindStartsWhereItLastChoseAFileAlsoInTheNextRun) {
    RecordingHost host;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdfs = dir.filePath(QStringLiteral("pdfs"));
    const QString exports = dir.filePath(QStringLiteral("out"));
    // The folders have to exist, because a remembered folder that is missing is not offered, as
    // the end of this test shows. The files named below are never created; only their folders
    // count.
    QDir().mkpath(pdfs);
    QDir().mkpath(exports);
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        CRVProfile profile(settings);
        CDialogFolders folders(&profile);
        // Nothing chosen yet: a bare name stays bare, or goes beside the fallback.
        EXPECT_EQ(folders.StartPath(CDialogFolders::Export, QStringLiteral("a.html")), QStringLiteral("a.html"));
        // The third argument is a file, not a folder: the suggested name is put into the folder of
        // a.pdf.
        EXPECT_EQ(folders.StartPath(CDialogFolders::Package, QStringLiteral("a.ivor"), pdfs + QStringLiteral("/a.pdf")),
                  pdfs + QStringLiteral("/a.ivor"));
        folders.Remember(CDialogFolders::Pdf, pdfs + QStringLiteral("/book.pdf"));
        folders.Remember(CDialogFolders::Export, exports + QStringLiteral("/book.html"));
        // Only the folder of the last choice is kept. The name comes from the new suggestion, so
        // book.html remembered and book.txt suggested give out/book.txt.
        EXPECT_EQ(folders.StartPath(CDialogFolders::Export, QStringLiteral("book.txt")), exports + QStringLiteral("/book.txt"));
        // Without a suggested name the path is the folder with a slash at its end.
        EXPECT_EQ(folders.StartPath(CDialogFolders::Pdf, QString()), pdfs + u'/');
        // A suggestion with its own folder is kept; a kind never used has no folder.
        EXPECT_EQ(folders.StartPath(CDialogFolders::Export, QStringLiteral("/x/y.txt")), QStringLiteral("/x/y.txt"));
        EXPECT_TRUE(folders.Folder(CDialogFolders::Template).isEmpty());
        // Writes the settings out before the second profile below reads the same file, which plays
        // the part of the next run.
        profile.Flush();
    }
    CRVProfile profile(settings);
    CDialogFolders next(&profile);
    EXPECT_EQ(next.Folder(CDialogFolders::Pdf), pdfs);
    EXPECT_EQ(next.Folder(CDialogFolders::Export), exports);
    // A folder that has gone is not offered.
    QDir(exports).removeRecursively();
    // The folder is checked when it is asked for: the same object returned it just before it was
    // deleted.
    EXPECT_TRUE(next.Folder(CDialogFolders::Export).isEmpty());
}

// --- Text export file dialog ------------------------------------------------------------

TEST(CDlgOutputTextTest, EncodingAndCsvBoxRoundTrip) {
    RecordingHost host;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int encoding;
        int applyCsv;
        int choose; // −1: leave the list
        bool tick;
        int encodingAfter;
        int csvAfter;
    };
    // The first row passes both values through untouched. The second changes the encoding from 0
    // to 4 and keeps the box as it was opened, and the third also ticks a box that was clear.
    const Case cases[] = {
        {2, 0, -1, false, 2, 0},
        {0, 1, 4, false, 4, 1},
        {3, 0, 1, true, 1, 1},
    };
    for (const Case& c : cases) {
        CDlgOutputText dlg(false, QStringLiteral("*.txt"), dir.filePath(QStringLiteral("doc.txt")),
                           QStringLiteral("プレーンテキスト(*.txt)|*.txt||"));
        // These two members carry the values both ways: set before exec() they fill the controls,
        // and after an accepted dialog they hold the user's choice.
        dlg.m_nEncoding = c.encoding;
        dlg.m_nApplyCsv = c.applyCsv;
        // exec() blocks until the dialog closes, so the script is queued first and runs inside the
        // dialog's own event loop.
        QTimer::singleShot(0, &dlg, [&] {
            auto* combo = FindControl<QComboBox>(&dlg, 1050);
            EXPECT_EQ(combo->currentText(), TextEncodingNames().at(c.encoding));
            if (c.choose >= 0) combo->setCurrentIndex(c.choose);
            if (c.tick) FindControl<QCheckBox>(&dlg, 34107)->setChecked(true);
            // QFileDialog makes accept() protected. Called through the base class it is
            // accessible, and being virtual it still runs the dialog's own version.
            static_cast<QDialog&>(dlg).accept();
        });
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nEncoding, c.encodingAfter);
        EXPECT_EQ(dlg.m_nApplyCsv, c.csvAfter);
        EXPECT_EQ(QFileInfo(dlg.GetPathName()).fileName(), QStringLiteral("doc.txt"));
    }
    EXPECT_EQ(TextEncodingNames().at(2), QStringLiteral("Shift_JIS"));
    // The list holds pairs of caption and pattern split by "|" and closed by "||". A caption that
    // already shows its pattern is kept as it is; otherwise the pattern is added in parentheses,
    // with spaces in place of the semicolons.
    EXPECT_EQ(NameFiltersFromList(QStringLiteral("プレーンテキスト(*.txt)|*.txt||")),
              QStringList({QStringLiteral("プレーンテキスト(*.txt)")}));
    EXPECT_EQ(NameFiltersFromList(QStringLiteral("Text|*.txt;*.text|All|*.*||")),
              QStringList({QStringLiteral("Text (*.txt *.text)"), QStringLiteral("All (*.*)")}));
}

TEST(QtTranslationsTest, QtsOwnTextsInJapanese) {
    RecordingHost host;
    QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance());
    // The result is null when the translation files are missing; that depends on the installation,
    // so the test is skipped, not failed.
    if (!translator) GTEST_SKIP() << "Qt's Japanese translations are not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    // The translator acts on the whole application, so it is taken out again before the tests that
    // follow; the source text then comes back, which the last check confirms.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// --- Progress ---------------------------------------------------------------------------

TEST(CProgressDialogTest, CancelRaisesTheFlagAndHides) {
    RecordingHost host;
    QWidget main;
    main.resize(800, 600);
    main.show();
    // Declared after its parent, so it is destroyed first. The other way round the parent would
    // try to delete a child that lives on the stack.
    CProgressDialog dlg(&main);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("進捗状況"));
    dlg.Create();
    EXPECT_TRUE(dlg.isVisible());
    // The dialog is not modal: Create() returns with it on screen, and the work goes on in the
    // caller.
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(FindControl<QProgressBar>(&dlg, 1000)->maximum(), 100);
    dlg.SetMessage(QStringLiteral("3 ページ保存中"));
    dlg.SetProgress(40);
    EXPECT_EQ(dlg.GetMessage(), QStringLiteral("3 ページ保存中"));
    EXPECT_EQ(dlg.GetProgress(), 40);
    // The click waits in the queue until the work lets events through.
    QTimer::singleShot(0, FindControl<QPushButton>(&dlg, 2), &QPushButton::click);
    // The click is only queued so far; without a pump the working code would not notice a cancel.
    EXPECT_FALSE(dlg.m_bCancel);
    // Delivers the waiting click, which sets m_bCancel and hides the window. The work has to look
    // at the flag itself after each pump.
    PumpDialogMessages(&main);
    EXPECT_TRUE(dlg.m_bCancel);
    EXPECT_FALSE(dlg.isVisible());
    // An empty queue: the pump returns at once, the flag stays.
    PumpDialogMessages(&main);
    EXPECT_TRUE(dlg.m_bCancel);
}

// --- About box --------------------------------------------------------------------------

TEST(CAboutDlgTest, NoticesEndWithTheBrandsAndCannotBeTyped) {
    RecordingHost host;
    CAboutDlg dlg(host);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(FindControl<QLabel>(&dlg, 340)->text(), host.GetVersionText());
    auto* box = FindControl<QPlainTextEdit>(&dlg, 344);
    EXPECT_TRUE(box->isReadOnly());
    const QString text = dlg.m_strNotices;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Stops here when the text is too short, so that the access from the end of the list below
    // stays in range.
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines.first(), QString(39, u'-'));
    // Looks at the last line but one, because split() returns an empty piece after a closing line
    // break.
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("その他記載されている会社名")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n■　")));
    EXPECT_LT(text.indexOf(QStringLiteral("●ICU")), text.indexOf(QStringLiteral("●FreeType")));
    EXPECT_TRUE(text.contains(QStringLiteral("Permission is hereby granted")));
    // Keys sent to the box must have no effect, although it can still be focused and scrolled like
    // any text box.
    QTest::keyClicks(box, QStringLiteral("typed"));
    EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("typed")));
    // The background is white in spite of the box being read-only, so the notices don't look
    // disabled.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    // The notices don't depend on the dialog: the static function builds the same text again.
    EXPECT_EQ(CAboutDlg::BuildNotices(), text);
}
