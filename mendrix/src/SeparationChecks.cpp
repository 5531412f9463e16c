// DeviceN and Separation colour spaces: colorant limits, DeviceN attributes, and one definition
// per Separation colorant across the document (the alternate space and the colour of tint 0.5
// must agree).
#include <vector>

#include "ContentContext.h"
#include "LevelClasses.h"
#include "WalkUtil.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditColor.h"

#include <qpdf/QPDFObjectHandle.hh>

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;

namespace {

// Returns -1 when the names are not an array, which keeps a malformed space apart from an empty
// list; -1 also stays below every colorant limit.
int colorantCount(QXPDFObject* deviceN) {
    QXPtr<QXPDFObject> names = deviceN->getArrayItem(1);
    return names && names->isArray() ? names->getArraySize() : -1;
}

// Numbers of an array of exactly n numbers; empty when it is not one.
std::vector<double> numbers(const QXPDFObject* value, int n) {
    std::vector<double> out;
    if (!value || !value->isArray() || value->getArraySize() != n) return out;
    for (int i = 0; i < n; ++i) {
        QXPtr<QXPDFObject> v = value->getArrayItem(i);
        // One item that is not a number voids the whole array, so callers never compare a partial
        // list.
        if (!v || !v->isNumber()) return {};
        out.push_back(v->getNumber());
    }
    return out;
}

// An entry with a default value: missing on both sides, or present on one side with the
// default, or well-formed and equal on both.
bool sameEntry(const QXPDFObject* a, const QXPDFObject* b, const char* key, const std::vector<double>& fallback) {
    QXPtr<QXPDFObject> x = entryOf(a, key), y = entryOf(b, key);
    // The length of the fallback sets how many numbers a well-formed entry must have.
    const int n = int(fallback.size());
    if (!x && !y) return true;
    if (x && y) {
        std::vector<double> u = numbers(x.get(), n), v = numbers(y.get(), n);
        // An empty list means a malformed value, and two malformed values do not count as equal.
        return !u.empty() && u == v;
    }
    const std::vector<double> one = numbers((x ? x : y).get(), n);
    // With the fallback {1, 1, 1}, a lone Gamma of [1 1 1] agrees with a missing one, while [2.2
    // 2.2 2.2] does not.
    return !one.empty() && one == fallback;
}

// The counterpart of sameEntry for a single number. The comparison is exact, with no tolerance.
bool sameNumber(const QXPDFObject* a, const QXPDFObject* b, const char* key, double fallback) {
    QXPtr<QXPDFObject> x = entryOf(a, key), y = entryOf(b, key);
    if (!x && !y) return true;
    if (x && y) return x->isNumber() && y->isNumber() && x->getNumber() == y->getNumber();
    QXPtr<QXPDFObject> one = x ? x : y;
    return one->isNumber() && one->getNumber() == fallback;
}

// WhitePoint is required and has no default, so a missing one makes the spaces differ, even when
// it is missing on both sides.
bool sameWhitePoint(const QXPDFObject* a, const QXPDFObject* b) {
    std::vector<double> u = numbers(entryOf(a, "WhitePoint").get(), 3), v = numbers(entryOf(b, "WhitePoint").get(), 3);
    return !u.empty() && u == v;
}

bool sameCalGray(const QXPDFObject* a, const QXPDFObject* b) {
    // Streams are turned away explicitly: the parameters of this family have to be a plain
    // dictionary.
    if (!a->isDictionary() || !b->isDictionary() || a->isStream() || b->isStream()) return false;
    return sameWhitePoint(a, b) && sameEntry(a, b, "BlackPoint", {0, 0, 0}) && sameNumber(a, b, "Gamma", 1);
}

bool sameCalRGB(const QXPDFObject* a, const QXPDFObject* b) {
    if (!a->isDictionary() || !b->isDictionary() || a->isStream() || b->isStream()) return false;
    return sameWhitePoint(a, b) && sameEntry(a, b, "BlackPoint", {0, 0, 0}) && sameEntry(a, b, "Gamma", {1, 1, 1}) &&
           sameEntry(a, b, "Matrix", {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

// Declared ahead because sameICCBased and sameColorSpace call each other: an ICC profile can name
// an alternate space, which is compared in turn.
bool sameColorSpace(const QXPDFObject* a, const QXPDFObject* b);

// Compares the component count, the alternate space and the range of the two profile streams; the
// profile data itself is not read.
bool sameICCBased(const QXPDFObject* a, const QXPDFObject* b) {
    if (!a->isStream() || !b->isStream()) return false;
    QXPtr<QXPDFObject> na = entryOf(a, "N"), nb = entryOf(b, "N");
    if (!na || !nb || !na->isInteger() || !nb->isInteger() || na->getInteger() != nb->getInteger()) return false;
    const long long n = na->getInteger();
    if (n != 1 && n != 3 && n != 4) return false;
    QXPtr<QXPDFObject> x = entryOf(a, "Alternate"), y = entryOf(b, "Alternate");
    if (x && y) {
        if (!sameColorSpace(x.get(), y.get())) return false;
    } else if (x || y) {
        QXPtr<QXPDFObject> one = x ? x : y;
        // A missing Alternate stands for the device space with N components: with N 4, a lone
        // /DeviceCMYK agrees with none at all, and a lone /DeviceRGB does not.
        const char* device = n == 1 ? "DeviceGray" : n == 3 ? "DeviceRGB"
                                                            : "DeviceCMYK";
        if (one->isName() && one->getPDFName().getText() != device) return false;
    }
    // The default range is 0 to 1 for each component, so N 3 gives 0 1 0 1 0 1.
    std::vector<double> range;
    for (long long i = 0; i < n; ++i) {
        range.push_back(0);
        range.push_back(1);
    }
    return sameEntry(a, b, "Range", range);
}

// Compares from the outside in: kind of object, then name or array size, then family, then the
// parameters of the families that have a comparison of their own. A null on either side is never
// equal.
bool sameColorSpace(const QXPDFObject* a, const QXPDFObject* b) {
    if (!a || !b) return false;
    if (a->isName() != b->isName() || a->isArray() != b->isArray()) return false;
    if (a->isName()) return a->getPDFName().getText() == b->getPDFName().getText();
    if (!a->isArray()) return true;
    if (a->getArraySize() != b->getArraySize()) return false;
    if (a->getArraySize() == 0) return true;
    QXPtr<QXPDFObject> fa = a->getArrayItem(0), fb = b->getArrayItem(0);
    if (!fa || !fb || !fa->isName() || !fb->isName() || fa->getPDFName().getText() != fb->getPDFName().getText())
        return false;
    // An array that holds just the family name, such as [/DeviceRGB], has no parameters left to
    // compare.
    if (a->getArraySize() == 1) return true;
    QXPtr<QXPDFObject> pa = a->getArrayItem(1), pb = b->getArrayItem(1);
    if (!pa || !pb) return false;
    const std::string family = fa->getPDFName().getText();
    if (family == "CalGray") return sameCalGray(pa.get(), pb.get());
    if (family == "CalRGB") return sameCalRGB(pa.get(), pb.get());
    if (family == "ICCBased") return sameICCBased(pa.get(), pb.get());
    // For the remaining families, equal names and equal array sizes are enough.
    return true;
}

// The dictionary and key under which a Separation used in content is registered.
std::pair<QXPtr<QXPDFObject>, std::string> registeredPlace(QXPDFEditColor* colour, ContentContext* context,
                                                           const QXPDFName& resourceName) {
    // A given resource name means that context->resources is itself the dictionary holding the
    // separations, as checkDeviceNColorants sets it up. Otherwise the name comes from the colour
    // and the place is a ColorSpace category.
    if (!resourceName.isEmpty())
        return {context->resources && context->resources->isDictionary() ? context->resources : nullptr,
                resourceName.getText()};
    const std::string name =
        colour && colour->getColorSpace() ? nameText(colour->getColorSpace()->getResourceName()) : std::string();
    // A colour space without a resource name has no entry that could be changed; the null place
    // tells the caller so.
    if (name.empty()) return {nullptr, name};
    // The content's own category is preferred, and the inherited one is used only when there is
    // none.
    QXPtr<QXPDFObject> spaces = entryOf(context->resources.get(), "ColorSpace");
    if (!spaces || !spaces->isDictionary()) spaces = entryOf(context->inheritedResources.get(), "ColorSpace");
    return {spaces && spaces->isDictionary() ? spaces : nullptr, name};
}

} // namespace

// The base versions raise nothing; the level classes below define their own for the rules they
// add.
int QXPDFFixdUpPDF::checkDeviceNColorants(QXPDFObject*, QXPDFEditColor*, ContentContext*) { return 0; }
int QXPDFFixdUpPDF::checkDeviceNColorSpace(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDF::checkSeparation(QXPDFObject*, QXPDFEditColor*, ContentContext*, const QXPDFName&) { return 0; }
int QXPDFFixdUpPDF::checkSeparationColorSpace(QXPDFObject*) { return 0; }

int QXPDFFixdUpPDFA_1::checkDeviceNColorSpace(QXPDFObject* colorSpace) {
    if (!colorSpace || colorSpace->getArraySize() < 2) return 0;
    // Eight colorants pass and nine raise 144. A malformed names array counts as -1 and raises
    // nothing here.
    if (colorantCount(colorSpace) > 8) addError(144);
    return 0;
}

// Allows up to 32 colorants, and where the array has an attributes item, also wants its Colorants
// dictionary to describe each of them.
int QXPDFFixdUpPDFA_2::checkDeviceNColorSpace(QXPDFObject* colorSpace) {
    if (!colorSpace || colorSpace->getArraySize() < 2) return 0;
    const int n = colorantCount(colorSpace);
    // Leaving here also guarantees that item 1 is an array when the loop below indexes it.
    if (n < 0) return 0;
    if (n > 32) addError(144);
    const int size = colorSpace->getArraySize();
    if (size < 4) {
        addError(214);
    } else if (size == 5) {
        QXPtr<QXPDFObject> attributes = colorSpace->getArrayItem(4);
        QXPtr<QXPDFObject> colorants = entryOf(attributes.get(), "Colorants");
        bool complete = colorants && colorants->isDictionary();
        QXPtr<QXPDFObject> names = colorSpace->getArrayItem(1);
        // Stops at the first gap, so one 214 covers any number of them. With names [/Cyan /Spot
        // /None] and only /Spot in Colorants, Cyan ends the loop; None needs no entry.
        for (int i = 0; complete && i < n; ++i) {
            QXPtr<QXPDFObject> name = names->getArrayItem(i);
            if (name && name->isName() && name->getPDFName().getText() != "None" &&
                !colorants->hasKey(name->getPDFName()))
                complete = false;
        }
        if (!complete) addError(214);
    }
    return 0;
}

// Passes each Separation listed in the Colorants dictionary to checkSeparation, so that these
// definitions share one register with the Separations that content uses directly.
int QXPDFFixdUpPDFA_2::checkDeviceNColorants(QXPDFObject* colorSpace, QXPDFEditColor*, ContentContext* context) {
    if (!colorSpace || colorSpace->getArraySize() < 5) return 0;
    QXPtr<QXPDFObject> names = colorSpace->getArrayItem(1);
    if (!names || !names->isArray() || names->getArraySize() == 0) return 0;
    QXPtr<QXPDFObject> colorants = entryOf(colorSpace->getArrayItem(4).get(), "Colorants");
    if (!colorants || !colorants->isDictionary()) return 0;
    for (const QXPDFName& key : colorants->getKeys()) {
        QXPtr<QXPDFObject> separation = colorants->getKey(key);
        QXPtr<QXPDFObject> first = separation && separation->isArray() ? separation->getArrayItem(0) : nullptr;
        // Entries that are not Separation arrays are passed over without an error.
        if (!first || !first->isName() || first->getPDFName().getText() != "Separation") continue;
        ContentContext inner;
        inner.ownerDictionary = context->ownerDictionary;
        // The Colorants dictionary takes the place of the resources and its key that of the
        // resource name, so a repair in checkSeparation changes the entry in Colorants.
        inner.resources = colorants;
        checkSeparation(separation.get(), nullptr, &inner, key);
    }
    return 0;
}

// Keeps the first definition met for each colorant in separations and holds every later one
// against it. A conflict is repaired by pointing the later entry at the first definition, or
// reported as 215 when that cannot be done.
int QXPDFFixdUpPDFA_2::checkSeparation(QXPDFObject* separation, QXPDFEditColor* colour, ContentContext* context,
                                       const QXPDFName& resourceName) {
    if (!separation || !separation->isArray() || separation->getArraySize() < 4) return 0;
    QXPtr<QXPDFObject> colorant = separation->getArrayItem(1);
    if (!colorant || !colorant->isName()) return 0;
    QXPtr<QXPDFNS::QXPDFColorSpace> space = QXPDFNS::QXPDFColorSpace::create(*separation, nullptr);
    // If no colour space can be made from the array, it is neither compared nor recorded.
    if (!space) return 0;
    const float half = 0.5f;
    // The tint transforms are compared by their result at 0.5, not by their text: two functions
    // written differently agree if they give the same colour there.
    const uint32_t halfTint = space->toRGB(&half, 1);
    QXPtr<QXPDFObject> alternate = separation->getArrayItem(2);
    const std::string key = colorant->getPDFName().getText();
    auto it = separations.find(key);
    if (it != separations.end()) {
        const SeparationEntry& first = it->second;
        // The same indirect object cannot conflict with itself. Number 0 marks a direct
        // definition, which says nothing about identity, so it goes on to the full comparison.
        if (first.objectNumber != 0 && first.objectNumber == separation->getObjectId().objectNumber) return 0;
        if (sameColorSpace(first.alternate.get(), alternate.get()) && first.halfTintColor == halfTint) return 0;
        // A repair needs an indirect first definition to refer to; with number 0 the conflict is
        // reported even in a fix run.
        if (fixMode && first.objectNumber != 0) {
            auto [place, name] = registeredPlace(colour, context, resourceName);
            QXPtr<QXPDFObject> target = document->getObjectByObjectID({first.objectNumber, 0});
            // The name must already stand in the dictionary found, since the repair redirects an
            // existing entry and adds no new one. If this fails, control falls through to the
            // error.
            if (place && target && place->hasKey(QXPDFName(name))) {
                place->setKey(QXPDFName(name), *target);
                return 0;
            }
        }
        addError(215);
        return 0;
    }
    // The first definition met becomes the reference, so the order in which contents are walked
    // decides which one the others are changed to.
    SeparationEntry entry;
    entry.objectNumber = separation->getObjectId().objectNumber;
    entry.alternate = alternate;
    entry.halfTintColor = halfTint;
    if (entry.objectNumber == 0 && fixMode) {
        // A direct definition is made indirect where it is registered, so that later
        // conflicting ones can be pointed at it.
        auto [place, name] = registeredPlace(colour, context, resourceName);
        // If no place is found the number stays 0, and later conflicts for this colorant are
        // reported instead of repaired.
        if (place && place->hasKey(QXPDFName(name)))
            if (QXPtr<QXPDFObject> made = document->makeIndirect(*separation)) {
                place->setKey(QXPDFName(name), *made);
                // Stored so that the lookup by object number above can find the new object when a
                // later definition conflicts.
                entry.objectNumber = made->getObjectId().objectNumber;
            }
    }
    separations.emplace(key, std::move(entry));
    return 0;
}

} // namespace QXPDFFixUpNS
