/*
 * Asks which kinds of object to apply to other pages and to which pages, using the page choice of
 * its base class. Each check box is tied to one int member that follows it at once as 0 or 1,
 * without waiting for the dialog to be accepted.
 */
#include "corvane_frame/CSettingCopyDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "corvane_frame/DialogControls.h"

CSettingCopyDlg::CSettingCopyDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages, int currentPage,
                                 CKTMakeThumbThread::RenderFn render, QWidget* parent)
    : CPageChoiceDlg(host, 449, QStringLiteral("他ページに適用"), pages, std::move(render), currentPage + 1, parent) {
    auto* objects = new QGroupBox(QStringLiteral("適用するオブジェクト"), this);
    struct Flag {
        int id;
        const char* text;
        int* value;
    };
    const Flag flags[] = {
        {1094, "テキスト", &m_nText},
        {1095, "画像", &m_nImage},
        {1096, "段落区切り", &m_nBreak},
        {1097, "抽出範囲", &m_nExtract},
        {34102, "除外範囲", &m_nExclude},
    };
    auto* row = new QHBoxLayout(objects);
    for (const Flag& f : flags) {
        auto* box = NameControl(new QCheckBox(QString::fromUtf8(f.text), objects), f.id);
        // Set before the connection is made, so showing the stored flag does not write to it.
        box->setChecked(*f.value != 0);
        // The lambda copies the pointer because the flags table is gone once the constructor
        // returns, while the member it points to lives on with the dialog.
        int* value = f.value;
        connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on ? 1 : 0; });
        row->addWidget(box);
    }
    row->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(objects);
    left->addWidget(MakePagesGroup(QStringLiteral("適用するページ")), 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical, &m_host, m_helpTopic));
}
