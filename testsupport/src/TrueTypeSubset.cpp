/*
 * Rebuilds a TrueType font so that only the wanted glyphs keep their outlines. The font is split
 * into tables by its directory, the wanted set is extended with the components of composite
 * glyphs, and glyf and loca are written anew with an entry for every glyph id. The tables are then
 * put together again under a new directory with fresh checksums. The other tables are copied,
 * apart from a shortened post and the checksum field in head.
 */
#include "TrueTypeSubset.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

std::runtime_error bad(const char* what) {
    return std::runtime_error(std::string("subsetTrueType: ") + what);
}

// Reads a big-endian number of up to four bytes and throws when it would run past the end, so
// callers need no range check of their own.
std::uint32_t read(const std::string& s, std::size_t at, int bytes) {
    if (at + bytes > s.size())
        throw bad("table out of range");
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

void put(std::string& s, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void set(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + i] = static_cast<char>((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

// Adds up big-endian 32-bit words modulo 2^32, with a short last word filled up with zeros: the
// bytes 00 00 00 01 02 give 0x00000001 + 0x02000000.
std::uint32_t checksum(const std::string& table) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Adds the glyphs that composite glyph data refers to.
void addComponents(const std::string& glyph, std::set<unsigned>& out) {
    // A negative contour count marks a composite glyph, whose component records start after the
    // 10-byte header. Empty glyphs also return here.
    if (glyph.size() < 10 || static_cast<std::int16_t>(read(glyph, 0, 2)) >= 0)
        return;
    std::size_t at = 10;
    while (at + 4 <= glyph.size()) {
        unsigned flags = read(glyph, at, 2);
        out.insert(read(glyph, at + 2, 2));
        // Records vary in length, so the flags decide the step: word arguments and a single scale
        // make 4 + 4 + 2 = 10 bytes.
        at += 4 + ((flags & 0x0001) ? 4 : 2); // ARG_1_AND_2_ARE_WORDS
        if (flags & 0x0008)
            at += 2; // WE_HAVE_A_SCALE
        else if (flags & 0x0040)
            at += 4; // WE_HAVE_AN_X_AND_Y_SCALE
        else if (flags & 0x0080)
            at += 8;           // WE_HAVE_A_TWO_BY_TWO
        if (!(flags & 0x0020)) // MORE_COMPONENTS
            break;
    }
}

} // namespace

std::string subsetTrueType(const std::string& font, std::set<unsigned> glyphs) {
    const unsigned numTables = read(font, 4, 2);
    std::map<std::string, std::string> tables;
    for (unsigned i = 0; i < numTables; ++i) {
        std::size_t rec = 12 + 16 * i;
        std::string tag = font.substr(rec, 4);
        std::uint32_t offset = read(font, rec + 8, 4), length = read(font, rec + 12, 4);
        // The length is compared with what is left after the offset, because the sum of the two
        // could overflow 32 bits.
        if (offset > font.size() || length > font.size() - offset)
            throw bad("table out of range");
        tables[tag] = font.substr(offset, length);
    }
    if (!tables.count("head") || !tables.count("loca") || !tables.count("glyf") || !tables.count("maxp"))
        throw bad("not a TrueType font with glyf outlines");

    const bool longLoca = read(tables["head"], 50, 2) == 1;
    const unsigned numGlyphs = read(tables["maxp"], 4, 2);
    // These are references into the map, so both tables must stay unchanged until the last
    // glyphData call.
    const std::string& loca = tables["loca"];
    const std::string& glyf = tables["glyf"];
    auto offsetOf = [&](unsigned g) -> std::size_t {
        // Short loca entries hold half the offset, so a stored 50 means byte 100.
        return longLoca ? read(loca, 4 * g, 4) : 2 * read(loca, 2 * g, 2);
    };
    auto glyphData = [&](unsigned g) {
        std::size_t from = offsetOf(g), to = offsetOf(g + 1);
        if (to < from || to > glyf.size())
            throw bad("bad loca entry");
        return glyf.substr(from, to - from);
    };

    glyphs.insert(0);
    // Components can be composites themselves, so each round looks only at glyphs that the last
    // one added. The loop ends even if glyphs refer to each other, as an id is queued only on its
    // first insertion.
    for (std::set<unsigned> pending = glyphs; !pending.empty();) {
        std::set<unsigned> next;
        for (unsigned g : pending) {
            if (g >= numGlyphs)
                continue;
            std::set<unsigned> parts;
            addComponents(glyphData(g), parts);
            for (unsigned p : parts)
                if (glyphs.insert(p).second)
                    next.insert(p);
        }
        pending = std::move(next);
    }

    std::string newGlyf, newLoca;
    for (unsigned g = 0; g < numGlyphs; ++g) {
        // A dropped glyph still gets a loca entry. It equals the next one, which means an empty
        // outline, and so later glyphs keep their ids.
        put(newLoca, static_cast<std::uint32_t>(longLoca ? newGlyf.size() : newGlyf.size() / 2),
            longLoca ? 4 : 2);
        if (glyphs.count(g)) {
            newGlyf += glyphData(g);
            // Padding keeps every offset even, which the halved short entries need.
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    put(newLoca, static_cast<std::uint32_t>(longLoca ? newGlyf.size() : newGlyf.size() / 2),
        longLoca ? 4 : 2);
    tables["glyf"] = newGlyf;
    tables["loca"] = newLoca;
    // Glyph names are not needed in an embedded font: a version 3 post table has none.
    if (tables.count("post") && tables["post"].size() >= 32) {
        std::string post = tables["post"].substr(0, 32);
        set(post, 0, 0x00030000, 4);
        tables["post"] = post;
    }
    set(tables["head"], 8, 0, 4); // checkSumAdjustment, recomputed below

    std::string out;
    put(out, read(font, 0, 4), 4);
    put(out, static_cast<std::uint32_t>(tables.size()), 2);
    unsigned entrySelector = 0;
    // Finds the largest power of two not above the table count: 10 tables give an entrySelector of
    // 3, a search range of 128 and a range shift of 160 - 128 = 32.
    while ((2u << entrySelector) <= tables.size())
        ++entrySelector;
    put(out, 16u << entrySelector, 2);
    put(out, entrySelector, 2);
    put(out, static_cast<std::uint32_t>(tables.size() * 16 - (16u << entrySelector)), 2);
    std::size_t offset = 12 + 16 * tables.size();
    std::string body;
    std::size_t headOffset = 0;
    // The map iterates in tag order, which is the order a font directory must have.
    for (const auto& [tag, data] : tables) {
        out += tag;
        put(out, checksum(data), 4);
        put(out, static_cast<std::uint32_t>(offset + body.size()), 4);
        put(out, static_cast<std::uint32_t>(data.size()), 4);
        if (tag == "head")
            headOffset = offset + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    // The adjustment depends on the sum over the whole font with its own field at zero, so it is
    // filled in last.
    out += body;
    set(out, headOffset + 8, 0xB1B0AFBA - checksum(out), 4);
    return out;
}

} // namespace testsupport
