#include "WriteFailure.h"

#include <cerrno>

#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>

#include "gleaner/GleanerMessages.h"

namespace {

// Less room than this is taken as a full disk: a picture or a table file needs about as much.
constexpr unsigned long long kFullBelow = 1ULL << 20;

} // namespace

QString WriteFailureReason(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(path.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return Tallowin::FileErrorText(EROFS);
        if (::access(path.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) return Tallowin::FileErrorText(EACCES);
        // Root's reserve is not this process's to use unless it is root.
        const unsigned long long blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
        if (blocks * fs.f_frsize < kFullBelow || fs.f_favail == 0) return Tallowin::FileErrorText(ENOSPC);
    } else if (errno == EACCES) {
        return Tallowin::FileErrorText(EACCES);
    }
    return QString();
}
