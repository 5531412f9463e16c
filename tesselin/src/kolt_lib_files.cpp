// Output files of a conversion: running names for page images and figures, and the catalog
// that lists what the file set holds.
#include <filesystem>

#include <qxcommon/QXSafeOFStream.h>
#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlRecording.h>
#include <qxcommon/QXXmlUtil.h>
#include <sys/stat.h>

#include "kolt_const.h"
#include "kolt_file.h"
#include "kolt_lib.h"
#include "kolt_util.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using namespace QXCommonNS;

namespace {

// Gives the text of the catalog's file_type attribute. An embedded file carries its own name there
// instead of a fixed word, and a type without a case gives an empty text rather than an error.
icu::UnicodeString FileTypeText(const CKOLT_Component& c) {
    switch (c.fileType) {
    case KOLT_FILE_DOCUMENT: return u"DOCUMENT";
    case KOLT_FILE_STYLE: return u"STYLE";
    case KOLT_FILE_BMP: return u"BMP";
    case KOLT_FILE_JPEG: return u"JPEG";
    case KOLT_FILE_PNG: return u"PNG";
    case KOLT_FILE_SVG: return u"SVG";
    case KOLT_FILE_ARTICLE: return u"ARTICLE";
    case KOLT_FILE_OUTLINE: return u"OUTLINE";
    case KOLT_FILE_XMP: return u"XMP";
    case KOLT_FILE_EMF: return u"EMF";
    case KOLT_FILE_EMBEDDED: return c.name;
    default: return icu::UnicodeString();
    }
}

} // namespace

// The folder is cut off by plain prefix comparison, so with the folder "out/" the path "out/a.xml"
// becomes "a.xml". A path that does not begin with the folder is used whole as the entry's name.
icu::UnicodeString CKOLT_Lib::MemoryName(const icu::UnicodeString& path) const {
    if (!m_outFolder.isEmpty() && path.startsWith(m_outFolder))
        return icu::UnicodeString(path, m_outFolder.length());
    return path;
}

// A memory set that records XML hands out its own recorder. Otherwise a new serializer is pointed
// at a memory stream or at a disk path, in UTF-8 both ways. A failure comes back as a null
// pointer, which callers have to test before they write.
QXPtr<QXXmlSerializer> CKOLT_Lib::OpenXmlOutput(const icu::UnicodeString& path) {
    if (m_memory && m_memory->RecordsXml())
        return m_memory->CreateRecording(MemoryName(path))->createRecorder();
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    // Testing w first keeps setOutput off a null serializer, and also keeps a memory entry from
    // being created when there is nothing to write it with.
    const bool ok = w && (m_memory ? w->setOutput(m_memory->Create(MemoryName(path)), u"UTF-8")
                                   : w->setOutput(path, u"UTF-8"));
    return ok ? w : QXPtr<QXXmlSerializer>();
}

bool CKOLT_Lib::WriteOutFile(const icu::UnicodeString& path, const void* data, size_t size) {
    if (m_memory) {
        std::ostream& out = m_memory->Create(MemoryName(path));
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // The stream's state after the write is the result, so a failed write shows up as false,
        // as it does for a file on disk.
        return static_cast<bool>(out);
    }
    return QXSafeOFStream::writeFile(KOLT_ToPath(path), data, size);
}

void CKOLT_Lib::RemoveOutFile(const icu::UnicodeString& path) {
    if (m_memory) {
        m_memory->Remove(MemoryName(path));
        return;
    }
    // With the error code overload a file that is missing or cannot be deleted raises no
    // exception. The code is ignored, so callers never learn whether the removal worked.
    std::error_code ec;
    std::filesystem::remove(KOLT_ToPath(path), ec);
}

uint64_t CKOLT_Lib::OutFileSize(const icu::UnicodeString& path) const {
    if (m_memory)
        return m_memory->Size(MemoryName(path));
    // A failed stat and an empty file both give 0, so the result does not tell a missing file from
    // an empty one.
    struct stat st {};
    if (::stat(toUTF8(path).c_str(), &st) == 0 && st.st_size > 0)
        return static_cast<uint64_t>(st.st_size);
    return 0;
}

std::ostream* CKOLT_Lib::CreateMemoryFile(const icu::UnicodeString& path) {
    // The pointer refers to a stream the memory set owns; the caller writes to it but must not
    // delete it.
    return m_memory ? &m_memory->Create(MemoryName(path)) : nullptr;
}

