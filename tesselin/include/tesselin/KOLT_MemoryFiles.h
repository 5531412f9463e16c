// A conversion's file set kept in memory instead of an output folder.
//
// Handed to KOLT_Converter::KOLT_SetOutMemory, it receives every file the conversion would
// have written into its folder (the catalog, document, style, article and outline files,
// images, SVG figures, metadata and embedded files), under the names the catalog gives them.
// Nothing is written to disk. EMF figures have no memory form: a conversion asking for them
// into memory fails with KOLT_OUTFOLDER_ERROR. With SetRecordXml the XML files are kept as
// recordings (qxcommon/QXXmlRecording.h) that a reader in the same process loads without
// parsing text; Open, Content and Size still give them as text.
#pragma once

#include "tesselin_export.h"

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/unistr.h>

namespace QXCommonNS {
class QXXmlRecording;
}

namespace KOLT_ANALYZER {

class TESSELIN_EXPORT KOLT_MemoryFiles {
public:
    KOLT_MemoryFiles();
    ~KOLT_MemoryFiles();
    KOLT_MemoryFiles(const KOLT_MemoryFiles&) = delete;
    KOLT_MemoryFiles& operator=(const KOLT_MemoryFiles&) = delete;

    // An empty file of that name (replacing one there was) to write into; the stream lives
    // until the file is removed or replaced, or the set is cleared.
    std::ostream& Create(const icu::UnicodeString& name);
    // Whether the XML files of a conversion into this set are recorded instead of written.
    void SetRecordXml(bool on) { m_recordXml = on; }
    bool RecordsXml() const { return m_recordXml; }
    // An empty recording of that name (replacing the file there was) to record an XML file in.
    std::shared_ptr<QXCommonNS::QXXmlRecording> CreateRecording(const icu::UnicodeString& name);
    // The recording of that name; null for a file written as bytes and for no file.
    std::shared_ptr<const QXCommonNS::QXXmlRecording> Recording(const icu::UnicodeString& name) const;
    void Remove(const icu::UnicodeString& name);
    void Clear();

    bool Contains(const icu::UnicodeString& name) const;
    // A new stream on the file's content; null when there is no such file.
    std::unique_ptr<std::istream> Open(const icu::UnicodeString& name) const;
    // The file's content, empty when there is no such file.
    std::string Content(const icu::UnicodeString& name) const;
    // Sizes in bytes, 0 when there is no such file.
    uint64_t Size(const icu::UnicodeString& name) const;
    std::vector<icu::UnicodeString> Names() const;

private:
    std::map<icu::UnicodeString, std::unique_ptr<std::stringstream>> m_files;
    std::map<icu::UnicodeString, std::shared_ptr<QXCommonNS::QXXmlRecording>> m_recordings;
    bool m_recordXml = false;
};

} // namespace KOLT_ANALYZER
