/*
 * Edits the extraction settings of one area on a property page. The constructor builds the
 * controls, enables those that suit the area's type and loads the values; SaveData checks the
 * percents and then lets SaveToArea write them. ShowAreaProperties runs the page in a sheet on a
 * copy, so a cancelled edit leaves the caller's area untouched.
 */
#include "corvane_frame/CBorderProperty.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

namespace {

// Sets the range of 1 to 100 that SaveData checks again on the value read back.
CEditSpin* percentSpin(QWidget* parent, int id) {
    auto* spin = NameControl(new CEditSpin(parent), id);
    spin->SetRange(1, 100);
    spin->setFixedWidth(72);
    return spin;
}

// The buddy makes the & letter in the text work: Alt+V on the first label, for instance, moves the
// focus to the overlap field.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The same rows fill the combo box, find the index on loading and give the value on saving, so row
// order and combo index must agree. Index 1, for example, is JPEG with the stored value 1.
const QList<OptionChoice>& CBorderProperty::ImageFormatChoices() {
    static const QList<OptionChoice> rows = {{"PNG", 0}, {"JPEG", 1}, {"SVG", 2}};
    return rows;
}

CBorderProperty::CBorderProperty(CFrameHost& host, Tallowin::CGleanerArea& area, QWidget* parent)
    : CPropertyPage(QStringLiteral("一般"), parent), m_host(host), m_area(area) {
    auto* text = new QGroupBox(QStringLiteral("テキスト"), this);
    m_overlap = percentSpin(text, 1111);
    m_exclude = percentSpin(text, 1140);
    m_omit = percentSpin(text, 1104);
    // The three radios below have this box as their parent, which is what makes them exclude one
    // another.
    auto* small = new QGroupBox(QStringLiteral("指定したサイズ以下の文字を除外:"), text);
    m_byOptions = NameControl(new QRadioButton(QStringLiteral("オプションの設定を使用(&O)"), small), 1128);
    m_own = NameControl(new QRadioButton(QStringLiteral("個別設定 %値(&P)"), small), 1129);
    m_none = NameControl(new QRadioButton(QStringLiteral("除外しない(&N)"), small), 1130);
    m_ownPoint = percentSpin(small, 1023);
    m_ocr = NameControl(new QCheckBox(QStringLiteral("OCRによる文字認識を併用"), text), 1141);
    auto* sg = new QGridLayout(small);
    sg->addWidget(m_byOptions, 0, 0);
    sg->addWidget(m_own, 1, 0);
    sg->addWidget(m_ownPoint, 1, 1, Qt::AlignLeft);
    sg->addWidget(m_none, 2, 0);
    sg->setColumnStretch(2, 1);
    auto* tg = new QGridLayout(text);
    tg->addWidget(label(QStringLiteral("抽出する文字と枠の重なり比率 %値(&V)"), m_overlap, text), 0, 0);
    tg->addWidget(m_overlap, 0, 1, Qt::AlignLeft);
    tg->addWidget(label(QStringLiteral("除外する文字と枠の重なり比率 %値(&E)"), m_exclude, text), 1, 0);
    tg->addWidget(m_exclude, 1, 1, Qt::AlignLeft);
    tg->addWidget(label(QStringLiteral("重なった文字を除外 %値(&L)"), m_omit, text), 2, 0);
    tg->addWidget(m_omit, 2, 1, Qt::AlignLeft);
    tg->addWidget(small, 3, 0, 1, 3);
    tg->addWidget(m_ocr, 4, 0, 1, 3);
    tg->setColumnStretch(2, 1);

    auto* image = new QGroupBox(QStringLiteral("画像"), this);
    m_imageType = NameControl(new QComboBox(image), 1137);
    for (const OptionChoice& c : ImageFormatChoices()) m_imageType->addItem(QString::fromUtf8(c.text));
    m_saveText = NameControl(new QCheckBox(QStringLiteral("テキストを保存する(&T)"), image), 1138);
    auto* ig = new QGridLayout(image);
    ig->addWidget(label(QStringLiteral("保存形式(&S)"), m_imageType, image), 0, 0);
    ig->addWidget(m_imageType, 0, 1, Qt::AlignLeft);
    ig->addWidget(m_saveText, 1, 0, 1, 2);
    ig->setColumnStretch(2, 1);

    auto* defaults = NameControl(new QPushButton(QStringLiteral("既定値(&D)"), this), 1012);
    // Without this the button could become the dialog's default, and Enter would reset the
    // settings.
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &CBorderProperty::OnDefault);
    // clicked comes from the user alone; setChecked doesn't emit it. Code that sets the radios, as
    // LoadFromArea does, must be followed by a call to EnableOwnValue.
    for (QRadioButton* radio : {m_byOptions, m_own, m_none})
        connect(radio, &QRadioButton::clicked, this, &CBorderProperty::EnableOwnValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    layout->addWidget(image);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(defaults);
    layout->addLayout(bottom);

    // EnableOwnValue has to come last: EnableByAreaType turns the own percent on for each text
    // area, and only after loading is it known whether its radio is chosen.
    EnableByAreaType();
    LoadFromArea(m_area);
    EnableOwnValue();
}

// Types 0 to 6 get the text settings. Any other value, negative ones included, gets the image
// settings.
bool CBorderProperty::isTextArea() const { return m_area.area_type >= 0 && m_area.area_type <= 6; }

// Text and image controls are switched in opposition. The OCR check box is in neither group and
// isn't changed here.
void CBorderProperty::EnableByAreaType() {
    const bool text = isTextArea();
    for (QWidget* w : {static_cast<QWidget*>(m_overlap), static_cast<QWidget*>(m_exclude), static_cast<QWidget*>(m_omit),
                       static_cast<QWidget*>(m_byOptions), static_cast<QWidget*>(m_own), static_cast<QWidget*>(m_none),
                       static_cast<QWidget*>(m_ownPoint)})
        w->setEnabled(text);
    m_imageType->setEnabled(!text);
    m_saveText->setEnabled(!text);
}

void CBorderProperty::EnableOwnValue() {
    // The own percent means nothing for an image area, whatever its radio says.
    m_ownPoint->setEnabled(isTextArea() && m_own->isChecked());
}

// Takes the area as a parameter rather than using m_area, so OnDefault can show the values of a
// fresh area through the same code.
void CBorderProperty::LoadFromArea(const Tallowin::CGleanerArea& a) {
    m_overlap->SetPos(a.text_overlap_ratio);
    m_exclude->SetPos(a.text_exclude_ratio);
    m_omit->SetPos(a.same_text_omit_ratio);
    // Any value other than 1 or 2 counts as "use the options", so one radio is always chosen. A
    // stored 5 would show this radio and be saved as 0.
    m_byOptions->setChecked(a.one_exclude_text != 1 && a.one_exclude_text != 2);
    m_own->setChecked(a.one_exclude_text == 1);
    m_none->setChecked(a.one_exclude_text == 2);
    m_ownPoint->SetPos(a.one_text_point);
    m_ocr->setChecked(a.text_ocr != 0);
    m_imageType->setCurrentIndex(ChoiceIndexOf(ImageFormatChoices(), a.image_type));
    m_saveText->setChecked(a.save_text != 0);
}

// Does no range check of its own; SaveData runs that first. Fields of the area without a control
// here keep their values.
void CBorderProperty::SaveToArea(Tallowin::CGleanerArea& a) const {
    a.text_overlap_ratio = m_overlap->ReadValue();
    a.text_exclude_ratio = m_exclude->ReadValue();
    a.same_text_omit_ratio = m_omit->ReadValue();
    a.one_exclude_text = m_own->isChecked() ? 1 : m_none->isChecked() ? 2
                                                                      : 0;
    // While the own limit is not chosen its field keeps the area's value.
    if (m_own->isChecked()) a.one_text_point = m_ownPoint->ReadValue();
    a.text_ocr = m_ocr->isChecked() ? 1 : 0;
    a.image_type = ChoiceValueAt(ImageFormatChoices(), m_imageType->currentIndex());
    a.save_text = m_saveText->isChecked() ? 1 : 0;
}

// The defaults are those of a default-constructed area. Only the controls change; m_area keeps its
// values until SaveData.
void CBorderProperty::OnDefault() {
    LoadFromArea(Tallowin::CGleanerArea());
    EnableOwnValue();
}

// Stops at the first percent out of range, puts the focus there and returns false with nothing
// written, so the area is never half updated.
bool CBorderProperty::SaveData() {
    QList<CEditSpin*> spins = {m_overlap, m_exclude, m_omit};
    // The own percent is checked only when its radio is on, since SaveToArea ignores it otherwise.
    if (m_own->isChecked()) spins.append(m_ownPoint);
    for (CEditSpin* spin : spins) {
        const int value = spin->ReadValue();
        if (value < 1 || value > 100) {
            m_host.MessageBoxText(this, QStringLiteral("指定可能な範囲は 1 % から 100 % です。"));
            spin->setFocus();
            return false;
        }
    }
    SaveToArea(m_area);
    return true;
}

namespace Corvane {

// Returns true only when the dialog was accepted and the area was overwritten, so the caller can
// tell whether anything needs refreshing.
bool ShowAreaProperties(CFrameHost& host, Tallowin::CGleanerArea& area, QWidget* parent) {
    // The page works on a copy; the area takes it only with OK.
    Tallowin::CGleanerArea copy = area;
    CCustomizePropertySheet sheet(host, QStringLiteral("プロパティ"), parent, 0);
    // The page gets the copy by reference and SaveData writes into it, so the copy has to live as
    // long as the sheet runs.
    sheet.AddPage(new CBorderProperty(host, copy));
    if (sheet.exec() != QDialog::Accepted) return false;
    area = copy;
    return true;
}

} // namespace Corvane
