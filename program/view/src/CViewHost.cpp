/*
 * Default dialogs of the view host. The dialog helpers seed a modal dialog with the caller's
 * values, run it, and copy the results back through the reference arguments only after the user
 * accepts; a cancel returns false before that copy.
 */
#include "view/CViewHost.h"

#include "frame/CDlgCheckArea.h"
#include "frame/CDlgIndexSelect.h"
#include "frame/CFrameHost.h"
#include "frame/CSelectTableDlg.h"

CFrameHost& CViewHost::GetFrameHost() { return PlainFrameHost(); }

bool CViewHost::RunIndexSelect(QWidget* parent, int last, int current, int& chosen) {
    CDlgIndexSelect dlg(GetFrameHost(), parent, last, current, current);
    if (dlg.exec() != QDialog::Accepted) return false;
    chosen = dlg.GetIndex();
    return true;
}

bool CViewHost::RunTableSettings(QWidget* parent, Tallowin::CGleanerArea& area) {
    CSelectTableDlg dlg(GetFrameHost(), parent);
    dlg.SetArea(area);
    if (dlg.exec() != QDialog::Accepted) return false;
    area = dlg.GetArea();
    return true;
}

bool CViewHost::RunCheckArea(QWidget* parent, const QString& text, QString& edited, int& mode) {
    CDlgCheckArea dlg(GetFrameHost(), text, edited, mode, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    mode = dlg.GetMode();
    edited = dlg.GetEditedText();
    return true;
}

// Shows no dialog: the answer is the same as for a cancel, and the area stays as it was.
bool CViewHost::RunAreaProperties(QWidget*, Tallowin::CGleanerArea&) { return false; }
