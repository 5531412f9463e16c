// Before an export: text or heading areas overlap. Yes goes on, No stops; the box switches
// the question off for later exports (the option overlap_textarea) whichever is answered.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>

#include "gleaner/CGleanerOption.h"

class QCheckBox;
class QLabel;

class CORVANE_FRAME_EXPORT CCheckOverlapTextAreaDlg : public QDialog {
    Q_OBJECT
public:
    // detail: which page and areas overlap, shown after the fixed message.
    CCheckOverlapTextAreaDlg(Tallowin::CGleanerOption& options, const QString& detail, QWidget* parent = nullptr);

    QString GetMessage() const { return m_strMessage; }
    int m_nDontAsk = 0;

    void done(int result) override;

private:
    Tallowin::CGleanerOption& m_options;
    QString m_strMessage;
    QCheckBox* m_dontAsk;
};

// The detail of the first overlap found: "(ページ p の枠 a と b に重なりがあります。)".
CORVANE_FRAME_EXPORT QString OverlapDetailText(int pageNumber, int firstId, int secondId);
