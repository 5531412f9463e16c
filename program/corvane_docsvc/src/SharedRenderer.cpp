/*
 * Owns one renderer document, absent until made, next to the mutex under which it is replaced or
 * released.
 */
#include "corvane_docsvc/SharedRenderer.h"

#include "qxrender/PDFDocument.h"

CSharedRenderer::CSharedRenderer(bool made) {
    if (made) m_document = std::make_unique<QXRenderNS::PDFDocument>();
}

CSharedRenderer::~CSharedRenderer() = default;

CSharedRenderer::Drawing CSharedRenderer::Draw() { return Drawing(m_lock, m_document.get()); }

void CSharedRenderer::Create() {
    // Built before locking, so the mutex is not held during construction.
    auto document = std::make_unique<QXRenderNS::PDFDocument>();
    std::lock_guard<std::mutex> hold(m_lock);
    m_document = std::move(document);
}

void CSharedRenderer::Release() {
    // Declared outside the locked block, so the document is destroyed after the mutex is freed.
    std::unique_ptr<QXRenderNS::PDFDocument> document;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_document) m_document->closeDocument();
        document = std::move(m_document);
    }
}
