// The options sheet's page for the ribbon's quick-access toolbar: the commands of a chosen
// category, the toolbar's commands in order, and buttons to add, remove, move and reset. Each
// change shows on the toolbar at once; the sheet's caller keeps a copy to restore on Cancel.
#pragma once

#include "corvane_frame_export.h"

#include <QList>
#include <QString>

#include "corvane_frame/CPropertySheet.h"

class QComboBox;
class QListWidget;
class CFrameHost;
class CRVRibbonBar;

class CORVANE_FRAME_EXPORT CCustomizePageQuickAccessToolbar : public CPropertyPage {
    Q_OBJECT
public:
    struct Category {
        QString caption;
        QList<int> commands;
    };
    // The categories offered, each with its commands.
    static const QList<Category>& Categories();

    // defaultPath: the program's default settings file, which the reset loads.
    CCustomizePageQuickAccessToolbar(CFrameHost& host, CRVRibbonBar& ribbon, const QString& defaultPath,
                                     QWidget* parent = nullptr);

    void SelectCategory(int index);
    // The command chosen in the category list goes to the end of the toolbar.
    void AddSelected();
    // The command chosen in the toolbar's list leaves it, or moves by delta places.
    void RemoveSelected();
    void MoveSelected(int delta);
    // Asks, then loads the program's default file.
    void OnReset();
    // Lists the toolbar's commands again.
    void RefreshToolbarList();

private:
    void apply(const QList<int>& ids, int select);

    CFrameHost& m_host;
    CRVRibbonBar& m_ribbon;
    QString m_defaultPath;
    QComboBox* m_categories;
    QListWidget* m_commands;
    QListWidget* m_toolbar;
};
