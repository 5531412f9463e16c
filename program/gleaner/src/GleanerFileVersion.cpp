/*
 * Maps file versions to the decimal text stored in files and back through one table, and decides
 * which versions can be read.
 */
#include "gleaner/GleanerFileVersion.h"

#include "brasken_common/CRVCommon.h"

namespace Tallowin {

namespace {
struct VersionEntry {
    int identifier;
    int version;
    float value;
};
// The end entry takes part in every search, so the value 0 maps to version 0.
constexpr VersionEntry versionTable[] = {
    {100, 1, 1.0f},
    {101, 2, 1.1f},
    {-1, 0, 0.0f},
};
// Selects the table row 101, which makes the current version 2, with the value 1.1.
constexpr int currentIdentifier = 101;
} // namespace

int GetCurrentFileVersion() {
    for (const auto& e : versionTable)
        if (e.identifier == currentIdentifier) return e.version;
    return 0;
}

bool IsCompatibleFileVersion(int ownVersion, int fileVersion) {
    // A reader at version 1 refuses version 2 files, and the results 0 and -1 of
    // FileVersionFromText are refused for every reader.
    return (fileVersion == 1 || fileVersion == 2) && ownVersion >= fileVersion;
}

QString FileVersionText(int version) {
    float value = 0.0f;
    for (const auto& e : versionTable)
        if (e.version == version) {
            value = e.value;
            break;
        }
    return CRVCommon::strDecDigit(value, 1);
}

int FileVersionFromText(const QString& text) {
    // The comparison is exact, so a number between two table values gives -1 rather than the
    // nearest version.
    const float value = CRVCommon::qxStr2Float(text);
    for (const auto& e : versionTable)
        if (e.value == value) return e.version;
    return -1;
}

} // namespace Tallowin
