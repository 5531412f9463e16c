// Names of the export's files and folders: the main output's folder and name, numbered file
// names, the check that a built name stays one file inside its folder, and references to them.
#pragma once

#include <QString>

struct OutputPathParts {
    QString folder; // with a trailing separator; "./" for a bare file name
    QString name;   // the file name without its folder and its last extension
};
OutputPathParts SplitOutputPath(const QString& path);

// value padded with zeros to at least digits characters ("%0*d": −1 with 3 digits is "-01").
QString PaddedNumber(int value, int digits);

// One plain file name: not empty, not "." or "..", no path separator and no control character.
bool IsPlainFileName(const QString& name);

// Makes sure folder exists as a real folder (a symbolic link or a file there is refused),
// creating it as a single folder in an existing parent. 0, or the system's error number of why
// it is not there.
int EnsureExportFolder(const QString& folder);

// A path segment for an href: characters that would end or change a relative URL are
// percent-encoded; other characters, non-ASCII ones included, stay.
QString UrlPathSegment(const QString& segment);
