/*
 * Searches the resources a page draws with, down through nested forms, patterns, soft mask groups
 * and Type 3 fonts, for what the header describes. resources() is the hub: it hands entries to
 * content(), tilingPattern() or picture(), and the first two come back to it with the entry's own
 * resources. One walk serves both entry points: cairoLeaksOf() only records, while
 * drawWithoutCairoLeaks() also rewrites objects in place as it meets them.
 */
#include "CairoLeaks.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "qxtoolkit/PtlPDFDocument.h"

namespace QXRenderNS {

namespace {

// cairo's largest image surface side.
constexpr long long kMaxCairoSide = 32767;
// Objects looked at for one page: a page beyond it is drawn as it is.
constexpr int kMaxVisits = 20000;

// Good for one page: m_seen and m_visits are never reset, and once complete is false, found may
// hold only part of the answer.
class Walk {
public:
    explicit Walk(bool mend) : m_mend(mend) {}

    void page(QPDFObjectHandle page);
    CairoLeaks found;
    bool complete = true;

private:
    bool first(QPDFObjectHandle& o);
    void resources(QPDFObjectHandle res);
    void content(QPDFObjectHandle stream);
    void tilingPattern(QPDFObjectHandle pattern);
    void picture(QPDFObjectHandle image);
    void appearance(QPDFObjectHandle entry);

    const bool m_mend;
    std::set<QPDFObjGen> m_seen;
    int m_visits = 0;
};

long long sideOf(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle v = dict.getKey(key);
    return v.isInteger() ? v.getIntValue() : 0;
}

bool tooLarge(QPDFObjectHandle image) {
    if (!image.isStream()) return false;
    QPDFObjectHandle dict = image.getDict();
    // A side of 32767 still passes and 32768 does not; a missing or non-integer side counts as 0.
    return sideOf(dict, "/Width") > kMaxCairoSide || sideOf(dict, "/Height") > kMaxCairoSide;
}

// Judges by the resources alone, not by whether the content uses the state. An /SMask of /None is
// a name, not a dictionary, so it does not count.
bool setsSoftMask(QPDFObjectHandle res) {
    QPDFObjectHandle states = res.isDictionary() ? res.getKey("/ExtGState") : QPDFObjectHandle::newNull();
    if (!states.isDictionary()) return false;
    for (auto& [name, state] : states.ditems())
        if (state.isDictionary() && state.getKey("/SMask").isDictionary()) return true;
    return false;
}

// A picture that paints nothing: a stencil whose one sample leaves the page as it is.
void paintNothing(QPDFObjectHandle image) {
    QPDFObjectHandle dict = image.getDict();
    // A stencil takes no colour space or mask of its own, and a leftover /Decode of [1 0] would
    // turn the unpainted sample into a painted one.
    for (const char* key : {"/SMask", "/Mask", "/Decode", "/ColorSpace", "/SMaskInData", "/Alternates", "/Intent",
                            "/Interpolate", "/DecodeParms", "/Filter"})
        dict.removeKey(key);
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(1));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(1));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
    dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
    // With the default decoding a 1 bit leaves the page untouched; only the byte's top bit is
    // read, as the picture is a single sample.
    image.replaceStreamData(std::string("\xFF", 1), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

bool Walk::first(QPDFObjectHandle& o) {
    // Repeats count too, and once the budget is spent every later call fails as well, so the walk
    // goes no deeper.
    if (++m_visits > kMaxVisits) {
        complete = false;
        return false;
    }
    // Direct objects all report object number 0, so recording them would make the second one look
    // seen. A cycle has to pass through an indirect object, where m_seen ends it.
    return !o.isIndirect() || m_seen.insert(o.getObjGen()).second;
}

void Walk::page(QPDFObjectHandle page) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    // Those a copy looks at: each one read stays in memory while the document is open.
    constexpr int kMaxRead = QXToolkitNS::PtlPages::kMaxAnnotationsRead;
    const int count = annots.isArray() ? annots.getArrayNItems() : 0;
    // Set before the walk goes into the resources, so that cairoLeaksOf() can still report it when
    // the budget runs out or reading them throws.
    found.unreadAnnotations = count > kMaxRead;
    resources(QPDFPageObjectHelper(page).getAttribute("/Resources", false));
    const int n = std::min(count, kMaxRead);
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        if (!annot.isDictionary()) continue;
        QPDFObjectHandle ap = annot.getKey("/AP");
        if (!ap.isDictionary()) continue;
        for (const char* key : {"/N", "/D", "/R"}) appearance(ap.getKey(key));
        if (!complete) return;
    }
}

