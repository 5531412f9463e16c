// The colour galleries, the quick-access toolbar's settings file and the options sheet.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "FrameTestSupport.h"
#include "brasken/CRVRibbonBar.h"
#include "corvane_frame/CBorderProperty.h"
#include "corvane_frame/CColorGallery.h"
#include "corvane_frame/CGeneralPPage.h"
#include "corvane_frame/CPropertySheet.h"
#include "corvane_frame/CQuickAccessPage.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/DialogControls.h"
#include "corvane_frame/MainRibbon.h"
#include "corvane_frame/OptionsSheet.h"
#include "corvane_frame/QuickAccessSettings.h"
#include "gleaner/CGleanerHost.h"
#include "testsupport/FileBytes.h"

using frame_test::RecordingHost;
using frame_test::withModal;
using namespace Corvane;
using Tallowin::COLORREF;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Walks the tool buttons that carry this command id and returns the widget inside the first
// QWidgetAction of a button's menu. The search ends at that action even if its widget is no
// CColorGallery, in which case the cast gives null. Null also comes back when no button has such a
// menu, so callers check before they dereference. The caller does not own the result.
CColorGallery* galleryOf(CRVRibbonBar& ribbon, int popupId) {
    for (QWidget* w : ribbon.FindControls(popupId))
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->menu())
            for (QAction* a : button->menu()->actions())
                if (auto* wa = qobject_cast<QWidgetAction*>(a)) return qobject_cast<CColorGallery*>(wa->defaultWidget());
    return nullptr;
}

// The galleries set the colours they are given (no model host is registered).
class ColorModelTest : public ::testing::Test {
protected:
    RecordingHost host;
    // The object the galleries write into. GoogleTest builds a new fixture for each test, so
    // colours chosen in one test do not reach another.
    Tallowin::CGleanerColor colors;
};

// --- Colour galleries -------------------------------------------------------------------

TEST(ColorGalleryTest, ThemeAndStandardColoursInTheirRows) {
    // Qt needs the application object before the first QWidget is constructed, so this call comes
    // ahead of the gallery.
    frame_test::ensureApp();
    CColorGallery gallery(ID_COLOR_BODY);
    const QList<CGalleryEntry>& e = gallery.GetEntries();
    // Nine entries: a label, six rows of theme colours, a second label and one row of standard
    // colours. This is an ASSERT because the lines below index up to e[8].
    ASSERT_EQ(e.size(), 9);
    EXPECT_EQ(e[0].label, QStringLiteral("テーマ色"));
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(e[r].row.size(), 10) << r;
    EXPECT_EQ(e[7].label, QStringLiteral("標準色"));
    ASSERT_EQ(e[8].row.size(), 10);

    // One swatch to look up by entry and column. A color of 0 means that only the caption and the
    // size are compared.
    struct Case {
        int entry, column;
        const char* caption;
        COLORREF color;
        int height;
    };
    // Colours hold red in the lowest byte, so 0xBD814F is red 4F, green 81, blue BD. White
    // darkened by 5% is 255 * 0.95 = 242.25, which gives F2 in each channel. The heights differ by
    // row: 17 for rows 1 and 8, 15 for rows 2 and 6, 13 for row 3.
    const Case cases[] = {
        {1, 4, "Blue, Accent 1", 0xBD814F, 17},
        {2, 0, "White, Background 1, Darker 5%", 0xF2F2F2, 15},
        {2, 1, "Black, Text 1, Lighter 50%", 0x7F7F7F, 15},
        {3, 2, "Tan, Background 2, Darker 25%", 0, 13},
        {6, 9, "Orange, Accent 6, Darker 50%", 0, 15},
        {8, 0, "Dark Red", 0x0000C0, 17},
        {8, 9, "Purple", 0xA03070, 17},
    };
    for (const Case& c : cases) {
        const CGalleryItemFontColor& item = e[c.entry].row[c.column];
        EXPECT_EQ(item.GetCaption(), QString::fromUtf8(c.caption));
        // Luminance rounding may differ by one step.
        if (c.color) {
            // Each channel is cut out and compared by itself. On the whole number, a single step
            // in blue would already be a difference of 0x10000 and the tolerance of 1 would mean
            // nothing.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((item.GetColor() >> shift) & 0xFF), int((c.color >> shift) & 0xFF), 1) << c.caption;
        }
        EXPECT_EQ(item.GetSize(), QSize(17, c.height)) << c.caption;
    }
    // Darker keeps the hue: a darker red stays red.
    const COLORREF darkRed = e[6].row[5].GetColor();
    // Red is the low byte and green the one above it. Column 5 follows Accent 1 in column 4, so
    // this is the second accent at its darkest.
    EXPECT_GT(int(darkRed & 0xFF), int((darkRed >> 8) & 0xFF));
    // A luminance change of 0 has to return the colour bit for bit, without a rounding step.
    EXPECT_EQ(AdjustColorLuminance(0x123456, 0), COLORREF(0x123456));
    // Everything fits the gallery's 187 x 153.
    EXPECT_EQ(gallery.size(), QSize(187, 153));
    // QRect::bottom() and right() name the last pixel inside the rectangle, so in a gallery of 187
    // x 153 the limits are 152 and 186.
    EXPECT_LE(gallery.ItemRect(8, 9).bottom(), 152);
    EXPECT_LE(gallery.ItemRect(8, 9).right(), 186);
    // Since bottom() is inclusive, a difference of 1 means that the first two theme rows touch
    // with no gap between them.
    EXPECT_EQ(gallery.ItemRect(2, 0).top(), gallery.ItemRect(1, 0).bottom() + 1);
}

