/*
 * Builds a demonstration window that shows a set of controls filled with sample data: a ribbon on
 * top, three panes side by side and a status bar. The constructor creates the parts in that order.
 * Command numbers tie the ribbon, its menus and the status bar buttons together, with captions
 * held in one table. Page thumbnails are drawn on a worker thread that takes requests from a
 * channel and posts images back, while the area thumbnails are filled directly on the calling
 * thread. The window owns the thumbnail data and the thread, and its destructor ends the thread
 * before giving up the data.
 */
#include "DemoWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "brasken/CRVCommand.h"
#include "brasken/CRVPropertyGrid.h"
#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVSortThumbnailCtrl.h"
#include "brasken/CRVStatusBar.h"
#include "brasken/CRVThumbChannel.h"
#include "brasken/CRVThumbnailCtrl.h"
#include "brasken/CRVTreeCtrl.h"

namespace {

// The sort control with the thumbnail control's selection on presses.
class AreaThumbnails : public CRVSortThumbnailCtrl {
public:
    using CRVSortThumbnailCtrl::CRVSortThumbnailCtrl;

protected:
    // The qualified call is not virtual: it runs the CRVThumbnailCtrl version directly and passes
    // over the sort control's own handling of a press. An unqualified call would come back to this
    // method without end.
    void ButtonDown(Qt::KeyboardModifiers m, QPoint p, int mayDrag) override { CRVThumbnailCtrl::ButtonDown(m, p, mayDrag); }
};

// Each row gives a command number, its caption and a short letter code, which is empty for the
// three heading levels. The numbers are the keys used by the ribbon and its menus, so a new row
// needs a number not yet in the table.
CRVCommandTable commands() {
    return {
        {34039, "開く", "FO"},
        {33792, "保存", "FA"},
        {33789, "選択", "SE"},
        {33790, "手のひら", "HA"},
        {33791, "ズーム", "LO"},
        {34056, "前の表示に戻す", "PV"},
        {57637, "貼り付け", "PA"},
        {57635, "切り取り", "CU"},
        {57634, "コピー", "CP"},
        {57632, "削除", "CL"},
        {34051, "自動認識", "AA"},
        {34053, "ページを解析して認識", "AX"},
        {33824, "本文", "TX"},
        {33825, "見出し", "HD"},
        {34050, "抽出順序指定", "ID"},
        {33823, "指定漏れチェック", "HL"},
        {33826, "段落区切り", "BR"},
        {33827, "画像", "IM"},
        {33828, "保存形式", "FO"},
        {33832, "テキストを保存", "IT"},
        {34098, "テキスト保存", "TO"},
        {33800, "HTML保存", "HT"},
        {33801, "TEXT保存", "TX"},
        {33997, "ページ範囲", "NO"},
        {33838, "先頭ページ", "PF"},
        {33839, "前ページ", "PR"},
        {33840, "次ページ", "PN"},
        {33841, "最終ページ", "PL"},
        {33844, "縮小", "ZO"},
        {33846, "拡大", "ZI"},
        {33948, "全体表示", "FT"},
        {33949, "幅に合わせる", "FH"},
        {33781, "ファイル", "F"},
        {34040, "名前をつけて保存", "FS"},
        {34034, "閉じる", "C"},
        {34025, "オプション", "OP"},
        {34027, "ヘルプ", "HL"},
        {34026, "バージョン情報", "VD"},
        {34028, "終了", "X"},
        {34073, "範囲を指定して認識", "AP"},
        {33837, "サムネイル", "TH"},
        {59393, "ステータスバー", "SB"},
        {33842, "ページ番号", "PC"},
        {33947, "倍率", "ZC"},
        {34058, "自動設定", "IA"},
        {34059, "手動設定", "IS"},
        {33829, "PNG", "PN"},
        {33830, "JPEG", "JP"},
        {33831, "SVG", "SV"},
        {34000, "見出し１", ""},
        {34001, "見出し２", ""},
        {34002, "見出し３", ""},
    };
}

// A page as the worker draws it: title bar, paragraphs, a table.
QImage drawPage(QSize size, int page) {
    // Uses QImage because this function also runs on the worker thread, where Qt allows painting
    // on an image but not, in general, on a pixmap. A new image has undefined contents, so it is
    // filled before drawing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Positions are fractions of the size, which keeps the layout the same for a tall page, a wide
    // page or an area thumbnail.
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(w * 0.12, h * 0.08, w * 0.6, h * 0.05), QColor(0x30, 0x30, 0x30));
    p.setPen(QColor(0x90, 0x90, 0x90));
    for (int line = 0; line < 9; ++line) {
        const double y = h * (0.2 + line * 0.035);
        p.drawLine(QPointF(w * 0.12, y), QPointF(w * (line % 4 == 3 ? 0.6 : 0.88), y));
    }
    p.setPen(QColor(0x60, 0x60, 0x60));
    const QRectF table(w * 0.12, h * 0.58, w * 0.76, h * 0.25);
    p.drawRect(table);
    // Only the inner lines are drawn, as the frame is already there: three horizontal lines give
    // four rows, and the two vertical ones below give three columns.
    for (int r = 1; r < 4; ++r) p.drawLine(QPointF(table.left(), table.top() + table.height() * r / 4), QPointF(table.right(), table.top() + table.height() * r / 4));
    for (int c = 1; c < 3; ++c) p.drawLine(QPointF(table.left() + table.width() * c / 3, table.top()), QPointF(table.left() + table.width() * c / 3, table.bottom()));
    p.setPen(QColor(0x2B, 0x57, 0x9A));
    QFont f = QApplication::font();
    // A pixel size must be positive, so small images get at least 8. A height of 180 gives 180 /
    // 14, cut to 12.
    f.setPixelSize(std::max(8, int(h / 14)));
    p.setFont(f);
    p.drawText(QRectF(0, h * 0.88, w, h * 0.1), Qt::AlignCenter, QString::number(page));
    return image;
}

} // namespace

