/*
 * Passes the public converter calls on to one CKOLT_Lib object, which receives the settings and
 * does the page counting and conversion. Settings must therefore be made before the conversion
 * they are meant for. Result codes from the library object are returned unchanged.
 */
#include "tesselin/KOLT_Converter.h"

#include <qxcommon/QXCustomStream.h>
#include <qxcommon/QXMemStream.h>

#include "kolt_lib.h"

namespace KOLT_ANALYZER {

KOLT_Converter::KOLT_Converter() : m_lib(std::make_unique<CKOLT_Lib>()) {}

KOLT_Converter::~KOLT_Converter() = default;

void KOLT_Converter::KOLT_SetOutFolder(icu::UnicodeString folder) {
    m_lib->SetOutFolder(folder);
}

// Ownership is shared: a caller that keeps its own pointer can still reach the set after the
// converter is gone.
void KOLT_Converter::KOLT_SetOutMemory(std::shared_ptr<KOLT_MemoryFiles> files) {
    m_lib->SetOutMemory(std::move(files));
}

void KOLT_Converter::KOLT_SetPicturesOnly(bool on) {
    m_lib->SetPicturesOnly(on);
}

void KOLT_Converter::KOLT_SetBaseName(icu::UnicodeString name) {
    m_lib->SetBaseName(name);
}

void KOLT_Converter::KOLT_SetSettingFile(icu::UnicodeString path) {
    m_lib->SetSettingFile(path);
}

// The result is KOLT_NO_ERROR for whatever password is given, so it does not tell whether the
// password opens a document.
int KOLT_Converter::KOLT_SetPassword(icu::UnicodeString password) {
    m_lib->SetPassword(password);
    return KOLT_NO_ERROR;
}

void KOLT_Converter::KOLT_SetConversionOption(int options) {
    m_lib->SetOptions(options);
}

void KOLT_Converter::KOLT_SetTargetBoxType(int box) {
    m_lib->SetTargetBox(box);
}

// Neither page bound is checked here or compared with the other; a start beyond the end is passed
// on as given.
void KOLT_Converter::KOLT_SetStartPage(int page) {
    m_lib->SetStartPage(page);
}

void KOLT_Converter::KOLT_SetEndPage(int page) {
    m_lib->SetEndPage(page);
}

void KOLT_Converter::KOLT_SetWalkedPdf(std::shared_ptr<KOLT_WalkedPdf> walked) {
    m_lib->SetWalkedPdf(std::move(walked));
}

void KOLT_Converter::KOLT_SetProcessingPageNoListener(KOLT_ProcessingPageNoListener* listener) {
    m_lib->SetListener(listener);
}

int KOLT_Converter::KOLT_GetPageCount(std::istream* pdf) {
    return m_lib->GetPageCount(pdf);
}

int KOLT_Converter::KOLT_GetPageCount(QXCommonNS::QXCustomStreamController* controller) {
    // This stream is a local that ends with the call, and the controller behind it must stay valid
    // until then.
    QXCommonNS::QXMemStream stream(new QXCommonNS::QXCustomStream(controller), 8192, true);
    return m_lib->GetPageCount(&stream);
}

int KOLT_Converter::KOLT_Convert(std::istream* pdf) {
    return m_lib->Convert(pdf);
}

int KOLT_Converter::KOLT_Convert(std::shared_ptr<QXPDFNS::QXPDFParse> pdf) {
    // The caller supplies a parser instead of a stream, so the first member is null.
    return m_lib->Convert(KOLT_PdfInput{nullptr, std::move(pdf)});
}

int KOLT_Converter::KOLT_Convert(QXCommonNS::QXCustomStreamController* controller) {
    QXCommonNS::QXMemStream stream(new QXCommonNS::QXCustomStream(controller), 8192, true);
    return m_lib->Convert(&stream);
}

// This and the three getters below return string literals, which outlive the converter and must
// not be freed.
const char* KOLT_Converter::KOLT_GetProductName() {
    return "QXPDFAnalyzer V3.0";
}

const char* KOLT_Converter::KOLT_GetReleaseNo() {
    return "MR14";
}

const char* KOLT_Converter::KOLT_GetPlatform() {
    return "Linux (x86-64)";
}

const char* KOLT_Converter::KOLT_GetCopyright() {
    return "Copyright (C) Corvane developers. All rights reserved.";
}

} // namespace KOLT_ANALYZER