TEST_F(ColorModelTest, ChoosingASwatchSetsOnlyItsAreaTypesColour) {
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    QList<int> told;
    // The callback gets the id of the popup whose colour was chosen. The list keeps these in
    // order, so its last item belongs to the latest click.
    AddColorGalleries(ribbon, colors, [&](int id) { told.append(id); });
    // Every popup has a gallery, and no popup sets the colour of paragraph breaks (type 12).
    for (int id : ColorPopupIds()) {
        EXPECT_NE(galleryOf(ribbon, id), nullptr) << id;
        EXPECT_NE(AreaTypeOfColorPopup(id), 12) << id;
    }
    EXPECT_EQ(ColorPopupIds().size(), 14);
    const Tallowin::CGleanerColor untouched = colors;
    // A command that is no colour popup is reported as not handled and must leave the colours
    // alone.
    EXPECT_FALSE(OnColorGalleryNotify(colors, ID_TOOL_SELECT, 0x123456));
    EXPECT_EQ(colors, untouched);

    // The member pointer lets a table row name the field its popup should change, so one loop body
    // can check different fields.
    struct Case {
        int popup;
        COLORREF Tallowin::CGleanerColor::*field;
    };
    const Case cases[] = {
        {ID_COLOR_EXCLUDE_RANGE, &Tallowin::CGleanerColor::color_exclude},
        {ID_COLOR_EXTRACT_RANGE, &Tallowin::CGleanerColor::color_border},
        {ID_COLOR_HEADING3, &Tallowin::CGleanerColor::color_header3},
    };
    for (const Case& c : cases) {
        // Taken anew in each pass, because the colours set by earlier passes stay in the object.
        // Comparing the whole object afterwards shows that just one field moved.
        const Tallowin::CGleanerColor before = colors;
        CColorGallery* gallery = galleryOf(ribbon, c.popup);
        ASSERT_NE(gallery, nullptr);
        // The gallery sits directly in the popup menu, which is how the test gets hold of the menu
        // to open it and to see it close.
        QMenu* menu = qobject_cast<QMenu*>(gallery->parentWidget());
        ASSERT_NE(menu, nullptr);
        // popup() returns at once, whereas exec() would block the test before it could click. The
        // menu has to be open for the later check that the choice closed it.
        menu->popup(QPoint(10, 10));
        const QRect swatch = gallery->ItemRect(8, 3); // Yellow
        ASSERT_NE(gallery->ItemAt(swatch.center()), nullptr);
        EXPECT_EQ(gallery->ItemAt(swatch.center())->GetCaption(), QStringLiteral("Yellow"));
        QTest::mouseClick(gallery, Qt::LeftButton, {}, swatch.center());
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(told.last(), c.popup);
        Tallowin::CGleanerColor expected = before;
        // Red and green at FF with blue at 0, which is yellow in this byte order.
        expected.*c.field = 0x00FFFF;
        EXPECT_EQ(colors, expected) << c.popup;
        // The popup shows its new colour.
        UpdateColorSwatches(ribbon, colors);
        for (QWidget* w : ribbon.FindControls(c.popup)) {
            // A command id can belong to several widgets. Only the tool buttons with a menu are
            // expected to carry the colour, so the others are passed over.
            if (auto* button = qobject_cast<QToolButton*>(w); button && button->menu()) {
                EXPECT_EQ(button->property("swatchColor").toUInt(), 0x00FFFFu) << c.popup;
            }
        }
    }
    // A click between the swatches chooses nothing.
    const int count = int(told.size());
    CColorGallery* gallery = galleryOf(ribbon, ID_COLOR_BODY);
    QTest::mouseClick(gallery, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(told.size(), count);
}

// --- Quick-access settings --------------------------------------------------------------

TEST(QuickAccessSettingsTest, TheDefaultIsReadWhereItShipsAndTheUsersCopyWrittenToTheSettingsFolder) {
    frame_test::ensureApp();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(settings));
    const QString defaultPath = QuickAccessFilePath(program);
    // Five actions of which two may reach the toolbar: one has the id -1, one an id unknown to the
    // ribbon and one no id at all. The Toolkit element stands beside the actions and must not
    // disturb the reading.
    const QByteArray shipped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><Actions>"
                               "<Action Id=\"34039\"/><Action Id=\"-1\"/><Action Id=\"33792\"/>"
                               "<Action Id=\"99999\"/><Action Caption=\"x\"/></Actions><Toolkit Keep=\"1\"/></Settings>\n";
    writeBytes(defaultPath, shipped);

    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    // The settings folder exists but is still empty, so this first load has to fall back on the
    // default file.
    ASSERT_TRUE(LoadUserQuickAccessSettings(ribbon, settings, defaultPath));
    // -1 and commands the ribbon does not know are left out.
    EXPECT_EQ(ribbon.GetQuickAccessCommands(), QList<int>({ID_FILE_OPEN_DOCUMENT, ID_FILE_SAVE_INFO}));
    // The ribbon is never shown here, so isVisible() would be false in any case. isVisibleTo()
    // asks whether the bar would appear once the ribbon does.
    EXPECT_TRUE(ribbon.GetQuickAccessBar()->isVisibleTo(&ribbon));
    // The program's file is untouched; the user's copy is in the settings folder.
    EXPECT_EQ(readBytes(defaultPath), shipped);
    const QString user = QuickAccessFilePath(settings);
    ASSERT_TRUE(QFile::exists(user));
    EXPECT_FALSE(readBytes(user).contains("\"-1\""));
    QList<int> ids;
    // Reads the copy without going through the ribbon, which shows that the file itself holds the
    // filtered list.
    ASSERT_TRUE(ReadQuickAccessFile(user, ids));
    EXPECT_EQ(ids, QList<int>({ID_FILE_OPEN_DOCUMENT, ID_FILE_SAVE_INFO}));

    // From then on the user's file is read, cleaned in place; an action without an id stays.
    writeBytes(user, "<Settings><Actions><Action Id=\"-1.0\"/><Action Id=\"34030\"/><Action Name=\"n\"/>"
                     "</Actions></Settings>");
    // Both files exist now. The default would give two commands again, so the single one expected
    // below proves that the user's file was preferred.
    ASSERT_TRUE(LoadUserQuickAccessSettings(ribbon, settings, defaultPath));
    EXPECT_EQ(ribbon.GetQuickAccessCommands(), QList<int>({ID_TEMPLATE_OPEN}));
    const QByteArray cleaned = readBytes(user);
    // Searched without the quotes used earlier, so that the spelling "-1.0" is caught as well.
    EXPECT_FALSE(cleaned.contains("-1")) << cleaned.toStdString();
    EXPECT_TRUE(cleaned.contains("Name=\"n\"")) << cleaned.toStdString();

    // Saved and read back; a file that is no settings file changes nothing.
    ribbon.SetQuickAccessCommands({ID_SAVE_HTML, ID_ZOOM_IN});
    ASSERT_TRUE(SaveQuickAccessSettings(ribbon, user));
    // Emptied first, so the comparison after loading can pass only if the commands really came
    // from the file.
    ribbon.SetQuickAccessCommands({});
    ASSERT_TRUE(LoadQuickAccessSettings(ribbon, user));
    EXPECT_EQ(ribbon.GetQuickAccessCommands(), QList<int>({ID_SAVE_HTML, ID_ZOOM_IN}));
    writeBytes(user, "not xml <");
    EXPECT_FALSE(LoadQuickAccessSettings(ribbon, user));
    // Cleaning rewrites a file in place, so one that cannot be parsed must come through with its
    // bytes unchanged.
    CleanQuickAccessFile(user);
    EXPECT_EQ(readBytes(user), QByteArray("not xml <"));
    EXPECT_EQ(ribbon.GetQuickAccessCommands(), QList<int>({ID_SAVE_HTML, ID_ZOOM_IN}));
    // The default that ships names commands of the ribbon (tests run at the project's root).
    ASSERT_TRUE(ReadQuickAccessFile(QStringLiteral("program/corvane_res/data/Setting.qat"), ids));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(ids.isEmpty());
    for (int id : ids) EXPECT_FALSE(ribbon.GetCommandCaption(id).isEmpty()) << id;
    // Neither file: nothing loads.
    EXPECT_FALSE(LoadUserQuickAccessSettings(ribbon, dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("none.qat"))));
}

