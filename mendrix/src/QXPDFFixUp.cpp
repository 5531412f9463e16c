/*
 * Forwards PDF/A repair and validation requests to a worker built for the requested level. Each
 * request replaces the worker, copies the stored settings into it and runs it; getError, getQXPDF,
 * save and terminate then act on that latest worker. Cancel procedure and profiles are kept
 * outside the worker, so they outlast it, but must be set before the request that is to use them.
 */
#include "mendrix/QXPDFFixUp.h"

#include <memory>
#include <new>

#include "LevelClasses.h"
#include "QXPDFFixUpImpl.h"

namespace QXPDFFixUpNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXUri;

// ---- implementation ----

QXPDFFixUpImpl::~QXPDFFixUpImpl() = default;

bool QXPDFFixUpImpl::createWorker(int type) {
    // The previous run's findings and document go before the new worker exists, so the two are not
    // held in memory together. For an unknown level the worker stays null: the request returns
    // false and getError gives an empty list.
    worker.reset();
    worker = QXPDFFixUpNS::createWorker(type);
    return worker != nullptr;
}

// Needs a worker, so call it after createWorker has succeeded. Validation passes false, which
// leaves the worker's profile settings at their defaults.
void QXPDFFixUpImpl::copySettings(bool withProfiles) {
    worker->cancelProc = cancelProc;
    worker->cancelData = cancelData;
    if (!withProfiles) return;
    worker->rgbProfileUri = rgbProfileUri;
    worker->rgbProfileStream = rgbProfileStream;
    worker->cmykProfileUri = cmykProfileUri;
    worker->cmykProfileStream = cmykProfileStream;
}

bool QXPDFFixUpImpl::fixUpPDFA(int type, std::istream* source) {
    if (!createWorker(type)) return false;
    copySettings(true);
    return worker->fixUp(source);
}

// ---- facade ----

QXPDFFixUp::QXPDFFixUp() : m_impl(new QXPDFFixUpImpl) {}

QXPDFFixUp::~QXPDFFixUp() { delete m_impl; }

void QXPDFFixUp::setCancelProc(CancelProc proc, void* data) {
    m_impl->cancelProc = proc;
    m_impl->cancelData = data;
}

namespace {

// Opens the profile once to check it against the component count (3 for RGB, 4 for CMYK); the
// stream is closed on return and the caller keeps just the locator. Exceptions become error codes,
// with bad_alloc caught first because it is itself a std::exception.
xErrorCode loadFromUri(const QXUri& uri, int components) {
    try {
        std::unique_ptr<std::istream> in(uri.getIStream());
        if (!in) return xOpenICCProfileFailed;
        return xErrorCode(QXPDFFixdUpPDF::loadICCProfile(in.get(), components));
    } catch (std::bad_alloc&) {
        return xNotEnoughMemory;
    } catch (std::exception&) {
        return xUnknownError;
    }
}

} // namespace

xErrorCode QXPDFFixUp::setICCProfileRGB(const QXUri& uri) {
    xErrorCode r = loadFromUri(uri, 3);
    // A rejected profile leaves the earlier setting in place.
    if (r == xSucceeded) m_impl->rgbProfileUri = uri;
    return r;
}

xErrorCode QXPDFFixUp::setICCProfileRGB(std::istream* stream) {
    if (!stream) return xOpenICCProfileFailed;
    xErrorCode r = xErrorCode(QXPDFFixdUpPDF::loadICCProfile(stream, 3));
    // The pointer is borrowed: the stream must stay alive for as long as fix runs may use it.
    if (r == xSucceeded) m_impl->rgbProfileStream = stream;
    return r;
}

xErrorCode QXPDFFixUp::setICCProfileCMYK(const QXUri& uri) {
    xErrorCode r = loadFromUri(uri, 4);
    if (r == xSucceeded) m_impl->cmykProfileUri = uri;
    return r;
}

xErrorCode QXPDFFixUp::setICCProfileCMYK(std::istream* stream) {
    if (!stream) return xOpenICCProfileFailed;
    xErrorCode r = xErrorCode(QXPDFFixdUpPDF::loadICCProfile(stream, 4));
    if (r == xSucceeded) m_impl->cmykProfileStream = stream;
    return r;
}

bool QXPDFFixUp::fixUpPDFA(PDFA_TYPE type, const QXUri& source) {
    if (!m_impl->createWorker(type)) return false;
    m_impl->copySettings(true);
    return m_impl->worker->fixUp(source);
}

bool QXPDFFixUp::fixUpPDFA(PDFA_TYPE type, std::istream* source) { return m_impl->fixUpPDFA(type, source); }

bool QXPDFFixUp::fixUpPDFA(PDFA_TYPE type, QXPtr<QXPDFNS::QXPDF> document) {
    if (!m_impl->createWorker(type)) return false;
    m_impl->copySettings(true);
    return m_impl->worker->fixUp(std::move(document));
}

bool QXPDFFixUp::validatePDFA(PDFA_TYPE type, const QXUri& source) {
    if (!m_impl->createWorker(type)) return false;
    m_impl->copySettings(false);
    return m_impl->worker->validate(source);
}

bool QXPDFFixUp::validatePDFA(PDFA_TYPE type, std::istream* source) {
    if (!m_impl->createWorker(type)) return false;
    m_impl->copySettings(false);
    return m_impl->worker->validate(source);
}

std::vector<FixUpError> QXPDFFixUp::getError() const {
    if (!m_impl->worker) return {};
    return m_impl->worker->sortedErrors();
}

QXPtr<QXPDFNS::QXPDF> QXPDFFixUp::getQXPDF() const {
    if (!m_impl->worker) return nullptr;
    QXPtr<QXPDFNS::QXPDF> document = m_impl->worker->getDocument();
    // Must follow getDocument, which may have to read the document back from the checked output
    // dropped here.
    m_impl->worker->forgetCheckedOutput();
    return document;
}

bool QXPDFFixUp::save(const QXUri& target) {
    if (!m_impl->worker) return false;
    try {
        return m_impl->worker->save(target);
    } catch (std::bad_alloc&) {
        // Recorded as a finding too, so after a failed save getError reports 90 for lack of memory
        // or 91 for another exception.
        m_impl->worker->addError(90);
        m_impl->worker->setSaveFailure("out of memory writing the repaired document");
        return false;
    } catch (std::exception&) { // reported with the findings, as the other steps do
        m_impl->worker->addError(91);
        m_impl->worker->setSaveFailure("the repaired document could not be written");
        return false;
    }
}

std::string QXPDFFixUp::getSaveFailure() const {
    if (!m_impl->worker) return "no fix run";
    return m_impl->worker->getSaveFailure();
}

void QXPDFFixUp::terminate() {
    // Releases the document but keeps the worker, so getError and getSaveFailure still have one to
    // ask.
    if (m_impl->worker) m_impl->worker->terminate();
}

} // namespace QXPDFFixUpNS
