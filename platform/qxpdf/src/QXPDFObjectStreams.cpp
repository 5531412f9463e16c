#include "qxpdf/QXPDFObjectStreams.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "PdfUtil.h"

namespace QXPDFNS {

namespace {

// Keys of a cross-reference stream's dictionary that describe the stream, not the document.
const std::set<std::string> kStreamKeys = {"/Type", "/W", "/Index", "/Filter", "/DecodeParms", "/Length", "/DL",
                                           "/F", "/FFilter", "/FDecodeParms", "/Prev", "/XRefStm"};

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// The non-negative integer at pos (after white space), moving pos past it; false when there is none.
bool readInteger(std::string_view text, size_t& pos, long long& value) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 15) value = value * 10 + (text[pos++] - '0');
    return pos > start && (pos == text.size() || isSpace(text[pos]));
}

// Where the last cross-reference section of the file starts, as its last "startxref" says.
bool lastSection(const std::string& bytes, long long& offset) {
    const size_t at = bytes.rfind("startxref");
    if (at == std::string::npos) return false;
    size_t pos = at + 9;
    return readInteger(bytes, pos, offset) && offset > 0 && size_t(offset) < at;
}

// An object of a stream: its number and its text in the stream's decoded data.
struct Member {
    int object = 0;
    size_t start = 0, end = 0;
};

// The objects of the stream `number` as its index gives them, in the order of their text; false
// when the index is not what a plain writer makes (N pairs of integers, each object once, the
// texts in range and apart).
bool readMembers(QPDFObjectHandle stream, int number, const std::string& data, std::vector<Member>& members) {
    QPDFObjectHandle dict = stream.getDict();
    const long long count = util::integer(util::get(dict, "N"), -1);
    const long long first = util::integer(util::get(dict, "First"), -1);
    if (count <= 0 || first <= 0 || size_t(first) > data.size() || size_t(count) > data.size() / 4) return false;
    const std::string_view index(data.data(), size_t(first));
    std::set<int> seen;
    size_t pos = 0;
    for (long long i = 0; i < count; ++i) {
        long long object = 0, offset = 0;
        if (!readInteger(index, pos, object) || !readInteger(index, pos, offset)) return false;
        if (object <= 0 || object > 0x7fffffff || object == number || size_t(offset) >= data.size() - size_t(first))
            return false;
        if (!seen.insert(int(object)).second) return false;
        members.push_back(Member{int(object), size_t(first + offset), 0});
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.start < b.start; });
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].end = i + 1 < members.size() ? members[i + 1].start : data.size();
        if (members[i].end <= members[i].start) return false;
    }
    return true;
}

void appendNumber(std::string& out, long long n) { out += std::to_string(n); }

} // namespace

std::shared_ptr<const std::string> spreadObjectStreams(QPDF& opened, const std::string& bytes, int minObjects) {
    try {
        if (opened.isEncrypted() || opened.anyWarnings() || bytes.compare(0, 5, "%PDF-") != 0) return nullptr;
        long long previous = 0;
        if (!lastSection(bytes, previous)) return nullptr;
        const std::map<QPDFObjGen, QPDFXRefEntry> xref = opened.getXRefTable();
        std::map<int, int> counts; // objects the cross-reference data puts in each stream
        for (const auto& [og, entry] : xref)
            if (entry.getType() == 2) ++counts[entry.getObjStreamNumber()];

        // The streams' decoded data, and where each object spread has its text in it.
        std::vector<std::string> decoded;
        std::map<int, std::pair<size_t, Member>> spread;
        std::set<int> spreadStreams;
        size_t total = 0;
        for (const auto& [number, count] : counts) {
            if (count <= minObjects) continue;
            QPDFObjectHandle stream = opened.getObjectByID(number, 0);
            if (!stream.isStream() || !util::isName(util::get(stream, "Type"), "ObjStm")) continue;
            std::string data;
            bool complete = false;
            if (!util::streamData(stream, data, kMaxSpreadBytes - total, qpdf_dl_generalized, &complete) || !complete)
                continue;
            std::vector<Member> members;
            if (!readMembers(stream, number, data, members)) continue;
            total += data.size();
            decoded.push_back(std::move(data));
            spreadStreams.insert(number);
            for (const Member& m : members) {
                const auto it = xref.find(QPDFObjGen(m.object, 0));
                if (it != xref.end() && it->second.getType() == 2 && it->second.getObjStreamNumber() == number)
                    spread.emplace(m.object, std::make_pair(decoded.size() - 1, m));
            }
        }
        if (spread.empty()) return nullptr;

        // Object numbers to their new offsets; -1 for objects the cross-reference data puts in a
        // spread stream that does not hold them (QPDF reads them as null; freed here, so that
        // asking for one does not read the whole stream).
        std::map<int, long long> entries;
        for (const auto& [og, entry] : xref)
            if (entry.getType() == 2 && spreadStreams.count(entry.getObjStreamNumber()) && !spread.count(og.getObj()))
                entries[og.getObj()] = -1;

        auto out = std::make_shared<std::string>();
        out->reserve(bytes.size() + total + (spread.size() + entries.size()) * 48 + 4096);
        out->append(bytes);
        if (out->back() != '\n' && out->back() != '\r') out->push_back('\n');
        for (const auto& [object, where] : spread) {
            const auto& [data, member] = where;
            entries[object] = (long long)out->size();
            appendNumber(*out, object);
            out->append(" 0 obj\n");
            out->append(decoded[data], member.start, member.end - member.start);
            out->append("\nendobj\n");
        }
        decoded.clear();

        const long long section = (long long)out->size();
        out->append("xref\n");
        for (auto it = entries.begin(); it != entries.end();) {
            auto end = it;
            int n = 0;
            while (end != entries.end() && end->first == it->first + n) ++end, ++n;
            appendNumber(*out, it->first);
            out->push_back(' ');
            appendNumber(*out, n);
            out->push_back('\n');
            for (; it != end; ++it) {
                char line[32];
                if (it->second < 0) std::snprintf(line, sizeof line, "0000000000 65535 f\r\n");
                else std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", it->second);
                out->append(line, 20);
            }
        }
        // The document's own trailer entries, and the way back to its cross-reference data. (The
        // entries as they stand: getKeys would read what they point to, the catalog among them,
        // and with it the whole stream.)
        out->append("trailer\n<<");
        for (const auto& [key, value] : opened.getTrailer().getDictAsMap()) {
            if (kStreamKeys.count(key)) continue;
            out->push_back(' ');
            out->append(QPDFObjectHandle::newName(key).unparse());
            out->push_back(' ');
            out->append(QPDFObjectHandle(value).unparse());
        }
        out->append(" /Prev ");
        appendNumber(*out, previous);
        out->append(" >>\nstartxref\n");
        appendNumber(*out, section);
        out->append("\n%%EOF\n");
        return out;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<const std::string> spreadObjectStreams(const std::string& bytes, int minObjects) {
    try {
        QPDF opened;
        opened.setSuppressWarnings(true);
        opened.processMemoryFile("input", bytes.data(), bytes.size());
        return spreadObjectStreams(opened, bytes, minObjects);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace QXPDFNS
