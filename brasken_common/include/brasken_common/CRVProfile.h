// The user's settings profile: what the registry under the company key "Quorrel"
// holds on Windows, here an INI file under the XDG config folder. Sections and
// value names are the registry's; numbers (colours included) stay numbers.
//
// Writes are kept in memory and go to the file together, once, at Flush() or when the
// profile is destroyed; a value written again unchanged leaves nothing to write, so a run
// that changes no setting never touches the file.
#pragma once

#include "brasken_export.h"

#include <memory>
#include <optional>

#include <QString>

class QSettings;
class QVariant;

class BRASKEN_EXPORT CRVProfile {
public:
    // <XDG config>/Quorrel/Corvane.ini
    static QString defaultFilePath();

    explicit CRVProfile(const QString& filePath = defaultFilePath());
    ~CRVProfile();
    CRVProfile(const CRVProfile&) = delete;
    CRVProfile& operator=(const CRVProfile&) = delete;

    QString filePath() const { return m_path; }

    // A missing value, or one that is not a number, gives the default.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Kept for the next Flush(); false when the file cannot be written.
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    // Writes the changed values to the file; true when there was nothing to write. False when
    // the file could not be written (the values stay pending for a later Flush()).
    bool Flush();
    // Whether values wait for Flush().
    bool HasPendingWrites() const { return m_pending; }

private:
    bool store(const QString& name, const QVariant& value, const QString& text);

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    bool m_pending = false;
    std::optional<bool> m_writable;
};
