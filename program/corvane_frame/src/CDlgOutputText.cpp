/*
 * A file dialog with two added fields, a text encoding and a check box for CSV files. The caller
 * sets m_nEncoding and m_nApplyCsv after construction, and exec puts them into the fields before
 * showing the dialog. From then on the fields' signals keep both members current, even if the
 * dialog is cancelled, so a caller should read them back only after acceptance.
 */
#include "corvane_frame/CDlgOutputText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "corvane_frame/DialogControls.h"

// A name's position is the encoding number held in m_nEncoding, so reordering the list changes
// what a stored number means.
const QStringList& TextEncodingNames() {
    static const QStringList names = {
        QStringLiteral("UTF - 8 (BOM無し)"),
        QStringLiteral("UTF - 8 (BOM付き)"),
        QStringLiteral("Shift_JIS"),
        QStringLiteral("UTF - 16LE"),
        QStringLiteral("UTF - 16BE"),
    };
    return names;
}

// Turns "Text|*.txt;*.csv||" into the single filter "Text (*.txt *.csv)". The closing bars leave
// empty parts, and the first empty description ends the list. A description that already ends in a
// parenthesis is used unchanged, without its separate patterns.
QStringList NameFiltersFromList(const QString& filter) {
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        const QString patterns = parts.at(i + 1);
        if (description.isEmpty()) break;
        // Qt reads the patterns from the description's last parentheses.
        QString pattern = patterns;
        pattern.replace(u';', u' ');
        filters << (description.endsWith(u')') ? description : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters;
}

CDlgOutputText::CDlgOutputText(bool open, const QString& defaultExtension, const QString& fileName,
                               const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    // The encoding fields live inside the dialog, which the platform's own dialog cannot take.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QString suffix = defaultExtension;
    if (suffix.startsWith(QStringLiteral("*."))) suffix = suffix.mid(2);
    else if (suffix.startsWith(u'.')) suffix = suffix.mid(1);
    setDefaultSuffix(suffix);
    setNameFilters(NameFiltersFromList(filter));
    if (!fileName.isEmpty()) selectFile(fileName);
    setSizeGripEnabled(true);

    m_combo = NameControl(new QComboBox(this), 1050);
    m_combo->addItems(TextEncodingNames());
    m_applyCsv = NameControl(new QCheckBox(QStringLiteral("CSVファイルにも適用する"), this), 34107);
    auto* label = NameControl(new QLabel(QStringLiteral("文字コード:"), this), 1080);
    label->setBuddy(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) { m_nEncoding = index; });
    connect(m_applyCsv, &QCheckBox::toggled, this, [this](bool on) { m_nApplyCsv = on ? 1 : 0; });
    // Below the file-type row, lined up with its list: the label left of the encoding list,
    // the check box beside it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_combo, row, 1);
        grid->addWidget(m_applyCsv, row, 2);
    } else if (layout()) {
        layout()->addWidget(label);
        layout()->addWidget(m_combo);
        layout()->addWidget(m_applyCsv);
    }
}

QString CDlgOutputText::GetPathName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

int CDlgOutputText::exec() {
    m_combo->setCurrentIndex(std::clamp(m_nEncoding, 0, int(TextEncodingNames().size()) - 1));
    // Read back because the combo box signals only a change: -1 is clamped to 0, which is already
    // current, so no signal would correct the member. A 9 becomes 4.
    m_nEncoding = m_combo->currentIndex();
    m_applyCsv->setChecked(m_nApplyCsv != 0);
    return QFileDialog::exec();
}
