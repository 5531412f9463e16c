// The file dialogs of the window's commands and the question before a file is replaced. The
// commands ask through one object of this class, so that a test (or another front end) can
// answer in its place.
#pragma once

#include "corvane_frame_export.h"

#include <QString>

class QWidget;
class CDialogFolders;
class CFrameHost;

class CORVANE_FRAME_EXPORT CFileChooser {
public:
    // folders: where each kind of dialog starts (the last folder used for it); null starts
    // them in the working folder.
    explicit CFileChooser(CDialogFolders* folders = nullptr) : m_folders(folders) {}
    virtual ~CFileChooser() = default;

    // A save dialog over owner: filter in the form "description|pattern||", the extension
    // added to a name typed without one, the name suggested. Empty when cancelled.
    virtual QString ChooseSavePath(QWidget* owner, const QString& filter, const QString& defaultExtension,
                                   const QString& suggested);
    // The text export's save dialog, with the encoding (in: the document's, out: the chosen one)
    // and whether it applies to the CSV files too (in/out). Empty when cancelled; the encoding
    // and the box are then left as they were.
    virtual QString ChooseTextPath(QWidget* owner, const QString& suggested, int& encoding, int& applyCsv);
    // The template's open dialog with its box "繰り返し適用する" (in: its first state, out: its
    // state after OK). Empty when cancelled.
    virtual QString ChooseTemplatePath(QWidget* owner, const QString& suggested, bool& repeat);

private:
    CDialogFolders* m_folders;
};

// The dialogs as the program shows them, without remembered folders.
CORVANE_FRAME_EXPORT CFileChooser& StandardFileChooser();

// When a file exists at path, asks whether to replace it ("… 上書きしますか？", Yes/No, No by
// default); true when there is no such file or the answer was Yes.
CORVANE_FRAME_EXPORT bool ConfirmOverwrite(CFrameHost& host, QWidget* owner, const QString& path);