TEST(QuickAccessSettingsTest, CancellingTheOptionsSheetRestoresTheToolbarAndResetLoadsTheDefault) {
    RecordingHost host;
    QTemporaryDir dir;
    const QString defaultPath = dir.filePath(QStringLiteral("Setting.qat"));
    writeBytes(defaultPath, "<Settings><Actions><Action Id=\"34031\"/></Actions></Settings>");
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    ribbon.SetQuickAccessCommands({ID_FILE_OPEN_DOCUMENT});
    Tallowin::CGleanerOption options;

    // Cancel has to come first. It puts the toolbar back to one command, so the second pass starts
    // from the same state and adding again gives two. After OK the added command stays.
    for (bool ok : {false, true}) {
        // Set up before the sheet is opened, because ShowOptionsSheet() returns only once a button
        // has closed the dialog.
        withModal([&](QDialog* d) {
            auto* sheet = static_cast<CPropertySheet*>(d);
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            auto* page = static_cast<CCustomizePageQuickAccessToolbar*>(sheet->GetPage(1));
            page->SelectCategory(2); // 編集
            page->AddSelected();     // 貼り付け
            // The page changes the ribbon at once, before OK is pressed. That is why Cancel must
            // actively restore the old commands.
            EXPECT_EQ(ribbon.GetQuickAccessCommands().size(), 2);
            // The buttons are found by their dialog ids: 1 is OK and 2 is Cancel.
            FindControl<QPushButton>(d, ok ? 1 : 2)->click();
        });
        const OptionsSheetOutcome outcome =
            ShowOptionsSheet(host, options, ribbon, dir.filePath(QStringLiteral("backup.qat")), true, defaultPath);
        EXPECT_EQ(outcome.accepted, ok);
        // Stays false even after OK: a change to the toolbar alone does not count as a change to
        // the options.
        EXPECT_FALSE(outcome.changed);
        EXPECT_EQ(ribbon.GetQuickAccessCommands(),
                  ok ? QList<int>({ID_FILE_OPEN_DOCUMENT, ID_EDIT_PASTE}) : QList<int>({ID_FILE_OPEN_DOCUMENT}));
    }

    CCustomizePageQuickAccessToolbar page(host, ribbon, defaultPath);
    page.MoveSelected(-1);
    // The reply the host will give to the question asked by OnReset(). With No, both commands
    // remain.
    host.answers = {IDNO};
    page.OnReset();
    EXPECT_EQ(ribbon.GetQuickAccessCommands().size(), 2);
    host.answers = {IDYES};
    page.OnReset();
    // The default file written above holds the single action 34031, and it replaces the list
    // instead of being added to it.
    EXPECT_EQ(ribbon.GetQuickAccessCommands(), QList<int>({ID_TEMPLATE_SAVE}));
    // The page's own list must follow the reset too, not just the ribbon.
    EXPECT_EQ(FindControl<QListWidget>(&page, 5002)->count(), 1);
}