icu::UnicodeString CKOLT_Lib::RegisterImageFile(int imageKind) {
    // Images and figures draw from the same counter, so an image numbered 0 is followed by a
    // figure numbered 1. An unknown image kind still uses up a number and is registered, without
    // extension and with KOLT_FILE_NONE.
    const int n = m_fileCounter++;
    icu::UnicodeString extension;
    int type = KOLT_FILE_NONE;
    switch (imageKind) {
    case 1:
        extension = KOLT_EXT_BMP;
        type = KOLT_FILE_BMP;
        break;
    case 2:
    case 16:
        extension = KOLT_EXT_PNG;
        type = KOLT_FILE_PNG;
        break;
    case 4:
        extension = KOLT_EXT_JPEG;
        type = KOLT_FILE_JPEG;
        break;
    default:
        break;
    }
    const icu::UnicodeString name = m_imagePrefix + KOLT_IntToString(n) + extension;
    // An entry's index is its position in m_files. MarkFileListed uses it as a subscript, so
    // entries must be appended and not reordered or erased one by one.
    m_files.emplace_back(static_cast<int>(m_files.size()), 0, type, name, icu::UnicodeString());
    return m_outFolder + name;
}

icu::UnicodeString CKOLT_Lib::RegisterFigureFile(int fileType) {
    // Any other type returns an empty path and leaves both the counter and m_files as they were.
    if (fileType != KOLT_FILE_SVG && fileType != KOLT_FILE_EMF)
        return icu::UnicodeString();
    const int n = m_fileCounter;
    const icu::UnicodeString stem = m_figurePrefix + KOLT_IntToString(n);
    // The SVG writer appends the page number 1 to the name it is given.
    const icu::UnicodeString catalogName =
        fileType == KOLT_FILE_SVG ? stem + u"1" + KOLT_EXT_SVG : stem + KOLT_EXT_EMF;
    m_files.emplace_back(static_cast<int>(m_files.size()), 0, fileType, catalogName, icu::UnicodeString());
    ++m_fileCounter;
    // For SVG the returned path and the registered name differ on purpose: with number 3 the
    // caller gets the stem ending in 3, while the entry's name ends in 31 before the extension.
    return m_outFolder + stem + (fileType == KOLT_FILE_SVG ? KOLT_EXT_SVG : KOLT_EXT_EMF);
}

int CKOLT_Lib::FindFileIndex(const icu::UnicodeString& fullPath) const {
    for (const CKOLT_Component& c : m_files)
        if (m_outFolder + c.path == fullPath)
            return c.index;
    return 0;
}

void CKOLT_Lib::MarkFileListed(int index) {
    // An index out of range, such as -1, is ignored. Setting one bit keeps the others, and marking
    // a file twice changes nothing.
    if (index >= 0 && index < static_cast<int>(m_files.size()))
        m_files[static_cast<size_t>(index)].listed |= 1;
}

// All references must be marked before this runs, because it deletes the files that are still
// unlisted.
bool CKOLT_Lib::WriteCatalogFile() {
    m_catalogPath = m_outFolder + m_baseName + u"_catalog" + KOLT_EXT_XML;
    const icu::UnicodeString& ns = KOLT_NAMESPACE_URI;
    QXPtr<QXXmlSerializer> w = OpenXmlOutput(m_catalogPath);
    // The chain stops at its first failure. A null serializer makes ok false at once, so the loop
    // and the closing element below never touch it.
    bool ok = w && w->startDocument(u"UTF-8") &&
              w->declarePrefix(KOLT_NAMESPACE_PREFIX, ns) &&
              w->startElement(ns, QXPDFXML::E_contents, KOLT_NAMESPACE_PREFIX);
    for (const CKOLT_Component& c : m_files) {
        // After a failed write the loop ends, so the unlisted files further on stay in place too.
        if (!ok)
            break;
        if (c.IsListed()) {
            ok = w->startElement(ns, QXPDFXML::E_content) && w->attribute(ns, QXPDFXML::A_href, c.path) &&
                 w->attribute(ns, QXPDFXML::A_file_type, FileTypeText(c)) &&
                 w->attribute(ns, QXPDFXML::A_id, u"f" + KOLT_IntToString(c.index)) && w->endElement(ns, QXPDFXML::E_content);
        } else if (KOLT_IsSafeRelativeName(c.path)) {
            RemoveOutFile(m_outFolder + c.path);
        }
    }
    ok = ok && w->endElement(ns, QXPDFXML::E_contents);
    // endDocument is called whenever there is a serializer, even after an earlier failure; ok is
    // tested last for that reason.
    return w && w->endDocument() && ok;
}

} // namespace KOLT_ANALYZER
