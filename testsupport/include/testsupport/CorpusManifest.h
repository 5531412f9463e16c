// The shared corpus of real PDFs (../shared/corpus from the project root, where the tests run)
// as its MANIFEST.tsv lists it: one reader for every test that walks the corpus.
//
//   for (const testsupport::CorpusFile& f : testsupport::ReadCorpusManifest()) {
//       std::ifstream in(f.path, std::ios::binary);
//       ... f.userPassword ...
//   }
#pragma once

#include "testsupport_export.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct TESTSUPPORT_EXPORT CorpusFile {
    std::string name;           // the file name, as in the manifest
    std::filesystem::path path; // the PDF: <corpus>/pdf/<name>
    std::string userPassword;   // empty when the file opens without one
    std::string ownerPassword;  // empty when the manifest names none
    bool encrypted = false;     // the manifest gives passwords for it
    int pages = -1;             // as the manifest states it; -1 when it does not
    std::vector<std::string> features;
    std::vector<std::filesystem::path> truthFiles; // <corpus>/truth/<each file named>

    bool hasFeature(const std::string& feature) const;
    // The password that gives full rights: the owner's when there is one, else the user's.
    const std::string& fullRightsPassword() const { return ownerPassword.empty() ? userPassword : ownerPassword; }
    // Damaged on purpose ("bad-" files): readers may refuse them.
    bool damaged() const { return name.rfind("bad-", 0) == 0; }
};

// "../shared/corpus": the corpus seen from the project root.
TESTSUPPORT_EXPORT std::filesystem::path CorpusFolder();

// The files of <folder>/MANIFEST.tsv in its order; empty when there is no manifest (the corpus
// is not there). Passwords read "user=...;owner=..." ("(empty)" is an empty password).
TESTSUPPORT_EXPORT std::vector<CorpusFile> ReadCorpusManifest(const std::filesystem::path& folder = CorpusFolder());

} // namespace testsupport
