// CMaps: encoding CMaps (codes to CIDs, with codespace ranges) and ToUnicode CMaps (codes to
// Unicode). Parsed from embedded streams or from poppler-data's predefined CMaps, which are
// loaded once per process and name. usecmap chains are followed to a bounded depth, cycles cut.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qxpdf/QXPDFFont.h"

namespace QXPDFNS {

class CMap {
public:
    // A predefined CMap by name (Identity-H/V built in, the others from
    // /usr/share/poppler/cMap/<collection>/<name>); null when unknown or invalid.
    static std::shared_ptr<const CMap> predefined(std::string_view name);
    // Parses CMap data (an embedded encoding CMap or a ToUnicode CMap). Never null.
    static std::shared_ptr<const CMap> parse(std::string_view data, int depth = 0);

    const std::string& name() const { return m_name; }
    const std::string& registry() const { return m_registry; }
    const std::string& ordering() const { return m_ordering; }
    bool isVertical() const { return m_vertical; }
    bool hasCodespace() const;

    // Splits shown bytes into codes by the codespace ranges (of this CMap or the one it uses).
    // Without any range, codes are `fallbackBytes` long.
    void splitCodes(std::string_view bytes, std::vector<QXPDFCharCode>& out, int fallbackBytes = 2) const;
    // The length of a code as the codespace ranges read it (the shortest that holds it), 2 when
    // no range does.
    int codeLength(uint32_t code) const;
    // The CID of a code of the given length; false when no range maps it.
    bool lookupCID(uint32_t code, int byteCount, uint32_t& cid) const;
    // The Unicode text (UTF-16) of a code; false when not mapped. Lengths are not compared.
    bool lookupUnicode(uint32_t code, std::u16string& out) const;
    // All codes mapped to Unicode, for building a reverse map (bounded).
    void forEachUnicode(const std::function<void(uint32_t code, int byteCount, const std::u16string&)>& f) const;

    struct CodespaceRange {
        int bytes;
        uint8_t low[4];
        uint8_t high[4];
    };
    struct CidRange {
        uint64_t lo, hi; // key: (bytes << 32) | code
        uint32_t cid;
    };
    struct UniRange {
        uint32_t lo, hi;
        int bytes;
        std::u16string base;               // incremented per code (last unit)
        std::vector<std::u16string> array; // the array form: one string per code
    };

private:
    CMap() = default;
    void parseData(std::string_view data, int depth);
    bool identity() const { return m_identity; }

    std::string m_name, m_registry, m_ordering;
    bool m_vertical = false;
    bool m_identity = false;
    std::vector<CodespaceRange> m_codespace;
    std::vector<CidRange> m_cids;         // sorted by lo
    std::vector<UniRange> m_unis;         // sorted by lo
    std::shared_ptr<const CMap> m_parent; // usecmap
};

} // namespace QXPDFNS
