// The area properties sheet's page ("一般") for one area: how its text is taken (overlap and
// exclusion ratios, the small-text limit, OCR) or, for an image area, how its picture is saved.
// Its fields carry their old ids as object names (FindControl).
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CGeneralPPage.h"
#include "corvane_frame/CPropertySheet.h"
#include "gleaner/CGleanerArea.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class CEditSpin;
class CFrameHost;

class CORVANE_FRAME_EXPORT CBorderProperty : public CPropertyPage {
    Q_OBJECT
public:
    // area: the area whose values the page shows and SaveData writes.
    CBorderProperty(CFrameHost& host, Tallowin::CGleanerArea& area, QWidget* parent = nullptr);

    static const QList<OptionChoice>& ImageFormatChoices();

    void LoadFromArea(const Tallowin::CGleanerArea& area);
    void SaveToArea(Tallowin::CGleanerArea& area) const;
    // Text areas take the text fields, other areas the image fields.
    void EnableByAreaType();
    // The own percent is open while 個別設定 is chosen.
    void EnableOwnValue();
    void OnDefault();
    bool SaveData() override;

private:
    bool isTextArea() const;

    CFrameHost& m_host;
    Tallowin::CGleanerArea& m_area;
    CEditSpin *m_overlap, *m_exclude, *m_omit, *m_ownPoint;
    QRadioButton *m_byOptions, *m_own, *m_none;
    QCheckBox *m_ocr, *m_saveText;
    QComboBox* m_imageType;
};

namespace Corvane {
// The area properties sheet ("プロパティ") on area; true when it ended with OK (the area then
// holds the values).
CORVANE_FRAME_EXPORT bool ShowAreaProperties(CFrameHost& host, Tallowin::CGleanerArea& area, QWidget* parent);
} // namespace Corvane