// The tab is switched before the key tips are requested, so the request is made with the chosen
// tab already current.
void DemoWindow::ShowTab(int tab, bool keyTips) {
    m_ribbon->SetCurrentTab(tab);
    if (keyTips) m_ribbon->ShowKeyTips(2);
}

DemoWindow::DemoWindow() {
    setWindowTitle(QStringLiteral("Brasken — コントロール"));
    buildRibbon();
    auto* split = new QSplitter(this);
    // The build methods return widgets without a parent. Adding them to the splitter gives them an
    // owner, and the splitter itself passes to the main window as its central widget.
    split->addWidget(buildPages());
    split->addWidget(buildAreas());
    split->addWidget(buildSide());
    // The widths act as proportions: if the window is not as wide as their sum of 1280, Qt spreads
    // the difference over the panes.
    split->setSizes({300, 560, 420});
    setCentralWidget(split);
    buildStatusBar();
}

DemoWindow::~DemoWindow() {
    // The worker leaves its loop only when WaitRequest returns false, so the channel is stopped
    // before the join. Joining first could block forever, and destroying a thread that was not
    // joined would terminate the program.
    if (m_channel) m_channel->Stop();
    if (m_worker.joinable()) m_worker.join();
    // The entries were allocated with new in buildPages and buildAreas. They are given up only
    // now, when the worker has ended.
    m_pageList.DeleteAll();
    m_areaList.DeleteAll();
}

