/*
 * Runs the opening and saving of extraction templates for the open document, from the questions to
 * the error messages. Both methods return true only when the template was applied or written;
 * false covers a user who backed out as well as a failure, and only a failure shows a message.
 */
#include "corvane_frame/CTemplateFlow.h"

#include "corvane_batch/DocumentJobs.h"
#include "corvane_res/AppMessageBox.h"
#include "corvane_res/StringTable.h"
#include "corvane_frame/CFileChooser.h"
#include "corvane_frame/CFrameHost.h"
#include "gleaner/GleanerAccess.h"

using namespace Corvane;

CTemplateFlow::CTemplateFlow(CFrameHost& host, COpenDocument& document, QWidget* parent, CFileChooser& files)
    : m_host(host), m_document(document), m_parent(parent), m_files(files) {}

bool CTemplateFlow::anyPageHasAreas() const {
    for (const Tallowin::CGleanerPage& page : m_document.Data().gleaner_template.pages)
        if (page.AreaCount() > 0) return true;
    return false;
}

bool CTemplateFlow::OpenTemplate() {
    // The question comes only when some page has areas to lose, and before the file is chosen.
    // With MB_DEFBUTTON2 the preselected answer is no.
    if (anyPageHasAreas() &&
        m_host.MessageBoxText(m_parent, CorvaneRes::LoadResString(CorvaneRes::IDS_CONFIRM_CLEAR_AREAS),
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    const Tallowin::CGleanerOption& options = m_document.Data().gleaner_template.option;
    // Starts as the document's option and is handed to the chooser, whose box may change it for
    // this one run; the option itself is not written here.
    bool repeat = options.template_repeat != 0;
    const QString path =
        m_files.ChooseTemplatePath(
            m_parent, Tallowin::GetPdfNameWithExtension(m_document.Data(), QStringLiteral(".tvor")), repeat);
    if (path.isEmpty()) return false;
    // The window's way: repetition as the dialog's box says; the options and the edited texts
    // as the options say.
    const CTemplateApplier::Outcome outcome =
        CorvaneJobs::ApplyTemplate(m_document, path, repeat, options.apply_options != 0, false,
                                   CTemplateApplier::RepeatRule::AsGiven);
    if (!outcome.applied) {
        QString message = CorvaneRes::LoadResString(CorvaneRes::IDS_TEMPLATE_READ_FAILED);
        // The reason, when there is one, goes on a second line under the general message.
        if (!outcome.why.isEmpty()) message += u'\n' + outcome.why;
        m_host.MessageBoxText(m_parent, message);
        return false;
    }
    return true;
}

bool CTemplateFlow::SaveTemplate() {
    const QString path =
        m_files.ChooseSavePath(m_parent, QStringLiteral("抽出情報テンプレート (*.tvor)|*.tvor||"), QStringLiteral("tvor"),
                               Tallowin::GetPdfNameWithExtension(m_document.Data(), QStringLiteral(".tvor")));
    // An empty path means that the choice was cancelled; the overwrite question is then not asked.
    if (path.isEmpty() || !ConfirmOverwrite(m_host, m_parent, path)) return false;
    QString why;
    if (m_document.Data().gleaner_template.WriteTemplateXml(path, &why)) return true;
    QString message = CorvaneRes::LoadResString(CorvaneRes::IDS_TEMPLATE_SAVE_FAILED);
    if (!why.isEmpty()) message += u'\n' + why;
    m_host.MessageBoxText(m_parent, message);
    return false;
}
