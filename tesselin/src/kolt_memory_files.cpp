/*
 * Keeps named files in memory, each either as a binary string stream or as a QXXmlRecording that
 * is turned into text when it is read. Creating a name in one map erases it from the other, so a
 * name has one kind of content at a time. Reading works on a copy of the text, which leaves the
 * stored stream's write position alone.
 */
#include "tesselin/KOLT_MemoryFiles.h"

#include <algorithm>

#include <qxcommon/QXXmlRecording.h>

namespace KOLT_ANALYZER {

KOLT_MemoryFiles::KOLT_MemoryFiles() = default;

KOLT_MemoryFiles::~KOLT_MemoryFiles() = default;

std::ostream& KOLT_MemoryFiles::Create(const icu::UnicodeString& name) {
    m_recordings.erase(name);
    auto& file = m_files[name];
    // Assigning here destroys a stream created earlier under the same name, so a reference from
    // that earlier call must no longer be used.
    file = std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
    return *file;
}

std::shared_ptr<QXCommonNS::QXXmlRecording> KOLT_MemoryFiles::CreateRecording(const icu::UnicodeString& name) {
    m_files.erase(name);
    auto& recording = m_recordings[name];
    // A caller still holding an earlier recording of this name keeps that object alive, but the
    // map no longer refers to it.
    recording = std::make_shared<QXCommonNS::QXXmlRecording>();
    return recording;
}

std::shared_ptr<const QXCommonNS::QXXmlRecording> KOLT_MemoryFiles::Recording(const icu::UnicodeString& name) const {
    auto it = m_recordings.find(name);
    return it == m_recordings.end() ? nullptr : it->second;
}

void KOLT_MemoryFiles::Remove(const icu::UnicodeString& name) {
    m_files.erase(name);
    m_recordings.erase(name);
}

void KOLT_MemoryFiles::Clear() {
    m_files.clear();
    m_recordings.clear();
}

bool KOLT_MemoryFiles::Contains(const icu::UnicodeString& name) const {
    return m_files.count(name) != 0 || m_recordings.count(name) != 0;
}

std::unique_ptr<std::istream> KOLT_MemoryFiles::Open(const icu::UnicodeString& name) const {
    auto it = m_files.find(name);
    if (it != m_files.end())
        return std::make_unique<std::istringstream>(it->second->str(), std::ios::in | std::ios::binary);
    if (m_recordings.count(name) == 0)
        return nullptr;
    // Null is kept for unknown names: a recording that cannot be written yet gives an empty stream
    // instead.
    return std::make_unique<std::istringstream>(Content(name), std::ios::in | std::ios::binary);
}

std::string KOLT_MemoryFiles::Content(const icu::UnicodeString& name) const {
    auto it = m_files.find(name);
    if (it != m_files.end())
        return it->second->str();
    auto recorded = m_recordings.find(name);
    std::ostringstream text;
    // A recording not completed is no file yet: it reads as empty, as an unfinished one would.
    if (recorded != m_recordings.end() && recorded->second->write(text))
        return text.str();
    return std::string();
}

uint64_t KOLT_MemoryFiles::Size(const icu::UnicodeString& name) const {
    auto it = m_files.find(name);
    if (it == m_files.end()) {
        auto recorded = m_recordings.find(name);
        return recorded == m_recordings.end() ? 0 : recorded->second->textSize();
    }
    // The write position is the end of what was written.
    const std::streampos end = it->second->tellp();
    // tellp answers -1 on a failed stream; the test turns that into 0 instead of a huge unsigned
    // size.
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

std::vector<icu::UnicodeString> KOLT_MemoryFiles::Names() const {
    std::vector<icu::UnicodeString> names;
    for (const auto& [name, file] : m_files)
        names.push_back(name);
    for (const auto& [name, recording] : m_recordings)
        names.push_back(name);
    // Without the sort, the streams would all come before the recordings.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace KOLT_ANALYZER
