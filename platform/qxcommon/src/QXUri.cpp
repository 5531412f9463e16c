/*
 * Turns path text or file: URIs into normalised filesystem paths, and opens streams on them. The
 * text goes through toPath and normal into m_path; relative names go through resolve, which also
 * notes in m_insideBase whether the result stayed below the base folder. An empty m_path stands
 * for a name that cannot be used, so the inside test, the existence test and the stream openers
 * check for it first. Normalising and the inside test compare names and do not look at the disk.
 */
#include "qxcommon/QXUri.h"

#include <fstream>

#include "qxcommon/QXSafeOFStream.h"
#include "qxcommon/QXString.h"

namespace QXCommonNS {

namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:" URI (file:/p, file:///p, file://localhost/p), percent-decoded;
// empty for other schemes, other hosts or a decoded NUL.
std::string fileUriPath(const std::string& uri) {
    std::string rest;
    if (uri.rfind("file://localhost/", 0) == 0) rest = uri.substr(16);
    else if (uri.rfind("file:///", 0) == 0) rest = uri.substr(7);
    else if (uri.rfind("file:/", 0) == 0 && uri.rfind("file://", 0) != 0) rest = uri.substr(5);
    else return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Both hex digits must be present: in "/%4" the percent sign is at 1 and the size is
            // 3, so the URI is refused.
            if (i + 2 >= rest.size()) return {};
            int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) return {};
            // "%41" gives 4 * 16 + 1 = 65, 'A'. A '?' or '#' that arrives as an escape stays part
            // of the path, because only literal ones end it below.
            char c = static_cast<char>(hi * 16 + lo);
            if (c == '\0') return {};
            path += c;
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    return path;
}

fs::path toPath(const icu::UnicodeString& text, int type) {
    std::string narrow = toUTF8(text);
    if (narrow.find('\0') != std::string::npos) return {}; // no file has such a name
    // With this type a colon is an ordinary character of the name and nothing is percent-decoded.
    if (type == QXUriTypeFilePath) return fs::path(narrow);
    if (narrow.find(':') == std::string::npos) return fs::path(narrow); // no scheme: a path
    return fs::path(fileUriPath(narrow));
}

// The lexically normal form, keeping a trailing separator ("a/b/" stays a folder).
fs::path normal(const fs::path& p) { return p.empty() ? p : p.lexically_normal(); }

// The folder a relative name is resolved against: the path itself when it ends in '/'.
fs::path folderOf(const fs::path& p) { return p.has_filename() ? p.parent_path() : p; }

} // namespace

QXUri::QXUri(const icu::UnicodeString& path, int type, const void*) : m_path(normal(toPath(path, type))) {}

QXUri::QXUri(const QXUri& base, const icu::UnicodeString& relative, int type, const void*) {
    // With the base "a/b.xml" the name "c.xml" gives "a/c.xml"; with "a/b/" it gives "a/b/c.xml".
    resolve(folderOf(base.m_path), relative);
    (void)type;
}

QXUri::QXUri(const icu::UnicodeString& base, const icu::UnicodeString& relative, int type, const void*) {
    resolve(folderOf(normal(toPath(base, type))), relative);
}

void QXUri::resolve(const fs::path& baseFolder, const icu::UnicodeString& relative) {
    fs::path rel = toPath(relative, QXUriTypeFilePath);
    // Empty text is let through and resolves to the base folder itself; non-empty text that came
    // back empty held a NUL.
    if (rel.empty() && !relative.isEmpty()) { // a name that cannot be a file
        m_path.clear();
        m_insideBase = false;
        return;
    }
    m_path = rel.is_absolute() ? normal(rel) : normal(baseFolder / rel);
    QXUri folder;
    // An empty base means the current folder. It is written as "." because isInside refuses an
    // empty folder but skips a "." component.
    folder.m_path = baseFolder.empty() ? fs::path(".") : normal(baseFolder);
    // An absolute name counts as outside, even when it points below the base.
    m_insideBase = !rel.is_absolute() && isInside(folder);
}

icu::UnicodeString QXUri::toString() const { return fromUTF8(m_path.native()); }

icu::UnicodeString QXUri::getBaseString() const {
    if (!m_path.has_filename()) return toString();
    fs::path folder = m_path.parent_path();
    if (folder.empty()) return {};
    std::string s = folder.native();
    // The parent of "/x" is "/", which already ends in a slash and must not become "//".
    if (s.back() != '/') s += '/';
    return fromUTF8(s);
}

icu::UnicodeString QXUri::getFileName() const { return fromUTF8(m_path.filename().native()); }

bool QXUri::isInside(const QXUri& folder) const {
    if (m_path.empty() || folder.m_path.empty()) return false;
    fs::path self = m_path.lexically_normal(), top = folder.m_path.lexically_normal();
    if (self.is_absolute() != top.is_absolute()) return false;
    // Compare component by component; a trailing separator adds an empty last component.
    auto a = self.begin(), b = top.begin();
    for (; b != top.end(); ++b) {
        if (b->empty() && std::next(b) == top.end()) break;
        if (*b == ".") continue;
        // Running out of components here means the path lies above the folder. A path equal to the
        // folder counts as inside.
        if (a == self.end() || *a != *b) return false;
        ++a;
    }
    // In normal form ".." is left over only at the start, as in "../x" against ".", and it leads
    // out of the folder.
    for (; a != self.end(); ++a)
        if (*a == "..") return false;
    return true;
}

bool QXUri::isFileExists() const {
    std::error_code ec;
    return !m_path.empty() && fs::is_regular_file(m_path, ec);
}

std::istream* QXUri::getIStream() const {
    std::error_code ec;
    // Opening a folder as a file can succeed on some platforms, so folders are ruled out first.
    // The caller owns the returned stream.
    if (m_path.empty() || fs::is_directory(m_path, ec)) return nullptr;
    auto* in = new std::ifstream(m_path, std::ios::binary);
    if (!in->is_open()) {
        delete in;
        return nullptr;
    }
    return in;
}

std::ostream* QXUri::getOStream(bool overwrite) const {
    std::error_code ec;
    // Without overwrite an existing entry of any kind refuses the call. The caller owns the
    // returned stream.
    if (m_path.empty() || (!overwrite && fs::exists(m_path, ec))) return nullptr;
    auto* out = new QXSafeOFStream(m_path, true);
    if (!out->isOpen()) {
        delete out;
        return nullptr;
    }
    return out;
}

} // namespace QXCommonNS
