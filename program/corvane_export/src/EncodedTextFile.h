// A text file written in one of the export encodings through an ICU converter, with an
// optional byte-order mark, replacing its target only when committed.
#pragma once

#include <memory>

#include <QString>

struct UConverter;
namespace QXCommonNS {
class QXSafeOFStream;
}

struct TextFileEncoding {
    const char* converter = "UTF-8"; // ICU converter name
    bool bom = false;
};

// The encoding of the main HTML or text file for a TextEncoding index.
TextFileEncoding MainFileEncoding(bool html, int encoding);
// The encoding of a CSV file: csvEncoding 1 the same as a text file, 0 UTF-8 with a BOM and
// little-endian UTF-16 in place of plain UTF-8 and big-endian UTF-16.
TextFileEncoding CsvFileEncoding(int encoding, int csvEncoding);

class CEncodedTextFile {
public:
    // deferSync: the commit does not sync the file; the caller makes it durable later, with
    // the other files of its export.
    CEncodedTextFile(const QString& path, TextFileEncoding encoding, bool deferSync = false);
    ~CEncodedTextFile(); // discards what was not committed
    CEncodedTextFile(const CEncodedTextFile&) = delete;
    CEncodedTextFile& operator=(const CEncodedTextFile&) = delete;

    bool IsOpen() const;
    // Text in pieces: a surrogate pair may be split between two calls. Characters the
    // encoding lacks become "?" (Shift_JIS) or U+FFFD.
    void Write(const QString& text);
    bool Good() const;
    // Ends the conversion, then syncs (unless deferred) and renames over the target. False when anything failed;
    // the target is then untouched.
    bool Commit();
    void Discard();
    const QString& Path() const { return m_path; }
    // The system's error number of the write, creation or commit that failed; 0 when none
    // failed or the system gave none.
    int Error() const { return m_error; }

private:
    void Convert(const char16_t* begin, const char16_t* end, bool flush);

    QString m_path;
    std::unique_ptr<QXCommonNS::QXSafeOFStream> m_out;
    UConverter* m_converter = nullptr;
    bool m_failed = false;
    bool m_done = false;
    int m_error = 0;
};
