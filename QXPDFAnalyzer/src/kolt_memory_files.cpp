/*
 * Keeps named binary streams in memory. Create hands out a stream to write to, and the readers
 * look the name up and copy what has been written so far. A missing name is no error: it yields
 * null, an empty string or zero.
 */
#include "tesselin/KOLT_MemoryFiles.h"

namespace KOLT_ANALYZER {

KOLT_MemoryFiles::KOLT_MemoryFiles() = default;

KOLT_MemoryFiles::~KOLT_MemoryFiles() = default;

std::ostream& KOLT_MemoryFiles::Create(const icu::UnicodeString& name)
{
    // Creating an existing name drops its old stream, so references handed out earlier for it
    // become invalid.
    auto& file = m_files[name];
    file = std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
    return *file;
}

void KOLT_MemoryFiles::Remove(const icu::UnicodeString& name)
{
    m_files.erase(name);
}

void KOLT_MemoryFiles::Clear()
{
    m_files.clear();
}

bool KOLT_MemoryFiles::Contains(const icu::UnicodeString& name) const
{
    return m_files.count(name) != 0;
}

std::unique_ptr<std::istream> KOLT_MemoryFiles::Open(const icu::UnicodeString& name) const
{
    auto it = m_files.find(name);
    if (it == m_files.end())
        return nullptr;
    // A copy, so later writes or a Remove do not affect the reader.
    return std::make_unique<std::istringstream>(it->second->str(), std::ios::in | std::ios::binary);
}

std::string KOLT_MemoryFiles::Content(const icu::UnicodeString& name) const
{
    auto it = m_files.find(name);
    return it == m_files.end() ? std::string() : it->second->str();
}

uint64_t KOLT_MemoryFiles::Size(const icu::UnicodeString& name) const
{
    auto it = m_files.find(name);
    if (it == m_files.end())
        return 0;
    // The write position is the end of what was written.
    const std::streampos end = it->second->tellp();
    // tellp gives -1 on a failed stream, which counts as zero.
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

std::vector<icu::UnicodeString> KOLT_MemoryFiles::Names() const
{
    std::vector<icu::UnicodeString> names;
    for (const auto& [name, file] : m_files)
        names.push_back(name);
    return names;
}

} // namespace KOLT_ANALYZER
