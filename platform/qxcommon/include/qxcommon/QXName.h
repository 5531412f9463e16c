// Interned names: a 32-bit atom per distinct string, 0 for none.
#pragma once

#include "qxcommon_export.h"

#include <cstdint>
#include <functional>

#include <unicode/unistr.h>

#include "qxcommon/QXString.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXName {
public:
    QXName() = default;
    explicit QXName(const icu::UnicodeString& text);
    explicit QXName(const char* utf8);
    static QXName fromAtom(uint32_t atom) {
        QXName n;
        n.m_atom = atom;
        return n;
    }

    uint32_t getAtom() const { return m_atom; }
    bool isEmpty() const { return m_atom == 0; }
    icu::UnicodeString toString() const;
    QXUtfStr toQXString() const { return QXUtfStr(toString()); }

    bool operator==(const QXName& o) const { return m_atom == o.m_atom; }
    bool operator!=(const QXName& o) const { return m_atom != o.m_atom; }
    bool operator<(const QXName& o) const { return m_atom < o.m_atom; }

private:
    uint32_t m_atom = 0;
};

// The process-wide table behind every QXName. Atoms stay valid for the life of
// the process; addRef/release only bracket the users of the shared table.
class QXCOMMON_EXPORT QXNameTable {
public:
    static void addRefSharedNameTable();
    static void releaseSharedNameTable();
    static uint32_t intern(const icu::UnicodeString& text);
    // The text of an atom; empty for 0 or an unknown atom.
    static icu::UnicodeString getSharedNameString(uint32_t atom);
};

} // namespace QXCommonNS

template <>
struct std::hash<QXCommonNS::QXName> {
    size_t operator()(const QXCommonNS::QXName& n) const noexcept { return n.getAtom(); }
};
