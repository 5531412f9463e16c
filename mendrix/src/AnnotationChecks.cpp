// The annotations of a page: subtypes, signature references, flags, opacity and colours at
// level 1, actions, appearance dictionaries (with appearances drawn for standard text-note and
// file-attachment icons at levels 2 and 3) and the walk over the normal appearances.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "LevelClasses.h"
#include "StreamUtil.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditPage.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;

namespace {

// Bit values of the annotation entry /F. The values 64 and 128 (ReadOnly and Locked) have no name
// here because the pass leaves those bits as it finds them.
enum AnnotFlag : long long {
    Invisible = 1,
    Hidden = 2,
    Print = 4,
    NoZoom = 8,
    NoRotate = 16,
    NoView = 32,
    ToggleNoView = 256,
};

const std::set<std::string>& knownSubtypes() {
    static const std::set<std::string> names = {
        "Text", "Link", "FreeText", "Line", "Square", "Circle", "Polygon",
        "PolyLine", "Highlight", "Underline", "Squiggly", "StrikeOut", "Stamp", "Caret",
        "Ink", "Popup", "FileAttachment", "Sound", "Movie", "Widget", "Screen",
        "PrinterMark", "TrapNet", "Watermark", "3D", "Redact", "RichMedia", "Projection"};
    return names;
}

// The level 2 names are all in the level 1 set too. Caret, FileAttachment, PolyLine, Polygon,
// Redact and Watermark are banned at level 1 only.
bool forbiddenSubtype(const std::string& s, bool level1) {
    static const std::set<std::string> level1Names = {"3D", "Caret", "FileAttachment", "Movie", "PolyLine", "Polygon",
                                                      "Redact", "RichMedia", "Screen", "Sound", "Watermark"};
    static const std::set<std::string> level2Names = {"3D", "Movie", "RichMedia", "Screen", "Sound"};
    return (level1 ? level1Names : level2Names).count(s) != 0;
}

// The field type of a widget: its own /FT or one inherited from its parents.
std::string fieldType(const QXPDFObject* widget) {
    QXPtr<QXPDFObject> node(const_cast<QXPDFObject*>(widget));
    // Looks at no more than 64 nodes, so a /Parent entry that leads back to its own child cannot
    // keep the loop running; the type is then empty.
    for (int depth = 0; node && depth < 64; ++depth) {
        const std::string ft = nameOf(node.get(), "FT");
        if (!ft.empty()) return ft;
        node = entryOf(node.get(), "Parent");
    }
    return std::string();
}

// The normal appearance streams (one stream, or the streams of a state dictionary).
std::vector<QXPtr<QXPDFObject>> normalAppearances(const QXPDFObject* annotation) {
    std::vector<QXPtr<QXPDFObject>> out;
    QXPtr<QXPDFObject> ap = entryOf(annotation, "AP");
    QXPtr<QXPDFObject> n = entryOf(ap.get(), "N");
    if (!n) return out;
    // Streams are tested first, as isDictionary() alone is not taken here to rule out a stream.
    if (n->isStream()) {
        out.push_back(n);
    } else if (n->isDictionary()) {
        for (const QXPDFName& k : n->getKeys()) {
            QXPtr<QXPDFObject> v = n->getKey(k);
            if (v && v->isStream()) out.push_back(v);
        }
    }
    return out;
}

// Formats an operand for a content stream, where exponents are not allowed, with at most three
// decimals. The zero stripping stops at the point, so 100.000 becomes 100 and 0.500 becomes 0.5.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s.empty() ? "0" : s;
}

