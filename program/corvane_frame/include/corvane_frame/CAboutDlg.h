// The about box: the program's picture, its version line, the maker's notice and a read-only
// box of the notices of the outside components, on white.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class CFrameHost;

class CORVANE_FRAME_EXPORT CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Over parent, or the host's main window when none is given.
    explicit CAboutDlg(CFrameHost& host, QWidget* parent = nullptr);

    // The notices as the box shows them, lines ending in CR LF, built afresh each time.
    static QString BuildNotices();
    // The picture at the top (344 × 242).
    static QPixmap MakePicture();

    QString m_strNotices;
    QString m_strVersion;

private:
    QPlainTextEdit* m_notices;
};
