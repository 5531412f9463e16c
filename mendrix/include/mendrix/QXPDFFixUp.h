// Mendrix: checks a PDF against a PDF/A level and repairs what it can.
//
//   QXPtr<QXPDFFixUp> fixUp = makeQX<QXPDFFixUp>();
//   fixUp->setICCProfileRGB(QXUri(u"/usr/share/color/icc/sRGB.icc"));
//   bool clean = fixUp->fixUpPDFA(QXPDFFixUp::PDFA_2B, QXUri(u"in.pdf"));
//   for (const FixUpError& e : fixUp->getError()) ...   // sorted by code, one per code
//   fixUp->save(QXUri(u"out.pdf"));
//
// Every request (fixUpPDFA, validatePDFA) runs on a new worker of the requested level; the
// findings, the document and save() always speak of the latest request. Settings (cancel
// callback, profiles) stay from request to request. Nothing throws across this interface except
// std::bad_alloc while a worker is being made. Not thread-safe: one caller at a time.
#pragma once

#include "mendrix_export.h"

#include <istream>
#include <string>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXUri.h"
#include "qxpdf/QXPDF.h"
#include "mendrix/FixUpError.h"

namespace QXPDFFixUpNS {

// Results of the profile setters: 0 or a finding code (40, 41, 238, 241, 90, 91).
enum xErrorCode : int {
    xSucceeded = 0,
    xOpenICCProfileFailed = 40,
    xLoadICCProfileFailed = 41,
    xNotEnoughMemory = 90,
    xUnknownError = 91,
    xICCInvalidComponents = 238,
    xICCInvalidColorSpace = 241,
};

// Answers true to stop the run (finding 1, "Cancelled.").
using CancelProc = bool (*)(void* data);

class QXPDFFixUpImpl;

class MENDRIX_EXPORT QXPDFFixUp : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFFixUp, QXCommonNS::QXRCObject, 0x2A4EC997)
public:
    // The U levels (Unicode text, no tagged structure) are this library's addition to the
    // A and B levels.
    enum PDFA_TYPE : int {
        PDFA_1A = 101,
        PDFA_1B = 102,
        PDFA_2A = 201,
        PDFA_2B = 202,
        PDFA_2U = 203,
        PDFA_3A = 301,
        PDFA_3B = 302,
        PDFA_3U = 303,
    };

    QXPDFFixUp();
    ~QXPDFFixUp() override;

    void setCancelProc(CancelProc proc, void* data);

    // The profiles that output intents and /DefaultCMYK are built from in fix runs. A stream
    // stays the caller's and must stay readable and seekable while fix runs use it.
    xErrorCode setICCProfileRGB(const QXCommonNS::QXUri& uri);
    xErrorCode setICCProfileRGB(std::istream* stream);
    xErrorCode setICCProfileCMYK(const QXCommonNS::QXUri& uri);
    xErrorCode setICCProfileCMYK(std::istream* stream);

    // Repairs towards the level; true when no finding remains. The document form repairs the
    // caller's document itself.
    bool fixUpPDFA(PDFA_TYPE type, const QXCommonNS::QXUri& source);
    bool fixUpPDFA(PDFA_TYPE type, std::istream* source);
    bool fixUpPDFA(PDFA_TYPE type, QXCommonNS::QXPtr<QXPDFNS::QXPDF> document);
    // Checks only; true when nothing was found. Keeps no document.
    bool validatePDFA(PDFA_TYPE type, const QXCommonNS::QXUri& source);
    bool validatePDFA(PDFA_TYPE type, std::istream* source);

    // The latest run's findings sorted by code, one record per code; empty before any run.
    std::vector<FixUpError> getError() const;
    // The latest fix run's document; null without one.
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> getQXPDF() const;
    // Writes the repaired document through a temporary file beside the target and a rename;
    // false (and the target untouched) when there is no document or writing fails.
    bool save(const QXCommonNS::QXUri& target);
    // Why the latest save wrote nothing, in English: the fix run ended before it had a document
    // to write (with the finding that ended it, such as 105 for an encrypted file), or what the
    // file system refused. Empty after a save that wrote.
    std::string getSaveFailure() const;
    // Releases the document of the latest run.
    void terminate();

    QXPDFFixUpImpl* getImplObject() const { return m_impl; }

private:
    QXPDFFixUp(const QXPDFFixUp&) = delete;
    QXPDFFixUp& operator=(const QXPDFFixUp&) = delete;
    QXPDFFixUpImpl* m_impl;
};

} // namespace QXPDFFixUpNS
