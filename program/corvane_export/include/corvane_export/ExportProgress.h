// How a long export shows its progress and learns of a cancel request. The program implements
// it with its progress dialog (pumping messages in IsCancelled); the command line has its own.
#pragma once

#include "corvane_export_export.h"

#include <QString>

class CORVANE_EXPORT_EXPORT CExportProgress {
public:
    virtual ~CExportProgress() = default;

    // Before the first page and after the last (also after a failure or cancel).
    virtual void Begin() {}
    virtual void End() {}
    // percent 0–100 and a message such as "3 ページ保存中", once per page before it is written.
    virtual void SetProgress(int percent, const QString& message) = 0;
    // Asked after each SetProgress; true stops the export, which then fails.
    virtual bool IsCancelled() = 0;
};
