/*
 * Reads a tab-separated manifest into one record per corpus document. The header row maps column
 * names to positions, and later rows are read through that map, so the order of the columns
 * doesn't matter. File paths are built from the folder passed in and aren't checked against the
 * disk. A manifest that can't be opened or has no header gives an empty list, not an error.
 */
#include "testsupport/CorpusManifest.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace testsupport {

namespace {

// An empty part between separators is kept, but nothing follows a final separator: "a,,b" gives
// three parts, "a,b," gives two and empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

bool isDash(const std::string& value) { return value.empty() || value == "-"; }

// The cell text "(empty)" spells out a zero-length password, because a blank cell already means
// the file has none.
std::string passwordValue(const std::string& value) { return value == "(empty)" ? std::string() : value; }

} // namespace

bool CorpusFile::hasFeature(const std::string& feature) const {
    return std::find(features.begin(), features.end(), feature) != features.end();
}

std::filesystem::path CorpusFolder() { return "../shared/corpus"; }

std::vector<CorpusFile> ReadCorpusManifest(const std::filesystem::path& folder) {
    std::vector<CorpusFile> files;
    std::ifstream manifest(folder / "MANIFEST.tsv");
    std::string line;
    if (!manifest || !std::getline(manifest, line)) return files;
    std::map<std::string, size_t> column;
    const std::vector<std::string> head = split(line, '\t');
    for (size_t i = 0; i < head.size(); ++i) column[head[i]] = i;
    const auto cell = [&](const std::vector<std::string>& row, const char* name) -> std::string {
        const auto it = column.find(name);
        // A missing column and a row shorter than the header both read as an empty cell.
        return it != column.end() && it->second < row.size() ? row[it->second] : std::string();
    };
    while (std::getline(manifest, line)) {
        // Removes the carriage return of a CRLF line, which would otherwise stick to the last
        // cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> row = split(line, '\t');
        CorpusFile f;
        f.name = cell(row, "file");
        if (f.name.empty()) continue;
        f.path = folder / "pdf" / f.name;
        const std::string pages = cell(row, "pages");
        if (!pages.empty() && std::all_of(pages.begin(), pages.end(), [](char c) { return c >= '0' && c <= '9'; }))
            f.pages = std::stoi(pages);
        if (const std::string features = cell(row, "features"); !isDash(features)) f.features = split(features, ',');
        if (const std::string passwords = cell(row, "password"); !isDash(passwords)) {
            f.encrypted = true;
            for (const std::string& part : split(passwords, ';')) {
                // For "user=a;owner=b" the two parts fill one password each; a part with neither
                // prefix is ignored.
                if (part.rfind("user=", 0) == 0) f.userPassword = passwordValue(part.substr(5));
                if (part.rfind("owner=", 0) == 0) f.ownerPassword = passwordValue(part.substr(6));
            }
        }
        if (const std::string truth = cell(row, "truth"); !isDash(truth))
            for (const std::string& name : split(truth, ','))
                if (!name.empty()) f.truthFiles.push_back(folder / "truth" / name);
        files.push_back(std::move(f));
    }
    return files;
}

} // namespace testsupport