// --- Options sheet ----------------------------------------------------------------------

TEST(CGeneralPPageTest, ValuesGoBothWaysThroughTheChoiceTables) {
    RecordingHost host;
    Tallowin::CGleanerOption options;
    options.language = 0;
    options.flow = 5;
    options.break_position = 1;
    options.create_imagearea = 0;
    options.text_dpi = 300;
    options.file_base = QStringLiteral("画像");
    options.file_sep1 = QStringLiteral("_");
    options.template_repeat = 1;
    options.specify_charcode = 1;
    const Tallowin::CGleanerOption before = options;
    CGeneralPPage page(host, options);
    EXPECT_EQ(FindControl<QComboBox>(&page, 400)->currentText(), QStringLiteral("英　語"));
    EXPECT_EQ(FindControl<QComboBox>(&page, 403)->currentText(), QStringLiteral("縦２段組み"));
    EXPECT_EQ(FindControl<QComboBox>(&page, 402)->currentIndex(), 1);
    // The constructor filled the controls from the options and SaveData() writes them back into
    // the same object. Equality with the copy shows that no value is lost or altered on the way
    // through the controls.
    ASSERT_TRUE(page.SaveData()) << host.messages.join(u'|').toStdString();
    EXPECT_EQ(options, before);
    EXPECT_FALSE(page.IsChanged());

    // A value no row stores selects the first row, which is what is stored back.
    options.language = 99;
    page.LoadFromOption(options);
    EXPECT_EQ(FindControl<QComboBox>(&page, 400)->currentIndex(), 0);
    // Set behind the page's back: its combo box still shows the first row, because
    // LoadFromOption() is not called again. The next SaveData() must report no change.
    options.language = 47;
    // A check box alone leaves the changed flag clear; the resolution sets it.
    FindControl<QCheckBox>(&page, 1123)->setChecked(false);
    ASSERT_TRUE(page.SaveData());
    EXPECT_FALSE(page.IsChanged());
    // The value is stored although the changed flag stays clear, so IsChanged() cannot be read as
    // "nothing was written".
    EXPECT_EQ(options.template_repeat, 0);
    FindControl<CEditSpin>(&page, 1017)->SetText(QStringLiteral("400"));
    ASSERT_TRUE(page.SaveData());
    EXPECT_TRUE(page.IsChanged());
    EXPECT_EQ(options.text_dpi, 400);

    // The defaults fill the fields only.
    page.OnDefault();
    EXPECT_EQ(FindControl<QLineEdit>(&page, 1025)->text(), QStringLiteral("img"));
    // OnDefault() touches the controls alone. The option keeps its text until SaveData() is
    // called.
    EXPECT_EQ(options.file_base, QStringLiteral("画像"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(CGeneralPPageTest, RefusedValuesAreToldWithTheFocusOnTheirField) {
    struct Case {
        int field;
        const char* text;
        const char* message; // null: accepted
    };
    // Limits are tried from both sides where it matters: 32 characters pass and 33 do not, 200 DPI
    // passes while 199 and 501 do not. Characters outside ASCII are accepted in the leading text
    // (1025) but refused as a separator (1027).
    const Case cases[] = {
        {1026, "_", nullptr},
        {1026, "/", "セパレータに指定出来ない文字です。"},
        {1026, "", "セパレータに指定可能な文字数は1です。"},
        {1027, "ab", "セパレータに指定可能な文字数は1です。"},
        {1027, "\\", "セパレータに指定出来ない文字です。"},
        {1027, "あ", "セパレータに指定出来ない文字です。"},
        {1025, "abcdefghijabcdefghijabcdefghijab", nullptr},
        {1025, "abcdefghijabcdefghijabcdefghijabc", "先頭の文字列に指定可能な文字数は32です。"},
        {1025, "a/b", "先頭の文字列に指定出来ない文字です。"},
        {1025, "..", "先頭の文字列に指定出来ない文字です。"},
        {1025, "a\\b", "先頭の文字列に指定出来ない文字です。"},
        {1025, "図", nullptr},
        {1121, "ab", "段落区切り文字に指定可能な文字数は1です。"},
        {1017, "199", "指定可能な範囲は 200 DPI から 500 DPI です。"},
        {1017, "501", "指定可能な範囲は 200 DPI から 500 DPI です。"},
        {1017, "200", nullptr},
        {1118, "0", "指定可能な範囲は 1 % から 100 % です。"},
        {1020, "351", "指定可能な範囲は 1 DPI から 350 DPI です。"},
        {1029, "6", "指定可能な範囲は 1 から 5 です。"},
        {1031, "10001", "指定可能な範囲は 1 から 10000 です。"},
    };
    for (const Case& c : cases) {
        // Host, options and page are new for each row, so the message count and the focus checked
        // below come from this row alone.
        RecordingHost host;
        Tallowin::CGleanerOption options;
        const Tallowin::CGleanerOption before = options;
        CGeneralPPage page(host, options);
        // Controls carry their numeric id as object name, so the id in decimal finds them.
        QWidget* field = page.findChild<QWidget*>(QString::number(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        // Anything that is not a CEditSpin is cast to QLineEdit without a check, so a new row may
        // name only these two kinds of control.
        if (auto* spin = qobject_cast<CEditSpin*>(field)) spin->SetText(QString::fromUtf8(c.text));
        else static_cast<QLineEdit*>(field)->setText(QString::fromUtf8(c.text));
        const bool saved = page.SaveData();
        EXPECT_EQ(saved, c.message == nullptr) << c.field << " " << c.text;
        if (!c.message) continue;
        // Exactly one message: the first refusal ends the save. The ASSERT also guards the index
        // on the next line.
        ASSERT_EQ(host.messages.size(), 1) << c.text;
        EXPECT_EQ(host.messages[0], QString::fromUtf8(c.message)) << c.text;
        // focusWidget() tells which child would hold the focus even though the page is never shown
        // or activated.
        QWidget* focus = page.focusWidget();
        // A spin field can pass the focus on to an editor inside it, so a descendant of the field
        // counts as well.
        EXPECT_TRUE(focus == field || field->isAncestorOf(focus)) << c.field << " " << c.text;
        // A refused save must not leave some of the fields written.
        EXPECT_EQ(options, before) << c.text;
    }
}

TEST(OptionsSheetTest, HelpNamesThePageAndAPageThatRefusesIsNotLeft) {
    RecordingHost host;
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    Tallowin::CGleanerOption options;
    // The caller owns the sheet. It is never run as a modal dialog here, so the test can drive it
    // directly.
    std::unique_ptr<CPropertySheet> sheet(CreateOptionsSheet(host, options, ribbon, false, QString(), nullptr));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("オプション"));
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetHelpButton()->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(FindControl<QPushButton>(sheet.get(), 1)->text(), QStringLiteral("OK"));
    sheet->GetHelpButton()->click();
    FindControl<QLineEdit>(sheet->GetPage(0), 1026)->setText(QStringLiteral("/"));
    // Leaving a page first saves it. The slash is refused as a separator, so the switch fails and
    // page 0 stays active.
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    FindControl<QLineEdit>(sheet->GetPage(0), 1026)->setText(QStringLiteral("-"));
    EXPECT_TRUE(sheet->SetActivePage(1));
    sheet->GetHelpButton()->click();
    // The first click came from page 0 and the second from page 1, so the topic follows the active
    // page.
    EXPECT_EQ(host.helpTopics, QList<int>({353, 1054}));
}

// --- Area properties --------------------------------------------------------------------

TEST(CBorderPropertyTest, TextAreasTakeTheTextFieldsAndImageAreasTheImageOnes) {
    RecordingHost host;
    Tallowin::CGleanerArea image;
    image.area_type = Tallowin::GleanerAreaImage;
    // On a text area this value goes with the own percent field (1023) being enabled. Here the
    // field must stay disabled, because the type of the area takes precedence.
    image.one_exclude_text = 1;
    image.image_type = 2;
    CBorderProperty imagePage(host, image);
    for (int id : {1111, 1140, 1104, 1128, 1129, 1130, 1023})
        EXPECT_FALSE(imagePage.findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    for (int id : {1137, 1138, 1141}) EXPECT_TRUE(imagePage.findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    EXPECT_EQ(FindControl<QComboBox>(&imagePage, 1137)->currentText(), QStringLiteral("SVG"));
    // The page works on the area it was given: row 1 of the list is stored as image_type 1 by the
    // SaveData() below.
    FindControl<QComboBox>(&imagePage, 1137)->setCurrentIndex(1);
    FindControl<QCheckBox>(&imagePage, 1138)->setChecked(true);
    ASSERT_TRUE(imagePage.SaveData());
    EXPECT_EQ(image.image_type, 1);
    EXPECT_EQ(image.save_text, 1);

    Tallowin::CGleanerArea body;
    body.area_type = Tallowin::GleanerAreaNormal;
    body.one_exclude_text = 2;
    body.one_text_point = 7;
    CBorderProperty page(host, body);
    EXPECT_FALSE(FindControl<QWidget>(&page, 1137)->isEnabled());
    // The stored mode is 2, and the own percent belongs to mode 1, so the field starts disabled
    // even though a percent of 7 is stored.
    EXPECT_FALSE(FindControl<QWidget>(&page, 1023)->isEnabled());
    // The own percent follows its radio button; out of range it is refused with the focus on it.
    FindControl<QRadioButton>(&page, 1129)->click();
    EXPECT_TRUE(FindControl<QWidget>(&page, 1023)->isEnabled());
    FindControl<CEditSpin>(&page, 1023)->SetText(QStringLiteral("0"));
    EXPECT_FALSE(page.SaveData());
    EXPECT_EQ(host.messages.last(), QStringLiteral("指定可能な範囲は 1 % から 100 % です。"));
    // The radio button was already switched, yet the refused save leaves the stored mode at 2.
    EXPECT_EQ(body.one_exclude_text, 2);
    FindControl<CEditSpin>(&page, 1023)->SetText(QStringLiteral("12"));
    // The percent is valid by now, so the refusal that follows can only come from this ratio of
    // 101.
    FindControl<CEditSpin>(&page, 1111)->SetText(QStringLiteral("101"));
    EXPECT_FALSE(page.SaveData());
    FindControl<CEditSpin>(&page, 1111)->SetText(QStringLiteral("60"));
    ASSERT_TRUE(page.SaveData());
    EXPECT_EQ(body.one_exclude_text, 1);
    EXPECT_EQ(body.one_text_point, 12);
    EXPECT_EQ(body.text_overlap_ratio, 60);
    // The defaults: ratios 45, 45 and 80, the options' limit.
    page.OnDefault();
    EXPECT_TRUE(FindControl<QRadioButton>(&page, 1128)->isChecked());
    EXPECT_FALSE(FindControl<QWidget>(&page, 1023)->isEnabled());
    // As on the options page, the defaults reach the area only through a save. The first radio
    // button is stored as mode 0.
    ASSERT_TRUE(page.SaveData());
    EXPECT_EQ(body.text_overlap_ratio, 45);
    EXPECT_EQ(body.same_text_omit_ratio, 80);
    EXPECT_EQ(body.one_exclude_text, 0);

    // The sheet works on a copy: Cancel leaves the area as it was.
    const Tallowin::CGleanerArea before = body;
    // Field 1104 holds same_text_omit_ratio, which is 80 at this point. Typing 50 makes a real
    // difference that Cancel has to discard.
    withModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("プロパティ"));
        FindControl<CEditSpin>(d, 1104)->SetText(QStringLiteral("50"));
        FindControl<QPushButton>(d, 2)->click();
    });
    EXPECT_FALSE(ShowAreaProperties(host, body, nullptr));
    EXPECT_TRUE(body.SameStoredData(before));
    withModal([](QDialog* d) {
        FindControl<CEditSpin>(d, 1104)->SetText(QStringLiteral("50"));
        FindControl<QPushButton>(d, 1)->click();
    });
    // The same edit confirmed with OK: the result is true and the copy is written back to the
    // area.
    EXPECT_TRUE(ShowAreaProperties(host, body, nullptr));
    EXPECT_EQ(body.same_text_omit_ratio, 50);
}

} // namespace