// The drawing of a standard icon in a box of w x h: a note (a folded sheet with lines) or an
// attachment (a sheet with a clip), filled with the annotation colour and outlined in black.
std::string iconContent(bool note, double w, double h, double r, double g, double b) {
    const std::string fill = number(r) + " " + number(g) + " " + number(b) + " rg\n";
    std::string s = "q\n0 G 1 w\n" + fill;
    // The margin of 1 keeps the outline, which is 1 wide, inside the box, and max() keeps the
    // sheet at least 1 unit wide and high in tiny boxes. For a 20 x 20 box the sheet runs from 1
    // to 19 and the fold is 18 * 0.3 = 5.4, so the cut corner goes from (19, 13.6) to (13.6, 19).
    const double m = 1, x0 = m, y0 = m, x1 = std::max(w - m, x0 + 1), y1 = std::max(h - m, y0 + 1);
    const double fold = std::min(x1 - x0, y1 - y0) * 0.3;
    s += number(x0) + " " + number(y0) + " m " + number(x1) + " " + number(y0) + " l " + number(x1) + " " +
         number(y1 - fold) + " l " + number(x1 - fold) + " " + number(y1) + " l " + number(x0) + " " + number(y1) +
         " l h B\n";
    if (note) {
        // The lines stand at quarter heights and are inset by a fifth of the width: in a 20 x 20
        // box at y = 5.5, 10 and 14.5, from x = 4.6 to 15.4.
        for (int i = 1; i <= 3; ++i) {
            const double y = y0 + (y1 - y0) * i / 4.0;
            s += number(x0 + (x1 - x0) * 0.2) + " " + number(y) + " m " + number(x1 - (x1 - x0) * 0.2) + " " +
                 number(y) + " l S\n";
        }
    } else {
        // bw is half the clip's width, hence 2 * bw as the third operand of re. A 20 x 20 box
        // gives the rectangle 7.3 4.6 5.4 10.8.
        const double cx = (x0 + x1) / 2, bw = (x1 - x0) * 0.15;
        s += number(cx - bw) + " " + number(y0 + (y1 - y0) * 0.2) + " " + number(2 * bw) + " " +
             number((y1 - y0) * 0.6) + " re S\n";
    }
    s += "Q\n";
    return s;
}

} // namespace

// The pass shared by the levels; `level2` is the worker of levels 2 and 3, null at level 1.
static int checkPageAnnotations(QXPDFFixdUpPDF& w, QXPDFEditPage* editPage, QXPDFFixdUpPDFA_2* level2);

int QXPDFFixdUpPDFA_1::checkAnnotations(QXPDFEditPage* page) { return checkPageAnnotations(*this, page, nullptr); }
int QXPDFFixdUpPDFA_2::checkAnnotations(QXPDFEditPage* page) { return checkPageAnnotations(*this, page, this); }

// The /Rect tests come before any write, so an annotation that fails them is left as it was. On
// false the caller records finding 314.
static bool createIconAppearance(QXPDFFixdUpPDF& w, QXPDFObject* annotation, bool note) {
    QXPDFNS::QXPDFRect rect;
    QXPtr<QXPDFObject> r = annotation->getKey(QXPDFName("Rect"));
    if (!r || !r->getRect(rect)) return false;
    rect.normalize();
    const double width = rect.x1 - rect.x0, height = rect.y1 - rect.y0;
    // Written as a negated comparison so that a NaN size is refused as well as zero.
    if (!(width > 0) || !(height > 0)) return false;
    // The annotation colour; without a usable one the icon is white.
    double rgb[3] = {1, 1, 1};
    QXPtr<QXPDFObject> c = annotation->getKey(QXPDFName("C"));
    // Only a three-component (RGB) colour is used; a grey or CMYK array is replaced by white
    // below.
    bool valid = c && c->isArray() && c->getArraySize() == 3;
    for (int i = 0; valid && i < 3; ++i) {
        QXPtr<QXPDFObject> v = c->getArrayItem(i);
        valid = v && v->isNumber();
        // Clamping affects the drawing only: a component of 1.5 is painted as 1 while /C keeps its
        // value.
        if (valid) rgb[i] = std::clamp(v->getNumber(), 0.0, 1.0);
    }
    if (!valid) {
        QXPtr<QXPDFObject> white = QXPDFObject::newArray();
        for (int i = 0; i < 3; ++i) white->appendArrayItem(*QXPDFObject::newReal(1.0));
        annotation->setKey(QXPDFName("C"), *white);
        // Needed because the loop may have stored some components before it met a bad one: an
        // array of 0.2, 0.4 and a name leaves 0.2, 0.4, 1, which would not match the white just
        // written to /C.
        rgb[0] = rgb[1] = rgb[2] = 1;
    }
    QXPtr<QXPDFObject> stream = newStream(*w.document, iconContent(note, width, height, rgb[0], rgb[1], rgb[2]));
    if (!stream) return false;
    stream->setKey(QXPDFName("Type"), *QXPDFObject::newName(QXPDFName("XObject")));
    stream->setKey(QXPDFName("Subtype"), *QXPDFObject::newName(QXPDFName("Form")));
    // The box starts at 0, 0 like the coordinates of iconContent() and has the size of /Rect, so
    // the viewer only has to move the icon into place, not scale it.
    stream->setKey(QXPDFName("BBox"), *QXPDFObject::newRect(QXPDFNS::QXPDFRect(0, 0, float(width), float(height))));
    // The content uses path and device colour operators only, so it has no resource to name.
    stream->setKey(QXPDFName("Resources"), *QXPDFObject::newDictionary());
    QXPtr<QXPDFObject> ap = QXPDFObject::newDictionary();
    ap->setKey(QXPDFName("N"), *stream);
    // Replaces the whole /AP, so no /R or /D of an earlier dictionary remains beside the new icon.
    annotation->setKey(QXPDFName("AP"), *ap);
    return true;
}

