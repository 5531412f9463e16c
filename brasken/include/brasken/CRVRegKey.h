// One open key of the settings profile: a group of an INI file, read and written
// by value name. Results are the registry's status codes: 0 success, 2 no such key
// or value, 5 access denied, 6 no key open, 13 not the kind of data asked for,
// 234 the value does not fit.
#pragma once

#include "brasken_export.h"

#include <cstdint>
#include <memory>

#include <QString>

class QSettings;

class BRASKEN_EXPORT CRVRegKey {
public:
    enum : long {
        Success = 0,
        FileNotFound = 2,
        AccessDenied = 5,
        InvalidHandle = 6,
        InvalidData = 13,
        MoreData = 234,
    };
    // Texts of up to this many UTF-16 units, the terminator included, can be read.
    static constexpr int maxTextUnits = 100;

    CRVRegKey() = default;
    virtual ~CRVRegKey();
    // A copy refers to the same open key; the key closes with the last of them.
    CRVRegKey(const CRVRegKey&) = default;
    CRVRegKey& operator=(const CRVRegKey&) = default;

    // Opens an existing key (subKey uses '\' or '/' between levels) of the profile
    // file. A key that is already open is replaced.
    long Open(const QString& profileFile, const QString& subKey);
    // Opens the key, making it when it does not exist yet.
    long Create(const QString& profileFile, const QString& subKey);
    void Close();
    QString GetPath() const { return m_path; }

    long Read(const QString& name, uint32_t& value) const;
    long Read(const QString& name, QString& value) const;
    // Copies the value's bytes into buffer; size holds the buffer's size on entry
    // and the value's size on return. A null buffer only asks for the size.
    long Read(const QString& name, char* buffer, uint32_t& size) const;

    long Write(const QString& name, const QString& value);
    long Write(const QString& name, uint32_t value);
    long Write(const QString& name, const char* data, uint32_t length);

private:
    long openKey(const QString& profileFile, const QString& subKey, bool create);
    long flush();
    QString fullName(const QString& name) const;

    std::shared_ptr<QSettings> m_settings;
    QString m_group;
    QString m_path;
};
