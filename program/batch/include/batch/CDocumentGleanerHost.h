// A model host whose data is an open document's, so that the model's free accessors (which the
// exporters and area text read) reach that document: for tools and tests that run without the
// application.
#pragma once

#include "corvane_batch_export.h"

#include "batch/COpenDocument.h"
#include "gleaner/CGleanerHost.h"

class CORVANE_BATCH_EXPORT CDocumentGleanerHost : public Tallowin::CGleanerBasicHost {
public:
    // profile: the settings file the basic host keeps.
    CDocumentGleanerHost(const QString& profile, COpenDocument& document)
        : CGleanerBasicHost(profile), m_document(document) {}
    Tallowin::CGleanerAppData& GetGleanerAppData() override { return m_document.Data(); }

private:
    COpenDocument& m_document;
};
