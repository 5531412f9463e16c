// The window's template commands on the open document: apply a template file (after asking
// whether the areas there may go, with the choice to repeat the template's pages) and save the
// document's template. Reading and applying are the document jobs' (CorvaneJobs::ApplyTemplate);
// this class adds the dialogs and messages.
#pragma once

#include "corvane_frame_export.h"

class QWidget;
class CFileChooser;
class CFrameHost;
class COpenDocument;

class CORVANE_FRAME_EXPORT CTemplateFlow {
public:
    // parent: the main window, owner of the dialogs and messages.
    CTemplateFlow(CFrameHost& host, COpenDocument& document, QWidget* parent, CFileChooser& files);

    // Applies a template chosen by the user. True when the document's pages were replaced; the
    // window then shows each page's turn on its thumbnail and redraws. A template that cannot
    // be read, or has no pages, is refused with a message and changes nothing. Neither the
    // modified flag nor the undo list is touched.
    bool OpenTemplate();
    // Writes the document's template to a file the user chooses; a failure is told.
    bool SaveTemplate();

private:
    bool anyPageHasAreas() const;

    CFrameHost& m_host;
    COpenDocument& m_document;
    QWidget* m_parent;
    CFileChooser& m_files;
};
