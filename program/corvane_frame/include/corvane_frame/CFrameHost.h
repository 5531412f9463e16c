// What the windows' dialogs need of the application: its message boxes, its help, its main
// window and its version text. The application implements it and hands itself to each dialog
// it opens; PlainFrameHost (Qt message boxes, no help) serves where there is no application.
#pragma once

#include "corvane_frame_export.h"

#include <QString>

#include "corvane_res/AppMessageBox.h"

class QUrl;
class QWidget;

class CORVANE_FRAME_EXPORT CFrameHost {
public:
    virtual ~CFrameHost() = default;

    // A message box with the product name as caption over owner (null: the main window);
    // style and answer as Corvane::MessageBoxStyle and Corvane::MessageBoxAnswer.
    virtual int MessageBoxText(QWidget* owner, const QString& text, int style = Corvane::MB_OK);
    // The address of the help page of a dialog (its template id; 0 for the cover); empty
    // when the program has no manual.
    virtual QString GetHelpPath(int topic);
    // Opens the help page of a topic with the desktop's browser; says so, with where the
    // manual is, when it cannot.
    virtual void OpenHelp(QWidget* owner, int topic);
    // Opens url with the desktop's program for it, without waiting; when none can be started
    // the user is told where the file (shown) is.
    void OpenWithDesktop(QWidget* owner, const QUrl& url, const QString& shown);
    // The main window, parent of modeless dialogs and owner of message boxes; may be null.
    virtual QWidget* GetMainWindow() { return nullptr; }
    virtual QString GetVersionText();
};

// A host without an application: plain message boxes, no manual, no main window.
CORVANE_FRAME_EXPORT CFrameHost& PlainFrameHost();

// The plain message box: buttons, icon and default button from a Corvane style.
CORVANE_FRAME_EXPORT int ShowMessageBox(QWidget* owner, const QString& caption, const QString& text, int style);
