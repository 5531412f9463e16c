// Progress reporters: long operations write to one of these without knowing whether they run
// in a window (a progress bar) or on a console (dots and status lines).
#pragma once

#include "brasken_export.h"

#include <iosfwd>

#include <QString>

class QProgressBar;

class BRASKEN_EXPORT CRVProgressBase {
public:
    virtual ~CRVProgressBase() = default;
    // Non-zero when the user asked to cancel.
    virtual int CheckCancelButton() { return 0; }
    virtual void SetStatus(const QString& text) {}
    virtual void SetRange(int lower, int upper) {}
    // Advances the position; the previous one.
    virtual int OffsetPos(int delta) { return 0; }
};

// The console: a dot per step, status texts on lines of their own (UTF-8).
class BRASKEN_EXPORT CRVProgressCmd : public CRVProgressBase {
public:
    // Standard output unless told otherwise.
    CRVProgressCmd();
    explicit CRVProgressCmd(std::ostream& out) : m_out(&out) {}
    void SetStatus(const QString& text) override;
    int OffsetPos(int delta) override;

private:
    std::ostream* m_out;
};

// A progress bar of the window.
class BRASKEN_EXPORT CRVProgressCtrl : public CRVProgressBase {
public:
    explicit CRVProgressCtrl(QProgressBar* bar) : m_bar(bar) {}
    // The full range, the position at its lower end.
    void SetRange(int lower, int upper) override;
    // The position moves within the range.
    int OffsetPos(int delta) override;

private:
    QProgressBar* m_bar;
};

// Shows a progress bar, at position 1, for its own lifetime.
class BRASKEN_EXPORT CRVProgressKeeper {
public:
    explicit CRVProgressKeeper(QProgressBar* bar);
    ~CRVProgressKeeper();
    CRVProgressKeeper(const CRVProgressKeeper&) = delete;
    CRVProgressKeeper& operator=(const CRVProgressKeeper&) = delete;

private:
    QProgressBar* m_bar;
};

// Moves a progress bar's position by delta within its range; the previous position.
BRASKEN_EXPORT int offsetProgressPos(QProgressBar* bar, int delta);
