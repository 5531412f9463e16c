#include "corvane_cmdline/AppPaths.h"

namespace CorvanePaths {

void SplitPath(QString& path, QString& folder, QString& name, QString& extension) {
    // Collapse "//" after the first character, so "//host/share" keeps its leading pair.
    QString cleaned;
    cleaned.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (i > 1 && path[i] == u'/' && cleaned.endsWith(u'/')) continue;
        cleaned.append(path[i]);
    }
    path = cleaned;

    const qsizetype slash = path.lastIndexOf(u'/');
    folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    // A name that starts with its only dot (".profile") has no extension.
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot > 0) {
        name = file.left(dot);
        extension = file.mid(dot);
    } else {
        name = file;
        extension.clear();
    }
}

} // namespace CorvanePaths
