/*
 * Builds the general settings page and moves values between its controls and a CGleanerOption. The
 * constructor creates the controls, lays them out and then fills them through LoadFromOption.
 * Edits stay in the controls until SaveData runs its checks; the first one that fails shows a
 * message, puts the focus on the field at fault and leaves the stored options untouched. Once they
 * pass, SaveToOption copies the controls back. Combos whose stored values differ from their row
 * numbers go through the choice tables, so loading and saving must use the same table for a given
 * combo.
 */
#include "corvane_frame/CGeneralPPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

using Tallowin::CGleanerOption;

// A value missing from the table selects the first row, so a combo never starts blank. With
// LanguageChoices, 47 gives row 0, 0 gives row 1, and an unknown 5 gives row 0, which the next
// save then writes back as 47.
int ChoiceIndexOf(const QList<OptionChoice>& choices, int value) {
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return i;
    return 0;
}

// Reverse of ChoiceIndexOf. A combo with no current item reports index -1, which falls back to the
// first row's value; an empty table gives 0, since first() may not be called on an empty list.
int ChoiceValueAt(const QList<OptionChoice>& choices, int index) {
    if (index < 0 || index >= choices.size()) return choices.isEmpty() ? 0 : choices.first().value;
    return choices[index].value;
}

namespace {

// NameControl hands back the control it is given, so creation and naming fit in one expression.
// The parent widget owns the result, here and in the helpers below, so nothing on this page
// deletes its controls by hand.
QComboBox* makeCombo(QWidget* parent, int id, const QStringList& items) {
    auto* combo = NameControl(new QComboBox(parent), id);
    combo->addItems(items);
    return combo;
}

// The table texts are UTF-8 literals. Rows keep their table order, which is what lets a combo's
// index serve as an index into the same table.
QStringList texts(const QList<OptionChoice>& choices) {
    QStringList list;
    for (const OptionChoice& c : choices) list << QString::fromUtf8(c.text);
    return list;
}

// The range given here covers the control itself; SaveData checks the number again when the page
// is saved. The limits are written in both places, so change them together.
CEditSpin* makeSpin(QWidget* parent, int id, int minimum, int maximum) {
    auto* spin = NameControl(new CEditSpin(parent), id);
    spin->SetRange(minimum, maximum);
    spin->setFixedWidth(72);
    return spin;
}

QLineEdit* makeEdit(QWidget* parent, int id, int width) {
    auto* edit = NameControl(new QLineEdit(parent), id);
    edit->setFixedWidth(width);
    return edit;
}

// With a buddy set, the letter after & in the text becomes a shortcut that moves the focus to that
// control. A null buddy leaves a plain label.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// Each arg() call fills the lowest-numbered marker still left, so the order must stay minimum,
// maximum, unit. %3 stands twice in the text and one call fills both: 200, 500 and "DPI" give "200
// DPI から 500 DPI". An empty unit takes the form without it, which would otherwise show stray
// spaces.
QString rangeMessage(const char* unit, int minimum, int maximum) {
    // "指定可能な範囲は 1 % から 100 % です。" and its DPI and plain forms.
    if (!*unit) return QStringLiteral("指定可能な範囲は %1 から %2 です。").arg(minimum).arg(maximum);
    return QStringLiteral("指定可能な範囲は %1 %3 から %2 %3 です。").arg(minimum).arg(maximum).arg(QString::fromUtf8(unit));
}

} // namespace

// The number in a row is what gets stored; the row's position is what the combo shows. Rows may
// therefore be reordered without changing saved options, except that the first row is also the
// fallback for unknown values. The list is built on the first call and shared afterwards, so
// returning a reference is fine.
const QList<OptionChoice>& CGeneralPPage::LanguageChoices() {
    static const QList<OptionChoice> rows = {{"日本語", 47}, {"英　語", 0}};
    return rows;
}

const QList<OptionChoice>& CGeneralPPage::FlowChoices() {
    static const QList<OptionChoice> rows = {{"自動", 0}, {"横１段組み", 1}, {"横２段組み", 2}, {"横３段組み", 3}, {"縦１段組み", 4}, {"縦２段組み", 5}, {"縦３段組み", 6}, {"縦４段組み", 7}, {"縦５段組み", 8}};
    return rows;
}

