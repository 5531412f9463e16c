// The base of the program's small dialogs: it remembers the id of the dialog (which names its
// help topic) and can show itself modeless.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>

class CORVANE_FRAME_EXPORT CBaseDialog : public QDialog {
    Q_OBJECT
public:
    CBaseDialog(unsigned templateId, QWidget* parent);
    unsigned GetTemplateId() const { return m_templateId; }
    // Shows the dialog modeless over parent (the one given at construction when null).
    virtual bool Create(QWidget* parent = nullptr);

private:
    unsigned m_templateId;
};
