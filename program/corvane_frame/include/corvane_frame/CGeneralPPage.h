// The options sheet's general page ("一般"): recognition, output, image-file naming and template
// choices, moved between its fields and the extraction options. Its fields carry their old ids
// as object names (FindControl).
#pragma once

#include "corvane_frame_export.h"

#include <QList>

#include "corvane_frame/CPropertySheet.h"
#include "gleaner/CGleanerOption.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CEditSpin;
class CFrameHost;

// A row of a choice list: what the list shows and the value stored.
struct CORVANE_FRAME_EXPORT OptionChoice {
    const char* text;
    int value;
};
// The list index of value (0 when no row has it) and the value at an index (the first row's
// value when the index names no row).
CORVANE_FRAME_EXPORT int ChoiceIndexOf(const QList<OptionChoice>& choices, int value);
CORVANE_FRAME_EXPORT int ChoiceValueAt(const QList<OptionChoice>& choices, int index);

class CORVANE_FRAME_EXPORT CGeneralPPage : public CPropertyPage {
    Q_OBJECT
public:
    // options: the document's options, which SaveData writes.
    CGeneralPPage(CFrameHost& host, Tallowin::CGleanerOption& options, QWidget* parent = nullptr);

    static const QList<OptionChoice>& LanguageChoices();
    static const QList<OptionChoice>& FlowChoices();
    static const QList<OptionChoice>& BreakPositionChoices();

    void LoadFromOption(const Tallowin::CGleanerOption& options);
    void SaveToOption(Tallowin::CGleanerOption& options) const;
    // Fills the fields with the default options; nothing is stored until the data are saved.
    void OnDefault();
    // The checks, in order, each told and focusing its field; then the values stored.
    bool SaveData() override;
    // A separator of one allowed character; otherwise told, false.
    bool ValidateSeparator(const QString& text);
    // Set once language, flow or text_dpi changed (they need the pages redrawn).
    bool IsChanged() const { return m_changed; }

private:
    bool refuse(const QString& message, QWidget* focus);

    CFrameHost& m_host;
    Tallowin::CGleanerOption& m_options;
    bool m_changed = false;
    QComboBox *m_language, *m_flow, *m_rotate, *m_breakPosition, *m_createImage, *m_colorType;
    QCheckBox *m_textOcr, *m_excludeText, *m_breakArea, *m_excludeCsvName, *m_headlineToBody, *m_overlap, *m_clipping,
        *m_charcode, *m_repeat, *m_applyOptions, *m_applyEdits;
    CEditSpin *m_textDpi, *m_textPoint, *m_imageDpi, *m_jpegQuality, *m_digits, *m_start;
    QLineEdit *m_breakCharacter, *m_fileBase, *m_sep1, *m_sep2;
};
