// A renderer document together with the lock that every call on it takes: the page view's
// painting, the thumbnail workers, the OCR page images and the area images all draw with the
// program's one renderer document, each call under its lock. Whoever holds the document holds
// its lock with it, so there is no lock to hand around beside it.
#pragma once

#include "corvane_docsvc_export.h"

#include <memory>
#include <mutex>

namespace QXRenderNS {
class PDFDocument;
}

class CORVANE_DOCSVC_EXPORT CSharedRenderer {
public:
    // Sole use of the document while it lives: the lock is held from its making to its end.
    class Drawing {
    public:
        // Null while no document is made.
        QXRenderNS::PDFDocument* get() const { return m_document; }
        QXRenderNS::PDFDocument* operator->() const { return m_document; }
        QXRenderNS::PDFDocument& operator*() const { return *m_document; }
        explicit operator bool() const { return m_document != nullptr; }

    private:
        friend class CSharedRenderer;
        Drawing(std::mutex& lock, QXRenderNS::PDFDocument* document) : m_hold(lock), m_document(document) {}
        std::unique_lock<std::mutex> m_hold;
        QXRenderNS::PDFDocument* m_document;
    };

    // made: whether a new, empty document is made now (else Create makes one).
    explicit CSharedRenderer(bool made = false);
    ~CSharedRenderer();
    CSharedRenderer(const CSharedRenderer&) = delete;
    CSharedRenderer& operator=(const CSharedRenderer&) = delete;

    // Waits for the lock; the document (or null) under it.
    Drawing Draw();
    // A new, empty document in place of the one there was, made under the lock.
    void Create();
    // Closes the document and lets it go, under the lock: another thread may still be drawing.
    void Release();
    // Whether a document is made. Read without the lock: only for the thread that creates and
    // releases it.
    bool Exists() const { return m_document != nullptr; }

private:
    std::mutex m_lock;
    std::unique_ptr<QXRenderNS::PDFDocument> m_document;
};