void DemoWindow::buildRibbon() {
    m_ribbon = new CRVRibbonBar(this);
    // The table is installed before anything else, because the buttons and menus below pass only a
    // number and no caption.
    m_ribbon->SetCommandTable(commands());
    // The number 0 is not a command of the table; it stands between groups of related entries.
    m_ribbon->SetSystemButton(33781, m_ribbon->CreateMenu({34039, 33792, 34040, 34034, 0, 34025, 34027, 34026, 0, 34028}));
    CRVRibbonTab* home = m_ribbon->AddTab(QStringLiteral("ホーム"), QStringLiteral("H"));
    CRVRibbonGroup* file = home->AddGroup(QStringLiteral("ファイル"));
    file->AddButton(34039);
    file->AddButton(33792);
    CRVRibbonGroup* tools = home->AddGroup(QStringLiteral("ツール"));
    tools->AddButton(33789);
    tools->AddButton(33790, CRVRibbonGroup::IconAndCaption);
    tools->AddButton(33791, CRVRibbonGroup::IconAndCaption);
    tools->AddButton(34056, CRVRibbonGroup::IconAndCaption);
    CRVRibbonGroup* edit = home->AddGroup(QStringLiteral("編集"));
    edit->AddButton(57637);
    edit->AddButton(57635, CRVRibbonGroup::IconAndCaption);
    edit->AddButton(57634, CRVRibbonGroup::IconAndCaption);
    edit->AddButton(57632, CRVRibbonGroup::IconAndCaption);
    CRVRibbonGroup* recognise = home->AddGroup(QStringLiteral("認識"));
    // The button has a command of its own, 34051, as well as a menu with further commands.
    recognise->AddPopupButton(34051, m_ribbon->CreateMenu({34053, 0, 34073}));
    CRVRibbonGroup* areas = home->AddGroup(QStringLiteral("枠の作成"));
    areas->AddButton(33824);
    areas->AddPopupButton(33825, m_ribbon->CreateMenu({34000, 34001, 34002}));
    areas->AddButton(33826);
    areas->AddButton(33827);
    areas->AddPopupButton(33828, m_ribbon->CreateMenu({33829, 33830, 33831}), CRVRibbonGroup::IconAndCaption);
    areas->AddButton(33832, CRVRibbonGroup::IconAndCaption);
    CRVRibbonGroup* order = home->AddGroup(QStringLiteral("抽出順序指定"));
    order->AddButton(34058, CRVRibbonGroup::IconAndCaption);
    order->AddButton(34059, CRVRibbonGroup::IconAndCaption);
    CRVRibbonGroup* text = home->AddGroup(QStringLiteral("テキスト抽出"));
    text->AddButton(33823);
    text->AddPopupButton(34098, m_ribbon->CreateMenu({33800, 33801}));
    text->AddButton(33997);
    CRVRibbonTab* view = m_ribbon->AddTab(QStringLiteral("表示"), QStringLiteral("V"));
    CRVRibbonGroup* show = view->AddGroup(QStringLiteral("表示"));
    show->AddCheckBox(33837);
    show->AddCheckBox(59393);
    CRVRibbonGroup* move = view->AddGroup(QStringLiteral("ページ移動"));
    // The calls up to EndRow belong to one row, and their order sets the sequence: first,
    // previous, page number, next, last. BeginRow and EndRow have to stay paired.
    move->BeginRow();
    move->AddButton(33838, CRVRibbonGroup::IconOnly);
    move->AddButton(33839, CRVRibbonGroup::IconOnly);
    move->AddEdit(33842, 80)->setAlignment(Qt::AlignCenter);
    move->AddSpace(2);
    move->AddButton(33840, CRVRibbonGroup::IconOnly);
    move->AddButton(33841, CRVRibbonGroup::IconOnly);
    move->EndRow();
    CRVRibbonGroup* zoom = view->AddGroup(QStringLiteral("ズーム"));
    zoom->BeginRow();
    zoom->AddButton(33844, CRVRibbonGroup::IconAndCaption);
    // The index counts from zero, so 3 selects 100, in agreement with the 100% shown in the status
    // bar.
    zoom->AddComboBox(33947, {"25", "50", "75", "100", "125", "150", "200", "400", "800", "1600"}, 70)->setCurrentIndex(3);
    zoom->AddSpace(2);
    zoom->AddButton(33846, CRVRibbonGroup::IconAndCaption);
    zoom->EndRow();
    zoom->AddButton(33948, CRVRibbonGroup::IconAndCaption);
    zoom->AddButton(33949, CRVRibbonGroup::IconAndCaption);
    m_ribbon->AddTab(QStringLiteral("ツール"), QStringLiteral("T"));
    m_ribbon->AddCloseButton(34034, QStringLiteral("×"), QStringLiteral("作業中のファイルを閉じる"));
    // The ribbon takes the place of the menu bar, and the main window becomes its owner.
    setMenuWidget(m_ribbon);
}

