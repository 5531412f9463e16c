#include "brasken_common/CRVProfile.h"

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

CRVProfile::~CRVProfile() { Flush(); }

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

bool CRVProfile::store(const QString& name, const QVariant& value, const QString& text) {
    // The value as stored compares as text, the form the file keeps it in.
    const QVariant stored = m_settings->value(name);
    const QString storedText =
        stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(u',') : stored.toString();
    if (!stored.isValid() || storedText != text) {
        m_settings->setValue(name, value);
        m_pending = true;
    }
    // QSettings answers by opening the file for writing: ask once, not for every value.
    if (!m_writable) m_writable = m_settings->isWritable();
    return *m_writable;
}

bool CRVProfile::WriteProfileInt(const QString& section, const QString& key, int value) {
    return store(settingsKey(section, key), value, QString::number(value));
}

bool CRVProfile::WriteProfileString(const QString& section, const QString& key, const QString& value) {
    return store(settingsKey(section, key), value, value);
}

bool CRVProfile::Flush() {
    if (!m_pending) return true;
    m_settings->sync();
    m_writable.reset();
    if (m_settings->status() != QSettings::NoError) return false;
    m_pending = false;
    return true;
}
