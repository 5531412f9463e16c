/*
 * Walks the object graph from the trailer to list the live indirect objects, and reads where
 * objects lie in the file's bytes. The walk keeps its own stack instead of recursing, so deep
 * nesting cannot exhaust the call stack, and its set of seen ids both ends cycles and gives the
 * final order. The list is a snapshot: after objects are added or dropped, rebuild has to run
 * again.
 */
#include "ObjectIndex.h"

#include <algorithm>
#include <set>

#include <qpdf/QPDFXRefEntry.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

namespace {
constexpr size_t kMaxObjects = 5'000'000;
}

void ObjectIndex::rebuild(QPDF& qpdf) {
    m_objects.clear();
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> stack;
    stack.push_back(qpdf.getTrailer());
    while (!stack.empty() && seen.size() < kMaxObjects) {
        QPDFObjectHandle h = stack.back();
        stack.pop_back();
        if (h.isIndirect()) {
            QPDFObjGen og = h.getObjGen();
            if (!seen.insert(og).second) continue;
            // The id is already in seen at this point, which is why the loop at the end tests for
            // null again.
            if (h.isNull()) continue; // a reference to a missing object
        }
        if (h.isArray()) {
            for (int i = h.getArrayNItems() - 1; i >= 0; --i) stack.push_back(h.getArrayItem(i));
        } else if (h.isStream()) {
            stack.push_back(h.getDict());
        } else if (h.isDictionary()) {
            for (const auto& key : h.getKeys()) stack.push_back(h.getKey(key));
        }
    }
    for (const auto& og : seen) {
        QPDFObjectHandle h = qpdf.getObjectByObjGen(og);
        if (!h.isNull()) m_objects.push_back(og);
    }
}

std::map<int, int64_t> objectOffsets(QPDF& qpdf) {
    std::map<int, int64_t> out;
    try {
        // Type 1 entries have a byte offset; objects inside object streams have none and are left
        // out.
        for (const auto& [og, entry] : qpdf.getXRefTable())
            if (entry.getType() == 1) out[og.getObj()] = entry.getOffset();
    } catch (std::exception&) {
    }
    return out;
}

// For "12 0 obj" the lambdas move p over "12", a space, "0" and a space to 5, where "obj" must
// follow. Each part needs at least one character.
bool objectStartsAt(const std::string& bytes, int64_t offset) {
    if (offset < 0 || size_t(offset) >= bytes.size()) return false;
    size_t p = size_t(offset);
    auto digits = [&] {
        size_t start = p;
        while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9') ++p;
        return p > start;
    };
    auto spaces = [&] {
        size_t start = p;
        while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\r' || bytes[p] == '\n' || bytes[p] == '\t')) ++p;
        return p > start;
    };
    return digits() && spaces() && digits() && spaces() && bytes.compare(p, 3, "obj") == 0;
}

} // namespace QXPDFFixUpNS