const QList<OptionChoice>& CGeneralPPage::BreakPositionChoices() {
    static const QList<OptionChoice> rows = {{"後", 0}, {"前", 1}};
    return rows;
}

// Group boxes are created before the controls they own, and a label after the control it names as
// buddy. The ids passed to NameControl are fixed numbers and differ from control to control.
CGeneralPPage::CGeneralPPage(CFrameHost& host, CGleanerOption& options, QWidget* parent)
    : CPropertyPage(QStringLiteral("一般"), parent), m_host(host), m_options(options) {
    // Recognition.
    auto* recognition = new QGroupBox(QStringLiteral("自動認識"), this);
    m_language = makeCombo(recognition, 400, texts(LanguageChoices()));
    m_flow = makeCombo(recognition, 403, texts(FlowChoices()));
    m_textOcr = NameControl(new QCheckBox(QStringLiteral("OCRによる文字認識を併用 DPI値(&T)"), recognition), 1141);
    m_textDpi = makeSpin(recognition, 1017, 200, 500);
    // The row number itself is stored as opt_rotate, without a table, so the order of these four
    // texts is part of the option's meaning: 2 is 180°.
    m_rotate = makeCombo(recognition, 409, {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    m_excludeText =
        NameControl(new QCheckBox(QStringLiteral("指定したサイズ以下の文字を除外 %値(&P)"), recognition), 1116);
    m_textPoint = makeSpin(recognition, 1118, 1, 100);
    // Row 0 means that images are recognized, the reverse of the stored flag; LoadFromOption and
    // SaveToOption both turn it round.
    m_createImage = makeCombo(recognition, 402, {QStringLiteral("認識する"), QStringLiteral("認識しない")});
    auto* rg = new QGridLayout(recognition);
    rg->addWidget(label(QStringLiteral("自動認識 言語(&L)"), m_language, recognition), 0, 0);
    rg->addWidget(m_language, 0, 1);
    rg->addWidget(label(QStringLiteral("段組みの設定(&S)"), m_flow, recognition), 1, 0);
    rg->addWidget(m_flow, 1, 1);
    rg->addWidget(label(QStringLiteral("回転の補正(&R)"), m_rotate, recognition), 2, 0);
    rg->addWidget(m_rotate, 2, 1);
    rg->addWidget(label(QStringLiteral("自動認識 画像(&I)"), m_createImage, recognition), 3, 0);
    rg->addWidget(m_createImage, 3, 1);
    rg->addWidget(m_textOcr, 4, 0);
    rg->addWidget(m_textDpi, 4, 1, Qt::AlignLeft);
    rg->addWidget(m_excludeText, 5, 0);
    rg->addWidget(m_textPoint, 5, 1, Qt::AlignLeft);
    // Column 2 holds no control and takes the spare width, which keeps the labels and fields
    // together at the left. Column 6 does the same in the image ID grid.
    rg->setColumnStretch(2, 1);

    // Output.
    auto* output = new QGroupBox(QStringLiteral("出力"), this);
    m_breakArea = NameControl(
        new QCheckBox(QStringLiteral("「本文枠」と次の「本文枠」の間に段落区切りを出力する(&Q)"), output), 1032);
    m_excludeCsvName =
        NameControl(new QCheckBox(QStringLiteral("「表枠」の出力先ファイル名を出力結果に含めない(&O)"), output), 1119);
    m_headlineToBody =
        NameControl(new QCheckBox(QStringLiteral("「TEXT保存」で「見出し枠」を「本文枠」として扱う(&U)"), output), 1120);
    m_overlap = NameControl(new QCheckBox(QStringLiteral("枠の重なりがあれば警告する(&A)"), output), 1018);
    m_clipping = NameControl(new QCheckBox(QStringLiteral("テキストのクリッピングを考慮しない(&Z)"), output), 34093);
    m_charcode =
        NameControl(new QCheckBox(QStringLiteral("文字コードの指定をCSVファイルにも適用する(&F)"), output), 34107);
    m_breakCharacter = makeEdit(output, 1121, 40);
    m_breakPosition = makeCombo(output, 1122, texts(BreakPositionChoices()));
    auto* og = new QVBoxLayout(output);
    for (QWidget* w : {static_cast<QWidget*>(m_breakArea), static_cast<QWidget*>(m_excludeCsvName),
                       static_cast<QWidget*>(m_headlineToBody), static_cast<QWidget*>(m_overlap),
                       static_cast<QWidget*>(m_clipping), static_cast<QWidget*>(m_charcode)})
        og->addWidget(w);
    auto* breakRow = new QHBoxLayout;
    breakRow->addWidget(new QLabel(QStringLiteral("段落区切り文字:"), output));
    breakRow->addWidget(label(QStringLiteral("指定文字(&E)"), m_breakCharacter, output));
    breakRow->addWidget(m_breakCharacter);
    breakRow->addSpacing(12);
    breakRow->addWidget(label(QStringLiteral("区切り位置(&K)"), m_breakPosition, output));
    breakRow->addWidget(m_breakPosition);
    breakRow->addStretch(1);
    og->addLayout(breakRow);

    // Images.
    auto* images = new QGroupBox(QStringLiteral("画像"), this);
    m_imageDpi = makeSpin(images, 1020, 1, 350);
    m_jpegQuality = makeSpin(images, 1024, 1, 100);
    // Stored by row number like the rotation, so a new colour type belongs at the end, and the
    // clamp in LoadFromOption must grow with it.
    m_colorType = makeCombo(images, 401, {QStringLiteral("フルカラー"), QStringLiteral("256"), QStringLiteral("グレースケール"), QStringLiteral("モノクロ")});
    auto* ids = new QGroupBox(QStringLiteral("画像ID(&B)"), images);
    m_fileBase = makeEdit(ids, 1025, 120);
    m_sep1 = makeEdit(ids, 1026, 32);
    m_sep2 = makeEdit(ids, 1027, 32);
    m_digits = makeSpin(ids, 1029, 1, 5);
    m_start = makeSpin(ids, 1031, 1, 10000);
    auto* ig = new QGridLayout(images);
    ig->addWidget(label(QStringLiteral("DPI値(&G)"), m_imageDpi, images), 0, 0);
    ig->addWidget(m_imageDpi, 0, 1, Qt::AlignLeft);
    ig->addWidget(label(QStringLiteral("JPEG保存時の変換品質(&J)"), m_jpegQuality, images), 1, 0);
    ig->addWidget(m_jpegQuality, 1, 1, Qt::AlignLeft);
    ig->addWidget(label(QStringLiteral("色数(&C)"), m_colorType, images), 2, 0);
    ig->addWidget(m_colorType, 2, 1, Qt::AlignLeft);
    // The nested box spans the three columns, the stretching one included, so it takes the full
    // width of the group.
    ig->addWidget(ids, 3, 0, 1, 3);
    ig->setColumnStretch(2, 1);
    auto* idg = new QGridLayout(ids);
    idg->addWidget(label(QStringLiteral("先頭の文字列"), m_fileBase, ids), 0, 0);
    idg->addWidget(m_fileBase, 0, 1, Qt::AlignLeft);
    idg->addWidget(label(QStringLiteral("セパレータ１"), m_sep1, ids), 0, 2);
    idg->addWidget(m_sep1, 0, 3, Qt::AlignLeft);
    idg->addWidget(label(QStringLiteral("セパレータ２"), m_sep2, ids), 0, 4);
    idg->addWidget(m_sep2, 0, 5, Qt::AlignLeft);
    idg->addWidget(label(QStringLiteral("ページ番号/連番の0詰め桁数(&V)"), m_digits, ids), 1, 0, 1, 2);
    idg->addWidget(m_digits, 1, 2, 1, 2, Qt::AlignLeft);
    idg->addWidget(label(QStringLiteral("連番の開始番号(&N)"), m_start, ids), 2, 0, 1, 2);
    idg->addWidget(m_start, 2, 2, 1, 2, Qt::AlignLeft);
    idg->setColumnStretch(6, 1);

    // Templates.
    auto* templates = new QGroupBox(QStringLiteral("テンプレート"), this);
    m_repeat = NameControl(new QCheckBox(QStringLiteral("テンプレートを繰り返し適用する(&W)"), templates), 1123);
    m_applyOptions =
        NameControl(new QCheckBox(QStringLiteral("テンプレートファイルのオプション設定を適用する(&X)"), templates), 1124);
    m_applyEdits = NameControl(new QCheckBox(QStringLiteral("テキスト枠の編集内容を適用する(&Y)"), templates), 1125);
    auto* tg = new QVBoxLayout(templates);
    tg->addWidget(m_repeat);
    tg->addWidget(m_applyOptions);
    tg->addWidget(m_applyEdits);

    auto* defaults = NameControl(new QPushButton(QStringLiteral("既定値(&D)"), this), 1012);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
    // field could then reset the page.
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &CGeneralPPage::OnDefault);

    auto* left = new QVBoxLayout;
    left->addWidget(recognition);
    left->addWidget(templates);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(output);
    right->addWidget(images);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(columns, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(defaults);
    layout->addLayout(bottom);

    // Has to come last: LoadFromOption writes to the controls without testing the pointers.
    LoadFromOption(m_options);
}

// Also serves OnDefault, so it reads its argument and not m_options. Flags count as set for any
// non-zero value, while SaveToOption writes back exactly 1 or 0.
void CGeneralPPage::LoadFromOption(const CGleanerOption& o) {
    m_language->setCurrentIndex(ChoiceIndexOf(LanguageChoices(), o.language));
    m_flow->setCurrentIndex(ChoiceIndexOf(FlowChoices(), o.flow));
    m_textOcr->setChecked(o.text_ocr != 0);
    m_textDpi->SetPos(o.text_dpi);
    // The clamp keeps a stored number outside the four rows from leaving the combo without a
    // selection: 7 shows as row 3, 270°, and -1 as row 0.
    m_rotate->setCurrentIndex(std::clamp(o.opt_rotate, 0, 3));
    m_excludeText->setChecked(o.all_exclude_text != 0);
    m_textPoint->SetPos(o.all_text_point);
    m_breakArea->setChecked(o.break_textarea != 0);
    m_excludeCsvName->setChecked(o.exclude_csv_filename != 0);
    m_headlineToBody->setChecked(o.headline_to_body != 0);
    m_overlap->setChecked(o.overlap_textarea != 0);
    m_clipping->setChecked(o.clipping_textarea != 0);
    m_charcode->setChecked(o.specify_charcode != 0);
    m_breakCharacter->setText(o.break_character);
    m_breakPosition->setCurrentIndex(ChoiceIndexOf(BreakPositionChoices(), o.break_position));
    // A non-zero flag picks row 0, 認識する, and zero picks row 1.
    m_createImage->setCurrentIndex(o.create_imagearea ? 0 : 1);
    m_imageDpi->SetPos(o.image_dpi);
    m_jpegQuality->SetPos(o.jpeg_quality);
    m_colorType->setCurrentIndex(std::clamp(o.image_color_type, 0, 3));
    m_fileBase->setText(o.file_base);
    m_sep1->setText(o.file_sep1);
    m_sep2->setText(o.file_sep2);
    m_digits->SetPos(o.file_number_digits);
    m_start->SetPos(o.file_number_start);
    m_repeat->setChecked(o.template_repeat != 0);
    m_applyOptions->setChecked(o.apply_options != 0);
    m_applyEdits->setChecked(o.apply_edited_text != 0);
}

// Copies without checking anything, so SaveData calls it after its own tests. A field added to the
// page needs a line here and its counterpart in LoadFromOption.
void CGeneralPPage::SaveToOption(CGleanerOption& o) const {
    o.language = ChoiceValueAt(LanguageChoices(), m_language->currentIndex());
    o.flow = ChoiceValueAt(FlowChoices(), m_flow->currentIndex());
    o.text_ocr = m_textOcr->isChecked() ? 1 : 0;
    o.text_dpi = m_textDpi->ReadValue();
    o.opt_rotate = m_rotate->currentIndex();
    o.all_exclude_text = m_excludeText->isChecked() ? 1 : 0;
    o.all_text_point = m_textPoint->ReadValue();
    o.break_textarea = m_breakArea->isChecked() ? 1 : 0;
    o.exclude_csv_filename = m_excludeCsvName->isChecked() ? 1 : 0;
    o.headline_to_body = m_headlineToBody->isChecked() ? 1 : 0;
    o.overlap_textarea = m_overlap->isChecked() ? 1 : 0;
    o.clipping_textarea = m_clipping->isChecked() ? 1 : 0;
    o.specify_charcode = m_charcode->isChecked() ? 1 : 0;
    o.break_character = m_breakCharacter->text();
    o.break_position = ChoiceValueAt(BreakPositionChoices(), m_breakPosition->currentIndex());
    o.create_imagearea = m_createImage->currentIndex() == 0 ? 1 : 0;
    o.image_dpi = m_imageDpi->ReadValue();
    // The quality has no check of its own: its arrows keep it in range.
    o.jpeg_quality = m_jpegQuality->GetPos();
    o.image_color_type = m_colorType->currentIndex();
    o.file_base = m_fileBase->text();
    o.file_sep1 = m_sep1->text();
    o.file_sep2 = m_sep2->text();
    o.file_number_digits = m_digits->ReadValue();
    o.file_number_start = m_start->ReadValue();
    o.template_repeat = m_repeat->isChecked() ? 1 : 0;
    o.apply_options = m_applyOptions->isChecked() ? 1 : 0;
    o.apply_edited_text = m_applyEdits->isChecked() ? 1 : 0;
}

// Fills the controls from a freshly constructed CGleanerOption. The stored options keep their old
// values until SaveData succeeds, so leaving the page without saving drops the reset.
void CGeneralPPage::OnDefault() { LoadFromOption(CGleanerOption()); }

// Returns false so that a failed check in SaveData can report, move the focus and leave in one
// statement.
bool CGeneralPPage::refuse(const QString& message, QWidget* focus) {
    m_host.MessageBoxText(this, message);
    focus->setFocus();
    return false;
}

// The length is tested first, so an empty text gets the message about length and IsValidSeparator
// sees exactly one unit. QString counts UTF-16 units, so a character outside the basic plane
// counts as two and is refused. The focus is left to the caller, which knows the field.
bool CGeneralPPage::ValidateSeparator(const QString& text) {
    QString message;
    if (text.size() != 1) message = QStringLiteral("セパレータに指定可能な文字数は1です。");
    else if (!CGleanerOption::IsValidSeparator(text)) message = QStringLiteral("セパレータに指定出来ない文字です。");
    if (message.isEmpty()) return true;
    m_host.MessageBoxText(this, message);
    return false;
}

// Returns true when the options were stored and false when a field was refused. The tests come
// before any write, so a refusal cannot leave half of the page saved.
bool CGeneralPPage::SaveData() {
    // An empty text passes here, unlike the two separators below, which need exactly one
    // character.
    if (m_breakCharacter->text().size() > 1)
        return refuse(QStringLiteral("段落区切り文字に指定可能な文字数は1です。"), m_breakCharacter);
    // The 32 in the message is plain text; if maxFileBaseLength changes, the message has to change
    // with it.
    if (m_fileBase->text().size() > CGleanerOption::maxFileBaseLength)
        return refuse(QStringLiteral("先頭の文字列に指定可能な文字数は32です。"), m_fileBase);
    // The text starts the names of the image files: no path separator, "..", or control
    // character, as files and the batch are held to.
    if (!CGleanerOption::IsValidFileBase(m_fileBase->text()))
        return refuse(QStringLiteral("先頭の文字列に指定出来ない文字です。"), m_fileBase);
    for (QLineEdit* separator : {m_sep1, m_sep2}) {
        if (!ValidateSeparator(separator->text())) {
            separator->setFocus();
            return false;
        }
    }
    struct Range {
        CEditSpin* spin;
        int minimum, maximum;
        const char* unit;
    };
    // The order decides which message comes first when several numbers are out of range. Both
    // limits are allowed values: an image DPI of 350 passes, 351 is refused.
    const Range ranges[] = {
        {m_textPoint, 1, 100, "%"},
        {m_imageDpi, 1, 350, "DPI"},
        {m_textDpi, 200, 500, "DPI"},
        {m_digits, 1, 5, ""},
        {m_start, 1, 10000, ""},
    };
    for (const Range& r : ranges) {
        const int value = r.spin->ReadValue();
        if (value < r.minimum || value > r.maximum) return refuse(rangeMessage(r.unit, r.minimum, r.maximum), r.spin);
    }
    const int language = ChoiceValueAt(LanguageChoices(), m_language->currentIndex());
    const int flow = ChoiceValueAt(FlowChoices(), m_flow->currentIndex());
    // Must run before SaveToOption, which would make both sides equal. These three settings alone
    // raise m_changed; it is not lowered here, so a second save without further edits keeps an
    // earlier change on record.
    if (language != m_options.language || flow != m_options.flow || m_textDpi->ReadValue() != m_options.text_dpi)
        m_changed = true;
    SaveToOption(m_options);
    return true;
}
