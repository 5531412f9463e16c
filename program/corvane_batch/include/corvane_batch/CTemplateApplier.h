// Applying an extraction template to the open document: the template's pages replace the
// document's (each keeping the display size and own rotation of the page it replaces),
// optionally repeated over a longer document, with or without the edited texts of text areas
// and the template's options.
#pragma once

#include "corvane_batch_export.h"

#include <QList>
#include <QString>

#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerPage.h"

class CConsole;

class CORVANE_BATCH_EXPORT CTemplateApplier {
public:
    // The new page list. Document pages beyond the template's stay as they are unless repeat is
    // set; a template without pages leaves the document's pages as they are. Without keepEdits
    // the template's text areas lose their edited texts.
    static QList<Tallowin::CGleanerPage> MergePages(const QList<Tallowin::CGleanerPage>& document,
                                                    QList<Tallowin::CGleanerPage> templatePages, bool repeat,
                                                    bool keepEdits);

    // What applying a template file tells its user: the line naming the template, or the line
    // saying it could not be opened with why (when known) apart.
    struct Outcome {
        bool applied = false;
        QString notice;
        QString why;
    };
    // Whether the pages repeat with repeat or the option template_repeat (the command line), or
    // exactly as repeat says (the window, whose dialog starts from the option).
    enum class RepeatRule {
        RepeatOrOption,
        AsGiven
    };
    // Applies a template file to data: the options taken over with applyOptions (the document
    // then restores its own at close), repetition as rule says, edited texts kept with
    // applyEdits or the option apply_edited_text. The template's areas and the document's pages
    // are brought to the text_dpi in force where theirs differs. Not applied when the file
    // could not be read or has no page to apply (data unchanged).
    static Outcome ApplyTemplate(Tallowin::CGleanerAppData& data, const QString& path, bool repeat, bool applyOptions,
                                 bool applyEdits, RepeatRule rule = RepeatRule::RepeatOrOption);
    // The same with the outcome on the console: the notice on standard output, and a failure on
    // standard error as "notice PATH: why". 1 when applied, 0 when the file could not be read.
    static int ApplyTemplateFile(Tallowin::CGleanerAppData& data, const QString& path, bool repeat, bool applyOptions,
                                 bool applyEdits, CConsole& console);
    // Every area of the page (rectangle, table dividers) and its offsets scaled by factor:
    // display units of one resolution to those of another.
    static void ScaleAreas(Tallowin::CGleanerPage& page, double factor);
};
