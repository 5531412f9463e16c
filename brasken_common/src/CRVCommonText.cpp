// List numbering and full-width to half-width folding.
#include "brasken_common/CRVCommon.h"

namespace {

// Holds the 94 printable ASCII characters from '!' to '~'. The space is not among them, so folding
// leaves the full-width space alone.
QString buildHan() {
    QString s;
    for (char16_t c = 0x21; c <= 0x7E; ++c) s.append(QChar(c));
    return s;
}

// Must keep the order and length of buildHan, because folding pairs the two strings by index.
QString buildZen() {
    QString s;
    for (char16_t c = 0x21; c <= 0x7E; ++c) {
        // These five pair with typographic forms instead of the regular offset, so their
        // counterparts at that offset are not folded.
        switch (c) {
        case u'"': s.append(QChar(0x201D)); break;
        case u'\'': s.append(QChar(0x2019)); break;
        case u'\\': s.append(QChar(0xFFE5)); break;
        case u'`': s.append(QChar(0x2018)); break;
        case u'~': s.append(QChar(0xFFE3)); break;
        // The full-width block repeats ASCII at a fixed distance: 'A' 0x41 becomes 0xFF21.
        default: s.append(QChar(char16_t(c + 0xFEE0))); break;
        }
    }
    return s;
}

// Rows are units, tens, hundreds and thousands, indexed by digit. The last row ends at 4, which
// sets the 4999 limit.
const char* const romanRows[4][10] = {
    {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"},
    {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
    {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
    {"", "m", "mm", "mmm", "mmmm", "", "", "", "", ""},
};

} // namespace

// Built during static initialisation, so static objects in other source files cannot count on
// these strings being ready.
const QString CRVCommon::m_hanStr = buildHan();
const QString CRVCommon::m_zenStr = buildZen();

QString CRVCommon::formatNumericAlphabet(int value, QChar letterCase) {
    if (value == 0) return QStringLiteral("0");
    // Bijective base 26: a remainder of 0 is a "z" that borrows from the next place.
    long long n = value < 0 ? -static_cast<long long>(value) : value;
    QString letters;
    while (n > 0) {
        // For 52, r is 25 ("z") and n becomes 1, which adds "a" in front: "az".
        const long long r = (n - 1) % 26;
        letters.prepend(QChar(char16_t(u'a' + r)));
        n = (n - 1) / 26;
    }
    if (letterCase == u'A') letters = letters.toUpper();
    if (value < 0) letters.prepend(u'-');
    return letters;
}

QString CRVCommon::formatNumericRoman(int value, QChar letterCase) {
    if (value > 4999 || value < 1) return QString::number(value);
    QString text;
    int row = 3;
    // Divisor and row step down together: 1994 gives m, cm, xc, iv. The loop stops early once
    // nothing remains, as with 2000 after "mm".
    for (int divisor = 1000; divisor >= 1 && value >= 1; divisor /= 10, --row) {
        const int digit = value / divisor;
        if (digit > 0) text += QLatin1String(romanRows[row][digit]);
        value %= divisor;
    }
    if (letterCase == u'I') text = text.toUpper();
    return text;
}

QChar CRVCommon::tchZen2Han(QChar c) {
    const qsizetype at = m_zenStr.indexOf(c);
    return at < 0 ? c : m_hanStr.at(at);
}

void CRVCommon::strZen2Han(QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar folded = tchZen2Han(text.at(i));
        // Writing through text[i] detaches shared string data, so text with nothing to fold is
        // never copied.
        if (folded != text.at(i)) text[i] = folded;
    }
}
