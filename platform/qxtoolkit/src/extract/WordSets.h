// The words a text writes, to tell a word that a hyphen breaks at a line end ("adip-" +
// "iscing") from a compound ("well-" + "known") by how the text writes it elsewhere.
#pragma once

#include <string>
#include <unordered_set>

namespace QXToolkitNS::extract {

class WordSets {
public:
    enum class Evidence {
        None,
        Whole,
        Hyphenated
    };

    // Adds the words of text: runs of letters and digits, and such runs joined by single hyphens.
    void add(const std::u16string& text);
    // How the text writes head and tail together: with a hyphen between them somewhere (the
    // hyphen stays), else whole somewhere (it goes), else not at all.
    Evidence evidence(const std::u16string& head, const std::u16string& tail) const;

private:
    std::unordered_set<std::u16string> m_whole;
    std::unordered_set<std::u16string> m_hyphenated;
};

} // namespace QXToolkitNS::extract
