// Texts and byte streams handed to the toolkit.
//
// PtlParamInput and PtlParamOutput read and write files by path; they are also the bases of
// stream adapters: a subclass overrides open, close, read, write, seekoff and getPath. The
// toolkit reads an input by seekoff(0, begin) and then read() until it returns 0 or -1, and
// writes an output by open(), write() of every byte, close().
#pragma once

#include "qxtoolkit_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace QXToolkitNS {

// UTF-16 text (paths, passwords). The buffer is overwritten before it is released, so a
// password held in one leaves no copy behind in freed memory.
class QXTOOLKIT_EXPORT PtlParamString {
public:
    PtlParamString() = default;
    PtlParamString(const char16_t* text);
    PtlParamString(std::u16string_view text);
    PtlParamString(const PtlParamString& other);
    PtlParamString(PtlParamString&& other) noexcept;
    PtlParamString& operator=(const PtlParamString& other);
    PtlParamString& operator=(PtlParamString&& other) noexcept;
    PtlParamString& operator=(std::u16string_view text);
    ~PtlParamString();

    static PtlParamString fromUTF8(std::string_view utf8);
    // Unpaired surrogates become U+FFFD.
    std::string toUTF8() const;

    const std::u16string& text() const { return m_text; }
    bool isEmpty() const { return m_text.empty(); }
    void clear();
    bool operator==(const PtlParamString& other) const { return m_text == other.m_text; }

private:
    std::u16string m_text;
};

// Directions of seekoff.
enum PtlSeekDir : int {
    PTL_SEEK_BEGIN = 0,
    PTL_SEEK_CURRENT = 1,
    PTL_SEEK_END = 2
};

class QXTOOLKIT_EXPORT PtlParamInput {
public:
    // An input with nothing behind it (the base of adapters).
    PtlParamInput();
    // Reads the file at path.
    explicit PtlParamInput(const PtlParamString& path);
    virtual ~PtlParamInput();
    PtlParamInput(const PtlParamInput&) = delete;
    PtlParamInput& operator=(const PtlParamInput&) = delete;

    virtual bool open();
    virtual bool close();
    // Bytes delivered (at most length), 0 at the end, -1 on failure.
    virtual int64_t read(void* buffer, int64_t length);
    virtual int64_t write(const void* data, int64_t length); // -1: inputs are not written
    // The new position, -1 on failure. mode is not used by the file input.
    virtual int64_t seekoff(int64_t offset, int direction, int mode);
    virtual PtlParamString getPath() const;

    bool isInputParam() const { return m_isInput; }
    bool isOutputParam() const { return m_isOutput; }

protected:
    bool m_isInput = true;
    bool m_isOutput = false;

private:
    struct File;
    PtlParamString m_path;
    std::unique_ptr<File> m_file;
};

class QXTOOLKIT_EXPORT PtlParamOutput {
public:
    PtlParamOutput();
    // Writes the file at path: the bytes go to a temporary file beside it, which close() syncs
    // and renames over the target; a failed or unfinished write leaves the target as it was.
    explicit PtlParamOutput(const PtlParamString& path);
    virtual ~PtlParamOutput();
    PtlParamOutput(const PtlParamOutput&) = delete;
    PtlParamOutput& operator=(const PtlParamOutput&) = delete;

    virtual bool open();
    // For the file output: commits the file; false when anything failed.
    virtual bool close();
    virtual int64_t read(void* buffer, int64_t length); // -1: outputs are not read
    // The count written (length), -1 on failure.
    virtual int64_t write(const void* data, int64_t length);
    virtual int64_t seekoff(int64_t offset, int direction, int mode); // -1
    virtual PtlParamString getPath() const;

    bool isInputParam() const { return m_isInput; }
    bool isOutputParam() const { return m_isOutput; }

protected:
    bool m_isInput = false;
    bool m_isOutput = true;

private:
    struct File;
    PtlParamString m_path;
    std::unique_ptr<File> m_file;
};

// An input over bytes in memory (not copied: they must outlive the input).
class QXTOOLKIT_EXPORT PtlMemoryInput : public PtlParamInput {
public:
    explicit PtlMemoryInput(std::string_view bytes) : m_bytes(bytes) {}
    bool open() override { return true; }
    bool close() override { return true; }
    int64_t read(void* buffer, int64_t length) override;
    int64_t seekoff(int64_t offset, int direction, int mode) override;
    PtlParamString getPath() const override { return {}; }

private:
    std::string_view m_bytes;
    int64_t m_pos = 0;
};

// An output that appends to a string.
class QXTOOLKIT_EXPORT PtlMemoryOutput : public PtlParamOutput {
public:
    explicit PtlMemoryOutput(std::string& bytes) : m_bytes(bytes) {}
    bool open() override { return true; }
    bool close() override { return true; }
    int64_t write(const void* data, int64_t length) override;
    PtlParamString getPath() const override { return {}; }

private:
    std::string& m_bytes;
};

} // namespace QXToolkitNS
