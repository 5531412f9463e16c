// Output to a file that replaces its target only when complete: the bytes go to a new
// temporary file beside the target, which commit() syncs and renames over the target.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace QXCommonNS {

class QXSafeOFStream : public std::ostream {
public:
    // commitOnDestroy: the destructor commits when the stream is still good; otherwise it
    // discards the temporary file.
    explicit QXSafeOFStream(const std::filesystem::path& target, bool commitOnDestroy = false);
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

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    bool m_commitOnDestroy;
};

} // namespace QXCommonNS