void DemoWindow::buildStatusBar() {
    m_status = new CRVStatusBar(this);
    m_status->AddPane(0, QString(), {}, true);
    // The text panes use numbers that are not in the command table, since they only display a
    // value.
    m_status->AddPane(34010, QStringLiteral("X: 102.4 mm  Y: 40.0 mm"), {4, 0, 6, 0});
    m_status->AddPane(34008, QStringLiteral("210.0 x 297.0 mm"), {4, 0, 6, 0});
    m_status->AddPane(34007, QStringLiteral("400 dpi"), {4, 0, 6, 0});
    // Button panes reuse the numbers of the ribbon, so first page is 33838 in both places. A
    // number changed in one place has to be changed in the other.
    m_status->AddButtonPane(33838, QStringLiteral("<<"), QStringLiteral("先頭ページに移動します"), {4, 0, 4, 0});
    m_status->AddButtonPane(33839, QStringLiteral("<"), QStringLiteral("一つ前のページに移動します"), {4, 0, 4, 0});
    m_status->AddPane(34006, QStringLiteral("3 / 40"), {8, 0, 8, 0});
    m_status->AddButtonPane(33840, QStringLiteral(">"), QStringLiteral("次のページに移動します"), {4, 0, 4, 0});
    m_status->AddButtonPane(33841, QStringLiteral(">>"), QStringLiteral("最後のページに移動します"), {4, 0, 6, 0});
    m_status->AddButtonPane(33844, QStringLiteral("-"), QStringLiteral("表示を縮小します"), {4, 0, 4, 0});
    m_status->AddPane(34009, QStringLiteral("100%"), {8, 0, 8, 0});
    m_status->AddButtonPane(33846, QStringLiteral("+"), QStringLiteral("表示を拡大します"), {4, 0, 6, 0});
    m_status->AddButtonPane(33948, QStringLiteral("ロ"), QStringLiteral("ページ全体を表示します"), {4, 0, 6, 0});
    m_status->AddButtonPane(33949, QStringLiteral("日"), QStringLiteral("ページの幅に合わせて表示します"), {4, 0, 6, 0});
    setStatusBar(m_status);
    // The range is set before the position, which is measured against it: 26 of 40 shows 65
    // percent. The upper end equals the number of sample pages.
    m_status->SetRange32(0, 40);
    m_status->SetProgressBarIndex(0);
    m_status->ShowProgressBar(1);
    m_status->SetPos(26);
}

QWidget* DemoWindow::buildPages() {
    m_pages = new CRVThumbnailCtrl;
    m_pages->SetThumbSize({100, 100});
    for (int i = 0; i < 40; ++i) {
        auto* e = new CRVThumbData;
        // The fifth entry is wider than tall, so the control also has to deal with a landscape
        // page among portrait ones.
        e->SetImageSize(i == 4 ? QSize(100, 71) : QSize(71, 100));
        m_pageList.append(e);
    }
    // Index 2 is the third page, which agrees with the 3 / 40 in the status bar. The next entry
    // gets a mark, so both states can be seen side by side.
    m_pageList[2]->Cursor(1);
    m_pageList[3]->SetMark(1);
    // The control receives the address of the member list, so the list must stay in place for as
    // long as the control uses it.
    m_pages->SetThumbDataLst(&m_pageList);
    m_pages->Setup();
    m_channel = m_pages->GetChannel();
    // The page worker: shown pages first; page 6 is left undrawn to show the placeholder.
    m_worker = std::thread([channel = m_channel] {
        CRVThumbRequest r;
        while (channel->WaitRequest(r)) {
            // Going on without posting leaves this request unanswered while the loop stays ready
            // for the next one.
            if (r.page == 6) continue;
            // The image is drawn at twice the requested width and height, so a request for 100 x
            // 100 gives 200 x 200 pixels. The request number travels back with the page, which
            // lets the receiver tell which request the image answers. Ownership of the item moves
            // into the channel.
            channel->Post(std::make_unique<CRVThumbItem>(r.requestNo, r.page, drawPage(r.size * 2, r.page)));
        }
    });
    m_pages->UpdateRequests();
    return m_pages;
}

