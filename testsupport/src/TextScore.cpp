/*
 * Measures how far a text is from the expected one, as edit distance divided by expected length.
 * Both sides are first normalised to NFKC and stripped of white space, so spacing and full-width
 * forms do not count as errors.
 */
#include "testsupport/TextScore.h"

#include <algorithm>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace testsupport {

std::u32string squeezedText(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString n = nfkc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
    std::u32string out;
    for (int32_t i = 0; i < n.length(); i = n.moveIndex32(i, 1))
        if (!u_isUWhiteSpace(n.char32At(i))) out += static_cast<char32_t>(n.char32At(i));
    return out;
}

double characterErrorRate(const std::string& expected, const std::string& got) {
    const std::u32string e = squeezedText(expected), g = squeezedText(got);
    std::vector<size_t> row(g.size() + 1);
    for (size_t j = 0; j <= g.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= e.size(); ++i) {
        // One row of the edit distance table is enough: row[j] still holds the value from above,
        // and diagonal the one above and to the left.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= g.size(); ++j) {
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (e[i - 1] != g[j - 1])});
            diagonal = row[j];
            row[j] = next;
        }
    }
    // "abc" against "abd" gives 1/3. An empty expected text divides by 1, and extra characters can
    // push the rate above 1.
    return static_cast<double>(row[g.size()]) / static_cast<double>(std::max<size_t>(e.size(), 1));
}

} // namespace testsupport
