#include "brasken/CRVProfile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// QSettings keeps an INI file's [%General] section as the group "General", whatever case the
// writer used, so a "general" written in one run would read back as missing in the next.
// Section names ignore case, as registry keys do.
QString settingsKey(const QString& section, const QString& key) {
    if (section.compare(u"general", Qt::CaseInsensitive) == 0) return QStringLiteral("General/") + key;
    return section + u'/' + key;
}

} // namespace

QString CRVProfile::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorrel/Corvane.ini");
}

CRVProfile::CRVProfile(const QString& filePath)
    : m_path(filePath), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

CRVProfile::~CRVProfile() = default;

int CRVProfile::GetProfileInt(const QString& section, const QString& key, int defaultValue) const {
    const QVariant v = m_settings->value(settingsKey(section, key));
    if (!v.isValid()) return defaultValue;
    bool ok = false;
    // Numbers are stored as 32-bit values; read them back the same way.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return defaultValue;
    return int(uint32_t(n));
}

QString CRVProfile::GetProfileString(const QString& section, const QString& key, const QString& defaultValue) const {
    const QVariant v = m_settings->value(settingsKey(section, key));
    if (!v.isValid()) return defaultValue;
    // An unquoted text with commas comes back from an INI file as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
    return v.toString();
}

bool CRVProfile::sync() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool CRVProfile::WriteProfileInt(const QString& section, const QString& key, int value) {
    m_settings->setValue(settingsKey(section, key), value);
    return sync();
}

bool CRVProfile::WriteProfileString(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(settingsKey(section, key), value);
    return sync();
}
