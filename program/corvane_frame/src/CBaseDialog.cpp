/*
 * Shows a dialog without blocking the caller, moving it to another parent first when one is given.
 */
#include "corvane_frame/CBaseDialog.h"

CBaseDialog::CBaseDialog(unsigned templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

bool CBaseDialog::Create(QWidget* parent) {
    // The flags are passed on because setParent with a parent alone would clear them and embed the
    // dialog as a child widget.
    if (parent && parent != parentWidget()) setParent(parent, windowFlags());
    setModal(false);
    show();
    return true;
}
