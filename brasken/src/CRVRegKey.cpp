/*
 * Offers registry-style keys and values on top of an INI file. Open or Create binds the object to
 * a file and a group, after which Read and Write address values by name within it. Results are
 * returned as codes, and without an open key each read or write gives InvalidHandle. Every write
 * is synchronised to the file at once.
 */
#include "brasken/CRVRegKey.h"

#include <cstring>

#include <QFileInfo>
#include <QSettings>
#include <QtEndian>

namespace {
// Turns a registry path into a QSettings group: "\A\B\" becomes "A/B".
QString groupOf(const QString& subKey) {
    QString g = subKey;
    g.replace(u'\\', u'/');
    while (g.startsWith(u'/')) g.remove(0, 1);
    while (g.endsWith(u'/')) g.chop(1);
    return g;
}

// A value's bytes as the registry would hand them out: texts as UTF-16 with their
// terminator, numbers as 4 little-endian bytes, blocks as they are.
QByteArray bytesOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    const QString text = v.toString();
    QByteArray out;
    for (const QChar ch : text) {
        const uint16_t u = qToLittleEndian(uint16_t(ch.unicode()));
        out.append(reinterpret_cast<const char*>(&u), 2);
    }
    // Even an empty text yields these two bytes. "AB" takes six bytes in all.
    out.append(2, '\0');
    return out;
}
} // namespace

CRVRegKey::~CRVRegKey() { Close(); }

long CRVRegKey::openKey(const QString& profileFile, const QString& subKey, bool create) {
    m_path = subKey;
    const QString group = groupOf(subKey);
    // Works on a local object until all checks have passed, so a failed attempt leaves m_settings
    // and m_group of an earlier key in place.
    auto settings = std::make_shared<QSettings>(profileFile, QSettings::IniFormat);
    if (settings->status() == QSettings::AccessError) return AccessDenied;
    if (!create && !group.isEmpty()) {
        settings->beginGroup(group);
        // A group counts as existing if it holds at least one value or subgroup. The empty path,
        // the top of the file, is accepted without this test.
        const bool exists = !settings->childKeys().isEmpty() || !settings->childGroups().isEmpty();
        settings->endGroup();
        if (!exists) return FileNotFound;
    }
    m_settings = std::move(settings);
    m_group = group;
    return Success;
}

long CRVRegKey::Open(const QString& profileFile, const QString& subKey) {
    return openKey(profileFile, subKey, false);
}

long CRVRegKey::Create(const QString& profileFile, const QString& subKey) {
    return openKey(profileFile, subKey, true);
}

// Later reads and writes return InvalidHandle until a key is opened again.
void CRVRegKey::Close() { m_settings.reset(); }

QString CRVRegKey::fullName(const QString& name) const {
    return m_group.isEmpty() ? name : m_group + u'/' + name;
}

long CRVRegKey::Read(const QString& name, uint32_t& value) const {
    if (!m_settings) return InvalidHandle;
    const QVariant v = m_settings->value(fullName(name));
    if (!v.isValid()) return FileNotFound;
    if (v.typeId() == QMetaType::QByteArray) {
        // A block is read as a little-endian number from its first four bytes, with zeros added if
        // it is shorter: 01 02 gives 513.
        QByteArray bytes = v.toByteArray().left(4);
        bytes.append(4 - bytes.size(), '\0');
        value = qFromLittleEndian<uint32_t>(bytes.constData());
        return Success;
    }
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    // Accepts both the signed and the unsigned 32-bit range, so "-1" is returned as 4294967295.
    // The caller's variable is untouched on failure.
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return InvalidData;
    value = uint32_t(n);
    return Success;
}

long CRVRegKey::Read(const QString& name, QString& value) const {
    if (!m_settings) return InvalidHandle;
    const QVariant v = m_settings->value(fullName(name));
    if (!v.isValid()) return FileNotFound;
    QString text;
    if (v.typeId() == QMetaType::QByteArray) {
        // UTF-16 units up to the first terminator, never past the stored bytes.
        const QByteArray bytes = v.toByteArray();
        // The condition needs two whole bytes, so an odd last byte is ignored.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            const uint16_t u = qFromLittleEndian<uint16_t>(bytes.constData() + i);
            if (u == 0) break;
            text.append(QChar(u));
        }
    } else if (v.typeId() == QMetaType::QStringList) {
        // QSettings reads an unquoted text with commas as a list, which is joined into one text
        // again.
        text = v.toStringList().join(u',');
    } else {
        text = v.toString();
    }
    // The limit counts the terminator as well, hence the + 1.
    if (text.size() + 1 > maxTextUnits) return MoreData;
    value = text;
    return Success;
}

// Meant for two calls: a null buffer only reports the size, the second call copies. If the buffer
// is too small, size receives the needed bytes and nothing is copied.
long CRVRegKey::Read(const QString& name, char* buffer, uint32_t& size) const {
    if (!m_settings) return InvalidHandle;
    const QVariant v = m_settings->value(fullName(name));
    if (!v.isValid()) return FileNotFound;
    const QByteArray bytes = bytesOf(v);
    const uint32_t needed = uint32_t(bytes.size());
    if (!buffer) {
        size = needed;
        return Success;
    }
    if (size < needed) {
        size = needed;
        return MoreData;
    }
    std::memcpy(buffer, bytes.constData(), needed);
    size = needed;
    return Success;
}

// Callers have to check m_settings first. Any error reported by QSettings comes back as
// AccessDenied.
long CRVRegKey::flush() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError ? Success : AccessDenied;
}

long CRVRegKey::Write(const QString& name, const QString& value) {
    if (!m_settings) return InvalidHandle;
    m_settings->setValue(fullName(name), value);
    return flush();
}

long CRVRegKey::Write(const QString& name, uint32_t value) {
    if (!m_settings) return InvalidHandle;
    m_settings->setValue(fullName(name), qulonglong(value));
    return flush();
}

long CRVRegKey::Write(const QString& name, const char* data, uint32_t length) {
    if (!m_settings) return InvalidHandle;
    // Null data stores an empty block, whatever the length says.
    m_settings->setValue(fullName(name), QByteArray(data ? data : "", data ? qsizetype(length) : 0));
    return flush();
}
