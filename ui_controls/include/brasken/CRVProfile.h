// The user's settings profile: what the registry under the company key "Quorrel"
// holds on Windows, here an INI file under the XDG config folder. Sections and
// value names are the registry's; numbers (colours included) stay numbers.
#pragma once

#include <memory>

#include <QString>

class QSettings;

class CRVProfile {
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
    // Written to the file at once; false when the file cannot be written.
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);

private:
    bool sync();

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};