// A fix run edits the annotation where a validate run records a finding. Findings 132, 133, 134,
// 311, 316, 317 and 318 are recorded in both modes, since no repair is made for them here. Returns
// 0, or the first non-zero result of checkAppearanceContent(), which ends the pass before the
// remaining annotations are looked at.
static int checkPageAnnotations(QXPDFFixdUpPDF& w, QXPDFEditPage* editPage, QXPDFFixdUpPDFA_2* level2) {
    const bool level1 = level2 == nullptr;
    QXPDFNS::QXPDFPage* page = editPage ? editPage->getQXPDFPage() : nullptr;
    QXPtr<QXPDFObject> pageDict = page ? page->getQXPDFObject() : nullptr;
    QXPtr<QXPDFObject> annots = entryOf(pageDict.get(), "Annots");
    if (!annots || !annots->isArray()) return 0;
    const bool fix = w.isFixMode();
    for (int i = 0; i < annots->getArraySize(); ++i) {
        QXPtr<QXPDFObject> a = annots->getArrayItem(i);
        if (!a || !a->isDictionary()) continue;
        const std::string subtype = nameOf(a.get(), "Subtype");

        // 1. Subtype.
        if (!knownSubtypes().count(subtype)) {
            if (fix) {
                // Erasing moves the following items down one place, so the index steps back too.
                // After item 2 is erased, the loop comes to index 2 again and finds the former
                // item 3 there.
                annots->eraseArrayItem(i--);
                continue;
            }
            w.addError(301);
        } else if (forbiddenSubtype(subtype, level1)) {
            if (fix) {
                annots->eraseArrayItem(i--);
                continue;
            }
            // A validate run does not stop here: the annotation goes through the remaining steps
            // and can collect further findings.
            w.addError(300);
            // An /EF in the file specification means that the file itself is embedded, which is a
            // finding of its own beside the forbidden subtype.
            if (level1 && subtype == "FileAttachment") {
                QXPtr<QXPDFObject> fs = a->getKey(QXPDFName("FS"));
                if (entryOf(fs.get(), "EF")) w.addError(129);
            }
        }
        // Stays empty for everything but widgets, so the later tests for Sig and Btn cannot match
        // other subtypes.
        const std::string ft = subtype == "Widget" ? fieldType(a.get()) : std::string();

        // 2. Signature references under DocMDP (levels 2 and 3).
        if (!level1 && subtype == "Widget" && ft == "Sig") {
            QXPtr<QXPDFObject> v = a->getKey(QXPDFName("V"));
            // A widget merged with its field holds /V itself; otherwise the value is taken from
            // the field directly above it.
            if (!v) v = entryOf(entryOf(a.get(), "Parent").get(), "V");
            QXPtr<QXPDFObject> refs = entryOf(v.get(), "Reference");
            QXPtr<QXPDFObject> perms = entryOf(w.document->getCatalog().get(), "Perms");
            const bool docMDP = entryOf(perms.get(), "DocMDP") != nullptr;
            // Without /DocMDP in the catalog's /Perms the loop does not start, and digest entries
            // in the references are accepted.
            for (int k = 0; docMDP && refs && k < refs->getArraySize(); ++k) {
                QXPtr<QXPDFObject> ref = refs->getArrayItem(k);
                if (!ref || !ref->isDictionary()) continue;
                if (ref->hasKey(QXPDFName("DigestLocation"))) w.addError(132);
                if (ref->hasKey(QXPDFName("DigestMethod"))) w.addError(133);
                if (ref->hasKey(QXPDFName("DigestValue"))) w.addError(134);
            }
        }

        // 3. Flags.
        QXPtr<QXPDFObject> f = a->getKey(QXPDFName("F"));
        // A missing or non-numeric /F counts as 0. A Text annotation without /F therefore ends a
        // fix run with 4 + 8 + 16 = 28.
        long long flags = f && f->isNumber() ? f->getInteger() : 0;
        bool flagsChanged = false;
        // At level 1 a Popup needs /F as well; from level 2 on it may lack it.
        if (!f && (level1 || subtype != "Popup")) {
            // Marks the flags as changed even if no bit is altered below, because the entry has to
            // be written: a level 1 Popup without /F gets the value 0.
            if (fix) flagsChanged = true;
            else w.addError(303);
        }
        const std::pair<long long, int> banned[] = {{Invisible, 305}, {Hidden, 306}, {NoView, 307}, {ToggleNoView, 308}};
        for (const auto& [bit, code] : banned) {
            // ToggleNoView is banned from level 2 on. With flags 258 (256 + 2) a validate run
            // records 306 and 308 at level 2, but only 306 at level 1.
            if (level1 && bit == ToggleNoView) continue;
            if (flags & bit) {
                if (fix) {
                    flags &= ~bit;
                    flagsChanged = true;
                } else {
                    w.addError(code);
                }
            }
        }
        if (subtype != "Popup" && !(flags & Print)) {
            if (fix) {
                flags |= Print;
                flagsChanged = true;
            } else {
                w.addError(304);
            }
        }
        // The two bits are compared as a pair, so that a note with only one of them gets the
        // other. This is done in fix runs alone and has no finding.
        if (fix && subtype == "Text" && (flags & (NoZoom | NoRotate)) != (NoZoom | NoRotate)) {
            flags |= NoZoom | NoRotate;
            flagsChanged = true;
        }
        if (fix && flagsChanged) a->setKey(QXPDFName("F"), *QXPDFObject::newInteger(flags));

        // 4-5. Opacity and colours (level 1).
        if (level1) {
            if (QXPtr<QXPDFObject> ca = a->getKey(QXPDFName("CA"))) {
                const bool below = ca->isInteger() ? ca->getInteger() != 1 : (ca->isNumber() && ca->getNumber() < 1.0);
                if (below) {
                    // Erasing is the whole repair, since an annotation without /CA has the default
                    // opacity of 1.0.
                    if (fix) a->eraseEntry(QXPDFName("CA"));
                    else w.addError(302);
                }
            }
            QXPtr<QXPDFObject> c = a->getKey(QXPDFName("C"));
            if (c && c->isArray()) {
                // The components of /C are device colours and depend on an RGB output intent. A
                // fix run leaves /C alone and only notes the use in w.usage; a validate run tells
                // a missing intent (309) from one that is not RGB (310).
                if (fix) w.usage.usesDeviceRGB = true;
                else if (!w.hasPdfaOutputIntent) w.addError(309);
                else if (!w.pdfaIntentIsRGB) w.addError(310);
            }
            QXPtr<QXPDFObject> ic = a->getKey(QXPDFName("IC"));
            if (ic && ic->isArray()) {
                const bool three = ic->getArraySize() == 3;
                // Recorded apart from the intent tests, so findings can add up in a validate run:
                // four components without an intent give 311 and 312, while four components with
                // an intent that is not RGB give only 311, because 313 asks for three.
                if (!three) w.addError(311);
                if (!w.hasPdfaOutputIntent) {
                    if (fix) {
                        if (three) w.usage.usesDeviceRGB = true;
                    } else {
                        w.addError(312);
                    }
                } else if (!w.pdfaIntentIsRGB && three) {
                    if (fix) w.usage.usesDeviceRGB = true;
                    else w.addError(313);
                }
            }
        }

        // 6. Widget additional actions.
        if (subtype == "Widget")
            if (QXPtr<QXPDFObject> aa = a->getKey(QXPDFName("AA"))) {
                // A fix run erases the key whatever it holds, while a validate run lets an empty
                // dictionary pass.
                if (fix) a->eraseEntry(QXPDFName("AA"));
                else if (aa->isDictionary() && aa->getDictionarySize() > 0) w.addError(401);
            }

        // 7. Action.
        if (QXPtr<QXPDFObject> action = a->getKey(QXPDFName("A"))) {
            if (subtype == "Widget") {
                if (fix) {
                    a->eraseEntry(QXPDFName("A"));
                } else {
                    // Called for the findings it records; its verdict does not matter, because /A
                    // on a widget is finding 400 even when the action type is allowed.
                    w.checkAction(action.get());
                    w.addError(400);
                }
            } else if (!w.checkAction(action.get()) && fix) {
                a->eraseEntry(QXPDFName("A"));
            }
        }

        // 8-9. Appearances.
        QXPDFNS::QXPDFRect rect;
        QXPtr<QXPDFObject> rectObject = a->getKey(QXPDFName("Rect"));
        const bool hasRect = rectObject && rectObject->getRect(rect);
        const bool point = hasRect && rect.x0 == rect.x1 && rect.y0 == rect.y1;
        // A rectangle without width and height shows nothing, so levels 2 and 3 ask for no
        // appearance and skip the remaining steps. The file attachment check does not depend on
        // appearances and has to run before the jump. A rectangle that is flat in one direction
        // only is not a point and goes on.
        if (!level1 && point) {
            if (subtype == "FileAttachment") level2->checkFileAttachment(a.get());
            continue;
        }
        QXPtr<QXPDFObject> ap = a->getKey(QXPDFName("AP"));
        // An /AP of another type is treated like a missing one by the tests on `ap` and `normal`
        // below.
        if (ap && !ap->isDictionary()) ap = nullptr;
        QXPtr<QXPDFObject> normal = entryOf(ap.get(), "N");
        if (level1 && normal && normal->isDictionary() && !normal->isStream()) {
            if (normal->getDictionarySize() == 1) {
                if (fix) {
                    QXPtr<QXPDFObject> only = normal->getKey(normal->getKeys().front());
                    if (only) ap->setKey(QXPDFName("N"), *only);
                    // Follows the replacement, so that a null state is seen as a missing
                    // appearance by the test below.
                    normal = only;
                }
            } else if (ft != "Btn") {
                // Several appearance states where one stream is wanted: reported, the pass goes on.
                w.addError(316);
            }
        }
        bool generated = false;
        if (!normal) {
            if (subtype == "Widget") {
                // A widget gets no drawn replacement, so this is recorded in fix runs too. For
                // other subtypes a missing appearance counts only from level 2 on, with Link and
                // Popup exempt.
                w.addError(317);
            } else if (!level1 && subtype != "Link" && subtype != "Popup") {
                static const std::set<std::string> noteIcons = {"Comment", "Key", "Note", "Help",
                                                                "NewParagraph", "Paragraph", "Insert"};
                static const std::set<std::string> fileIcons = {"Graph", "Paperclip", "PushPin", "Tag"};
                const std::string icon = nameOf(a.get(), "Name");
                // An annotation without an icon name counts as one with a standard icon. The name
                // only decides whether an icon is drawn, not which: Key and Help both get the
                // folded note.
                const bool note = subtype == "Text" && (icon.empty() || noteIcons.count(icon));
                const bool file = subtype == "FileAttachment" && (icon.empty() || fileIcons.count(icon));
                // The order of the operands matters: drawing changes the annotation, so it is
                // tried in fix runs only and for standard icons only. If it fails, the finding is
                // recorded as in a validate run.
                if (fix && (note || file) && createIconAppearance(w, a.get(), note)) generated = true;
                else w.addError(314);
            }
        }
        // Reads /AP from the annotation again, so that it sees what the steps above have put
        // there.
        for (const QXPtr<QXPDFObject>& stream : normalAppearances(a.get())) {
            if (!stream->hasKey(QXPDFName("Subtype"))) {
                if (fix) stream->setKey(QXPDFName("Subtype"), *QXPDFObject::newName(QXPDFName("Form")));
                else w.addError(275);
            }
        }
        if (subtype == "Widget") {
            if (!level1)
                if (QXPtr<QXPDFObject> need = a->getKey(QXPDFName("NeedAppearances"))) {
                    // Erased whatever its value, though only a true value is a finding.
                    if (fix) a->eraseEntry(QXPDFName("NeedAppearances"));
                    else if (need->isTrue()) w.addError(403);
                }
            QXPtr<QXPDFObject> n = entryOf(entryOf(a.get(), "AP").get(), "N");
            if (ft == "Btn" && n && n->isStream()) w.addError(318);
        }
        if (ap) {
            // Only the normal appearance may remain; rollover (/R) and down (/D) appearances are
            // dropped or reported one by one.
            for (const char* key : {"R", "D"}) {
                if (!ap->hasKey(QXPDFName(key))) continue;
                if (fix) ap->eraseEntry(QXPDFName(key));
                else w.addError(315);
            }
        }
        // An icon drawn just above is not walked, as its content comes entirely from
        // iconContent().
        if (!generated)
            if (int r = w.checkAppearanceContent(editPage, a.get())) return r;
        // The level test must come first, because level2 is null at level 1.
        if (!level1 && subtype == "FileAttachment") level2->checkFileAttachment(a.get());
    }
    return 0;
}

} // namespace QXPDFFixUpNS
