// Output to a file that replaces its target only when complete: the bytes go to a new
// temporary file beside the target, which commit() syncs and renames over the target.
#pragma once

#include "qxcommon_export.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXSafeOFStream : public std::ostream {
public:
    // Durable: the commit syncs the file and its folder before and after the rename (skipped
    // inside a private temporary folder of this process, which goes with the process).
    // Data: the commit syncs the file before the rename but not its folder; for many files
    // written at once on several threads, whose folders the caller syncs once (syncFolders).
    // Scratch: never synced by the stream; for files nobody needs after a crash, or that the
    // caller makes durable together with others (syncTree) before it relies on them.
    enum class Sync {
        Durable,
        Data,
        Scratch
    };

    // commitOnDestroy: the destructor commits when the stream is still good; otherwise it
    // discards the temporary file.
    explicit QXSafeOFStream(const std::filesystem::path& target, bool commitOnDestroy = false,
                            Sync sync = Sync::Durable);
    ~QXSafeOFStream() override;
    QXSafeOFStream(const QXSafeOFStream&) = delete;
    QXSafeOFStream& operator=(const QXSafeOFStream&) = delete;

    // False when the temporary file could not be made (the stream is then failed too).
    bool isOpen() const;
    // Flushes, syncs and renames over the target. False (target untouched, temporary file
    // removed) when the stream is not good or a step fails. Only the first call acts.
    bool commit();
    // Drops what was written; the target is untouched.
    void discard();
    // What failed, empty when nothing did.
    const std::string& getErrorMessage() const;

    const std::filesystem::path& getTarget() const;

    // Writes size bytes (none when data is null) to target and commits; false, with the
    // target as it was, when any step fails.
    static bool writeFile(const std::filesystem::path& target, const void* data, std::size_t size,
                          Sync sync = Sync::Durable);

    // Syncs each folder of the given files once: the names of files committed with Sync::Data.
    // Only these are synced, never the whole file system, whose other writers could make it
    // wait for seconds. False (errno set) when one cannot be opened or synced.
    static bool syncFolders(const std::vector<std::filesystem::path>& files);
    // Syncs one regular file, opened without following a symbolic link; false (errno set) when
    // it cannot be opened or synced.
    static bool syncFile(const std::filesystem::path& file);
    // Makes everything under folder durable, files committed with Sync::Scratch included: each
    // regular file and each folder, the folder itself too, synced once, several at once (the file
    // system commits them together); symbolic links are not followed.
    static bool syncTree(const std::filesystem::path& folder);

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    bool m_commitOnDestroy;
};

} // namespace QXCommonNS
