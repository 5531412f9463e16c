// What the extraction model needs of the application object: its one model, the
// view state, the tool mode, temporary file names, the settings profile and the
// page view's end of manual output ordering. The application implements it and
// passes itself to what needs a host (GleanerAccess.h); it also registers itself
// with SetGleanerHost as the default host of the accessors without one.
// CGleanerBasicHost serves tools and tests.
#pragma once

#include "gleaner_export.h"

#include <memory>

#include <QString>

#include "gleaner/CGleanerAppData.h"
#include "qxcommon/QXWorkFolder.h"

class CRVProfile;

namespace Tallowin {

// Tool modes of the page view that the model looks at.
inline constexpr int ToolModeSelect = 2;
inline constexpr int ToolModeManualOrder = 14;

class GLEANER_EXPORT CGleanerHost {
public:
    virtual ~CGleanerHost() = default;

    virtual CGleanerAppData& GetGleanerAppData() = 0;
    // Zero-based index of the page shown; −1 until a document has been opened.
    virtual int GetCurrentPage() const = 0;
    virtual int GetZoom() const = 0;    // percent
    virtual int GetFitMode() const = 0; // 0 zoom percent, 1 whole page, 2 page width
    virtual int GetToolMode() const = 0;
    // A new file name in the application's temporary work folder, ending with
    // suffix; no file of that name exists on return. Empty when none can be made.
    virtual QString GetTempFilePath(const QString& suffix) = 0;
    // GetTempFilePath as a function, for the package files.
    TempFileNamer TempFiles() {
        return [this](const QString& suffix) { return GetTempFilePath(suffix); };
    }
    virtual CRVProfile& GetProfile() = 0;
    // Ends manual output ordering, storing the order shown into the current page.
    virtual void EndManualOrder() = 0;
};

// The default host: the one the accessors without a host reach. Without one
// registered, a basic host (with the profile at its default place) made on first
// use serves for the rest of the process.
GLEANER_EXPORT void SetGleanerHost(CGleanerHost* host);
GLEANER_EXPORT CGleanerHost& GetGleanerHost();

// A name in folder for GetTempFilePath: the suffix's first three characters lead
// it, the suffix ends it, and nothing of that name exists. Empty on failure.
GLEANER_EXPORT QString MakeTempFilePath(const QString& folder, const QString& suffix);

// A host of plain fields with its own private, locked work folder "corvane-host-XXXXXX" (removed
// with it; a run's sweep of "corvane-XXXXXX" folders never matches it).
class GLEANER_EXPORT CGleanerBasicHost : public CGleanerHost {
public:
    explicit CGleanerBasicHost(const QString& profilePath = QString());
    ~CGleanerBasicHost() override;

    CGleanerAppData& GetGleanerAppData() override { return m_data; }
    int GetCurrentPage() const override { return currentPage; }
    int GetZoom() const override { return zoom; }
    int GetFitMode() const override { return fitMode; }
    int GetToolMode() const override { return toolMode; }
    QString GetTempFilePath(const QString& suffix) override;
    CRVProfile& GetProfile() override { return *m_profile; }
    void EndManualOrder() override;

    QString WorkFolder() const { return m_workFolder; }

    int currentPage = -1;
    int zoom = 100;
    int fitMode = 0;
    int toolMode = ToolModeSelect;
    int endManualOrderCalls = 0;

private:
    CGleanerAppData m_data;
    std::unique_ptr<CRVProfile> m_profile;
    QXCommonNS::QXWorkFolder m_folder;
    QString m_workFolder;
};

} // namespace Tallowin
