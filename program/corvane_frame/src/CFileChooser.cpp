/*
 * Runs the dialogs that choose a file to save or open, starting each in the folder last used for
 * its kind. Every chooser follows one path: startAt finds the starting place, the dialog runs, and
 * remember stores the folder of an accepted choice. An empty result means that nothing was chosen,
 * and the folder and the caller's in-out arguments then stay as they were. The dialogs' own
 * overwrite question is turned off, so whoever saves to the path has to call ConfirmOverwrite
 * first.
 */
#include "corvane_frame/CFileChooser.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include "corvane_res/AppMessageBox.h"
#include "corvane_res/StringTable.h"
#include "corvane_frame/CDialogFolders.h"
#include "corvane_frame/CDlgOutputText.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

namespace {

// Both "*.txt" and ".txt" become "txt", the form that saveKind compares.
QString stripPattern(QString extension) {
    if (extension.startsWith(QStringLiteral("*."))) return extension.mid(2);
    if (extension.startsWith(u'.')) return extension.mid(1);
    return extension;
}

void prepare(QFileDialog& dialog, bool open, const QString& filter, const QString& defaultExtension,
             const QString& suggested) {
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program asks before replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!defaultExtension.isEmpty()) dialog.setDefaultSuffix(stripPattern(defaultExtension));
    dialog.setNameFilters(NameFiltersFromList(filter));
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
}

QString chosen(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// The kind of a save dialog, by what it saves.
CDialogFolders::Kind saveKind(const QString& defaultExtension) {
    const QString extension = stripPattern(defaultExtension).toLower();
    if (extension == QStringLiteral("ivor")) return CDialogFolders::Package;
    if (extension == QStringLiteral("tvor")) return CDialogFolders::Template;
    return CDialogFolders::Export;
}

// Without a folder store the suggested name goes to the dialog unchanged.
QString startAt(CDialogFolders* folders, CDialogFolders::Kind kind, const QString& suggested) {
    return folders ? folders->StartPath(kind, suggested) : suggested;
}

// Hands the path back so that callers can store and return it in one expression.
QString remember(CDialogFolders* folders, CDialogFolders::Kind kind, const QString& path) {
    if (folders && !path.isEmpty()) folders->Remember(kind, path);
    return path;
}

} // namespace

QString CFileChooser::ChooseSavePath(QWidget* owner, const QString& filter, const QString& defaultExtension,
                                     const QString& suggested) {
    const CDialogFolders::Kind kind = saveKind(defaultExtension);
    QFileDialog dialog(owner);
    prepare(dialog, false, filter, defaultExtension, startAt(m_folders, kind, suggested));
    return dialog.exec() == QDialog::Accepted ? remember(m_folders, kind, chosen(dialog)) : QString();
}

QString CFileChooser::ChooseTextPath(QWidget* owner, const QString& suggested, int& encoding, int& applyCsv) {
    CDlgOutputText dialog(false, QStringLiteral("txt"), startAt(m_folders, CDialogFolders::Export, suggested),
                          QStringLiteral("プレーンテキスト(*.txt)|*.txt||"), owner);
    // Set here because this dialog does not go through prepare.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.m_nEncoding = encoding;
    dialog.m_nApplyCsv = applyCsv;
    if (dialog.exec() != QDialog::Accepted) return QString();
    // Copied back only after acceptance, since the dialog's members follow its fields even when it
    // is cancelled.
    encoding = dialog.m_nEncoding;
    applyCsv = dialog.m_nApplyCsv;
    return remember(m_folders, CDialogFolders::Export, dialog.GetPathName());
}

QString CFileChooser::ChooseTemplatePath(QWidget* owner, const QString& suggested, bool& repeat) {
    QFileDialog dialog(owner);
    // The check box lives inside the dialog, which the platform's own dialog cannot take.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    prepare(dialog, true, QStringLiteral("抽出情報テンプレート (*.tvor)|*.tvor||"), QString(),
            startAt(m_folders, CDialogFolders::Template, suggested));
    auto* box = NameControl(new QCheckBox(QStringLiteral("繰り返し適用する"), &dialog), 34104);
    box->setChecked(repeat);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(box, grid->rowCount(), 1);
    else if (dialog.layout()) dialog.layout()->addWidget(box);
    if (dialog.exec() != QDialog::Accepted) return QString();
    repeat = box->isChecked();
    return remember(m_folders, CDialogFolders::Template, chosen(dialog));
}

CFileChooser& StandardFileChooser() {
    // Holds no state.
    static CFileChooser chooser;
    return chooser;
}

// True means the caller may write. A path that does not exist yet passes without a question;
// otherwise only an explicit Yes does, and No is the default button.
bool ConfirmOverwrite(CFrameHost& host, QWidget* owner, const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    // "%s\n%sファイルと同名のファイルが存在しています。…": the file's name, then what is being done.
    QString text = CorvaneRes::LoadResString(CorvaneRes::IDS_CONFIRM_OVERWRITE);
    const QString fill[] = {QFileInfo(path).fileName(), QStringLiteral("保存する")};
    // Each pass replaces the first "%s" still left, so the order of the array is the order of the
    // places in the text. A text with fewer places is left as it is.
    for (const QString& f : fill) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at >= 0) text.replace(at, 2, f);
    }
    using namespace Corvane;
    return host.MessageBoxText(owner, text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
