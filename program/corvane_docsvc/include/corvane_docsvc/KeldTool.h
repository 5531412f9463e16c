// The program's handle of one toolkit document: the document with the path and password it is
// loaded with, and adapters that let the toolkit read any std::istream and write any
// std::ostream, so a page can go into a memory stream and come back without touching the disk.
#pragma once

#include "corvane_docsvc_export.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include <QString>

#include "qxtoolkit/PtlPDFDocument.h"

namespace Keld {

using QXToolkitNS::PtlException;

// The toolkit reading a std::istream (not owned; it must outlive every load through it).
class CORVANE_DOCSVC_EXPORT inbuf : public QXToolkitNS::PtlParamInput {
public:
    // Measures the stream from its end; the toolkit positions it before reading.
    explicit inbuf(std::istream* stream);

    bool open() override { return m_stream != nullptr; }
    bool close() override { return true; }
    // min(length, size - position) bytes; -1 at or beyond the end, for no buffer or length,
    // and when the stream fails.
    int64_t read(void* buffer, int64_t length) override;
    int64_t write(const void*, int64_t) override { return -1; }
    // Seeks from the beginning (0), the current position (1) or the end (2); offset 0 from
    // the current position only reports it. The new position, -1 on failure.
    int64_t seekoff(int64_t offset, int direction, int mode) override;
    QXToolkitNS::PtlParamString getPath() const override { return {}; }

    int64_t size() const { return m_size; }

private:
    std::istream* m_stream;
    int64_t m_size = 0;
};

// The toolkit writing a std::ostream (not owned).
class CORVANE_DOCSVC_EXPORT outbuf : public QXToolkitNS::PtlParamOutput {
public:
    explicit outbuf(std::ostream* stream) : m_stream(stream) {}

    bool open() override { return m_stream != nullptr; }
    bool close() override;
    int64_t read(void*, int64_t) override { return -1; }
    // length, or -1 for no data, no length, or a stream that failed.
    int64_t write(const void* data, int64_t length) override;
    int64_t seekoff(int64_t, int, int) override { return -1; }
    QXToolkitNS::PtlParamString getPath() const override { return {}; }

private:
    std::ostream* m_stream;
};

class CORVANE_DOCSVC_EXPORT KeldTool {
public:
    KeldTool();
    virtual ~KeldTool();
    KeldTool(const KeldTool&) = delete;
    KeldTool& operator=(const KeldTool&) = delete;

    void SetPath(const QString& path);
    // Kept in memory only, and overwritten when replaced or released.
    void SetPassword(const QString& password);
    // Loads the file at the path with the password. Throws PtlException.
    void Open();
    // Loads the PDF read from the stream with the password. Throws PtlException.
    void Load(std::istream& in);
    // Writes the document to the stream. Throws PtlException.
    void Save(std::ostream& out);

    QXToolkitNS::PtlPDFDocument& GetDocument() { return *m_document; }
    // The document, for a renderer to read it through (PDFDocument::openDocument): once it is
    // shared, every use of the document holds its useLock(). Each Open or Load makes a new
    // document; one shared before stays as it was.
    std::shared_ptr<QXToolkitNS::PtlPDFDocument> SharedDocument() const { return m_document; }
    bool IsLoaded() const { return m_loaded; }

private:
    void CloseInput();

    bool m_loaded = false;
    std::shared_ptr<QXToolkitNS::PtlPDFDocument> m_document = std::make_shared<QXToolkitNS::PtlPDFDocument>();
    QXToolkitNS::PtlParamString m_password;
    QXToolkitNS::PtlParamString m_path;
    std::unique_ptr<QXToolkitNS::PtlParamInput> m_fileInput;
    std::unique_ptr<inbuf> m_streamInput;
    std::unique_ptr<outbuf> m_streamOutput;
};

} // namespace Keld
