#include "TemporaryXml.h"

#include <filesystem>
#include <system_error>

#include <qxcommon/QXString.h>
#include <qxcommon/QXTempFile.h>
#include <qxcommon/QXUri.h>
#include <qxcommon/QXXmlRecording.h>
#include <tesselin/KOLT_Converter.h>
#include <tesselin/KOLT_MemoryFiles.h>
#include <tesselin/KOLT_WalkedPdf.h>

#include "lorvex/XML2DOCError.h"

namespace QXPDFXMLReaderNS {

namespace fs = std::filesystem;
using namespace QXCommonNS;

namespace {

const char16_t* const kCatalogSuffix = u"_catalog.xml";

// A stream on a regular file; null for anything else (a folder, a pipe that would block, a
// missing file).
std::istream* openRegularFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return nullptr;
    return QXUri(fromUTF8(path.native())).getIStream();
}

} // namespace

TemporaryXml::TemporaryXml(Storage storage) {
    if (storage == Storage::Memory) {
        memory = std::make_shared<KOLT_ANALYZER::KOLT_MemoryFiles>();
        memory->SetRecordXml(true);
        return;
    }
    tempPath = QXTempFile::getTempFileInUUIDDirectory(icu::UnicodeString());
    folder = tempPath;
}

TemporaryXml::~TemporaryXml() {
    removeFolder();
}

void TemporaryXml::removeFolder() {
    if (!tempPath.isEmpty())
        QXTempFile::removeUUIDDirectory(tempPath);
}

icu::UnicodeString TemporaryXml::getCatalogPath() const {
    if (memory)
        return {};
    if (!catalogFile.isEmpty())
        return catalogFile;
    return folder + baseName + kCatalogSuffix;
}

std::istream* TemporaryXml::openCatalog() const {
    if (memory)
        return memory->Open(baseName + kCatalogSuffix).release();
    const icu::UnicodeString path = getCatalogPath();
    if (path.isEmpty())
        return nullptr;
    return openRegularFile(fs::path(toUTF8(path)));
}

std::shared_ptr<const QXXmlRecording> TemporaryXml::recordedCatalog() const {
    return memory ? memory->Recording(baseName + kCatalogSuffix) : nullptr;
}

std::shared_ptr<const QXXmlRecording> TemporaryXml::recordedFile(const icu::UnicodeString& href) const {
    return memory && !href.isEmpty() ? memory->Recording(href) : nullptr;
}

icu::UnicodeString TemporaryXml::resolveFile(const icu::UnicodeString& href) const {
    if (memory || href.isEmpty() || folder.isEmpty() || href.indexOf(char16_t(0)) >= 0)
        return {};
    const QXUri uri(folder, href);
    if (!uri.isInsideBase())
        return {};
    // The same test on the real paths, so that a link inside the set cannot lead out of it.
    std::error_code ec;
    const fs::path realFolder = fs::canonical(fs::path(toUTF8(folder)), ec);
    if (ec)
        return {};
    const fs::path realFile = fs::canonical(uri.getPath(), ec);
    if (ec || !fs::is_regular_file(realFile, ec))
        return {};
    const fs::path relative = realFile.lexically_relative(realFolder);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return fromUTF8(realFile.native());
}

std::istream* TemporaryXml::openFile(const icu::UnicodeString& href) const {
    // A memory set holds only the names the conversion gave its files.
    if (memory)
        return href.isEmpty() ? nullptr : memory->Open(href).release();
    const icu::UnicodeString path = resolveFile(href);
    if (path.isEmpty())
        return nullptr;
    return openRegularFile(fs::path(toUTF8(path)));
}

void TemporaryXml::setCatalogFile(const icu::UnicodeString& catalogPath) {
    std::error_code ec;
    fs::path path(toUTF8(catalogPath));
    if (!path.empty() && path.is_relative()) {
        const fs::path absolute = fs::absolute(path, ec);
        if (!ec)
            path = absolute;
    }
    const QXUri uri(fromUTF8(path.native()));
    folder = uri.getBaseString();
    catalogFile = uri.toString();
    const icu::UnicodeString fileName = uri.getFileName();
    if (fileName.endsWith(kCatalogSuffix) && fileName.length() > icu::UnicodeString(kCatalogSuffix).length()) {
        baseName = icu::UnicodeString(fileName, 0, fileName.length() - icu::UnicodeString(kCatalogSuffix).length());
    } else if (!fileName.isEmpty()) {
        const int32_t dot = fileName.lastIndexOf(u'.');
        baseName = dot > 0 ? icu::UnicodeString(fileName, 0, dot) : fileName;
    }
}

void TemporaryXml::throwOpenError(int code) {
    throw XML2DOCError::fromReaderCode(code);
}

void TemporaryXml::throwConvertError(int code) {
    throw XML2DOCError::fromConversionResult(code);
}

void TemporaryXml::convert(std::istream* pdf, int option, const icu::UnicodeString& password,
                           std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> walked,
                           std::shared_ptr<QXPDFNS::QXPDFParse> parsed) {
    if (!pdf && !parsed)
        throwOpenError(XML2DOC_OPEN_ERROR);
    if (tempPath.isEmpty() && !memory)
        throwConvertError(KOLT_ANALYZER::KOLT_OUTFOLDER_ERROR);
    int result = KOLT_ANALYZER::KOLT_NO_ERROR;
    {
        KOLT_ANALYZER::KOLT_Converter converter;
        if (memory)
            converter.KOLT_SetOutMemory(memory);
        else
            converter.KOLT_SetOutFolder(tempPath);
        converter.KOLT_SetBaseName(baseName);
        converter.KOLT_SetSettingFile(icu::UnicodeString());
        converter.KOLT_SetWalkedPdf(std::move(walked));
        converter.KOLT_SetPicturesOnly(picturesOnly);
        result = converter.KOLT_SetPassword(password);
        if (result == KOLT_ANALYZER::KOLT_NO_ERROR) {
            converter.KOLT_SetConversionOption(option);
            converter.KOLT_SetTargetBoxType(targetBoxType);
            converter.KOLT_SetProcessingPageNoListener(nullptr);
            result = parsed ? converter.KOLT_Convert(std::move(parsed)) : converter.KOLT_Convert(pdf);
        }
    }
    if (result != KOLT_ANALYZER::KOLT_NO_ERROR)
        throwConvertError(result);
}

} // namespace QXPDFXMLReaderNS
