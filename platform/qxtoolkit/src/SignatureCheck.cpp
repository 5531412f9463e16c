/*
 * Looks in the catalog's /Perms first, then goes depth-first through the form's field tree and
 * stops at the first signed field. One Walk serves all top-level fields, so its set and count
 * limit the whole search, not one branch.
 */
#include "SignatureCheck.h"

#include <set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace QXToolkitNS {

namespace {

constexpr int kMaxDepth = 32;
constexpr int kMaxFields = 100000;

struct Walk {
    std::set<QPDFObjGen> seen;
    int fields = 0;
};

bool isSignedField(QPDFObjectHandle field, bool inheritedSig, int depth, Walk& walk) {
    // The order matters: a dictionary within the depth limit is counted even if met before, and
    // once the count is used up each further call returns at once.
    if (!field.isDictionary() || depth > kMaxDepth || ++walk.fields > kMaxFields) return false;
    if (field.isIndirect() && !walk.seen.insert(field.getObjGen()).second) return false;
    QPDFObjectHandle ft = field.getKey("/FT");
    // A field without a type name of its own takes its parent's, and its own type wins: a /Tx kid
    // under a /Sig parent is no signature. /V, in contrast, is read from the field itself.
    const bool sig = ft.isName() ? ft.getName() == "/Sig" : inheritedSig;
    if (sig && field.getKey("/V").isDictionary()) return true;
    QPDFObjectHandle kids = field.getKey("/Kids");
    if (!kids.isArray()) return false;
    const int n = kids.getArrayNItems();
    for (int i = 0; i < n; ++i)
        if (isSignedField(kids.getArrayItem(i), sig, depth + 1, walk)) return true;
    return false;
}

} // namespace

bool isDigitallySigned(QPDF& pdf) {
    try {
        QPDFObjectHandle root = pdf.getRoot();
        QPDFObjectHandle perms = root.getKey("/Perms");
        if (perms.isDictionary() && perms.getKey("/DocMDP").isDictionary()) return true;
        QPDFObjectHandle fields = root.getKey("/AcroForm").getKey("/Fields");
        if (!fields.isArray()) return false;
        Walk walk;
        const int n = fields.getArrayNItems();
        for (int i = 0; i < n; ++i)
            if (isSignedField(fields.getArrayItem(i), false, 0, walk)) return true;
    } catch (const std::exception&) {
        // A damaged form reads as unsigned: nothing in it could be checked as a signature.
    }
    return false;
}

} // namespace QXToolkitNS