void Walk::appearance(QPDFObjectHandle entry) {
    if (entry.isStream()) {
        content(entry);
    } else if (entry.isDictionary()) {
        for (auto& [state, stream] : entry.ditems())
            if (stream.isStream()) content(stream);
    }
}

void Walk::resources(QPDFObjectHandle res) {
    if (!res.isDictionary() || !first(res)) return;
    if (QPDFObjectHandle xobjects = res.getKey("/XObject"); xobjects.isDictionary()) {
        for (auto& [name, x] : xobjects.ditems()) {
            if (!x.isStream()) continue;
            QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
            if (subtype.isNameAndEquals("/Image")) picture(x);
            else if (subtype.isNameAndEquals("/Form")) content(x);
        }
    }
    if (QPDFObjectHandle patterns = res.getKey("/Pattern"); patterns.isDictionary()) {
        for (auto& [name, p] : patterns.ditems()) {
            QPDFObjectHandle type = p.isStream() ? p.getDict().getKey("/PatternType") : QPDFObjectHandle::newNull();
            if (type.isInteger() && type.getIntValue() == 1) tilingPattern(p);
        }
    }
    if (QPDFObjectHandle states = res.getKey("/ExtGState"); states.isDictionary()) {
        for (auto& [name, state] : states.ditems()) {
            QPDFObjectHandle mask = state.isDictionary() ? state.getKey("/SMask") : QPDFObjectHandle::newNull();
            if (mask.isDictionary() && mask.getKey("/G").isStream()) content(mask.getKey("/G"));
        }
    }
    if (QPDFObjectHandle fonts = res.getKey("/Font"); fonts.isDictionary()) {
        for (auto& [name, font] : fonts.ditems())
            if (font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3"))
                resources(font.getKey("/Resources"));
    }
}

void Walk::content(QPDFObjectHandle stream) {
    if (!first(stream)) return;
    resources(stream.getDict().getKey("/Resources"));
}

void Walk::tilingPattern(QPDFObjectHandle pattern) {
    if (!first(pattern)) return;
    QPDFObjectHandle res = pattern.getDict().getKey("/Resources");
    if (setsSoftMask(res)) {
        found.maskedPatterns = true;
        // The check by first() keeps a pattern met twice from being wrapped twice. The data goes
        // back decoded, hence the null filter, and the newline before Q keeps it apart from the
        // last token (f and Q would read as fQ). Data that cannot be decoded throws, and
        // drawWithoutCairoLeaks() then returns false.
        if (m_mend) {
            // Poppler draws the cell without saving its state: a mask the cell sets stays set.
            std::shared_ptr<Buffer> data = pattern.getStreamData(qpdf_dl_generalized);
            std::string wrapped = "q\n";
            wrapped.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            wrapped += "\nQ\n";
            pattern.replaceStreamData(wrapped, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        }
    }
    resources(res);
}

void Walk::picture(QPDFObjectHandle image) {
    if (!first(image)) return;
    QPDFObjectHandle dict = image.getDict();
    // /Mask may also be an array of colour ranges, which tooLarge() passes over. One oversized
    // mask is enough to blank the whole picture.
    if (tooLarge(image) || tooLarge(dict.getKey("/SMask")) || tooLarge(dict.getKey("/Mask"))) {
        found.hugePictures = true;
        if (m_mend) paintNothing(image);
    }
}

} // namespace

CairoLeaks cairoLeaksOf(QPDFObjectHandle page) {
    Walk walk(false);
    try {
        walk.page(page);
    } catch (const std::exception&) {
    }
    // A page too large to look through is drawn as it is, unless it has annotations past those a
    // copy looks at.
    if (walk.complete) return walk.found;
    CairoLeaks leaks;
    leaks.unreadAnnotations = walk.found.unreadAnnotations;
    return leaks;
}

bool drawWithoutCairoLeaks(QPDF& pdf) {
    try {
        std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
        if (pages.empty()) return false;
        Walk walk(true);
        walk.page(pages.front());
        // Objects met before the budget ran out, or before something threw, are already rewritten:
        // on false, pdf may be half changed.
        return walk.complete;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace QXRenderNS
