#include "ExportStaging.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ExportError.h"
#include "ExportNames.h"
#include "gleaner/GleanerMessages.h"
#include "qxcommon/QXSafeOFStream.h"

namespace {

namespace fs = std::filesystem;

const char* const kStagingMark = ".export-";

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString StagingPrefix(const QString& target) { return u'.' + QFileInfo(target).fileName() + QString::fromLatin1(kStagingMark); }

void RemoveTree(const QString& folder) {
    std::error_code ec;
    fs::remove_all(fs::path(Native(folder)), ec);
}

// Atomically exchanges two existing names.
bool Exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool IsRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Gives the new side folder what the old one holds and the export did not write again: files
// as hard links (nothing is moved, so the old folder stays whole whatever happens), links as
// links, folders as folders. A name the export wrote as a file where the old set has a folder,
// or the other way round, is a conflict: false with errno EEXIST and the old entry in conflict.
bool CarryOver(const std::string& oldFolder, const std::string& newFolder, std::string& conflict, int depth = 0) {
    if (depth > 64) {
        errno = ELOOP;
        return false;
    }
    std::error_code ec;
    for (fs::directory_iterator it(oldFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        const std::string from = oldFolder + '/' + name;
        const std::string to = newFolder + '/' + name;
        struct stat old {};
        if (::lstat(from.c_str(), &old) != 0) continue;
        struct stat now {};
        const bool present = ::lstat(to.c_str(), &now) == 0;
        if (present) {
            if (S_ISREG(old.st_mode) && S_ISREG(now.st_mode)) continue; // the new file replaces it
            if (S_ISDIR(old.st_mode) && S_ISDIR(now.st_mode)) {
                if (!CarryOver(from, to, conflict, depth + 1)) return false;
                continue;
            }
            conflict = from;
            errno = EEXIST;
            return false;
        }
        if (S_ISREG(old.st_mode)) {
            if (::link(from.c_str(), to.c_str()) != 0) return false;
        } else if (S_ISLNK(old.st_mode)) {
            std::error_code linkError;
            const fs::path points = fs::read_symlink(from, linkError);
            if (linkError || ::symlink(points.c_str(), to.c_str()) != 0) return false;
        } else if (S_ISDIR(old.st_mode)) {
            if (::mkdir(to.c_str(), old.st_mode & 07777) != 0 || !CarryOver(from, to, conflict, depth + 1)) return false;
        }
    }
    if (ec) {
        errno = ec.value();
        return false;
    }
    return true;
}

// The system's reason in the program's language, after the entry it concerns when that is not
// the target itself.
QString ErrnoText(int error, const std::string& entry = std::string()) {
    const QString reason = Tallowin::FileErrorText(error);
    return entry.empty() ? reason : QFile::decodeName(QByteArray::fromStdString(entry)) + QStringLiteral(": ") + reason;
}

bool SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

// The name of the journal in the staging folder: the main file's name and a suffix, which no
// side folder ("<name>_image", "<name>_csv") can have.
std::string JournalName(const QString& fileName) { return Native(fileName) + ".publish"; }

// One move of a publish: the staged entry and its place, told apart by the entry's identity.
struct Move {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

bool SameEntry(const std::string& path, const Move& move) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == move.device && st.st_ino == move.inode;
}

// Puts one staged entry in its place, unless it has left the staging folder already: a folder
// is exchanged with the folder there (which then waits in the staging folder), anything else
// renamed.
bool PutInPlace(const std::string& staging, const std::string& targetDir, const Move& move, bool main) {
    const std::string staged = staging + move.name;
    const std::string target = targetDir + move.name;
    if (!SameEntry(staged, move)) return true;
    if (main) return ::rename(staged.c_str(), target.c_str()) == 0;
    if (IsRealFolder(target)) return Exchange(staged, target);
    if (Exists(target)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(staged.c_str(), target.c_str()) == 0;
}

// Undoes PutInPlace: the old entry back in its place, the new one in the staging folder.
bool TakeBack(const std::string& staging, const std::string& targetDir, const Move& move) {
    const std::string staged = staging + move.name;
    const std::string target = targetDir + move.name;
    if (!SameEntry(target, move)) return true;
    if (IsRealFolder(staged)) return Exchange(staged, target);
    return ::rename(target.c_str(), staged.c_str()) == 0;
}

// The journal: the side folders, then the main file, in the order they are put in place.
std::string JournalText(const std::vector<Move>& moves) {
    std::string text = "corvane-publish 1\n";
    for (const Move& m : moves)
        text += std::to_string(m.device) + ' ' + std::to_string(m.inode) + ' ' + m.name + '\n';
    return text;
}

bool ParseJournal(const std::string& path, std::vector<Move>& moves) {
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return false;
    char line[4096];
    bool ok = std::fgets(line, sizeof line, f) && std::string(line) == "corvane-publish 1\n";
    while (ok && std::fgets(line, sizeof line, f)) {
        unsigned long long device = 0, inode = 0;
        int used = 0;
        const std::string text(line);
        ok = !text.empty() && text.back() == '\n' && std::sscanf(line, "%llu %llu %n", &device, &inode, &used) == 2;
        if (!ok) break;
        Move m{text.substr(size_t(used), text.size() - size_t(used) - 1), dev_t(device), ino_t(inode)};
        ok = !m.name.empty() && m.name.find('/') == std::string::npos && m.name != "." && m.name != "..";
        if (ok) moves.push_back(m);
    }
    std::fclose(f);
    return ok && !moves.empty();
}

// Writes the journal beside its final name, not synced: the staged set and it are synced together.
bool WriteJournalAside(const std::string& staging, const std::string& name, const std::vector<Move>& moves) {
    const std::string text = JournalText(moves);
    const int fd = ::open((staging + name + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Gives the synced journal its name, durably: once it is there the new set is complete, and a
// run killed from then on is finished by the next.
bool NameJournal(const std::string& staging, const std::string& name) {
    return ::rename((staging + name + ".tmp").c_str(), (staging + name).c_str()) == 0 && SyncFolder(staging);
}

// A test of the publish's every step: CORVANE_TEST_PUBLISH_KILL=k kills the process (SIGKILL)
// after step k (0: the staged set is durable, 1: the journal is written, when there is one,
// then one step per entry put in place, then the staging folder removed).
void StepDone(int step) {
    const char* killAt = std::getenv("CORVANE_TEST_PUBLISH_KILL");
    if (killAt && *killAt && std::atoi(killAt) == step) ::raise(SIGKILL);
}

} // namespace

CExportStaging::~CExportStaging() { Abandon(); }

QStringList CExportStaging::SideFolderNames(const QString& name) {
    return {name + QStringLiteral("_image"), name + QStringLiteral("_csv")};
}

void CExportStaging::RemoveStale(const QString& target) {
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    const QString prefix = StagingPrefix(target);
    const uid_t me = ::getuid();
    for (const QString& entry : folder.entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (!entry.startsWith(prefix)) continue;
        const QString path = folder.filePath(entry);
        struct stat st {};
        if (::lstat(Native(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        // mkdtemp's six characters follow the mark.
        if (entry.size() != prefix.size() + 6) continue;
        // A publish that was under way is finished: its new set is complete. Until it is,
        // the folder holds the only copy of part of a set and stays.
        const std::string staging = Native(path) + '/';
        const std::string journal = staging + JournalName(info.fileName());
        if (Exists(journal)) {
            std::vector<Move> moves;
            if (!ParseJournal(journal, moves)) continue;
            bool done = true;
            for (size_t i = 0; i < moves.size() && done; ++i)
                done = PutInPlace(staging, Native(folder.absolutePath()) + '/', moves[i], i + 1 == moves.size());
            if (!done || !SyncFolder(Native(folder.absolutePath()))) continue;
        }
        RemoveTree(path);
    }
}

void CExportStaging::Begin(const QString& targetIn) {
    Abandon();
    QString target = targetIn;
    // A link is followed, as writing through it would: the file it names is replaced.
    const QFileInfo link(target);
    if (link.isSymLink()) {
        const QString resolved = link.canonicalFilePath();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QFileInfo info(target);
    m_target = info.absoluteFilePath();
    m_targetDir = info.absolutePath();
    if (!m_targetDir.endsWith(u'/')) m_targetDir += u'/';
    RemoveStale(m_target);
    QByteArray pattern = QFile::encodeName(m_targetDir + StagingPrefix(m_target)) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        m_target.clear();
        throw CExportError(CExportError::Staging, error, ErrnoText(error));
    }
    m_folder = QFile::decodeName(pattern) + u'/';
    m_staged = m_folder + info.fileName();
}

QString CExportStaging::PublicPath(const QString& stagedFile) const {
    if (m_folder.isEmpty() || !stagedFile.startsWith(m_folder)) return stagedFile;
    return m_targetDir + stagedFile.mid(m_folder.size());
}

void CExportStaging::Publish() {
    if (m_folder.isEmpty()) throw CExportError(CExportError::Staging);
    const auto failed = [&](int error, const std::string& entry = std::string()) {
        Abandon();
        throw CExportError(CExportError::Staging, error, ErrnoText(error, entry));
    };
    const QString name = SplitOutputPath(m_target).name;
    const std::string staging = Native(m_folder);
    const std::string targetDir = Native(m_targetDir);
    const QString fileName = QFileInfo(m_target).fileName();
    // The new side folders get the old files the export did not write again, and the new
    // main file the mode of the one it replaces, before anything is moved.
    std::vector<Move> moves;
    for (const QString& side : SideFolderNames(name)) {
        const std::string staged = Native(m_folder + side);
        if (!IsRealFolder(staged)) continue;
        const std::string target = Native(m_targetDir + side);
        if (IsRealFolder(target)) {
            std::string conflict;
            if (!CarryOver(target, staged, conflict)) failed(errno, conflict);
        } else if (Exists(target)) {
            failed(ENOTDIR, target); // something else by that name (a file, a link) is not ours to replace
        }
        moves.push_back({Native(side)});
    }
    moves.push_back({Native(fileName)});
    {
        struct stat st {};
        if (::stat(Native(m_target).c_str(), &st) == 0) ::chmod(Native(m_staged).c_str(), st.st_mode & 07777);
    }
    for (Move& m : moves) {
        struct stat st {};
        if (::lstat((staging + m.name).c_str(), &st) != 0) failed(errno);
        m.device = st.st_dev;
        m.inode = st.st_ino;
    }
    // The syncs a publish needs so that a power cut at any point leaves the old set or the new
    // one, and no more (each costs milliseconds on a disk):
    // - every staged file once, before anything that outlives a power cut names it (the staged
    //   files are not synced as they are written);
    // - with side folders: every staged folder, the staging folder too, and the journal's bytes,
    //   all at once, before the journal is named: its name must never outlast the entries it
    //   moves; then the staging folder, before the first move, which must never outlast the
    //   journal that finishes it; the target's folder after the last move, before the old side
    //   folders, now in the staging folder, go;
    // - with the main file alone: no journal, as one rename puts the new set in place whole;
    //   the target's folder after it, so that the export is durable once it says so.
    const bool journaled = moves.size() > 1;
    const std::string journal = JournalName(fileName);
    const auto journalFailed = [&] {
        const int error = errno;
        ::unlink((staging + journal + ".tmp").c_str());
        failed(error);
    };
    if (journaled && !WriteJournalAside(staging, journal, moves)) journalFailed();
    const bool durable = journaled ? QXCommonNS::QXSafeOFStream::syncTree(staging)
                                   : QXCommonNS::QXSafeOFStream::syncFile(Native(m_staged));
    if (!durable) failed(errno);
    StepDone(0);
    if (journaled && !NameJournal(staging, journal)) journalFailed();
    StepDone(1);
    size_t done = 0;
    int error = 0;
    for (; done < moves.size(); ++done) {
        if (!PutInPlace(staging, targetDir, moves[done], done + 1 == moves.size())) {
            error = errno;
            break;
        }
        StepDone(int(done) + 2);
    }
    if (done < moves.size()) {
        // The old set back as it was, in reverse order; should that fail too, the journal
        // stays and the next export to the target finishes this one.
        bool back = true;
        for (size_t i = done; i-- > 0;) back = TakeBack(staging, targetDir, moves[i]) && back;
        if (back && (!journaled || ::unlink((staging + journal).c_str()) == 0)) failed(error);
        m_folder.clear();
        m_staged.clear();
        throw CExportError(CExportError::Staging, error, ErrnoText(error));
    }
    // The staging folder now holds the old side folders.
    SyncFolder(targetDir);
    Abandon();
    StepDone(int(moves.size()) + 2);
}

void CExportStaging::Abandon() {
    if (!m_folder.isEmpty()) RemoveTree(m_folder);
    m_folder.clear();
    m_staged.clear();
}
