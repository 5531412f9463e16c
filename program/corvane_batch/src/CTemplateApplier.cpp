/*
 * Puts the areas of a template file on the pages of an open document. The file is read into a
 * template of its own, so one that cannot be read or has no pages leaves the document unchanged.
 * Otherwise the options are taken over if asked, both sets of pages are brought to one resolution,
 * and MergePages builds the new page list. ApplyTemplateFile does the same for the command line
 * and tells the outcome on the console.
 */
#include "corvane_batch/CTemplateApplier.h"

#include "corvane_cmdline/CConsole.h"
#include "corvane_res/AppTexts.h"
#include "gleaner/CGleanerTemplate.h"
#include "gleaner/GleanerGeometry.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;

// The result has as many pages as the document. With 5 document pages and 2 template pages,
// repeating uses template pages 0, 1, 0, 1, 0; without it pages 2 to 4 stay the document's own.
// The template pages come by value because they are altered on the way.
QList<CGleanerPage> CTemplateApplier::MergePages(const QList<CGleanerPage>& document, QList<CGleanerPage> templatePages,
                                                 bool repeat, bool keepEdits) {
    const qsizetype m = templatePages.size();
    QList<CGleanerPage> result;
    result.reserve(document.size());
    for (qsizetype i = 0; i < document.size(); ++i) {
        // An empty template is caught here, before i % m would divide by zero.
        if (m == 0 || (i >= m && !repeat)) {
            result.append(document[i]);
            continue;
        }
        // A reference into the working list: a repeated page is given the size and rotation of
        // each document page in turn, and append() copies it as it stands then.
        CGleanerPage& source = templatePages[i % m];
        source.page_width = document[i].page_width;
        source.page_height = document[i].page_height;
        source.page_org_rotate = document[i].page_org_rotate;
        if (!keepEdits) {
            // Only text in use as an edit is cleared. A repeated page finds its edits cleared
            // already on the second round.
            for (CGleanerArea& area : source.text_areas) {
                if (area.use_edited_text) {
                    area.edited_text.clear();
                    area.use_edited_text = 0;
                }
            }
        }
        result.append(source);
    }
    return result;
}

CTemplateApplier::Outcome CTemplateApplier::ApplyTemplate(Tallowin::CGleanerAppData& data, const QString& path,
                                                          bool repeat, bool applyOptions, bool applyEdits,
                                                          RepeatRule rule) {
    Tallowin::CGleanerTemplate& current = data.gleaner_template;
    Tallowin::CGleanerTemplate read;
    // A file without options of its own leaves the document's as they are.
    read.option = current.option;
    read.color = current.color;
    Outcome outcome;
    if (!read.ReadTemplateXml(path, &outcome.why)) {
        outcome.notice = QString::fromUtf8(CorvaneText::kTemplateOpenFailed);
        return outcome;
    }
    // Nothing to put on the document's pages, nor to repeat over them.
    if (read.pages.isEmpty()) {
        outcome.notice = QString::fromUtf8(CorvaneText::kTemplateOpenFailed);
        outcome.why = QString::fromUtf8(CorvaneText::kTemplateHasNoPages);
        return outcome;
    }
    outcome.applied = true;
    outcome.notice = CorvaneText::FormatText(CorvaneText::kTemplateFile, path);
    // Both resolutions are noted before the options are replaced, since current.option.text_dpi
    // may change just below. With a document at 96 and a template at 144, taking the options over
    // scales the document's pages to 144; otherwise the template's areas shrink by 96/144.
    const int documentDpi = current.option.text_dpi, templateDpi = read.option.text_dpi;
    if (applyOptions) {
        current.option = read.option;
        // Tells CloseDocument to load the profile's options again, so that the template's do not
        // outlast this document.
        data.options_from_template = 1;
    }
    // Read after the options were taken over: with applyOptions it is the template's own repeat
    // setting that counts here.
    const bool repeatPages = repeat || (rule == RepeatRule::RepeatOrOption && current.option.template_repeat != 0);
    const bool keepEdits = applyEdits || current.option.apply_edited_text != 0;
    // Display units are pixels at text_dpi: the template's areas and the document's pages are
    // brought to the resolution in force, so that neither is read in the other's units.
    const int dpi = current.option.text_dpi;
    QList<CGleanerPage> document = current.pages;
    // A resolution of zero or less gives no usable ratio, so nothing is scaled then.
    if (dpi > 0 && documentDpi > 0 && dpi != documentDpi)
        for (CGleanerPage& page : document) page.SetDisplayDpi(dpi, true);
    if (dpi > 0 && templateDpi > 0 && dpi != templateDpi)
        for (CGleanerPage& page : read.pages) ScaleAreas(page, double(dpi) / templateDpi);
    current.pages = MergePages(document, read.pages, repeatPages, keepEdits);
    return outcome;
}

// The page's width and height are left alone because MergePages replaces them with the document's.
void CTemplateApplier::ScaleAreas(CGleanerPage& page, double factor) {
    for (int i = 0; i < CGleanerPage::areaListCount; ++i) {
        for (CGleanerArea& area : *page.AreaLists(i)) {
            area.rect = Tallowin::ScaleAreaRect(area.rect, factor, factor);
            for (float& x : area.table.x) x = float(x * factor);
            for (float& y : area.table.y) y = float(y * factor);
            // The character boxes are dropped, not scaled, so none remain in the old units.
            area.char_boxes.clear();
        }
    }
    // The cast cuts towards zero: an offset of 25 at 96/144 is 16.67 and becomes 16.
    page.page_offset_x = int(page.page_offset_x * factor);
    page.page_offset_y = int(page.page_offset_y * factor);
}

int CTemplateApplier::ApplyTemplateFile(Tallowin::CGleanerAppData& data, const QString& path, bool repeat,
                                        bool applyOptions, bool applyEdits, CConsole& console) {
    const Outcome outcome = ApplyTemplate(data, path, repeat, applyOptions, applyEdits);
    // The notice is set on failure as well as success, so standard output gets a line in both
    // cases.
    console.WriteLine(outcome.notice);
    // For the reader of standard error, as a document that cannot be opened is told: what
    // failed, the file, why.
    if (!outcome.applied)
        console.WriteErrorLine(outcome.notice + u' ' + path + (outcome.why.isEmpty() ? QString() : QStringLiteral(": ") + outcome.why));
    return outcome.applied ? 1 : 0;
}