QWidget* DemoWindow::buildAreas() {
    m_areas = new AreaThumbnails;
    m_areas->SetThumbSize({150, 90});
    // A null entry stands for an area shown as a picture instead of text. The array has six
    // entries, and the loop bound below must change with it.
    const char* texts[] = {"第1章 はじめに", "本文：PDF文書から本文、見出し、表、画像を抽出します。", nullptr,
                           "表 1 抽出結果の一覧", nullptr, "注記：読み順は手動で変更できます。"};
    for (int i = 0; i < 6; ++i) {
        auto* e = new CRVSortThumbData;
        e->SetImageSize({150, 90});
        if (texts[i]) {
            e->strText = QString::fromUtf8(texts[i]);
            e->nTextFlag = 1;
        } else {
            // Here the picture is drawn at once and not through a channel. Its 300 x 180 pixels
            // are twice the thumbnail size, and the entries at 2 and 4 show the numbers 22 and 24.
            e->SetBitmap(drawPage({300, 180}, 20 + i));
        }
        m_areaList.append(e);
    }
    m_areaList[3]->Cursor(1);
    m_areas->SetThumbDataLst(&m_areaList);
    m_areas->Setup();
    return m_areas;
}

QWidget* DemoWindow::buildSide() {
    auto* side = new QSplitter(Qt::Vertical);
    auto* grid = new CRVPropertyGrid;
    CRVPropertyGridItem* area = grid->AddCategory(QStringLiteral("枠のプロパティ"));
    auto* dpi = area->AddChildItem(new CRVPropertyGridItemNumber(QStringLiteral("解像度 (dpi)"), 400));
    // The starting value of 400 lies within this range and matches the resolution shown in the
    // status bar.
    dpi->SetRange(72, 1200);
    area->AddChildItem(new CRVPropertyGridItemColor(QStringLiteral("枠の色"), 0x0000C0, 1));
    area->AddChildItem(new CRVPropertyGridItemColor(QStringLiteral("文字ハイライト"), CRVPropertyGridItemColor::noColor, 1));
    auto* margins = area->AddChildItem(new CRVPropertyGridItemRect(QStringLiteral("余白"), {10, 15, 10, 20}));
    margins->setExpanded(true);
    auto* file = area->AddChildItem(new CRVPropertyGridItemFileBox(QStringLiteral("テンプレート")));
    file->SetValue(QStringLiteral("/home/user/templates/report.tvor"));
    CRVPropertyGridItem* fonts = grid->AddCategory(QStringLiteral("フォント"));
    auto* name = fonts->AddChildItem(new CRVPropertyGridItem(QStringLiteral("名前"), QStringLiteral("Noto Sans CJK JP")));
    auto* size = fonts->AddChildItem(new CRVPropertyGridItemNumber(QStringLiteral("サイズ"), 10));
    auto* bold = fonts->AddChildItem(new CRVPropertyGridItemBool(QStringLiteral("太字"), true));
    auto* font = fonts->AddChildItem(new CRVPropertyGridItemFont(QStringLiteral("フォント"), QFont(QStringLiteral("Noto Sans CJK JP"), 10)));
    // The font row is tied to the rows for name, size and bold, so those have to exist before it
    // can be linked. Its family and size of 10 repeat their starting values, and a change to one
    // should be made in the other as well.
    font->SetNameItem(name);
    font->SetSizeItem(size);
    font->SetBoldItem(bold);
    grid->expandAll();
    side->addWidget(grid);

    auto* tree = new CRVTreeCtrl;
    // Items created with a parent are owned by it, so none of them is deleted by hand. No check
    // state is set on the document item, so Qt shows no check box for it.
    auto* doc = new QTreeWidgetItem(tree, {QStringLiteral("報告書.pdf")});
    for (int i = 1; i <= 3; ++i) {
        auto* page = new QTreeWidgetItem(doc, {QStringLiteral("ページ %1").arg(i)});
        // Page 2 starts unchecked while the items below it are checked, so the tree shows parent
        // and child states that differ.
        page->setCheckState(0, i == 2 ? Qt::Unchecked : Qt::Checked);
        for (const char* a : {"見出し１", "本文", "表"}) {
            auto* item = new QTreeWidgetItem(page, {QString::fromUtf8(a)});
            item->setCheckState(0, Qt::Checked);
        }
    }
    // Expanding and selecting come after the loop because they need the child items to exist.
    tree->ExpandAll(doc);
    // Both indexes count from zero: the first page and, below it, the second item, the body text.
    tree->SelectItems({doc->child(0)->child(1)});
    side->addWidget(tree);
    side->setSizes({420, 300});
    return side;
}
