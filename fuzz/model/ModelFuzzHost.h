// The model's host for the fuzzers: a basic host whose settings file lives in a private
// temporary folder (never the user's own settings), and file names in that folder.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "gleaner/CGleanerHost.h"

namespace CorvaneFuzz {

class ModelFuzzHost {
public:
    static ModelFuzzHost& instance() {
        static ModelFuzzHost host;
        return host;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the bytes to the file; false when that fails.
    bool writeFile(const QString& name, const uint8_t* data, size_t size) const;

private:
    ModelFuzzHost();

    QTemporaryDir m_dir;
    std::unique_ptr<Tallowin::CGleanerBasicHost> m_host;
};

} // namespace CorvaneFuzz
